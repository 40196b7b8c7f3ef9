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
    const real D = static_cast<real>(
        (1 - 2 * static_cast<ext>(rho) * cosR(phi) + static_cast<ext>(rho) * rho) / 50);
    R = static_cast<real>((1 - static_cast<ext>(rho) * rho) / D);
    X = static_cast<real>(2 * static_cast<ext>(rho) * sinR(phi) / D);
}

// The angles typed in degrees are converted with pi itself, not with the stored
// degrees-per-radian constant that the display conversions use.
real radiansOf(real degrees) { return static_cast<real>(static_cast<ext>(degrees) / 180 * piR); }

}  // namespace

void toImmittance(const real& p, const real& q, const TerminationFormat& format,
                  const real& frequencyGHz, Immittance& out) {
    const real omega = angularFrequency(frequencyGHz);
    real R = 0;
    real X = 0;
    switch (format) {
    case 1:
        fromReflection(powR(10, static_cast<real>(static_cast<ext>(p) / 20)), radiansOf(q), R, X);
        break;
    case 2: fromReflection(p, radiansOf(q), R, X); break;
    case 3: {
        const real phi = radiansOf(q);
        R = static_cast<real>(static_cast<ext>(p) * cosR(phi));
        X = static_cast<real>(static_cast<ext>(p) * sinR(phi));
        break;
    }
    case 4: {
        // |Y| in mS: Z = 1/Y.
        const real phi = radiansOf(q);
        R = static_cast<real>(1000 * static_cast<ext>(cosR(phi)) / p);
        X = static_cast<real>(-1000 * static_cast<ext>(sinR(phi)) / p);
        break;
    }
    case 6: {
        // G and B in mS: Z = 1/Y.
        const real S = static_cast<real>(static_cast<ext>(p) * p + static_cast<ext>(q) * q);
        R = static_cast<real>(1000 * static_cast<ext>(p) / S);
        X = static_cast<real>(-1000 * static_cast<ext>(q) / S);
        break;
    }
    case 7: {
        // Z = 1 / (1/Rp + j omega Cp).
        const real Bc = static_cast<real>(static_cast<ext>(q) * omega * picoR);
        const real S = static_cast<real>(1 / (static_cast<ext>(p) * p) + static_cast<ext>(Bc) * Bc);
        R = static_cast<real>((1 / static_cast<ext>(p)) / S);
        X = static_cast<real>(-static_cast<ext>(Bc) / S);
        break;
    }
    case 8:
        // Z = Rs + j omega Ls.
        R = p;
        X = static_cast<real>(static_cast<ext>(q) * omega * nanoR);
        break;
    default:  // format 5, and every number outside 1..8
        R = p;
        X = q;
        break;
    }
    out.R = R;
    out.X = X;
    out.M = static_cast<real>(static_cast<ext>(R) * R + static_cast<ext>(X) * X);
    out.G = static_cast<real>(static_cast<ext>(R) / out.M);
    out.B = static_cast<real>(-static_cast<ext>(X) / out.M);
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
        const real rho = format == 1 ? powR(10, static_cast<real>(static_cast<ext>(p) / 20)) : p;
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
