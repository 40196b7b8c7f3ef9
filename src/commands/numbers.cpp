#include "commands/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace mivok::commands {

namespace {

std::string notFinite(double value) {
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
    if (!std::isfinite(value)) {
        return notFinite(value);
    }
    if (value == 0) {
        value = 0;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, formOf(value));
    return std::string(buffer, result.ptr);
}

}  // namespace mivok::commands
