#pragma once
// The media of the tests, built directly (the notation has its own tests).

#include "media/medium.h"

namespace mivok::media::test {

inline Medium microstrip(double er, double h, double t = 0) {
    Medium m;
    m.kind = MediumKind::microstrip;
    m.er = er;
    m.h = h;
    m.t = t;
    return m;
}

inline Medium stripline(double er, double b, double t = 0) {
    Medium m;
    m.kind = MediumKind::stripline;
    m.er = er;
    m.b = b;
    m.t = t;
    return m;
}

inline Medium cpw(double er, double h, double s, bool grounded) {
    Medium m;
    m.kind = MediumKind::cpw;
    m.er = er;
    m.h = h;
    m.s = s;
    m.grounded = grounded;
    return m;
}

}  // namespace mivok::media::test
