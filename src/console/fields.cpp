#include "console/fields.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mivok::console {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The whole of `text` (digits, 'e' and a signed exponent, nothing else) read as the nearest
// float. Where the standard library has no floating-point from_chars (the libc++ of the web
// build), strtof reads it: the program never sets a locale, so that is the C locale's reading.
template <typename Float>
bool parseFloat(const std::string& text, Float& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if constexpr (requires { std::from_chars(first, last, value); }) {
        const std::from_chars_result r = std::from_chars(first, last, value);
        return r.ec == std::errc() && r.ptr == last;
    } else {
        errno = 0;
        char* end = nullptr;
        value = std::strtof(first, &end);
        // Out of range: an overflow, or an underflow that lost the value altogether.
        const bool outOfRange = errno == ERANGE && (std::isinf(value) || value == 0);
        return end == last && !outOfRange;
    }
}

std::string rightAligned(const std::string& shown, int width) {
    const auto w = static_cast<std::size_t>(width);
    if (shown.size() > w) {
        return std::string(w, '*');
    }
    return std::string(w - shown.size(), ' ') + shown;
}

// Leading blanks carry no meaning; a blank or tab after the first other character counts as the
// digit zero (so "3 5" is 305 and "50 " is 500).
std::string significant(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && isBlank(field[i])) {
        ++i;
    }
    std::string out;
    for (; i < field.size(); ++i) {
        out += isBlank(field[i]) ? '0' : field[i];
    }
    return out;
}

// Adds one unit in the last place of a string of decimal digits; a carry through nines adds a
// digit in front.
void incrementDigits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Exponents beyond this are far outside single precision whatever the digits; capping them keeps
// the arithmetic small without changing the verdict.
constexpr int exponentCap = 100000;

}  // namespace

std::string formatText(std::string_view text, int width) {
    if (width <= 0) {
        return std::string(text);
    }
    const auto w = static_cast<std::size_t>(width);
    if (text.size() >= w) {
        return std::string(text.substr(0, w));
    }
    return std::string(w - text.size(), ' ') + std::string(text);
}

std::string formatInteger(std::int16_t value, int width) {
    return rightAligned(std::to_string(value), width);
}

std::string formatFixed(float value, int width, int decimals) {
    if (!std::isfinite(value)) {
        return std::string(static_cast<std::size_t>(width), '*');
    }
    // A float converts to double exactly, and its exact decimal value has at most 39 integer and
    // 149 fractional digits; printed with more fractional digits than that, nothing is rounded
    // by printf, so the rounding below is the only one.
    char buffer[200];
    const int n =
        std::snprintf(buffer, sizeof buffer, "%.150f", std::fabs(static_cast<double>(value)));
    const std::string_view exact(buffer, static_cast<std::size_t>(n));
    const std::size_t point = exact.find('.');
    const std::string_view fraction = exact.substr(point + 1);
    const auto d = static_cast<std::size_t>(decimals);

    std::string digits(exact.substr(0, point));
    if (d <= fraction.size()) {
        digits += fraction.substr(0, d);
    } else {
        digits += fraction;
        digits.append(d - fraction.size(), '0');
    }
    if (d < fraction.size() && fraction[d] >= '5') {
        incrementDigits(digits);
    }
    std::string integer = digits.substr(0, digits.size() - d);
    const std::string decimalsShown = digits.substr(digits.size() - d);

    const std::size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? std::string() : integer.substr(firstNonZero);
    const bool zero = integer.empty() && decimalsShown.find_first_not_of('0') == std::string::npos;
    if (integer.empty() && d == 0) {
        integer = "0";  // a lone point would show no number at all
    }
    std::string shown = (std::signbit(value) && !zero) ? "-" : "";
    shown += integer;
    shown += '.';
    shown += decimalsShown;
    return rightAligned(shown, width);
}

std::string_view takeField(std::string_view line, std::size_t& pos, int width) {
    const std::size_t start = pos < line.size() ? pos : line.size();
    std::size_t end = start;
    while (end < line.size() && end - start < static_cast<std::size_t>(width)) {
        if (line[end] == ',') {
            pos = end + 1;
            return line.substr(start, end - start);
        }
        ++end;
    }
    pos = start + static_cast<std::size_t>(width);
    return line.substr(start, end - start);
}

std::optional<std::int16_t> readIntegerField(std::string_view field) {
    const std::string s = significant(field);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && isSign(s[i])) {
        negative = s[i] == '-';
        ++i;
        if (i == s.size()) {
            return std::nullopt;
        }
    }
    long value = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i])) {
            return std::nullopt;
        }
        value = value * 10 + (s[i] - '0');
        if (value > 32768) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > 32767) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

std::optional<float> readRealField(std::string_view field, int decimals) {
    const std::string s = significant(field);
    if (s.empty()) {
        return 0.0f;
    }
    std::size_t i = 0;
    bool negative = false;
    if (isSign(s[i])) {
        negative = s[i] == '-';
        ++i;
    }
    std::string digits;
    int fractionDigits = 0;
    bool sawPoint = false;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        digits += s[i];
    }
    if (i < s.size() && s[i] == '.') {
        sawPoint = true;
        for (++i; i < s.size() && isDigit(s[i]); ++i) {
            digits += s[i];
            ++fractionDigits;
        }
    }
    if (digits.empty() && !sawPoint) {
        return std::nullopt;  // a sign alone, or an exponent without a number before it
    }
    long exponent = 0;
    if (i < s.size()) {
        const char c = s[i];
        const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
        if (!letter && !isSign(c)) {
            return std::nullopt;
        }
        // A sign right behind the number starts the exponent, as if an E stood before it.
        if (letter) {
            ++i;
        }
        bool negativeExponent = false;
        if (i < s.size() && isSign(s[i])) {
            negativeExponent = s[i] == '-';
            ++i;
        }
        for (; i < s.size(); ++i) {
            if (!isDigit(s[i])) {
                return std::nullopt;
            }
            if (exponent < exponentCap) {
                exponent = exponent * 10 + (s[i] - '0');
            }
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    if (!sawPoint) {
        exponent -= decimals;
    }
    exponent -= fractionDigits;

    const std::size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        return negative ? -0.0f : 0.0f;
    }
    // The decimal value is handed over whole, so that it is rounded once, to the nearest float.
    std::string canonical = negative ? "-" : "";
    canonical += digits.substr(firstNonZero);
    canonical += 'e';
    canonical += std::to_string(exponent);
    float value = 0.0f;
    if (!parseFloat(canonical, value) || !std::isfinite(value)) {
        return std::nullopt;  // outside single-precision range
    }
    return value;
}

}  // namespace mivok::console
