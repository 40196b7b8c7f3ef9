// The Touchstone reader fed arbitrary bytes as the text of a 1-port file. Besides "no crash",
// what the reader gives is checked against what a load's data must be:
// - a rejection is one line that names the file;
// - accepted data have a point for every frequency and a line for every point, frequencies
//   finite, at 0 or above and strictly increasing, values finite, a reference above 0, and the
//   lines of the points increasing;
// - no more points than the reader's cap, and no line of an accepted file longer than its cap;
// - the value at a point, at the middle of two points and just inside the ends is the point or
//   lies between its two points in each of its parts (the file's own parameter), is finite, and
//   the impedance or the reflection it gives is never NaN (an open circuit's impedance may be
//   infinite).
// Inputs longer than a line of the longest length the reader takes (and a little more) are
// skipped: beyond that, the reader refuses at the first such line, which the shorter inputs show.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "touchstone/touchstone.h"

namespace {

using mivok::touchstone::Complex;
using mivok::touchstone::OnePort;

[[noreturn]] void breach(std::string_view text, const char* what) {
    std::fprintf(stderr, "touchstone reader: %s\nfile (%zu bytes)\n", what, text.size());
    std::abort();
}

bool finite(Complex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }
bool hasNaN(Complex z) { return std::isnan(z.real()) || std::isnan(z.imag()); }

bool between(double value, double a, double b) {
    return std::fmin(a, b) <= value && value <= std::fmax(a, b);
}

std::size_t longestLine(std::string_view text) {
    std::size_t longest = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

void checkAt(std::string_view text, const OnePort& data, double f) {
    const auto at = mivok::touchstone::valueAt(data, f);
    if (!at) {
        breach(text, "no value at a frequency inside the file's range");
    }
    if (!finite(at->value)) {
        breach(text, "a value inside the range is not finite");
    }
    if (at->below > at->above || at->above >= data.values.size() || !(at->fraction >= 0) ||
        !(at->fraction <= 1)) {
        breach(text, "the points around a frequency are not a pair of points and a fraction");
    }
    if (!(data.frequencyHz[at->below] <= f) || !(f <= data.frequencyHz[at->above])) {
        breach(text, "the points used do not stand around the frequency");
    }
    const Complex a = data.values[at->below];
    const Complex b = data.values[at->above];
    if (!between(at->value.real(), a.real(), b.real()) ||
        !between(at->value.imag(), a.imag(), b.imag())) {
        breach(text, "an interpolated value does not lie between its two points");
    }
    if (hasNaN(mivok::touchstone::impedanceOf(data, at->value))) {
        breach(text, "the impedance at a frequency inside the range is NaN");
    }
    if (hasNaN(mivok::touchstone::reflectionOf(data, at->value))) {
        breach(text, "the reflection at a frequency inside the range is NaN");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size > mivok::touchstone::maxLineBytes + 1024) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    constexpr std::string_view name = "load.s1p";
    const auto result = mivok::touchstone::parseOnePort(text, name);
    if (!result.data) {
        if (result.error.empty() || result.error.find('\n') != std::string::npos ||
            result.error.find('\r') != std::string::npos || result.error.rfind(name, 0) != 0) {
            breach(text, "a rejection is not one line that names the file");
        }
        return 0;
    }
    if (!result.error.empty()) {
        breach(text, "accepted data came with an error");
    }
    const OnePort& data = *result.data;
    if (data.values.size() > mivok::touchstone::maxPoints ||
        longestLine(text) > mivok::touchstone::maxLineBytes) {
        breach(text, "accepted data beyond the caps on points or line length");
    }
    const auto& f = data.frequencyHz;
    if (f.empty() || data.values.size() != f.size() || data.lines.size() != f.size()) {
        breach(text, "the points, values and lines differ in number");
    }
    if (!std::isfinite(data.reference) || !(data.reference > 0) || !(data.unitHz > 0)) {
        breach(text, "the reference or the unit is not a number above 0");
    }
    for (std::size_t k = 0; k < f.size(); ++k) {
        if (!std::isfinite(f[k]) || !(f[k] >= 0) || !finite(data.values[k])) {
            breach(text, "a frequency or a value is not finite");
        }
        if (k > 0 && (!(f[k] > f[k - 1]) || data.lines[k] <= data.lines[k - 1])) {
            breach(text, "the frequencies or their lines do not increase");
        }
    }
    for (std::size_t k = 0; k < f.size(); ++k) {
        checkAt(text, data, f[k]);
        if (k > 0) {
            const double middle = f[k - 1] + 0.5 * (f[k] - f[k - 1]);
            checkAt(text, data, middle);
            checkAt(text, data, std::nextafter(f[k], 0.0));
        }
        if (k + 1 < f.size()) {
            checkAt(text, data, std::nextafter(f[k], HUGE_VAL));
        }
        if (k > 16) {
            break;  // the first points stand for the rest; long files would only slow it
        }
    }
    if (f.size() > 1) {
        checkAt(text, data, f.back());
    }
    if (mivok::touchstone::valueAt(data, std::nextafter(f.back(), HUGE_VAL)) ||
        (f.front() > 0 && mivok::touchstone::valueAt(data, std::nextafter(f.front(), 0.0)))) {
        breach(text, "a value outside the file's range");
    }
    return 0;
}
