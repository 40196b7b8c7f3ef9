#pragma once
// The program's numbers: every stored quantity is a `real` (single precision) or an `int16`.
// Expressions are evaluated in long double (x87 extended, 64-bit mantissa) and rounded to real
// where they are stored: write the cast there. A mathematical function gets its argument rounded
// to real, computes in long double, and returns a real.

#include <cmath>
#include <cstdint>

namespace mivok::model {

using real = float;
using int16 = std::int16_t;
using ext = long double;  // the evaluation type of every expression

inline real sqrtR(real a) { return static_cast<real>(std::sqrt(static_cast<ext>(a))); }
inline real atanR(real a) { return static_cast<real>(std::atan(static_cast<ext>(a))); }
inline real tanR(real a) { return static_cast<real>(std::tan(static_cast<ext>(a))); }
inline real sinR(real a) { return static_cast<real>(std::sin(static_cast<ext>(a))); }
inline real cosR(real a) { return static_cast<real>(std::cos(static_cast<ext>(a))); }
inline real acosR(real a) { return static_cast<real>(std::acos(static_cast<ext>(a))); }
inline real atan2R(real y, real x) {
    return static_cast<real>(std::atan2(static_cast<ext>(y), static_cast<ext>(x)));
}
inline real log10R(real a) { return static_cast<real>(std::log10(static_cast<ext>(a))); }
inline real powR(real base, real exponent) {
    return static_cast<real>(std::pow(static_cast<ext>(base), static_cast<ext>(exponent)));
}

// The stored constants of the electrical model.
inline constexpr real piR = 3.1415926f;             // single precision: 3.1415925...
inline constexpr real degPerRadR = 57.29578f;       // degrees per radian as stored
inline constexpr real referenceAdmittance = 0.02f;  // 50 Ohm, the reference of every S11 value

}  // namespace mivok::model
