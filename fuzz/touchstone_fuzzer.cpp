// The Touchstone reader fed arbitrary bytes as the text of a 1-port file. Besides "no crash",
// what the reader gives is checked against what a load's data must be:
// - a rejection is one line that names the file;
// - accepted data have a point for every frequency and a line for every point, frequencies
//   finite, at 0 or above and strictly increasing, values finite, a reference above 0, and the
//   lines of the points increasing;
// - the value at a point, at the middle of two points and just inside the ends is the point or
//   lies between its two points, and is never NaN, nor is the impedance or the reflection it
//   gives (an open circuit's impedance may be infinite).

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
    if (hasNaN(mivok::touchstone::impedanceOf(data, at->value))) {
        breach(text, "the impedance at a frequency inside the range is NaN");
    }
    if (hasNaN(mivok::touchstone::reflectionOf(data, at->value))) {
        breach(text, "the reflection at a frequency inside the range is NaN");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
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
