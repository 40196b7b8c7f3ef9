#include "commands/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace mivok::commands {

namespace {

std::string notFinite(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    return value > 0 ? "inf" : "-inf";
}

}  // namespace

std::string floatText(float value) {
    if (!std::isfinite(value)) {
        return notFinite(value);
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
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
    if (!std::isfinite(value)) {
        return notFinite(value);
    }
    char buffer[40];
    const int length = std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string shortDoubleText(double value) {
    if (!std::isfinite(value)) {
        return notFinite(value);
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace mivok::commands
