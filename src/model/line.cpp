#include "model/line.h"

namespace mivok::model {

namespace {
inline constexpr real shortingSusceptance = 1.0e6f;  // a stub that shorts its joint
}

void transformLine(const real& G, const real& B, real& G2, real& B2, const int16& direction,
                   const real& Zo, const real& bo) {
    // Y' = (a + jb) / (c + jd).
    real a = 0;
    real b = 0;
    real c = 0;
    real d = 0;
    if (bo == 90) {
        // The limit Y' = 1 / (Zo^2 Y) of an unbounded tangent, taken only at 90 exactly:
        // -90, 270 and the other odd multiples go through the finite tangent below.
        a = static_cast<real>(1 / (static_cast<ext>(Zo) * Zo));
        b = 0;
        c = G;
        d = B;
    } else {
        // Y' = Yo (Y + j Yo t) / (Yo + j Y t) with Yo = 1/Zo, written with Zo.
        const real t = static_cast<real>(direction * static_cast<ext>(tanR(static_cast<real>(
                                                         static_cast<ext>(bo) / degPerRadR))));
        a = G;
        b = static_cast<real>(B + static_cast<ext>(t) / Zo);
        c = static_cast<real>(1 - static_cast<ext>(t) * Zo * B);
        d = static_cast<real>(static_cast<ext>(t) * Zo * G);
    }
    const real N = static_cast<real>(static_cast<ext>(c) * c + static_cast<ext>(d) * d);
    G2 = static_cast<real>((static_cast<ext>(a) * c + static_cast<ext>(b) * d) / N);
    B2 = static_cast<real>((static_cast<ext>(c) * b - static_cast<ext>(a) * d) / N);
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
    const real theta = static_cast<real>(static_cast<ext>(bs) / degPerRadR);
    if (open) {
        return static_cast<real>(static_cast<ext>(tanR(theta)) / Zs);
    }
    return static_cast<real>(-(1 / static_cast<ext>(Zs)) / tanR(theta));
}

}  // namespace mivok::model
