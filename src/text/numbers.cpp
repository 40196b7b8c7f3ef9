#include "text/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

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
