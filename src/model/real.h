#pragma once
// The program's numbers: every stored quantity of the dialogue is a `real` (single precision) or
// an `int16`; the commands run the same formulas with double storage.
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
#include <numbers>

namespace mivok::model {

using real = float;
using int16 = std::int16_t;
using ext = long double;  // the evaluation type of every expression

// One stored value in the evaluation type. The dialogue stores reals; the commands run the same
// formulas with double storage, so a stored value may be either.
constexpr ext wide(real value) { return value; }
constexpr ext wide(double value) { return value; }
constexpr ext wide(long double value) { return value; }
// Several at once, for a structured binding: const auto [G, B] = wide(y.G, y.B).
template <typename First, typename Second, typename... Rest>
constexpr std::array<ext, 2 + sizeof...(Rest)> wide(First first, Second second, Rest... rest) {
    return {static_cast<ext>(first), static_cast<ext>(second), static_cast<ext>(rest)...};
}

// The argument of a mathematical function, rounded to the storage type S and evaluated wide
// again.
template <typename S = real>
constexpr ext argument(ext a) {
    return static_cast<ext>(static_cast<S>(a));
}

// Each takes its argument rounded to S, computes in long double and returns an S (a real unless
// the storage type is named).
template <typename S = real>
S sqrtR(ext a) {
    return S(std::sqrt(argument<S>(a)));
}
template <typename S = real>
S atanR(ext a) {
    return S(std::atan(argument<S>(a)));
}
template <typename S = real>
S tanR(ext a) {
    return S(std::tan(argument<S>(a)));
}
template <typename S = real>
S sinR(ext a) {
    return S(std::sin(argument<S>(a)));
}
template <typename S = real>
S cosR(ext a) {
    return S(std::cos(argument<S>(a)));
}
template <typename S = real>
S acosR(ext a) {
    return S(std::acos(argument<S>(a)));
}
template <typename S = real>
S atan2R(ext y, ext x) {
    return S(std::atan2(argument<S>(y), argument<S>(x)));
}
template <typename S = real>
S log10R(ext a) {
    return S(std::log10(argument<S>(a)));
}
template <typename S = real>
S powR(ext base, ext exponent) {
    return S(std::pow(argument<S>(base), argument<S>(exponent)));
}

// The stored constants of the electrical model.
inline constexpr real piR = 3.1415926f;             // single precision: 3.1415925...
inline constexpr real degPerRadR = 57.29578f;       // degrees per radian as stored
inline constexpr real referenceAdmittance = 0.02f;  // 50 Ohm, the reference of every S11 value

// The constants that depend on the storage type. The dialogue's reals keep the stored constants
// of its screens; the commands' doubles take pi and degrees per radian at full precision, so that
// their designs rebuild from the typed numbers as an outside calculation would.
template <typename S>
struct Stored;
template <>
struct Stored<float> {
    static constexpr float pi = piR;
    static constexpr float degPerRad = degPerRadR;
};
template <>
struct Stored<double> {
    static constexpr double pi = std::numbers::pi;
    static constexpr double degPerRad = 180 / std::numbers::pi;
};
// The evaluation type itself, for checking a design against the typed numbers.
template <>
struct Stored<long double> {
    static constexpr long double pi = std::numbers::pi_v<long double>;
    static constexpr long double degPerRad = 180 / std::numbers::pi_v<long double>;
};

}  // namespace mivok::model
