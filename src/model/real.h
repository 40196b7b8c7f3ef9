#pragma once
// The program's numbers: every stored quantity is a `real` (single precision) or an `int16`.
// Expressions are evaluated in long double (x87 extended, 64-bit mantissa) and rounded to real
// where they are stored. The rule is carried by three pieces, so that a formula reads as one:
//  - wide(x...): stored values brought into the evaluation type, once where an expression (or a
//    run of expressions) begins. g++ evaluates float * float in float, so a product whose
//    operands are both reals must see one of them widened;
//  - real(e): a rounding point, where a value is stored;
//  - the mathematical functions sqrtR, atanR ... take an expression in the evaluation type,
//    round their argument to real themselves, compute in long double and return a real.

#include <array>
#include <cmath>
#include <cstdint>

namespace mivok::model {

using real = float;
using int16 = std::int16_t;
using ext = long double;  // the evaluation type of every expression

// One stored value in the evaluation type.
constexpr ext wide(real value) { return value; }
// Several at once, for a structured binding: const auto [G, B] = wide(y.G, y.B).
template <typename... Reals>
constexpr std::array<ext, 1 + sizeof...(Reals)> wide(real first, Reals... rest) {
    return {ext{first}, ext{rest}...};
}

// The argument of a mathematical function, rounded to real and evaluated wide again.
constexpr ext argument(ext a) { return wide(real(a)); }

inline real sqrtR(ext a) { return real(std::sqrt(argument(a))); }
inline real atanR(ext a) { return real(std::atan(argument(a))); }
inline real tanR(ext a) { return real(std::tan(argument(a))); }
inline real sinR(ext a) { return real(std::sin(argument(a))); }
inline real cosR(ext a) { return real(std::cos(argument(a))); }
inline real acosR(ext a) { return real(std::acos(argument(a))); }
inline real atan2R(ext y, ext x) { return real(std::atan2(argument(y), argument(x))); }
inline real log10R(ext a) { return real(std::log10(argument(a))); }
inline real powR(ext base, ext exponent) {
    return real(std::pow(argument(base), argument(exponent)));
}

// The stored constants of the electrical model.
inline constexpr real piR = 3.1415926f;             // single precision: 3.1415925...
inline constexpr real degPerRadR = 57.29578f;       // degrees per radian as stored
inline constexpr real referenceAdmittance = 0.02f;  // 50 Ohm, the reference of every S11 value

}  // namespace mivok::model
