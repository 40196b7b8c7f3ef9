#include "model/display.h"

#include <cmath>
#include <limits>

#include "model/units.h"

namespace mivok::model {

namespace {

inline constexpr real bigPart = 1.0e8f;              // both parts above it: phaseAngle gives 0
inline constexpr real smallestReflection = 1.0e-5f;  // a smaller |S11| is shown as -99 dB
inline constexpr real noReflectionDB = -99;

// S11 = (0.02 - Y) / (0.02 + Y) of the admittance G + jB: magnitude and angle in degrees,
// the angle folded into -180..180. pi times 57.29578 is 180 exactly in single precision, so
// that a reflection at angle pi stays at 180.
void reflection(real G, real B, real& magnitude, real& degrees) {
    const auto [g, b] = wide(G, B);
    const ext below = g - referenceAdmittance;
    const ext above = g + referenceAdmittance;
    magnitude = sqrtR((below * below + b * b) / (above * above + b * b));
    const real numeratorAngle = phaseAngle(-B, real(-below));
    const real denominatorAngle = phaseAngle(B, real(above));
    degrees = real((wide(numeratorAngle) - denominatorAngle) * degPerRadR);
    // A NaN passes both tests unchanged.
    if (degrees > 180) {
        degrees = real(wide(degrees) - 360);
    }
    if (degrees < -180) {
        degrees = real(wide(degrees) + 360);
    }
    // A reflection without bound (Y = -0.02 S) or one that could not be formed has no angle:
    // showing 0 beside an overflowed magnitude would be a made-up number.
    if (!std::isfinite(magnitude)) {
        degrees = std::numeric_limits<real>::quiet_NaN();
    }
}

}  // namespace

void toTermination(const real& G, const real& B, const TerminationFormat& format,
                   const real& frequencyGHz, real& p, real& q) {
    const real omega = angularFrequency(frequencyGHz);
    const auto [g, b] = wide(G, B);
    const real N = real(g * g + b * b);
    switch (format) {
    case 1:
    case 2: {
        real magnitude = 0;
        real degrees = 0;
        reflection(G, B, magnitude, degrees);
        if (format == 2) {
            p = magnitude;
            q = degrees;
        } else if (magnitude < smallestReflection) {
            p = noReflectionDB;
            q = 0;
        } else {
            p = real(20 * wide(log10R(magnitude)));
            q = degrees;
        }
        break;
    }
    case 3:
        // |Z| = 1/|Y| in Ohm.
        p = real(1000 / (1000 * wide(sqrtR(N))));
        q = real(-wide(degPerRadR) * phaseAngle(B, G));
        break;
    case 4:
        p = real(1000 * wide(sqrtR(N)));
        q = real(wide(degPerRadR) * phaseAngle(B, G));
        break;
    case 5:
        p = real(g / N);
        q = real(-b / N);
        break;
    case 7:
        p = real(1 / g);
        q = real(b / omega * teraR);
        break;
    case 8:
        p = real(g / N);
        q = real((-b / N) / omega * gigaR);
        break;
    default:  // format 6, and every number outside 1..8
        p = real(1000 * g);
        q = real(1000 * b);
        break;
    }
}

void shortToTermination(const TerminationFormat& format, real& p, real& q) {
    constexpr real notANumber = std::numeric_limits<real>::quiet_NaN();
    switch (format) {
    case 1:
        p = 0;
        q = 180;
        break;
    case 2:
        p = 1;
        q = 180;
        break;
    case 3:
    case 5:
    case 8:
        p = 0;
        q = 0;
        break;
    case 7:
        p = 0;
        q = notANumber;
        break;
    default:  // formats 4 and 6, and every number outside 1..8
        p = notANumber;
        q = notANumber;
        break;
    }
}

real shownInRange(real value, real excludedEnd, real includedEnd, int decimals) {
    const ext halfUnit = 0.5L * std::pow(10.0L, -decimals);
    return std::fabs(wide(value) - excludedEnd) < halfUnit ? includedEnd : value;
}

real phaseAngle(real y, real x) {
    if (x > bigPart && std::fabs(y) > bigPart) {
        return 0;
    }
    if (x > 0) {
        return atanR(wide(y) / x);
    }
    if (x < 0) {
        return real(wide(atanR(wide(y) / x)) + piR);
    }
    if (x == 0) {
        if (y < 0) {
            return real(-wide(piR) / 2);
        }
        if (y > 0) {
            return real(wide(piR) / 2);
        }
        if (y == 0) {
            return 0;
        }
    }
    // x or y is NaN: the angle cannot be formed and stays NaN rather than becoming a quadrant.
    return x + y;
}

void transmissionS21(const real& G1, const real& B1, const real& BL, const real& Zo, const real& bo,
                     real& dB, real& degrees) {
    const real theta = real(wide(bo) / degPerRadR);
    const real sinTheta = sinR(theta);
    // A + jBn is Ac + Bc/50 of the chain matrix of the line with BL in parallel at its load end.
    const real A = real(wide(cosR(theta)) - wide(Zo) * BL * sinTheta);
    const real Bn = real(wide(Zo) / 50 * sinTheta);
    const real P = real(1 + 50 * wide(G1));
    const real Q = real(50 * wide(B1));
    // D = (A + jBn)(1 + 50 Y1) = Ac + Bc/50 + 50 Cc + Dc, and S21 = 2/D.
    const auto [a, bn, p, q] = wide(A, Bn, P, Q);
    const real Dr = real(a * p - bn * q);
    const real Di = real(a * q + p * bn);
    const auto [dr, di] = wide(Dr, Di);
    const real magnitude = sqrtR(dr * dr + di * di);
    dB = real(20 * wide(log10R(2 / wide(magnitude))));
    degrees = real(-wide(degPerRadR) * phaseAngle(Di, Dr));
    // The angle of a delay: -360..0.
    if (degrees > 0) {
        degrees = real(wide(degrees) - 360);
    }
}

}  // namespace mivok::model
