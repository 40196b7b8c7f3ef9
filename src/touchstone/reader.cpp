// Reading a 1-port Touchstone file. Lenient where the format allows it (keywords and options in
// any case, option fields in any order or missing, comments anywhere, blank lines, tabs, CRLF or
// CR line ends, exponents in either case) and strict where it does not (a row with the wrong
// count, frequencies that go back, a number that is not one, a 2-port file): every rejection
// names the file and the line.

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "touchstone/touchstone.h"

namespace mivok::touchstone {

namespace {

// The shift is done in std::size_t, giving 268435456 bytes. readOnePortFile applies this cap while
// it reads; parseOnePort puts no limit of its own on the whole text.
constexpr std::size_t maxFileBytes = std::size_t{256} << 20;

// Returns a copy, so callers can compare in lower case and still quote the token as the file
// spelled it. The lambda takes unsigned char because std::tolower is undefined for a negative
// char, which a byte above 0x7f may be.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Line ends are left out on purpose: Reader::read has already split the text at \r and \n before
// anything is trimmed or cut into words.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

// Returns a view into the same storage, so nothing is copied and the text must outlive the result.
// Text of blanks alone comes back empty.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Cuts at runs of blanks, so "1.0  0.5\t-30" gives three tokens and no token is ever empty; blank
// text gives an empty vector. The tokens are views into `text` and must not outlive it.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) {
            ++i;
        }
        if (i > start) {
            out.push_back(text.substr(start, i - start));
        }
    }
    return out;
}

// A whole token as a finite number, a leading "+" allowed.
std::optional<double> number(std::string_view token) {
    std::string_view digits = token;
    // std::from_chars takes a minus but no plus, so one plus is dropped here. "+-5" keeps its plus
    // and is therefore refused below instead of being read as -5.
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') {
        digits.remove_prefix(1);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Comparing `end` with the end of the token refuses a number with a tail, such as "1.5x". The
    // finite test is needed because from_chars itself accepts "inf" and "nan"; callers can rely on
    // a value from here being finite.
    if (ec != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Text from the file as a message shows it: control characters and bytes outside printable
// ASCII as escapes (\n, \x1b), and no more than the first 60 bytes of it.
std::string shown(std::string_view text) {
    constexpr std::size_t most = 60;
    std::string out;
    // The cut is made on the input, before escaping, so the result may be longer than 60
    // characters: at worst four for each byte, plus the dots.
    for (const char c : text.substr(0, most)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte >= 0x7f) {
            constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            // The high half of the byte comes first: 0x1b gives '1', then 'b'. Indexing with the
            // unsigned copy keeps bytes from 0x80 up from becoming negative indices.
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        } else {
            out += c;
        }
    }
    if (text.size() > most) {
        out += "...";
    }
    return out;
}

std::string inQuotes(std::string_view token) { return "\"" + shown(token) + "\""; }

// Number text for messages: the shortest form that reads back as the same double.
std::string shortText(double value) {
    // Large enough for either form below, as fixed is used only for magnitudes under 1e15 and down
    // to 1e-4; that is why the error code of to_chars is not looked at.
    char buffer[400];
    // Plain digits where they stay readable (1000000000, 0.0025), an exponent beyond.
    const double magnitude = std::fabs(value);
    // Zero lies below 1e-4 and takes the general form, which writes it as "0". From 1e15 up the
    // general form brings the exponent: "1e+15".
    const auto form = magnitude >= 1e-4 && magnitude < 1e15 ? std::chars_format::fixed
                                                            : std::chars_format::general;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, form);
    return std::string(buffer, result.ptr);
}

