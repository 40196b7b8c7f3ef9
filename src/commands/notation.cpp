#include "commands/notation.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "commands/numbers.h"

namespace mivok::commands {

namespace {

using model::TerminationFormat;

struct FormatInfo {
    std::string_view name;
    std::string_view quantities;
    std::string_view example;
};

constexpr std::array<FormatInfo, 8> formats{{
    {"s11db", "S11/dB,S11/deg", "-10,45"},
    {"s11mag", "|S11|,S11/deg", "0.3,45"},
    {"zpolar", "|Z|/Ohm,Z/deg", "100,-53.13"},
    {"ypolar", "|Y|/mS,Y/deg", "10,53.13"},
    {"rx", "R/Ohm,X/Ohm", "60,-80"},
    {"gb", "G/mS,B/mS", "12,-16"},
    {"rpcp", "Rp/Ohm,Cp/pF", "100,3.3"},
    {"rsls", "Rs/Ohm,Ls/nH", "50,4.7"},
}};

std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ' && c != '\t') {
            out += c;
        }
    }
    return out;
}

// An unsigned decimal number at the front of `text` (digits, a point, an exponent), as a
// finite double; `text` is advanced past it.
std::optional<double> unsignedNumber(std::string_view& text) {
    std::size_t i = 0;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            digits = true;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        const std::size_t exponentStart = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            ++j;
        }
        if (j > exponentStart) {
            i = j;
        }
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + i, value);
    if (ec != std::errc{} || end != text.data() + i || !std::isfinite(value)) {
        return std::nullopt;
    }
    text.remove_prefix(i);
    return value;
}

// A sign at the front of `text`: +1 or -1, advancing past it; +1 without one.
double sign(std::string_view& text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const double s = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
        return s;
    }
    return 1;
}

bool isJ(char c) { return c == 'j' || c == 'J' || c == 'i' || c == 'I'; }

// An imaginary part after its sign: j80 or 80j.
std::optional<double> imaginary(std::string_view& text) {
    if (!text.empty() && isJ(text.front())) {
        text.remove_prefix(1);
        return unsignedNumber(text);
    }
    const auto value = unsignedNumber(text);
    if (!value || text.empty() || !isJ(text.front())) {
        return std::nullopt;
    }
    text.remove_prefix(1);
    return value;
}

// A finite signed number filling all of `text`.
std::optional<double> wholeNumber(std::string_view text) {
    const double s = sign(text);
    const auto value = unsignedNumber(text);
    if (!value || !text.empty()) {
        return std::nullopt;
    }
    return s * *value;
}

bool fitsReal(double value) { return std::isfinite(toFloat(value)); }

// A value that single precision holds as itself: 0 or a normal number (1e-300 would become 0,
// 1e-40 a few bits of itself).
bool heldAsNormal(double value) {
    return value == 0 || (std::fabs(value) >= std::numeric_limits<float>::min() &&
                          std::fabs(value) <= std::numeric_limits<float>::max());
}

const std::string ohmRange = "from 1.2e-38 to 3.4e38 Ohm";

// The Zo of an analysed line or stub: the analyses' S-parameters square its ratio to the
// reference in single precision, which holds 1e-15 and 1e15 either way round.
constexpr double minLevelOhm = 1e-15;
constexpr double maxLevelOhm = 1e15;
const std::string levelRange = "from 1e-15 to 1e15 Ohm";

bool isLevel(double value) { return value >= minLevelOhm && value <= maxLevelOhm; }

}  // namespace

