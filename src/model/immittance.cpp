#include "model/immittance.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "model/units.h"

namespace mivok::model {

std::string_view FormatLabelTable::label(TerminationFormat format, int which) const {
    static constexpr std::string_view none = "        ";
    if (format < 1 || format > 8 || which < 1 || which > 2) {
        return none;
    }
    return labels[static_cast<std::size_t>(format - 1)][static_cast<std::size_t>(which - 1)];
}

namespace {

// The reflection coefficient rho at angle phi (radians) as the impedance
// Z = 50 (1 + S11) / (1 - S11).
template <typename S>
void fromReflection(S rho, S phi, S& R, S& X) {
    const ext r = wide(rho);
    // 1 - 2 rho cos phi + rho^2 = |1 - S11|^2. The screens' reals form it as it stands; near an
    // open (rho near 1, phi near 0) it cancels, and double storage, which is to resolve such
    // loads, forms it as (1 - rho)^2 + 4 rho sin^2(phi/2) instead.
    S D = 0;
    if constexpr (std::is_same_v<S, real>) {
        D = S((1 - 2 * r * cosR<S>(phi) + r * rho) / 50);
    } else {
        const ext half = std::sin(wide(phi) / 2);
        D = S(((1 - r) * (1 - r) + 4 * r * half * half) / 50);
    }
    R = S((1 - r * rho) / D);
    X = S(2 * r * sinR<S>(phi) / D);
}

// The angles typed in degrees are converted with pi itself, not with the stored
// degrees-per-radian constant that the display conversions use.
template <typename S>
S radiansOf(S degrees) {
    return S(wide(degrees) / 180 * Stored<S>::pi);
}

template <typename S>
void convert(const S& p, const S& q, const TerminationFormat& format, const S& frequencyGHz,
             BasicImmittance<S>& out) {
    const S omega = angularFrequency<S>(frequencyGHz);
    S R = 0;
    S X = 0;
    const auto [P, Q] = wide(p, q);
    switch (format) {
    case 1: fromReflection<S>(powR<S>(10, P / 20), radiansOf(q), R, X); break;
    case 2: fromReflection<S>(p, radiansOf(q), R, X); break;
    case 3: {
        const S phi = radiansOf(q);
        R = S(P * cosR<S>(phi));
        X = S(P * sinR<S>(phi));
        break;
    }
    case 4: {
        // |Y| in mS: Z = 1/Y.
        const S phi = radiansOf(q);
        R = S(1000 * wide(cosR<S>(phi)) / p);
        X = S(-1000 * wide(sinR<S>(phi)) / p);
        break;
    }
    case 6: {
        // G and B in mS: Z = 1/Y.
        const S denominator = S(P * P + Q * Q);
        R = S(1000 * P / denominator);
        X = S(-1000 * Q / denominator);
        break;
    }
    case 7: {
        // Z = 1 / (1/Rp + j omega Cp).
        const S Bc = S(Q * omega * pico<S>);
        const S denominator = S(1 / (P * P) + wide(Bc) * Bc);
        R = S((1 / P) / denominator);
        X = S(-wide(Bc) / denominator);
        break;
    }
    case 8:
        // Z = Rs + j omega Ls.
        R = p;
        X = S(Q * omega * nano<S>);
        break;
    default:  // format 5, and every number outside 1..8
        R = p;
        X = q;
        break;
    }
    out.R = R;
    out.X = X;
    const auto [r, x] = wide(R, X);
    out.M = S(r * r + x * x);
    out.G = S(r / out.M);
    out.B = S(-x / out.M);
}

}  // namespace

void toImmittance(const real& p, const real& q, const TerminationFormat& format,
                  const real& frequencyGHz, Immittance& out) {
    convert(p, q, format, frequencyGHz, out);
}

void toImmittance(const double& p, const double& q, const TerminationFormat& format,
                  const double& frequencyGHz, BasicImmittance<double>& out) {
    convert(p, q, format, frequencyGHz, out);
}

void toImmittance(const long double& p, const long double& q, const TerminationFormat& format,
                  const long double& frequencyGHz, BasicImmittance<long double>& out) {
    convert(p, q, format, frequencyGHz, out);
}

Admittance toAdmittance(const real& p, const real& q, const TerminationFormat& format,
                        const real& frequencyGHz) {
    Immittance z;
    toImmittance(p, q, format, frequencyGHz, z);
    if (std::isfinite(z.G) && std::isfinite(z.B)) {
        return {z.G, z.B, false};
    }
    constexpr real notANumber = std::numeric_limits<real>::quiet_NaN();
    // An impedance of 0, or one too small for its square: a short circuit.
    if (std::isfinite(z.R) && std::isfinite(z.X) && z.M == 0) {
        return {0, 0, true};
    }
    switch (format) {
    case 1:
    case 2: {
        // S11 = 1 (the quotients are 0/0): an open. A magnitude too large to be held is not one.
        const real rho = format == 1 ? powR(10, wide(p) / 20) : p;
        return std::isfinite(rho) ? Admittance{0, 0, false}
                                  : Admittance{notANumber, notANumber, false};
    }
    case 4:
        if (p == 0) {
            return {0, 0, false};  // |Y| = 0
        }
        break;
    case 6:
        if (p == 0 && q == 0) {
            return {0, 0, false};
        }
        break;
    case 7:
        if (p == 0) {
            return {0, 0, true};  // a parallel resistance of 0
        }
        break;
    default: break;
    }
    return {notANumber, notANumber, false};
}

}  // namespace mivok::model
