#include "media/lossy.h"

#include <cmath>
#include <numbers>

#include "media/physical.h"

namespace mivok::media {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double mu0 = 1.25663706212e-6;  // H/m

// The surface resistance of a good conductor at f.
double surfaceResistance(double sigma, double fHz) { return std::sqrt(pi * fHz * mu0 / sigma); }

// The conductor loss, Np/m, of a line whose lossless Zo is `zo`.
double conductorLoss(const Medium& m, double width, double zo, double fHz) {
    if (!(m.sigma > 0)) {
        return 0;
    }
    const double rs = surfaceResistance(m.sigma, fHz);
    switch (m.kind) {
    case MediumKind::microstrip:
        // The current of a wide strip spread evenly over its width (strip and ground).
        return rs / (zo * width);
    case MediumKind::stripline: {
        // Wheeler's incremental inductance rule in the forms for low and high impedance.
        const double bt = m.b - m.t;
        if (std::sqrt(m.er) * zo < 120) {
            const double a =
                1 + 2 * width / bt + (m.b + m.t) / bt / pi * std::log((2 * m.b - m.t) / m.t);
            return 2.7e-3 * rs * m.er * zo / (30 * pi * bt) * a;
        }
        const double bb =
            1 + m.b / (0.5 * width + 0.7 * m.t) *
                    (0.5 + 0.414 * m.t / width + std::log(4 * pi * width / m.t) / (2 * pi));
        return 0.16 * rs / (zo * m.b) * bb;
    }
    case MediumKind::coax: return rs / (2 * pi) * (2 / width + 2 / m.outerD) / (2 * zo);
    case MediumKind::cpw:
    case MediumKind::cable: return 0;
    }
    return 0;
}

// The dielectric loss, Np/m: the share of the field in the dielectric is the filling factor
// q = (eeff - 1) / (er - 1) of a line partly in air.
double dielectricLoss(const Medium& m, double eeff, double fHz) {
    if (!(m.tand > 0)) {
        return 0;
    }
    const double q = m.er > 1 ? (eeff - 1) / (m.er - 1) : 1;
    return pi * fHz / speedOfLight * m.er * q * m.tand / std::sqrt(eeff);
}

}  // namespace

Propagation rlgcLine(double r, double l, double g, double c, double fHz) {
    const double w = 2 * pi * fHz;
    const Complex z{r, w * l};
    const Complex y{g, w * c};
    return {std::sqrt(z * y), std::sqrt(z / y)};
}

Propagation propagation(const Medium& m, double width, double fHz) {
    const double w = 2 * pi * fHz;
    if (m.kind == MediumKind::cable) {
        const double alpha = m.k1 * std::sqrt(fHz) + m.k2 * fHz;
        return {{alpha, w / (m.vf * speedOfLight)}, {m.zo, 0}};
    }
    const LineProperties p = atFrequency(m, width, fHz);
    const double root = std::sqrt(p.eeff);
    const double l = p.zo * root / speedOfLight;
    const double c = root / (p.zo * speedOfLight);
    const double r = 2 * p.zo * conductorLoss(m, width, p.zo, fHz);
    const double g = 2 * dielectricLoss(m, p.eeff, fHz) / p.zo;
    return rlgcLine(r, l, g, c, fHz);
}

Propagation lossless(const Propagation& p) { return {{0, p.gamma.imag()}, {p.zo.real(), 0}}; }

Port throughLine(const Propagation& p, double length, const Port& load) {
    const Complex x = p.gamma * length;
    const Complex ch = std::cosh(x);
    const Complex sh = std::sinh(x);
    return {ch * load.v + p.zo * sh * load.i, sh / p.zo * load.v + ch * load.i};
}

Port stubInput(const Propagation& p, double length, StubEnd end) {
    return throughLine(p, length, end == StubEnd::open ? Port::open() : Port::shorted());
}

Port inParallel(const Port& a, const Port& b) { return {a.v * b.v, a.i * b.v + b.i * a.v}; }

Abcd lineAbcd(const Propagation& p, double length) {
    const Complex x = p.gamma * length;
    const Complex sh = std::sinh(x);
    return {std::cosh(x), p.zo * sh, sh / p.zo, std::cosh(x), 1};
}

Abcd shuntAbcd(const Port& element) { return {element.v, 0, element.i, element.v, element.v}; }

Abcd operator*(const Abcd& x, const Abcd& y) {
    return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
            x.c * y.b + x.d * y.d, x.scale * y.scale};
}

SParameters sParameters(const Abcd& m, double z0) {
    const Complex delta = m.a + m.b / z0 + m.c * z0 + m.d;
    SParameters s;
    s.s11 = (m.a + m.b / z0 - m.c * z0 - m.d) / delta;
    s.s22 = (-m.a + m.b / z0 - m.c * z0 + m.d) / delta;
    s.s21 = 2.0 * m.scale / delta;
    s.s12 = 2.0 * (m.a * m.d - m.b * m.c) / (m.scale * delta);
    return s;
}

std::optional<double> dissipatedLossDb(Complex s11, Complex s21) {
    const double accepted = 1 - std::norm(s11);
    const double passed = std::norm(s21);
    if (!(accepted > 0) || !(passed > 0) || !std::isfinite(accepted) || !std::isfinite(passed)) {
        return std::nullopt;
    }
    return -10 * std::log10(passed / accepted);
}

}  // namespace mivok::media