std::string lower(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string typedText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
            constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

std::string inQuotes(std::string_view text) { return "\"" + typedText(text) + "\""; }

std::optional<std::complex<double>> parseImpedance(std::string_view original) {
    const std::string compact = withoutBlanks(original);
    std::string_view text = compact;
    const double firstSign = sign(text);
    if (!text.empty() && isJ(text.front())) {  // -j25
        const auto x = imaginary(text);
        if (!x || !text.empty()) {
            return std::nullopt;
        }
        return std::complex<double>{0, firstSign * *x};
    }
    const auto first = unsignedNumber(text);
    if (!first) {
        return std::nullopt;
    }
    if (text.empty()) {  // 50
        return std::complex<double>{firstSign * *first, 0};
    }
    if (isJ(text.front()) && text.size() == 1) {  // 25j
        return std::complex<double>{0, firstSign * *first};
    }
    if (text.front() != '+' && text.front() != '-') {
        return std::nullopt;
    }
    const double secondSign = sign(text);
    const auto x = imaginary(text);
    if (!x || !text.empty()) {
        return std::nullopt;
    }
    return std::complex<double>{firstSign * *first, secondSign * *x};
}

std::optional<TerminationFormat> parseFormat(std::string_view option, std::string_view text,
                                             std::string& error) {
    const std::string name = lower(withoutBlanks(text));
    for (std::size_t k = 0; k < formats.size(); ++k) {
        if (name == formats[k].name || name == std::to_string(k + 1)) {
            return static_cast<TerminationFormat>(k + 1);
        }
    }
    error = std::string(option) + ": " + inQuotes(text) +
            " is not a format: expected s11db, s11mag, zpolar, ypolar, rx, gb, rpcp, rsls or 1 "
            "to 8";
    return std::nullopt;
}

std::string_view formatName(TerminationFormat format) {
    if (format < 1 || format > 8) {
        return "rx";
    }
    return formats[static_cast<std::size_t>(format - 1)].name;
}

std::string formatQuantities(TerminationFormat format) {
    if (format < 1 || format > 8) {
        return "R/Ohm,X/Ohm";
    }
    return std::string(formats[static_cast<std::size_t>(format - 1)].quantities);
}

std::optional<Termination> parseTermination(std::string_view option, std::string_view text,
                                            TerminationFormat format, std::string& error) {
    if (format == 0) {
        const auto z = parseImpedance(text);
        if (!z) {
            error = std::string(option) + ": " + inQuotes(text) +
                    " is not an impedance: expected R+jX, e.g. 60-80j";
            return std::nullopt;
        }
        if (!fitsReal(z->real()) || !fitsReal(z->imag())) {
            error = std::string(option) + ": " + inQuotes(text) +
                    " is too large: expected an impedance below 3.4e38 Ohm";
            return std::nullopt;
        }
        if (!heldAsNormal(z->real()) || !heldAsNormal(z->imag())) {
            error = std::string(option) + ": " + inQuotes(text) +
                    " is too small: expected parts of 0 or " + ohmRange;
            return std::nullopt;
        }
        return Termination{5, toFloat(z->real()), toFloat(z->imag())};
    }
    const auto& info = formats[static_cast<std::size_t>(format - 1)];
    const std::string form = std::string(info.quantities) + " for " + std::string(info.name) +
                             ", e.g. " + std::string(info.example);
    const auto pair = parsePair(option, text, form, error);
    if (!pair) {
        return std::nullopt;
    }
    if (!fitsReal(pair->first) || !fitsReal(pair->second)) {
        error = std::string(option) + ": " + inQuotes(text) + " is too large: expected " + form;
        return std::nullopt;
    }
    if (!heldAsNormal(pair->first) || !heldAsNormal(pair->second)) {
        error = std::string(option) + ": " + inQuotes(text) +
                " is too small: expected 0 or at least 1.2e-38 for each, " + form;
        return std::nullopt;
    }
    return Termination{format, toFloat(pair->first), toFloat(pair->second)};
}

std::optional<std::pair<double, double>> parsePair(std::string_view option, std::string_view text,
                                                   std::string_view form, std::string& error) {
    const std::string compact = withoutBlanks(text);
    const std::size_t comma = compact.find(',');
    std::optional<double> first;
    std::optional<double> second;
    if (comma != std::string::npos) {
        first = wholeNumber(std::string_view(compact).substr(0, comma));
        second = wholeNumber(std::string_view(compact).substr(comma + 1));
    }
    if (!first || !second) {
        error = std::string(option) + ": " + inQuotes(text) + " is not two numbers: expected " +
                std::string(form);
        return std::nullopt;
    }
    return std::pair{*first, *second};
}

std::optional<double> parsePositive(std::string_view option, std::string_view text,
                                    std::string_view form, std::string& error) {
    const auto value = wholeNumber(withoutBlanks(text));
    if (!value || !(*value > 0)) {
        error = std::string(option) + ": " + inQuotes(text) +
                " is not a number above 0: expected " + std::string(form);
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseOhm(std::string_view option, std::string_view text,
                               std::string_view form, std::string& error) {
    const auto value = parsePositive(option, text, form, error);
    if (value && !heldAsNormal(*value)) {
        error = std::string(option) + ": " + inQuotes(text) + " is not an impedance " + ohmRange +
                ": expected " + std::string(form);
        return std::nullopt;
    }
    return value;
}

std::optional<std::pair<double, double>> parseOhmPair(std::string_view option,
                                                      std::string_view text, std::string_view form,
                                                      bool bothOhm, std::string& error) {
    const auto pair = parsePair(option, text, form, error);
    if (!pair) {
        return std::nullopt;
    }
    const bool firstFits = bothOhm ? heldAsNormal(pair->first) : isLevel(pair->first);
    if (!firstFits || (bothOhm && !heldAsNormal(pair->second))) {
        error = std::string(option) + ": " + inQuotes(text) + " is not " +
                (bothOhm ? "two impedances of 0 or " + ohmRange
                         : "an impedance " + levelRange + " and a length") +
                ": expected " + std::string(form);
        return std::nullopt;
    }
    return pair;
}

std::optional<double> parseFrequency(std::string_view option, std::string_view original,
                                     std::string& error) {
    const std::string compact = withoutBlanks(original);
    std::string_view text = compact;
    const double s = sign(text);
    const auto value = unsignedNumber(text);
    const std::string unit = lower(text);
    double factor = 0;
    if (unit.empty() || unit == "hz") {
        factor = 1;
    } else if (unit == "k" || unit == "khz") {
        factor = 1e3;
    } else if (unit == "m" || unit == "mhz") {
        factor = 1e6;  // mega: nobody matches at millihertz
    } else if (unit == "g" || unit == "ghz") {
        factor = 1e9;
    }
    if (!value || factor == 0) {
        error = std::string(option) + ": " + inQuotes(original) +
                " is not a frequency: expected a number with its unit, e.g. 2.4GHz, 915MHz or "
                "433.92e6";
        return std::nullopt;
    }
    const double hertz = s * *value * factor;
    if (!(hertz > 0) || !std::isfinite(hertz)) {
        error = std::string(option) + ": " + inQuotes(original) +
                " is not a frequency above 0: expected e.g. 2.4GHz";
        return std::nullopt;
    }
    if (unit.empty() && hertz < 1e3) {
        // A bare number this small is a unit left out, not a frequency of a few hertz.
        error = std::string(option) + " " + typedText(original) + ": did you mean " +
                typedText(original) + (hertz < 100 ? "GHz" : "MHz") + "?";
        return std::nullopt;
    }
    if (hertz < minFrequencyHz || hertz > maxFrequencyHz) {
        error = std::string(option) + ": " + inQuotes(original) +
                " is not a frequency from 1 Hz to 1e15 Hz: expected e.g. 2.4GHz";
        return std::nullopt;
    }
    return hertz;
}

std::optional<band::Sweep> parseSweep(std::string_view text, std::string& error) {
    const std::string expected = ": expected START:STOP[:N], e.g. 1.8GHz:2.2GHz:401";
    std::vector<std::string> parts{""};
    for (const char ch : text) {
        if (ch == ':') {
            parts.emplace_back();
        } else {
            parts.back() += ch;
        }
    }
    if (parts.size() < 2 || parts.size() > 3) {
        error = "--sweep: " + inQuotes(text) + " is not a band" + expected;
        return std::nullopt;
    }
    band::Sweep sweep;
    for (std::size_t k = 0; k < 2; ++k) {
        std::string_view part = parts[k];
        while (!part.empty() && part.front() == ' ') {
            part.remove_prefix(1);
        }
        if (!part.empty() && part.front() == '-') {
            error = "--sweep " + typedText(text);
            error += ": a negative frequency";
            error += expected;
            return std::nullopt;
        }
        const auto f = parseFrequency("--sweep", parts[k], error);
        if (!f) {
            return std::nullopt;
        }
        (k == 0 ? sweep.startHz : sweep.stopHz) = *f;
    }
    if (parts.size() == 3) {
        const std::string& n = parts[2];
        unsigned long long points = 0;
        const auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), points);
        if (n.empty() || ec == std::errc::invalid_argument || ptr != n.data() + n.size()) {
            error = "--sweep " + typedText(text) + ": " + inQuotes(n) +
                    " is not a number of points" + expected;
            return std::nullopt;
        }
        sweep.points = ec == std::errc::result_out_of_range || points > band::maxSweepPoints
                           ? band::maxSweepPoints + 1
                           : static_cast<std::size_t>(points);
    }
    if (const auto why = band::sweepError(sweep)) {
        error = "--sweep " + typedText(text) + ": " + *why;
        return std::nullopt;
    }
    return sweep;
}

std::string frequencyText(double hertz) {
    const double magnitude = std::fabs(hertz);
    if (magnitude >= 1e9) {
        return shortDoubleText(hertz / 1e9) + " GHz";
    }
    if (magnitude >= 1e6) {
        return shortDoubleText(hertz / 1e6) + " MHz";
    }
    if (magnitude >= 1e3) {
        return shortDoubleText(hertz / 1e3) + " kHz";
    }
    return shortDoubleText(hertz) + " Hz";
}

}  // namespace mivok::commands
