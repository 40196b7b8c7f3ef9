// The field reader fed arbitrary bytes as one typed line, through every read layout of the program
// and two that mix field kinds. Besides "no crash", each line is checked against what the field
// rules promise whatever the reader's inner workings:
// - a read with a resume point accepts or resumes, never ends the run; the one without accepts
//   the same lines with the same values, and ends every other with the error report;
// - an accepted real is finite; a resumed read leaves its last target as it was;
// - the cursor stands at the start of the line after the answer, and the echo shows printable
//   ASCII only;
// - what lies behind the columns of the fields does not matter, and a tab reads as a blank;
// - a line of digits, blanks and commas (with a leading sign) reads as the numbers it spells.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/layout.h"
#include "console/line_source.h"
#include "corpus/session.h"
#include "video/screen.h"

namespace {

using mivok::console::Console;
using mivok::console::Layout;
using mivok::console::ReadOutcome;

constexpr std::int16_t oldInteger = -4321;
constexpr float oldReal = -43.21f;

struct ReadFormat {
    const char* text;
    const char* kinds;  // one letter per field: I integer, F real
    int widths[2];
    int decimals[2];
    const char* errorCodes;  // the error numbers a bad answer may report
};

constexpr ReadFormat formats[] = {
    {"(2I4)", "II", {4, 4}, {0, 0}, "1274"},
    {"(2F10.0)", "FF", {10, 10}, {0, 0}, "1236"},
    {"(I6,F8.0)", "IF", {6, 8}, {0, 0}, "1274 1236"},
    {"(F6.2)", "F", {6, 0}, {2, 0}, "1236"},
};

struct Reading {
    ReadOutcome outcome = ReadOutcome::accepted;
    std::int16_t integers[2] = {oldInteger, oldInteger};
    float reals[2] = {oldReal, oldReal};
    std::string transcript;
    std::string records;  // the console's own text, without the echo
    std::string echo;
    std::size_t answers = 0;
    int cursorColumn = 0;
    int cursorRow = 0;
    int columns = 0;
    bool ended = false;
    int exitStatus = 0;
};

[[noreturn]] void breach(const ReadFormat& format, std::string_view line, const char* what) {
    std::fprintf(stderr, "field reader, layout %s: %s\nline (%zu bytes):", format.text, what,
                 line.size());
    for (const char c : line) {
        std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
    }
    std::fprintf(stderr, "\n");
    std::abort();
}

Reading readOnce(std::size_t which, std::string_view line, bool withResume) {
    static const Layout prompt("(1X,A,1X\\)");
    static const Layout layouts[] = {Layout(formats[0].text), Layout(formats[1].text),
                                     Layout(formats[2].text), Layout(formats[3].text)};
    Reading r;
    mivok::video::Screen screen;
    mivok::console::ScriptedSource source({std::string(line)});
    mivok::corpus::TranscriptListener listener;
    Console console(screen, source, &listener);
    console.write(prompt, {std::string_view("x =")});

    std::int16_t* i = r.integers;
    float* f = r.reals;
    const Layout& layout = layouts[which];
    switch (which) {
    case 0:
        r.outcome = withResume ? console.read(layout, {&i[0], &i[1]})
                               : console.readNoResume(layout, {&i[0], &i[1]});
        break;
    case 1:
        r.outcome = withResume ? console.read(layout, {&f[0], &f[1]})
                               : console.readNoResume(layout, {&f[0], &f[1]});
        break;
    case 2:
        r.outcome = withResume ? console.read(layout, {&i[0], &f[1]})
                               : console.readNoResume(layout, {&i[0], &f[1]});
        break;
    default:
        r.outcome =
            withResume ? console.read(layout, {&f[0]}) : console.readNoResume(layout, {&f[0]});
        break;
    }
    r.transcript = listener.transcript;
    r.records = listener.records;
    r.echo = listener.lastAnswer;
    r.answers = listener.answers;
    r.cursorColumn = screen.cursorColumn();
    r.cursorRow = screen.cursorRow();
    r.columns = screen.columns();
    r.ended = console.ended();
    r.exitStatus = console.exitStatus();
    return r;
}

// The same targets, bit for bit (so that -0 and 0 differ, and a NaN equals itself).
bool sameValues(const Reading& a, const Reading& b) {
    for (std::size_t k = 0; k < 2; ++k) {
        if (a.integers[k] != b.integers[k] ||
            std::bit_cast<std::uint32_t>(a.reals[k]) != std::bit_cast<std::uint32_t>(b.reals[k])) {
            return false;
        }
    }
    return true;
}

// The value of one target, as the field rules give it for a plain line.
struct ExpectedValue {
    bool exact = false;  // false: only "accepted and finite" is known
    long long value = 0;
};

struct Expected {
    bool known = false;
    bool accepted = true;
    ExpectedValue values[2];
};

// Reads the fields by the rules for the simple lines on which they leave no doubt: digits,
// blanks and tabs (each a zero), a comma that ends a field early, a sign at a field's start.
Expected expectedFor(const ReadFormat& format, std::string_view line) {
    Expected e;
    std::size_t pos = 0;
    for (int field = 0; format.kinds[field] != '\0'; ++field) {
        std::string digits;
        int sign = 1;
        bool sawSign = false;
        for (int column = 0; column < format.widths[field] && pos < line.size(); ++column) {
            const char c = line[pos++];
            if (c == ',') {
                break;
            }
            if ((c == '-' || c == '+') && column == 0) {
                sign = c == '-' ? -1 : 1;
                sawSign = true;
            } else if (c == ' ' || c == '\t') {
                digits.push_back('0');
            } else if (c >= '0' && c <= '9') {
                digits.push_back(c);
            } else {
                return e;  // not a plain line: no expectation
            }
        }
        if (sawSign && digits.empty()) {
            return e;  // a bare sign: left to the reader
        }
        long long n = 0;
        for (const char d : digits) {
            n = n * 10 + (d - '0');
        }
        n *= sign;
        if (format.kinds[field] == 'I') {
            if (n < -32768 || n > 32767) {
                e.known = true;
                e.accepted = false;
                return e;
            }
            e.values[field] = {true, n};
        } else {
            // Below 2^24 every integer is a float; beyond, only the rounding is open.
            e.values[field] = {format.decimals[field] == 0 && n > -16777216 && n < 16777216, n};
        }
    }
    e.known = true;
    return e;
}

void checkLine(std::size_t which, std::string_view line) {
    const ReadFormat& format = formats[which];
    const Reading withResume = readOnce(which, line, true);
    const Reading without = readOnce(which, line, false);
    const std::size_t fields = std::strlen(format.kinds);
    const std::size_t kept = std::min(line.size(), mivok::console::maxLineLength);

    if (withResume.outcome == ReadOutcome::ended || withResume.ended) {
        breach(format, line, "a read with a resume point ended the run although a line was typed");
    }
    if (withResume.answers != 1 || withResume.echo.size() != kept) {
        breach(format, line, "the answer was not echoed once, as long as the kept line");
    }
    for (std::size_t k = 0; k < kept; ++k) {
        const auto c = static_cast<unsigned char>(line[k]);
        const char shown = c == '\t' ? ' ' : (c >= 0x20 && c < 0x7f ? line[k] : '?');
        if (withResume.echo[k] != shown) {
            breach(format, line, "the echo differs from the typed line");
        }
    }
    if (withResume.cursorColumn != 0 || withResume.cursorRow < 0 ||
        withResume.cursorRow >= mivok::video::Screen::rows) {
        breach(format, line, "after the answer the cursor is not at the start of a line");
    }
    if (withResume.records.find("Error") != std::string::npos) {
        breach(format, line, "a read with a resume point printed an error report");
    }

    if (withResume.outcome == ReadOutcome::accepted) {
        for (std::size_t k = 0; k < fields; ++k) {
            if (format.kinds[k] == 'F' && !std::isfinite(withResume.reals[k])) {
                breach(format, line, "an accepted real is not finite");
            }
        }
        if (without.outcome != ReadOutcome::accepted || !sameValues(withResume, without)) {
            breach(format, line, "the read without a resume point reads the line otherwise");
        }
    } else {
        const std::size_t last = fields - 1;
        const bool lastKept = format.kinds[last] == 'I' ? withResume.integers[last] == oldInteger
                                                        : withResume.reals[last] == oldReal;
        if (!lastKept) {
            breach(format, line, "a bad answer changed the target of the last field");
        }
        if (without.outcome != ReadOutcome::ended || !without.ended || without.exitStatus != 0) {
            breach(format, line, "a bad answer without a resume point did not end the run");
        }
        const std::vector<std::string_view> lines = mivok::corpus::linesOf(without.transcript);
        bool reported = false;
        if (lines.size() >= 2 &&
            lines[lines.size() - 2] == "? Error: Data format error in file USER") {
            const std::string_view codeLine = lines.back();
            std::string_view codes = format.errorCodes;
            while (!codes.empty() && !reported) {
                const std::string code(codes.substr(0, 4));
                reported = codeLine == "  Error Code " + code + ", Status  000E";
                codes.remove_prefix(std::min<std::size_t>(codes.size(), 5));
            }
        }
        if (!reported) {
            breach(format, line, "a bad answer without a resume point did not print the report");
        }
    }
    if (without.cursorRow < 0 || without.cursorRow >= mivok::video::Screen::rows ||
        without.cursorColumn < 0 || without.cursorColumn >= without.columns) {
        breach(format, line, "the cursor left the screen");
    }

    int columns = 0;
    for (std::size_t k = 0; k < fields; ++k) {
        columns += format.widths[k];
    }
    if (line.size() > static_cast<std::size_t>(columns)) {
        const Reading cut =
            readOnce(which, line.substr(0, static_cast<std::size_t>(columns)), true);
        if (cut.outcome != withResume.outcome || !sameValues(cut, withResume)) {
            breach(format, line, "columns behind the fields changed what was read");
        }
    }
    if (line.find('\t') != std::string_view::npos) {
        std::string blanks(line);
        for (char& c : blanks) {
            c = c == '\t' ? ' ' : c;
        }
        const Reading untabbed = readOnce(which, blanks, true);
        if (untabbed.outcome != withResume.outcome || !sameValues(untabbed, withResume)) {
            breach(format, line, "a tab is read otherwise than a blank");
        }
    }

    const Expected expected = expectedFor(format, line.substr(0, kept));
    if (expected.known) {
        if (expected.accepted != (withResume.outcome == ReadOutcome::accepted)) {
            breach(format, line,
                   expected.accepted ? "a plain number was refused"
                                     : "an integer out of range was accepted");
        }
        for (std::size_t k = 0; expected.accepted && k < fields; ++k) {
            const ExpectedValue& v = expected.values[k];
            if (!v.exact) {
                continue;
            }
            const bool same = format.kinds[k] == 'I'
                                  ? withResume.integers[k] == static_cast<std::int16_t>(v.value)
                                  : withResume.reals[k] == static_cast<float>(v.value);
            if (!same) {
                breach(format, line, "a plain number was read as another value");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    for (std::size_t which = 0; which < std::size(formats); ++which) {
        checkLine(which, line);
    }
    return 0;
}
