#include "model/line.h"

#include <cmath>

namespace mivok::model {

namespace {

inline constexpr real shortingSusceptance = 1.0e6f;  // a stub that shorts its joint

// Y' = (a + jb) / (c + jd) of the line for the admittance G + jB.
struct LineQuotient {
    real a = 0;
    real b = 0;
    real c = 0;
    real d = 0;
};

// The tangent of the line's length with the sign of the direction.
real signedTangent(const int16& direction, const real& bo) {
    return real(direction * wide(tanR(wide(bo) / degPerRadR)));
}

LineQuotient lineQuotient(const real& G, const real& B, const int16& direction, const real& Zo,
                          const real& bo) {
    if (bo == 90) {
        // The limit Y' = 1 / (Zo^2 Y) of an unbounded tangent, taken only at 90 exactly:
        // -90, 270 and the other odd multiples go through the finite tangent below.
        return {real(1 / (wide(Zo) * Zo)), 0, G, B};
    }
    // Y' = Yo (Y + j Yo t) / (Yo + j Y t) with Yo = 1/Zo, written with Zo.
    const ext t = signedTangent(direction, bo);
    return {G, real(B + t / Zo), real(1 - t * Zo * B), real(t * Zo * G)};
}

}  // namespace

void transformLine(const real& G, const real& B, real& G2, real& B2, const int16& direction,
                   const real& Zo, const real& bo) {
    const LineQuotient q = lineQuotient(G, B, direction, Zo, bo);
    const auto [a, b, c, d] = wide(q.a, q.b, q.c, q.d);
    const real N = real(c * c + d * d);
    G2 = real((a * c + b * d) / N);
    B2 = real((c * b - a * d) / N);
}

Admittance carryThroughLine(const Admittance& y, const int16& direction, const real& Zo,
                            const real& bo) {
    if (y.shorted) {
        // The short becomes j Zo t, an open at a quarter wave and a short again at a half wave.
        if (bo == 90) {
            return {0, 0, false};
        }
        const real t = std::fmod(bo, real{180}) == 0 ? real{0} : signedTangent(direction, bo);
        const real X = real(wide(Zo) * t);
        if (X == 0) {
            return {0, 0, true};
        }
        return {0, real(-1 / wide(X)), false};
    }
    const LineQuotient q = lineQuotient(y.G, y.B, direction, Zo, bo);
    const auto [a, b, c, d] = wide(q.a, q.b, q.c, q.d);
    const real N = real(c * c + d * d);
    if (N == 0 && (a != 0 || b != 0)) {
        return {0, 0, true};  // the line turns the admittance into a short circuit
    }
    Admittance out;
    transformLine(y.G, y.B, out.G, out.B, direction, Zo, bo);
    return out;
}

real stubSusceptance(const real& Zs, const real& bs, const int16& stubKind) {
    const bool open = stubKind == 0;
    // An open stub a quarter wave long, and a shorted stub of no length, short the joint.
    if (std::fabs(bs) == 90) {
        return open ? shortingSusceptance : 0;
    }
    if (bs == 0) {
        return open ? 0 : shortingSusceptance;
    }
    const real theta = real(wide(bs) / degPerRadR);
    if (open) {
        return real(wide(tanR(theta)) / Zs);
    }
    return real(-(1 / wide(Zs)) / tanR(theta));
}

}  // namespace mivok::model
