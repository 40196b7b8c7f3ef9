#pragma once
// One whole run of the dialogue on typed bytes, with the checks that every run must pass whatever
// was typed. Shared by the bad-input corpus test, the dialogue fuzzer and the session benchmark,
// so that a reproducer the fuzzer writes fails the test in the same way.
//
// The bytes are split at '\n' into typed lines (at most `maxLines` of them); the dialogue runs
// from the banner until its end station. What must hold after every run:
// - the run ended: the console says so, the exit status is 0, and no line was asked for after
//   the end of input was reported;
// - the cursor stood on the screen at every wait for an answer and at the end;
// - the teletype transcript holds only printable ASCII and line ends, and so does every cell of
//   the character grid, so that no typed byte can reach a terminal as a control sequence;
// - no record written by the program reads "nan" or "inf" (echoed answers are the user's own);
// - the last lines are the stop line or the two-line error report.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/line_source.h"
#include "dialogue/dialogue.h"
#include "model/design_state.h"
#include "support/teletype_recorder.h"
#include "video/screen.h"

namespace mivok::corpus {

inline constexpr std::size_t defaultMaxLines = 200;

// The lines of `bytes` split at '\n'; a trailing piece without '\n' is a line too. At most
// `maxLines` lines are kept.
inline std::vector<std::string> splitTypedLines(std::string_view bytes, std::size_t maxLines) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size() && lines.size() < maxLines) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The recorder of a run, under the name the fuzz targets use.
using TranscriptListener = support::TeletypeRecorder;

inline bool printableOrLineEnd(char c) {
    const auto u = static_cast<unsigned char>(c);
    return c == '\n' || (u >= 0x20 && u < 0x7f);
}

inline char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first place where `text` reads "nan" or "inf" in any case, or npos.
inline std::size_t findNotANumberText(std::string_view text) {
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        const char a = lowerCase(text[i]);
        const char b = lowerCase(text[i + 1]);
        const char c = lowerCase(text[i + 2]);
        if ((a == 'n' && b == 'a' && c == 'n') || (a == 'i' && b == 'n' && c == 'f')) {
            return i;
        }
    }
    return std::string_view::npos;
}

// What the screen must satisfy at any moment; appends a description of each breach.
inline void checkScreen(const video::Screen& screen, const char* when,
                        std::vector<std::string>& breaches) {
    if (screen.mode() != 3 && screen.mode() != 4) {
        breaches.push_back(std::string(when) + ": screen mode " + std::to_string(screen.mode()));
    }
    if (screen.cursorColumn() < 0 || screen.cursorColumn() >= screen.columns() ||
        screen.cursorRow() < 0 || screen.cursorRow() >= video::Screen::rows) {
        breaches.push_back(std::string(when) + ": cursor off the screen at column " +
                           std::to_string(screen.cursorColumn()) + ", row " +
                           std::to_string(screen.cursorRow()));
    }
}

inline void checkCharacterGrid(const video::Screen& screen, std::vector<std::string>& breaches) {
    for (int row = 0; row < video::Screen::rows; ++row) {
        for (int column = 0; column < screen.columns(); ++column) {
            const char c = screen.charAt(column, row);
            if (c == '\n' || !printableOrLineEnd(c)) {
                breaches.push_back("character grid holds byte " +
                                   std::to_string(static_cast<unsigned char>(c)) + " at column " +
                                   std::to_string(column) + ", row " + std::to_string(row));
                return;
            }
        }
    }
}

// Hands out the script's lines and checks the screen at every wait; notes a read asked for
// after the end of input had been reported.
class CheckedSource : public console::LineSource {
public:
    CheckedSource(std::vector<std::string> lines, std::vector<std::string>& breaches)
        : inner_(std::move(lines)), breaches_(breaches) {}

    console::TypedLine readLine(video::Screen& screen) override {
        checkScreen(screen, "at a wait", breaches_);
        ++reads_;
        if (endReported_) {
            if (!readAfterEnd_) {
                breaches_.push_back("a line was asked for after the end of input");
            }
            readAfterEnd_ = true;
            return {console::LineStatus::endOfInput, {}};
        }
        console::TypedLine line = inner_.readLine(screen);
        if (line.status != console::LineStatus::line) {
            endReported_ = true;
        }
        return line;
    }

    std::size_t reads() const { return reads_; }

private:
    console::ScriptedSource inner_;
    std::vector<std::string>& breaches_;
    std::size_t reads_ = 0;
    bool endReported_ = false;
    bool readAfterEnd_ = false;
};

struct SessionResult {
    int exitStatus = -1;
    std::size_t lines = 0;  // typed lines handed to the dialogue
    std::size_t reads = 0;  // lines the dialogue asked for
    std::string transcript;
    std::vector<std::string> breaches;  // empty when every check held
};

// The lines of `text` without the empty lines at its end.
inline std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

inline void checkClosingLines(std::string_view transcript, std::vector<std::string>& breaches) {
    const std::vector<std::string_view> lines = linesOf(transcript);
    const std::string_view last = lines.empty() ? std::string_view() : lines.back();
    if (last == "Stop - Program terminated.") {
        return;
    }
    if ((last == "  Error Code 1236, Status  000E" || last == "  Error Code 1274, Status  000E") &&
        lines.size() >= 2 && lines[lines.size() - 2] == "? Error: Data format error in file USER") {
        return;
    }
    breaches.push_back("the run did not end with the stop line or the error report; last line: \"" +
                       std::string(last.substr(0, 80)) + "\"");
}

// Runs the dialogue on `bytes` and checks the run. `checkAll` false leaves out the checks that
// walk every cell and pixel (the benchmark's setting); the fuzzer and the tests keep them.
inline SessionResult runSession(std::string_view bytes, std::size_t maxLines = defaultMaxLines,
                                bool checkAll = true) {
    SessionResult result;
    std::vector<std::string> lines = splitTypedLines(bytes, maxLines);
    result.lines = lines.size();

    video::Screen screen;
    CheckedSource source(std::move(lines), result.breaches);
    support::TeletypeRecorder listener;
    console::Console console(screen, source, &listener);
    model::DesignState state;
    result.exitStatus = dialogue::runDialogue(console, screen, state);
    result.reads = source.reads();

    if (!console.ended()) {
        result.breaches.push_back("the dialogue returned but the console has not ended the run");
    }
    if (result.exitStatus != 0) {
        result.breaches.push_back("exit status " + std::to_string(result.exitStatus));
    }
    if (result.reads > result.lines + 1) {
        result.breaches.push_back(std::to_string(result.reads) + " reads for " +
                                  std::to_string(result.lines) + " typed lines");
    }
    checkScreen(screen, "at the end", result.breaches);
    for (std::size_t i = 0; i < listener.transcript.size(); ++i) {
        if (!printableOrLineEnd(listener.transcript[i])) {
            result.breaches.push_back(
                "transcript holds byte " +
                std::to_string(static_cast<unsigned char>(listener.transcript[i])) + " at offset " +
                std::to_string(i));
            break;
        }
    }
    const std::size_t bad = findNotANumberText(listener.records);
    if (bad != std::string::npos) {
        const std::size_t from = bad < 30 ? 0 : bad - 30;
        result.breaches.push_back("a record shows a value that could not be formed: \"" +
                                  listener.records.substr(from, 60) + "\"");
    }
    checkClosingLines(listener.transcript, result.breaches);
    if (checkAll) {
        checkCharacterGrid(screen, result.breaches);
    }
    result.transcript = std::move(listener.transcript);
    return result;
}

}  // namespace mivok::corpus
