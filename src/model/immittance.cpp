#include "model/immittance.h"

#include <cmath>
#include <limits>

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
void fromReflection(real rho, real phi, real& R, real& X) {
    const ext r = wide(rho);
    const real D = real((1 - 2 * r * cosR(phi) + r * rho) / 50);
    R = real((1 - r * rho) / D);
    X = real(2 * r * sinR(phi) / D);
}

// The angles typed in degrees are converted with pi itself, not with the stored
// degrees-per-radian constant that the display conversions use.
real radiansOf(real degrees) { return real(wide(degrees) / 180 * piR); }

}  // namespace

void toImmittance(const real& p, const real& q, const TerminationFormat& format,
                  const real& frequencyGHz, Immittance& out) {
    const real omega = angularFrequency(frequencyGHz);
    real R = 0;
    real X = 0;
    const auto [P, Q] = wide(p, q);
    switch (format) {
    case 1: fromReflection(powR(10, P / 20), radiansOf(q), R, X); break;
    case 2: fromReflection(p, radiansOf(q), R, X); break;
    case 3: {
        const real phi = radiansOf(q);
        R = real(P * cosR(phi));
        X = real(P * sinR(phi));
        break;
    }
    case 4: {
        // |Y| in mS: Z = 1/Y.
        const real phi = radiansOf(q);
        R = real(1000 * wide(cosR(phi)) / p);
        X = real(-1000 * wide(sinR(phi)) / p);
        break;
    }
    case 6: {
        // G and B in mS: Z = 1/Y.
        const real S = real(P * P + Q * Q);
        R = real(1000 * P / S);
        X = real(-1000 * Q / S);
        break;
    }
    case 7: {
        // Z = 1 / (1/Rp + j omega Cp).
        const real Bc = real(Q * omega * picoR);
        const real S = real(1 / (P * P) + wide(Bc) * Bc);
        R = real((1 / P) / S);
        X = real(-wide(Bc) / S);
        break;
    }
    case 8:
        // Z = Rs + j omega Ls.
        R = p;
        X = real(Q * omega * nanoR);
        break;
    default:  // format 5, and every number outside 1..8
        R = p;
        X = q;
        break;
    }
    out.R = R;
    out.X = X;
    const auto [r, x] = wide(R, X);
    out.M = real(r * r + x * x);
    out.G = real(r / out.M);
    out.B = real(-x / out.M);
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
