#pragma once
// The steps of a design's evaluation at one frequency, shared by the point-by-point functions and
// the block sweeps: always inlined, since passed through memory the parts of a port state cost a
// stalled load each. Internal to band/.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <optional>

#include "band/network.h"

namespace mivok::band::steps {

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();

// The point i of a sweep from start over span in last + 1 points: start + i span / last. Near
// the top of double the product overflows where the point itself does not.
[[gnu::always_inline]] inline double sweepPoint(double start, double span, double last,
                                                std::size_t i) {
    const double along = static_cast<double>(i) * span;
    return start + (std::isfinite(along) ? along / last : static_cast<double>(i) / last * span);
}

// Products of the finite values of the sweep, without the library's recovery of infinite parts
// (which costs a call per product): port states are finite and scaled, and a NaN stays a NaN.
[[gnu::always_inline]] inline Complex mul(Complex a, Complex b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
// j x a for a real x.
[[gnu::always_inline]] inline Complex jTimes(double x, Complex a) {
    return {-x * a.imag(), x * a.real()};
}

[[gnu::always_inline]] inline double largestPart(Complex a, Complex b) {
    return std::max(
        {std::abs(a.real()), std::abs(a.imag()), std::abs(b.real()), std::abs(b.imag())});
}

// Whether every part of a value is small enough to square and multiply without overflow, and
// large enough not to underflow (or exactly 0).
[[gnu::always_inline]] inline bool inRange(double m) {
    return m == 0 || (m > 0x1p-300 && m < 0x1p300);
}

// Brings a port state back into range when a step took it far out of it: states are homogeneous,
// so only their size matters, and most steps need nothing.
[[gnu::always_inline]] inline PortState scaled(PortState s) {
    const double m = largestPart(s.v, s.i);
    if (!inRange(m) && std::isfinite(m)) {
        const double k = 1 / m;
        s.v *= k;
        s.i *= k;
    }
    return s;
}

// |a| / |b|, with both first brought into range when needed.
[[gnu::always_inline]] inline double ratioOfMagnitudes(Complex a, Complex b) {
    const double m = largestPart(a, b);
    if (!inRange(m) && std::isfinite(m)) {
        a *= 1 / m;
        b *= 1 / m;
    }
    return std::sqrt(std::norm(a) / std::norm(b));
}

// The line's and the stub's steps, from the cosine and sine of their electrical angle.
[[gnu::always_inline]] inline PortState lineStep(const PortState& s, double c, double sn, double zo,
                                                 double yo) {
    return scaled({c * s.v + jTimes(zo * sn, s.i), jTimes(sn * yo, s.v) + c * s.i});
}

[[gnu::always_inline]] inline PortState parallelStep(const PortState& a, const PortState& b) {
    return scaled({mul(a.v, b.v), mul(a.i, b.v) + mul(b.i, a.v)});
}

// The state of a lumped load at the angular frequency w.
[[gnu::always_inline]] inline PortState lumpedState(Load::Kind kind, double r, double x, double w) {
    const bool openR = std::isinf(r) && r > 0;
    switch (kind) {
    case Load::Kind::resistor:
        if (openR) {
            return {Complex{1, 0}, Complex{0, 0}};
        }
        return {Complex{r, 0}, Complex{1, 0}};
    case Load::Kind::seriesInductor:
        if (openR) {
            return {Complex{1, 0}, Complex{0, 0}};
        }
        return {Complex{r, w * x}, Complex{1, 0}};
    case Load::Kind::seriesCapacitor:
        // Z = R + 1 / (j w C), times j w C.
        if (openR) {
            return {Complex{1, 0}, Complex{0, 0}};
        }
        return scaled({Complex{1, w * x * r}, Complex{0, w * x}});
    case Load::Kind::parallelCapacitor:
        // Y = 1 / Rp + j w Cp, times Rp.
        if (openR) {
            return scaled({Complex{1, 0}, Complex{0, w * x}});
        }
        return scaled({Complex{r, 0}, Complex{1, w * x * r}});
    case Load::Kind::tabulated: break;
    }
    return {Complex{nan, nan}, Complex{nan, nan}};
}

[[gnu::always_inline]] inline PortState stubStep(bool open, double c, double sn, double zs,
                                                 double ys) {
    if (open) {
        return {c, Complex{0, sn * ys}};
    }
    return {Complex{0, zs * sn}, c};
}

[[gnu::always_inline]] inline Complex impedanceOf(const PortState& s) {
    if (s.i == Complex{0, 0}) {
        return s.v == Complex{0, 0} ? Complex{nan, nan} : Complex{inf, 0};
    }
    // v / i = v i* / |i|^2, with both first brought into range when needed.
    Complex v = s.v, i = s.i;
    const double m = std::max(std::abs(i.real()), std::abs(i.imag()));
    if (!inRange(m) && std::isfinite(m)) {
        v *= 1 / m;
        i *= 1 / m;
    }
    return mul(v, std::conj(i)) * (1 / std::norm(i));
}

[[gnu::always_inline]] inline std::optional<double> mismatchAgainst(const PortState& state,
                                                                    Complex zd) {
    if (!(zd.real() > 0)) {
        return std::nullopt;
    }
    return ratioOfMagnitudes(state.v - mul(zd, state.i), state.v + mul(std::conj(zd), state.i));
}

// Fills `r` in place (a Response built aside and copied would pass through memory piecewise).
[[gnu::always_inline]] inline void fillResponse(Response& r, const PortState& s, double fHz,
                                                Complex zd) {
    r.fHz = fHz;
    r.zin = impedanceOf(s);
    r.mismatch = mismatchAgainst(s, zd);
    if (r.mismatch) {
        const double g = *r.mismatch;
        r.returnLossDb = -20 * std::log10(g);
        r.vswr = std::isnan(g) ? nan : g < 1 ? (1 + g) / (1 - g) : inf;
    }
}

}  // namespace mivok::band::steps
