// Touchstone 1.1 text of S-parameters: "# Hz S RI R <reference>", one row per frequency, every
// number with 17 significant digits so that it reads back as the same double.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "touchstone/touchstone.h"

namespace mivok::touchstone {

namespace {

void appendNumber(std::string& out, double value) {
    char buffer[40];
    const int length = std::snprintf(buffer, sizeof buffer, "%.16e", value);
    out.append(buffer, static_cast<std::size_t>(length));
}

std::string header(double reference, std::span<const std::string> comments) {
    std::string out;
    for (const std::string& comment : comments) {
        out += "! " + comment + "\n";
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, reference);
    out += "# Hz S RI R " + std::string(buffer, result.ptr) + "\n";
    return out;
}

// One row: the frequency and the real and imaginary parts of each column at point i.
std::string rows(std::span<const double> frequencyHz,
                 std::initializer_list<std::span<const Complex>> columns) {
    // A column shorter than the frequencies ends the rows: no row is written half.
    std::size_t count = frequencyHz.size();
    for (const auto& column : columns) {
        count = std::min(count, column.size());
    }
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        // A pole of the reflection (an active load of exactly -R) has no row the format can
        // hold: it is named in a comment instead of written as inf or nan.
        const bool finite =
            std::isfinite(frequencyHz[i]) &&
            std::all_of(columns.begin(), columns.end(), [i](const auto& column) {
                return std::isfinite(column[i].real()) && std::isfinite(column[i].imag());
            });
        if (!finite) {
            out += "! ";
            appendNumber(out, frequencyHz[i]);
            out += " Hz: a value that is not finite (a pole), no row\n";
            continue;
        }
        appendNumber(out, frequencyHz[i]);
        for (const auto& column : columns) {
            out += ' ';
            appendNumber(out, column[i].real());
            out += ' ';
            appendNumber(out, column[i].imag());
        }
        out += '\n';
    }
    return out;
}

}  // namespace

std::string onePortText(std::span<const double> frequencyHz, std::span<const Complex> s11,
                        double reference, std::span<const std::string> comments) {
    return header(reference, comments) + rows(frequencyHz, {s11});
}

std::string twoPortText(std::span<const double> frequencyHz, std::span<const Complex> s11,
                        std::span<const Complex> s21, std::span<const Complex> s12,
                        std::span<const Complex> s22, double reference,
                        std::span<const std::string> comments) {
    return header(reference, comments) + rows(frequencyHz, {s11, s21, s12, s22});
}

}  // namespace mivok::touchstone
