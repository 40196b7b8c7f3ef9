#include "text/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

namespace mivok::text {

namespace {

const char* notFinite(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    return value > 0 ? "inf" : "-inf";
}

// Plain digits where they stay readable (100000, 0.0025), an exponent beyond.
std::chars_format formOf(double value) {
    const double magnitude = std::fabs(value);
    return magnitude >= 1e-4 && magnitude < 1e15 ? std::chars_format::fixed
                                                 : std::chars_format::general;
}

// A decimal d1.d2d3... x 10^exponent, its digits without leading or trailing zeros.
struct Decimal {
    bool negative = false;
    std::string digits;  // empty for 0
    int exponent = 0;
};

// The shortest decimal that reads back as `value` (finite).
Decimal shortestDecimal(double value) {
    Decimal d;
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    std::size_t at = 0;
    if (text[at] == '-') {
        d.negative = true;
        ++at;
    }
    for (; at < text.size() && text[at] != 'e'; ++at) {
        if (text[at] != '.') {
            d.digits += text[at];
        }
    }
    std::from_chars(text.data() + at + 1 + (text[at + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    d.exponent);
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    if (d.digits.empty()) {
        d.negative = false;
    }
    return d;
}

// `d` rounded to its first `keep` digits, ties to even; with keep 0 to the place above its first
// digit (a 0 or a 1 there), with fewer to 0.
void roundTo(Decimal& d, long keep) {
    if (keep >= static_cast<long>(d.digits.size())) {
        return;
    }
    bool up = false;
    if (keep >= 0) {
        const auto k = static_cast<std::size_t>(keep);
        const char next = d.digits[k];
        const bool tie = next == '5' && k + 1 == d.digits.size();
        const bool odd = k > 0 && (d.digits[k - 1] - '0') % 2 == 1;
        up = next > '5' || (next == '5' && (!tie || odd));
        d.digits.resize(k);
    } else {
        d.digits.clear();
    }
    if (up) {
        std::size_t k = d.digits.size();
        while (k > 0 && d.digits[k - 1] == '9') {
            d.digits.pop_back();
            --k;
        }
        if (k == 0) {
            // 9.99 carried to 10, or a first digit just below the kept places rounded up to 1.
            ++d.exponent;
            d.digits = "1";
        } else {
            ++d.digits[k - 1];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    if (d.digits.empty()) {
        d.negative = false;
        d.exponent = 0;
    }
}

}  // namespace

float toFloat(double value) {
    if (value > std::numeric_limits<float>::max()) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -std::numeric_limits<float>::max()) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

std::string floatText(float value) {
    if (!std::isfinite(value)) {
        return notFinite(value);
    }
    if (value == 0) {
        value = 0;  // a computed -0 (an angle of a real S11) reads as 0
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, formOf(value));
    return std::string(buffer, result.ptr);
}

double floatAsDecimal(float value) {
    if (!std::isfinite(value)) {
        return value;
    }
    const std::string text = floatText(value);
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

std::string doubleText(double value) {
    std::string out;
    appendDoubleText(out, value);
    return out;
}

void appendDoubleText(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += notFinite(value);
        return;
    }
    if (value == 0) {
        value = 0;
    }
    // As printf's %.17g, without its cost (a sweep writes millions of these).
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    out.append(buffer, result.ptr);
}

std::string shortDoubleText(double value) {
    std::string out;
    appendShortDoubleText(out, value);
    return out;
}

void appendShortDoubleText(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += notFinite(value);
        return;
    }
    if (value == 0) {
        value = 0;
    }
    // Room for the plain digits of the smallest and largest values written in fixed form.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, formOf(value));
    out.append(buffer, result.ptr);
}

std::string shortestText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    bool whole = true;
    for (const char* c = buffer; c != result.ptr; ++c) {
        whole = whole && *c != '.' && *c != 'e';
    }
    out.append(buffer, result.ptr);
    if (whole) {
        out += ".0";
    }
}

void appendScientific(std::string& out, double value) {
    char buffer[40];
    const int length = std::snprintf(buffer, sizeof buffer, "%.16e", value);
    out.append(buffer, static_cast<std::size_t>(length));
}

std::string roundedText(double value, int digits) {
    if (!std::isfinite(value)) {
        return notFinite(value);
    }
    Decimal d = shortestDecimal(value);
    roundTo(d, std::max(digits, 1));
    if (d.digits.empty()) {
        return "0";
    }
    std::string out = d.negative ? "-" : "";
    if (d.exponent < -4 || d.exponent >= std::max(digits, 1)) {
        out += d.digits.substr(0, 1);
        if (d.digits.size() > 1) {
            out += "." + d.digits.substr(1);
        }
        const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
        out += std::string(d.exponent < 0 ? "e-" : "e+") + (magnitude < 10 ? "0" : "") +
               std::to_string(magnitude);
        return out;
    }
    if (d.exponent < 0) {
        return out + "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    }
    const auto whole = static_cast<std::size_t>(d.exponent) + 1;
    if (d.digits.size() <= whole) {
        return out + d.digits + std::string(whole - d.digits.size(), '0');
    }
    return out + d.digits.substr(0, whole) + "." + d.digits.substr(whole);
}

std::string fixedText(double value, int decimals) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) {
        return roundedText(value, 17);
    }
    Decimal d = shortestDecimal(value);
    const auto places = static_cast<std::size_t>(std::max(decimals, 0));
    roundTo(d, static_cast<long>(d.exponent) + 1 + static_cast<long>(places));
    std::string out = d.negative ? "-" : "";
    std::string whole = "0";
    std::string fraction(places, '0');
    if (!d.digits.empty()) {
        if (d.exponent >= 0) {
            const auto n = static_cast<std::size_t>(d.exponent) + 1;
            std::string digits =
                d.digits + std::string(n + places - std::min(d.digits.size(), n + places), '0');
            whole = digits.substr(0, n);
            fraction = digits.substr(n, places);
        } else {
            const std::string digits =
                std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
            fraction = (digits + std::string(places, '0')).substr(0, places);
        }
    }
    out += whole;
    if (places > 0) {
        out += "." + fraction;
    }
    return out;
}

std::string significantText(double value, int digits) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return std::string(buffer, static_cast<std::size_t>(length));
}

FrequencyUnit frequencyUnit(double hertz) {
    const double magnitude = std::fabs(hertz);
    if (magnitude >= 1e9) {
        return {1e9, "GHz"};
    }
    if (magnitude >= 1e6) {
        return {1e6, "MHz"};
    }
    if (magnitude >= 1e3) {
        return {1e3, "kHz"};
    }
    return {1, "Hz"};
}

std::string frequencyText(double hertz) {
    const FrequencyUnit unit = frequencyUnit(hertz);
    return shortDoubleText(hertz / unit.hertz) + " " + unit.name;
}

}  // namespace mivok::text