// A keyword's name in one spelling: lower case, dashes and underscores as blanks, single blanks.
std::string keywordName(std::string_view inside) {
    // "Number_of--Ports" becomes "number of ports", the spelling that `keyword` compares with. A
    // blank is skipped when the result is empty or already ends in one, so at most one can be left
    // at the end and a single pop_back removes it.
    std::string out;
    for (const char c : lower(inside)) {
        const char d = (c == '-' || c == '_' || isBlank(c)) ? ' ' : c;
        if (d == ' ' && (out.empty() || out.back() == ' ')) {
            continue;
        }
        out += d;
    }
    if (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// The number of ports a name like "x.s2p" states, or 0.
int portsOfName(std::string_view name) {
    // Only the last dot counts, and the shortest ending that fits is four characters long, as in
    // ".s1p".
    const std::string low = lower(name);
    const std::size_t dot = low.rfind('.');
    if (dot == std::string::npos || low.size() < dot + 4 || low[dot + 1] != 's' ||
        low.back() != 'p') {
        return 0;
    }
    // Takes what stands between the 's' and the 'p': in "x.s2p" the dot is at 1 and the size is 5,
    // so one character is taken from 3, "2". An ending such as ".snap" leaves "na", which is no
    // number and gives 0, as does a count too large for an int.
    const std::string_view digits = std::string_view(low).substr(dot + 2, low.size() - dot - 3);
    int ports = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ports);
    return ec == std::errc{} && end == digits.data() + digits.size() ? ports : 0;
}

// Reads one text, line by line: `read` splits it, `line` sends each line to `keyword`,
// `optionLine`, `reference` or `row`, and `finish` checks what can be known only at the end. The
// flags below carry what earlier lines have established. An object serves for one read, because
// the flags are not reset and `data_` is moved out with the result.
class Reader {
public:
    explicit Reader(std::string_view name) : name_(name) {}

    ReadResult read(std::string_view text) {
        // The name is judged before any text is looked at, so "x.s2p" is refused whatever it
        // holds. A name that states no port count gives 0 and passes.
        const int ports = portsOfName(name_);
        if (ports > 1) {
            return fail(0, "a " + std::to_string(ports) +
                               "-port file, expected a 1-port file (.s1p) as a load");
        }
        std::size_t pos = 0;
        int lineNumber = 0;
        // `line` returns nothing; a failure shows in `error_` and the [End] keyword in `ended_`,
        // and either one stops this loop before the next line.
        while (pos < text.size() && error_.empty() && !ended_) {
            std::size_t end = text.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            ++lineNumber;
            // Tested before the line is parsed. readOnePortFile stops loading once its last line
            // is over this limit and depends on this test to report it.
            if (end - pos > maxLineBytes) {
                fail(lineNumber, "a line longer than " + std::to_string(maxLineBytes) +
                                     " bytes, expected the lines of a Touchstone file");
                break;
            }
            line(text.substr(pos, end - pos), lineNumber);
            pos = end;
            // One \r and then one \n are skipped, each at most once, so CRLF ends a single line
            // while "\r\r" or "\n\n" counts as two. Line numbers in messages stay right for all
            // three kinds of line end.
            if (pos < text.size() && text[pos] == '\r') {
                ++pos;
            }
            if (pos < text.size() && text[pos] == '\n') {
                ++pos;
            }
        }
        // What follows [End] may only be comments and blank lines.
        while (ended_ && pos < text.size() && error_.empty()) {
            std::size_t end = text.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            ++lineNumber;
            if (end - pos > maxLineBytes) {
                fail(lineNumber, "a line longer than " + std::to_string(maxLineBytes) +
                                     " bytes, expected the lines of a Touchstone file");
                break;
            }
            std::string_view content = text.substr(pos, end - pos);
            // The comment is cut here because these lines do not go through `line`. Without a '!'
            // find returns npos and substr keeps the whole line.
            content = trim(content.substr(0, content.find('!')));
            if (!content.empty()) {
                fail(lineNumber, "text after [End], expected only comments");
            }
            pos = end;
            if (pos < text.size() && text[pos] == '\r') {
                ++pos;
            }
            if (pos < text.size() && text[pos] == '\n') {
                ++pos;
            }
        }
        // The closing checks describe a text read through to its end, so they are skipped when
        // reading stopped early at an error.
        if (error_.empty()) {
            finish(lineNumber);
        }
        if (!error_.empty()) {
            return {std::nullopt, error_};
        }
        return {std::move(data_), {}};
    }

private:
    ReadResult fail(int lineNumber, const std::string& what) {
        if (error_.empty()) {
            error_ = std::string(name_) + (lineNumber > 0 ? ":" + std::to_string(lineNumber) : "") +
                     ": " + what;
        }
        return {std::nullopt, error_};
    }

    void line(std::string_view raw, int lineNumber) {
        // Has to go before the first character is examined, since a '[' or '#' hidden behind the
        // mark would not be recognised and the version would be chosen wrongly.
        if (lineNumber == 1 && raw.size() >= 3 && raw.substr(0, 3) == "\xEF\xBB\xBF") {
            raw.remove_prefix(3);  // a byte-order mark some editors write
        }
        const std::string_view content = trim(raw.substr(0, raw.find('!')));
        // Looks at the line with its comment still on, so that `finish` can tell a file of
        // comments alone from one that is empty or blank.
        if (!trim(raw).empty()) {
            anyText_ = true;
        }
        if (content.empty()) {
            return;
        }
        // Between [Begin Information] and [End Information] the text is free, so everything but
        // the closing keyword is dropped unparsed, even lines that look like data or options.
        if (inInformation_) {
            if (content.front() == '[' && keywordName(bracketed(content)) == "end information") {
                inInformation_ = false;
            }
            return;
        }
        // The first line with content fixes the version for the whole file: a '[' means 2,
        // anything else 1. In a file that opens with its option line, `keyword` therefore refuses
        // every later keyword.
        if (!started_) {
            started_ = true;
            data_.version = content.front() == '[' ? 2 : 1;
        }
        // A [Reference] with nothing after it takes its value from the next line with content.
        // This comes before the test for '[' and '#', so a keyword in that place is reported as a
        // bad resistance and not obeyed.
        if (pendingReference_) {
            reference(content, lineNumber);
            return;
        }
        if (content.front() == '[') {
            keyword(content, lineNumber);
        } else if (content.front() == '#') {
            optionLine(content.substr(1), lineNumber);
        } else {
            row(content, lineNumber);
        }
    }

    // Expects content that starts with '['. Without a closing bracket it returns all the rest,
    // which lets `line` test a stray '[' inside an information block without failing.
    static std::string_view bracketed(std::string_view content) {
        const std::size_t close = content.find(']');
        return close == std::string_view::npos ? content.substr(1) : content.substr(1, close - 1);
    }

    void keyword(std::string_view content, int lineNumber) {
        const std::size_t close = content.find(']');
        if (close == std::string_view::npos) {
            fail(lineNumber, "a keyword without its closing ], expected [Keyword]");
            return;
        }
        const std::string name = keywordName(content.substr(1, close - 1));
        const std::string_view argument = trim(content.substr(close + 1));
        // Messages show the keyword as the file wrote it, escaped and shortened; only the
        // comparisons use the normalised name.
        const std::string named = "[" + shown(content.substr(1, close - 1)) + "]";
        if (data_.version == 1) {
            fail(lineNumber, "keyword " + named + " in a file without [Version] 2.0 at its top");
            return;
        }
        // Gives a value only when the argument is exactly one token and that token is a number; "1
        // 2" and an empty argument both give nothing.
        const auto firstNumber = [&]() -> std::optional<double> {
            const auto tokens = words(argument);
            if (tokens.size() != 1) {
                return std::nullopt;
            }
            return number(tokens.front());
        };
        if (name == "version") {
            if (versionSeen_) {
                fail(lineNumber, "a second [Version]");
            } else if (argument != "2.0" && argument != "2.1") {
                fail(lineNumber, "version " + inQuotes(argument) + ", expected 2.0");
            }
            versionSeen_ = true;
            return;
        }
        if (!versionSeen_) {
            fail(lineNumber, named + " before [Version], expected [Version] 2.0 first");
            return;
        }
        // Once the data have begun, only [End] is accepted, so the settings checked at [Network
        // Data] cannot change between rows.
        if (inData_ && name != "end") {
            fail(lineNumber, named + " among the network data, expected [End] after them");
            return;
        }
        if (name == "number of ports") {
            const auto ports = firstNumber();
            // Read as a double, so "1.0" is accepted as 1. A fraction or a value below 1 is
            // reported as a bad argument, while a whole number from 2 up is reported as the wrong
            // kind of file.
            if (!ports || *ports != std::floor(*ports) || *ports < 1) {
                fail(lineNumber, "[Number of Ports] " + inQuotes(argument) + ", expected 1");
            } else if (*ports != 1) {
                fail(lineNumber,
                     "a " + shortText(*ports) + "-port file, expected a 1-port file as a load");
            }
            portsSeen_ = true;
        } else if (name == "number of frequencies") {
            const auto count = firstNumber();
            if (!count || *count != std::floor(*count) || *count < 1) {
                fail(lineNumber, "[Number of Frequencies] " + inQuotes(argument) +
                                     ", expected a whole number above 0");
                return;
            }
            frequencies_ = *count;
        } else if (name == "reference") {
            // Set before the argument is looked at: `reference` clears it when it accepts a value,
            // and with no argument it stays set for the next line.
            pendingReference_ = true;
            if (!argument.empty()) {
                reference(argument, lineNumber);
            }
        } else if (name == "two port data order" || name == "matrix format") {
            // Neither changes the one value of a 1-port row.
        } else if (name == "begin information") {
            inInformation_ = true;
        } else if (name == "network data") {
            // The last point at which the settings can be demanded before rows arrive. A negative
            // `frequencies_` means that its keyword has not been read.
            if (!optionSeen_) {
                fail(lineNumber, "[Network Data] before the option line, expected # ... first");
            } else if (!portsSeen_) {
                fail(lineNumber, "[Network Data] before [Number of Ports], expected it first");
            } else if (frequencies_ < 0) {
                fail(lineNumber,
                     "[Network Data] before [Number of Frequencies], expected it first");
            }
            inData_ = true;
        } else if (name == "end") {
            if (!inData_) {
                fail(lineNumber, "[End] before [Network Data]");
            }
            // Ends the main loop of `read`, which then accepts only comments and blank lines.
            ended_ = true;
        } else if (name == "noise data" || name == "number of noise frequencies") {
            fail(lineNumber, named + ": noise data belong to 2-ports, expected a 1-port file");
        } else if (name == "mixed mode order") {
            fail(lineNumber, named + ": mixed-mode data, expected a single-ended 1-port file");
        } else {
            fail(lineNumber, "unknown keyword " + named);
        }
    }

    void reference(std::string_view content, int lineNumber) {
        const auto tokens = words(content);
        // front() needs at least one token. Both callers pass trimmed text that is not empty, and
        // a new caller must do the same.
        const auto value = number(tokens.front());
        if (tokens.size() != 1 || !value || *value <= 0) {
            fail(lineNumber, "[Reference] " + inQuotes(content) +
                                 ", expected one resistance above 0 for the one port");
            return;
        }
        pendingReference_ = false;
        // Stored apart from `data_.reference`, which the option line writes, so that the keyword
        // can win in `finish` whichever of the two comes first.
        keywordReference_ = *value;
    }

    void optionLine(std::string_view options, int lineNumber) {
        if (optionSeen_) {
            if (data_.version == 2) {
                fail(lineNumber, "a second option line");
            }
            // Version 1 takes the first option line and ignores any later one.
            return;
        }
        if (data_.version == 2 && !versionSeen_) {
            fail(lineNumber, "the option line before [Version]");
            return;
        }
        // Marked before the fields are read, so a bare "#" counts as an option line too; fields it
        // does not name keep the values `data_` started with.
        optionSeen_ = true;
        bool unit = false;
        bool parameter = false;
        bool format = false;
        bool referenceSeen = false;
        const auto tokens = words(options);
        // Counts by index because R takes two tokens. `fail` does not leave the loop by itself;
        // the test of `error_` does.
        for (std::size_t i = 0; i < tokens.size() && error_.empty(); ++i) {
            const std::string token = lower(tokens[i]);
            // Refuses a field given twice even when both agree, as in "GHz GHz". It captures `i`
            // by reference and so quotes the token being read.
            const auto once = [&](bool& seen, const char* what) {
                if (seen) {
                    fail(lineNumber, std::string("a second ") + what + " " + inQuotes(tokens[i]) +
                                         " on the option line");
                }
                seen = true;
            };
            if (token == "hz" || token == "khz" || token == "mhz" || token == "ghz") {
                once(unit, "frequency unit");
                data_.unitName = token == "hz"    ? "Hz"
                                 : token == "khz" ? "kHz"
                                 : token == "mhz" ? "MHz"
                                                  : "GHz";
                data_.unitHz = token == "hz"    ? 1
                               : token == "khz" ? 1e3
                               : token == "mhz" ? 1e6
                                                : 1e9;
            } else if (token == "s" || token == "y" || token == "z") {
                once(parameter, "parameter");
                data_.parameter = token == "s"   ? Parameter::S
                                  : token == "y" ? Parameter::Y
                                                 : Parameter::Z;
            } else if (token == "h" || token == "g") {
                fail(lineNumber,
                     shown(tokens[i]) + " parameters describe 2-ports, expected S, Y or Z");
            } else if (token == "db" || token == "ma" || token == "ri") {
                once(format, "data format");
                data_.format = token == "db"   ? DataFormat::DB
                               : token == "ma" ? DataFormat::MA
                                               : DataFormat::RI;
            } else if (token == "r") {
                once(referenceSeen, "reference");
                // The resistance must be a token of its own: "R 50" is read here, while "R50" does
                // not match "r" and ends as an unknown field.
                const auto value = i + 1 < tokens.size() ? number(tokens[i + 1]) : std::nullopt;
                if (!value || *value <= 0) {
                    fail(lineNumber, "R without a resistance above 0 after it, expected R 50");
                    return;
                }
                data_.reference = *value;
                // Steps over the resistance; otherwise the next pass would take "50" for an
                // unknown field.
                ++i;
            } else {
                fail(lineNumber, inQuotes(tokens[i]) +
                                     " on the option line, expected a unit (Hz, kHz, MHz, GHz), "
                                     "S, Y or Z, DB, MA or RI, and R n");
            }
        }
    }

    void row(std::string_view content, int lineNumber) {
        if (!optionSeen_) {
            fail(lineNumber, "data before the option line, expected # GHz S MA R 50 or the like");
            return;
        }
        if (data_.version == 2 && !inData_) {
            fail(lineNumber, "data before [Network Data]");
            return;
        }
        const auto tokens = words(content);
        if (tokens.size() != 3) {
            std::string what = std::to_string(tokens.size()) +
                               (tokens.size() == 1 ? " number" : " numbers") +
                               " where a 1-port row has 3";
            // A full 2-port row has a frequency and four pairs of numbers, 1 + 4 * 2 = 9. The hint
            // is given only while no row has been accepted, when the whole file is likely to be of
            // that kind.
            if (tokens.size() == 9 && data_.frequencyHz.empty()) {
                what += " (a 2-port row: a load needs a 1-port file)";
            }
            fail(lineNumber, what);
            return;
        }
        double values[3];
        for (std::size_t k = 0; k < 3; ++k) {
            auto value = number(tokens[k]);
            // A reflection of exactly 0 is -inf dB, and some writers put it so.
            const std::string low = lower(tokens[k]);
            // Allowed only for the magnitude in dB. The infinity does not reach the stored value:
            // 10 to the power of -inf / 20 is 0, so both parts come out as 0.
            if (k == 1 && data_.format == DataFormat::DB && (low == "-inf" || low == "-infinity")) {
                value = -HUGE_VAL;
            }
            if (!value) {
                const bool notFinite =
                    low.find("nan") != std::string::npos || low.find("inf") != std::string::npos;
                fail(lineNumber,
                     inQuotes(tokens[k]) +
                         (notFinite ? " is not a finite number, expected a measured value"
                                    : " is not a number"));
                return;
            }
            values[k] = *value;
        }
        // The option line is known to have been read, and no later one can change the unit, so
        // rows share one scale: 2.4 under GHz becomes 2.4e9. The product can overflow for a huge
        // number, hence the test after it.
        const double f = values[0] * data_.unitHz;
        if (!std::isfinite(f) || f < 0) {
            fail(lineNumber, "frequency " + inQuotes(tokens[0]) + ", expected 0 or above");
            return;
        }
        // Equal frequencies are refused as well. valueAt needs strictly rising values for its
        // search and for a divisor above 0. The comparison is made in Hz, after scaling, on the
        // very numbers that are stored.
        if (!data_.frequencyHz.empty() && !(f > data_.frequencyHz.back())) {
            fail(lineNumber, "frequency " + shown(tokens[0]) + " " + data_.unitName +
                                 " is not above the one before it (" +
                                 frequencyInUnit(data_, data_.frequencyHz.back()) + ", line " +
                                 std::to_string(data_.lines.back()) + ")");
            return;
        }
        Complex value;
        const double a = values[1];
        const double b = values[2];
        const double radians = b * std::numbers::pi / 180;
        switch (data_.format) {
        case DataFormat::RI: value = {a, b}; break;
        case DataFormat::MA: value = {a * std::cos(radians), a * std::sin(radians)}; break;
        case DataFormat::DB: {
            // The figure is 20 log10 of the magnitude, so -20 dB gives 0.1.
            const double magnitude = std::pow(10.0, a / 20);
            value = {magnitude * std::cos(radians), magnitude * std::sin(radians)};
            break;
        }
        }
        // Finite input can still overflow here: 10000 dB asks for 10^500, which is infinite, and
        // infinity times a sine of 0 is a NaN. Both are caught before anything is stored.
        if (!std::isfinite(value.real()) || !std::isfinite(value.imag())) {
            fail(lineNumber, "a value too large to be measured");
            return;
        }
        if (data_.frequencyHz.size() >= maxPoints) {
            fail(lineNumber, "more than " + std::to_string(maxPoints) +
                                 " data points, expected at most " + std::to_string(maxPoints));
            return;
        }
        // The three vectors grow together and only after every check has passed, so one index
        // means the same row in each of them.
        data_.frequencyHz.push_back(f);
        data_.values.push_back(value);
        data_.lines.push_back(lineNumber);
    }

    void finish(int lastLine) {
        if (!started_) {
            fail(anyText_ ? lastLine : 0,
                 anyText_ ? "only comments, expected an option line and data rows"
                          : "an empty file, expected a Touchstone 1-port file");
            return;
        }
        if (pendingReference_) {
            fail(lastLine, "[Reference] without its resistance");
            return;
        }
        if (data_.version == 2) {
            if (!inData_) {
                fail(lastLine, "no [Network Data] in the file");
                return;
            }
            if (!ended_) {
                fail(lastLine, "no [End] after the network data");
                return;
            }
            // Compared as doubles because the stated count may be larger than any integer type
            // holds; converting 1e30 to an integer would be undefined.
            if (static_cast<double>(data_.frequencyHz.size()) != frequencies_) {
                fail(lastLine, std::to_string(data_.frequencyHz.size()) +
                                   " data rows where [Number of Frequencies] says " +
                                   shortText(frequencies_));
                return;
            }
            // [Reference] overrides the option line's R; it changes S data only, since Z and Y
            // of version 2 are in Ohm and siemens.
            if (keywordReference_ > 0) {
                data_.reference = keywordReference_;
            }
        }
        if (!optionSeen_) {
            fail(lastLine, "no option line, expected # GHz S MA R 50 or the like");
            return;
        }
        // Reached by version 1 files that hold an option line and nothing more. In version 2 the
        // count is at least 1, so the comparison above has already failed when there are no rows.
        if (data_.frequencyHz.empty()) {
            fail(lastLine, "no data rows, expected rows of frequency and two numbers");
        }
    }

    // A view, not a copy: the caller's name must live until `read` has returned.
    std::string_view name_;
    OnePort data_;
    // Empty as long as nothing has failed; the loops and `read` use it as the error flag.
    std::string error_;
    bool anyText_ = false;
    bool started_ = false;
    bool versionSeen_ = false;
    bool optionSeen_ = false;
    bool portsSeen_ = false;
    bool inData_ = false;
    bool ended_ = false;
    bool inInformation_ = false;
    bool pendingReference_ = false;
    // 0 means that no [Reference] was read, which is unambiguous because `reference` accepts only
    // values above 0.
    double keywordReference_ = 0;
    double frequencies_ = -1;  // a whole number, kept as read: it may exceed any count
};

// Both parts infinite stand for "no finite value", for an impedance as well as for a reflection.
Complex openCircuit() {
    const double inf = HUGE_VAL;
    return {inf, inf};
}

// n / d, with infinite parts where d is 0 or so small that the quotient overflows: the open
// circuit of a reflection a hair from 1 or of an admittance of 1e-320, the infinite reflection
// of a resistance of -R.
Complex quotient(Complex n, Complex d) {
    // The numerator is not looked at, so 0 / 0 gives the open circuit too. The test after the
    // division also turns a NaN into it, so a result is either finite in both parts or infinite in
    // both.
    if (d == Complex{}) {
        return openCircuit();
    }
    const Complex q = n / d;
    if (!std::isfinite(q.real()) || !std::isfinite(q.imag())) {
        return openCircuit();
    }
    return q;
}

Complex inverse(Complex v) { return quotient(1.0, v); }

}  // namespace

// Each call has a Reader of its own, so nothing carries over from one text to the next. `name`
// does double duty: it heads the messages, and its ending can refuse the file.
ReadResult parseOnePort(std::string_view text, std::string_view name) {
    return Reader(name).read(text);
}

ReadResult readOnePortFile(const std::string& path) {
    // Opened as binary so that the line ends arrive unchanged and `read` can count them itself.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return {std::nullopt, path + ": cannot be read: " + std::strerror(errno)};
    }
    std::string text;
    struct stat status {};
    // The size only saves reallocations and is not relied on: a pipe has none, and a file may grow
    // while it is read. The real limit is enforced in the loop.
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        text.reserve(std::min(static_cast<std::size_t>(status.st_size), maxFileBytes) + 1);
    }
    char buffer[65536];
    bool tooLarge = false;
    std::size_t lineLength = 0;  // of the last line read so far
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Written as a subtraction, which cannot wrap because `text` never grows past the limit. A
        // file of exactly 256 MiB is still accepted.
        if (got > maxFileBytes - text.size()) {
            tooLarge = true;
            break;
        }
        text.append(buffer, got);
        const std::string_view chunk(buffer, got);
        const std::size_t lastEnd = chunk.find_last_of("\r\n");
        // A chunk without a line end lengthens the open line by all its bytes; otherwise only what
        // follows the last end counts. With 65536 bytes and the last end at 65000, 535 remain.
        // Lines that close within a chunk are left for `read` to measure.
        lineLength = lastEnd == std::string_view::npos ? lineLength + got : got - lastEnd - 1;
        if (lineLength > maxLineBytes) {
            break;  // the reader stops at this line; what comes after it is never needed
        }
    }
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may overwrite errno.
    const int readErrno = errno;
    std::fclose(file);
    if (tooLarge) {
        return {std::nullopt, path + ": larger than 256 MiB, expected a measured 1-port"};
    }
    if (failed) {
        return {std::nullopt, path + ": cannot be read: " + std::strerror(readErrno)};
    }
    return parseOnePort(text, path);
}

// Turns a stored value into Ohm. For S it is R (1 + s) / (1 - s): s = 0.5 with R = 50 gives 75 /
// 0.5 = 150, and s = 1 gives the open circuit. Version 1 stores Z and Y relative to R, so they are
// scaled back: y = 2 with R = 50 gives 25 Ohm. Version 2 values are used as they are.
Complex impedanceOf(const OnePort& data, Complex value) {
    const double R = data.reference;
    switch (data.parameter) {
    case Parameter::S: return quotient(R * (1.0 + value), 1.0 - value);
    case Parameter::Z: return data.version == 1 ? value * R : value;
    case Parameter::Y: return data.version == 1 ? R * inverse(value) : inverse(value);
    }
    return {};
}

// Brings Z or Y to its normalised form first, the reverse of the scaling in impedanceOf: a version
// 2 impedance of 150 with R = 50 gives z = 3 and a reflection of 2 / 4 = 0.5. For an admittance
// the signs in the numerator swap, since y is 1 / z.
Complex reflectionOf(const OnePort& data, Complex value) {
    const double R = data.reference;
    switch (data.parameter) {
    case Parameter::S: return value;
    case Parameter::Z: {
        const Complex z = data.version == 1 ? value : value / R;  // normalised
        return quotient(z - 1.0, z + 1.0);
    }
    case Parameter::Y: {
        const Complex y = data.version == 1 ? value : value * R;  // normalised
        return quotient(1.0 - y, 1.0 + y);
    }
    }
    return {};
}

std::optional<PointAt> valueAt(const OnePort& data, double frequencyHz) {
    const auto& f = data.frequencyHz;
    // The comparisons are negated so that a NaN frequency is refused as well. Nothing is
    // extrapolated, and what passes here lies within the data, so the search below cannot return
    // end().
    if (f.empty() || !(frequencyHz >= f.front()) || !(frequencyHz <= f.back())) {
        return std::nullopt;
    }
    const auto upper = std::lower_bound(f.begin(), f.end(), frequencyHz);
    const auto above = static_cast<std::size_t>(upper - f.begin());
    // A measured frequency returns its row untouched, with both indices on that row and a fraction
    // of 0.
    if (*upper == frequencyHz) {
        return PointAt{data.values[above], above, above, 0};
    }
    // Cannot wrap: a frequency equal to the first one has already returned, so `above` is at least
    // 1 here.
    const std::size_t below = above - 1;
    // From 1e9 to 2e9, a request for 1.25e9 gives 0.25. Real and imaginary parts are then
    // interpolated in the stored parameter, before any conversion to impedance or reflection.
    const double fraction = (frequencyHz - f[below]) / (f[above] - f[below]);
    const Complex a = data.values[below];
    const Complex b = data.values[above];
    // std::lerp stays between its ends and never overflows for finite ends: a + t (b - a) does
    // where a and b are far apart (1e308 and -1e308).
    const Complex value{std::lerp(a.real(), b.real(), fraction),
                        std::lerp(a.imag(), b.imag(), fraction)};
    return PointAt{value, below, above, fraction};
}

// Shows a frequency in Hz in the unit of the file's own option line, so 2.4e9 in a GHz file reads
// "2.4 GHz". `row` uses it to name the previous point in its message.
std::string frequencyInUnit(const OnePort& data, double frequencyHz) {
    return shortText(frequencyHz / data.unitHz) + " " + data.unitName;
}

}  // namespace mivok::touchstone
