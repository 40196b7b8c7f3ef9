#include "media/physical.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace mivok::media {

namespace {

constexpr double pi = std::numbers::pi;

// Hammerstad and Jensen: Zo of the strip in air (u = W / h) and the effective permittivity of
// the strip without thickness.
double airZo(double u) {
    const double f = 6 + (2 * pi - 6) * std::exp(-std::pow(30.666 / u, 0.7528));
    return freeSpaceImpedance / (2 * pi) * std::log(f / u + std::sqrt(1 + 4 / (u * u)));
}

double hjEeff(double u, double er) {
    const double u4 = u * u * u * u;
    const double a = 1 + std::log((u4 + (u / 52) * (u / 52)) / (u4 + 0.432)) / 49 +
                     std::log(1 + std::pow(u / 18.1, 3)) / 18.7;
    const double b = 0.564 * std::pow((er - 0.9) / (er + 3), 0.053);
    return (er + 1) / 2 + (er - 1) / 2 * std::pow(1 + 10 / u, -a * b);
}

struct Microstrip {
    double u = 0;   // W / h
    double ur = 0;  // the width corrected for thickness, in the dielectric
    LineProperties statics;
};

// Hammerstad and Jensen with the thickness correction: the strip of thickness t is as wide as
// u1 in air and ur in the dielectric.
Microstrip microstrip(const Medium& m, double width) {
    Microstrip s;
    s.u = width / m.h;
    double u1 = s.u;
    s.ur = s.u;
    if (m.t > 0) {
        const double tn = m.t / m.h;
        const double th = std::tanh(std::sqrt(6.517 * s.u));
        const double du1 = tn / pi * std::log1p(4 * std::numbers::e * th * th / tn);
        u1 = s.u + du1;
        s.ur = s.u + du1 / 2 * (1 + 1 / std::cosh(std::sqrt(m.er - 1)));
    }
    const double eeffR = hjEeff(s.ur, m.er);
    const double ratio = airZo(u1) / airZo(s.ur);
    s.statics.eeff = eeffR * ratio * ratio;
    s.statics.zo = airZo(s.ur) / std::sqrt(eeffR);
    return s;
}

// Kirschning and Jansen's dispersion, fn = f h in GHz mm.
double kjEeff(const Microstrip& s, double er, double fn) {
    const double u = s.ur;
    const double p1 = 0.27488 + (0.6315 + 0.525 / std::pow(1 + 0.0157 * fn, 20)) * u -
                      0.065683 * std::exp(-8.7513 * u);
    const double p2 = 0.33622 * (1 - std::exp(-0.03442 * er));
    const double p3 = 0.0363 * std::exp(-4.6 * u) * (1 - std::exp(-std::pow(fn / 38.7, 4.97)));
    const double p4 = 1 + 2.751 * (1 - std::exp(-std::pow(er / 15.916, 8)));
    const double p = p1 * p2 * std::pow((0.1844 + p3 * p4) * fn, 1.5763);
    return er - (er - s.statics.eeff) / (1 + p);
}

double kjZo(const Microstrip& s, double er, double fn, double eeffF) {
    const double u = s.ur;
    const double e0 = s.statics.eeff;
    const double r1 = 0.03891 * std::pow(er, 1.4);
    const double r2 = 0.267 * std::pow(u, 7);
    const double r3 = 4.766 * std::exp(-3.228 * std::pow(u, 0.641));
    const double r4 = 0.016 + std::pow(0.0514 * er, 4.524);
    const double r5 = std::pow(fn / 28.843, 12);
    const double r6 = 22.2 * std::pow(u, 1.92);
    const double r7 = 1.206 - 0.3144 * std::exp(-r1) * (1 - std::exp(-r2));
    const double r8 =
        1 +
        1.275 * (1 - std::exp(-0.004625 * r3 * std::pow(er, 1.674) * std::pow(fn / 18.365, 2.745)));
    const double er6 = std::pow(er - 1, 6);
    const double r9 = 5.086 * r4 * r5 / (0.3838 + 0.386 * r4) * std::exp(-r6) / (1 + 1.2992 * r5) *
                      er6 / (1 + 10 * er6);
    const double r10 = 0.00044 * std::pow(er, 2.136) + 0.0184;
    const double x11 = std::pow(fn / 19.47, 6);
    const double r11 = x11 / (1 + 0.0962 * x11);
    const double r12 = 1 / (1 + 0.00245 * u * u);
    const double r13 = 0.9408 * std::pow(eeffF, r8) - 0.9603;
    const double r14 = (0.9408 - r9) * std::pow(e0, r8) - 0.9603;
    const double r15 = 0.707 * r10 * std::pow(fn / 12.3, 1.097);
    const double r16 = 1 + 0.0503 * er * er * r11 * (1 - std::exp(-std::pow(u / 15, 6)));
    const double r17 =
        r7 * (1 - 1.1241 * r12 / r16 * std::exp(-0.026 * std::pow(fn, 1.15656) - r15));
    return s.statics.zo * std::pow(r13 / r14, r17);
}

// Wheeler's stripline, strip of width w and thickness t centred between grounds b apart.
double striplineZo(const Medium& m, double w) {
    const double x = m.t / m.b;
    double wEff = w / (m.b - m.t);
    if (x > 0) {
        const double mm = 2 / (1 + 2.0 / 3.0 * x / (1 - x));
        const double q = x / (2 - x);
        const double dw =
            x / (pi * (1 - x)) *
            (1 - std::log(q * q + std::pow(0.0796 * x / (w / m.b + 1.1 * x), mm)) / 2);
        wEff += dw;
    }
    const double a = 8 / (pi * wEff);
    return 30 / std::sqrt(m.er) * std::log(1 + 4 / (pi * wEff) * (a + std::sqrt(a * a + 6.27)));
}

// The arithmetic-geometric mean of 1 and x.
double agm(double x) {
    double a = 1;
    double g = x;
    for (int i = 0; i < 60 && std::fabs(a - g) > 1e-16 * a; ++i) {
        const double next = (a + g) / 2;
        g = std::sqrt(a * g);
        a = next;
    }
    return a;
}

// The ratio K(k) / K(k') with k' = sqrt(1 - k^2), as agm(1, k) / agm(1, k'): K(k') is taken
// from k itself, which a k' within rounding of 1 would lose.
double kRatio(double k) { return agm(k) / agm(std::sqrt((1 - k) * (1 + k))); }

// The same for k = exp(logK): for a k below 1e-8, K(k) / K(k') is pi/2 / ln(4/k) to rounding,
// and k itself may be below the smallest double.
double kRatioOfLog(double logK) {
    if (logK < std::log(1e-8)) {
        return pi / 2 / (2 * std::numbers::ln2 - logK);
    }
    return kRatio(std::exp(logK));
}

// ln cosh x and ln sinh x (x > 0) without overflow.
double logCosh(double x) {
    const double ax = std::fabs(x);
    return ax + std::log1p(std::exp(-2 * ax)) - std::numbers::ln2;
}
double logSinh(double x) { return x + std::log(-std::expm1(-2 * x)) - std::numbers::ln2; }

// K(k) / K(k') for k = tanh(a) / tanh(a + d), a >= 0, d > 0: from ln(1 - k) = ln sinh d
// - ln cosh a - ln sinh(a + d), so that a k within rounding of 1 (a wide strip on a thin substrate)
// keeps its k' = sqrt(1 - k^2); for a k' that small, K(k) / K(k') is 2/pi ln(4/k') to rounding.
double kRatioOfTanhs(double a, double d) {
    const double logOneMinusK = logSinh(d) - logCosh(a) - logSinh(a + d);
    const double oneMinusK = std::exp(logOneMinusK);
    const double logKp = (logOneMinusK + std::log(2 - oneMinusK)) / 2;
    if (logKp < std::log(1e-8)) {
        return 2 / pi * (2 * std::numbers::ln2 - logKp);
    }
    // K(k) = pi / (2 agm(1, k')) and K(k') = pi / (2 agm(1, k)); k itself is precise as the
    // ratio of the two tanh, down to the narrowest strip.
    return agm(std::tanh(a) / std::tanh(a + d)) / agm(std::exp(logKp));
}

LineProperties cpw(const Medium& m, double w) {
    const double k0 = w / (w + 2 * m.s);
    const double r0 = kRatio(k0);
    const double a = pi * w / (4 * m.h);
    const double b = pi * (w + 2 * m.s) / (4 * m.h);
    LineProperties p;
    if (m.grounded) {
        // Conductor-backed: the lower half space is a ground plane under the substrate.
        const double r3 = kRatioOfTanhs(a, pi * m.s / (2 * m.h));
        const double q = r3 / r0;
        p.eeff = (1 + m.er * q) / (1 + q);
        p.zo = 60 * pi / std::sqrt(p.eeff) / (r0 + r3);
    } else {
        // k1 = sinh(a) / sinh(b), by its logarithm: sinh overflows on a thin substrate.
        p.eeff = 1 + (m.er - 1) / 2 * kRatioOfLog(logSinh(a) - logSinh(b)) / r0;
        p.zo = 30 * pi / std::sqrt(p.eeff) / r0;
    }
    return p;
}

std::string outside(const char* quantity, double value, const char* range, const char* model) {
    char text[200];
    std::snprintf(text, sizeof text, "%s = %.4g is outside %s of %s", quantity, value, range,
                  model);
    return text;
}

}  // namespace

double ellipticK(double k) { return pi / (2 * agm(std::sqrt((1 - k) * (1 + k)))); }

LineProperties quasiStatic(const Medium& m, double width) {
    switch (m.kind) {
    case MediumKind::microstrip: return microstrip(m, width).statics;
    case MediumKind::stripline: return {striplineZo(m, width), m.er};
    case MediumKind::cpw: return cpw(m, width);
    case MediumKind::coax: return {60 / std::sqrt(m.er) * std::log(m.outerD / width), m.er};
    case MediumKind::cable: return {m.zo, m.er};
    }
    return {};
}

LineProperties atFrequency(const Medium& m, double width, double fHz) {
    if (m.kind != MediumKind::microstrip) {
        return quasiStatic(m, width);
    }
    const Microstrip s = microstrip(m, width);
    const double fn = fHz * 1e-9 * m.h * 1e3;
    if (fn <= 0) {
        return s.statics;
    }
    const double eeff = kjEeff(s, m.er, fn);
    return {kjZo(s, m.er, fn, eeff), eeff};
}

namespace {

// The refusal of a width outside the stated range of the medium's formulas.
std::string formulaRange(const Medium& m, double width, double fHz) {
    switch (m.kind) {
    case MediumKind::microstrip: {
        const double u = width / m.h;
        if (!(u >= 0.01 && u <= 100)) {
            return outside("W/h", u, "0.01 <= W/h <= 100", "Hammerstad and Jensen's formulas");
        }
        if (!(u >= 0.1)) {
            return outside("W/h", u, "0.1 <= W/h <= 100", "Kirschning and Jansen's dispersion");
        }
        if (m.er > 20) {
            return outside("er", m.er, "er <= 20", "Kirschning and Jansen's dispersion");
        }
        const double hl = m.h * fHz / speedOfLight;
        if (hl > 0.13) {
            return outside("h/lambda0", hl, "h/lambda0 <= 0.13",
                           "Kirschning and Jansen's dispersion");
        }
        return {};
    }
    case MediumKind::stripline: {
        const double r = width / (m.b - m.t);
        if (!(r > 0 && r <= 10)) {
            return outside("W/(b-t)", r, "0 < W/(b-t) <= 10", "Wheeler's stripline formula");
        }
        return {};
    }
    case MediumKind::cpw: {
        const double k = width / (width + 2 * m.s);
        if (!(k >= 1e-6 && k <= 1 - 1e-6)) {
            return outside("W/(W+2s)", k, "1e-6 <= W/(W+2s) <= 1-1e-6",
                           "the coplanar waveguide's formulas");
        }
        return {};
    }
    case MediumKind::coax:
        if (!(width > 0 && width < m.outerD)) {
            return outside("d/D", width / m.outerD, "0 < d/D < 1", "the coaxial line");
        }
        return {};
    case MediumKind::cable: return {};
    }
    return {};
}

}  // namespace

std::string checkValidity(const Medium& m, double width, double fHz) {
    std::string refusal = formulaRange(m, width, fHz);
    if (!refusal.empty()) {
        return refusal;
    }
    // Within their ranges the formulas can still overflow on a board of extreme proportions (a
    // strip far thicker than the substrate is high).
    const LineProperties q = quasiStatic(m, width);
    const LineProperties f = atFrequency(m, width, fHz);
    const auto fine = [](const LineProperties& p) {
        return std::isfinite(p.zo) && std::isfinite(p.eeff) && p.zo > 0 && p.eeff > 0;
    };
    if (!fine(q) || !fine(f)) {
        return "the formulas give no finite Zo for this line";
    }
    return {};
}

Synthesis synthesiseWidth(const Medium& m, double zo, double f0Hz, ZoBasis basis) {
    Synthesis out;
    if (!(zo > 0) || !std::isfinite(zo)) {
        out.refusal = "Zo must be above 0 Ohm";
        return out;
    }
    if (m.kind == MediumKind::cable) {
        if (std::fabs(zo - m.zo) > 1e-9 * m.zo) {
            char text[120];
            std::snprintf(text, sizeof text, "needs Zo = %.6g Ohm: not this cable", zo);
            out.refusal = text;
            return out;
        }
        out.zoQuasiStatic = out.zoAtF0 = m.zo;
        out.eeffAtF0 = m.er;
        return out;
    }
    if (m.kind == MediumKind::coax) {
        // Solved directly: d = D exp(-Zo sqrt(er) / 60).
        out.width = m.outerD * std::exp(-zo * std::sqrt(m.er) / 60);
        out.refusal = checkValidity(m, out.width, f0Hz);
        out.zoQuasiStatic = out.zoAtF0 = quasiStatic(m, out.width).zo;
        out.eeffAtF0 = m.er;
        return out;
    }
    // The width scale: Zo falls as the width grows. Bisection on the logarithm of the width
    // between the widths of the models' range, then the check of the range itself.
    double scale = m.kind == MediumKind::stripline ? m.b - m.t : m.h;
    if (m.kind == MediumKind::cpw) {
        scale = m.s;
    }
    const auto zoOf = [&](double w) {
        return basis == ZoBasis::quasiStatic ? quasiStatic(m, w).zo : atFrequency(m, w, f0Hz).zo;
    };
    double lo = std::log(scale * 1e-4);
    double hi = std::log(scale * 1e3);
    if (m.kind == MediumKind::microstrip) {
        lo = std::log(scale * 0.01);
        hi = std::log(scale * 100);
    } else if (m.kind == MediumKind::stripline) {
        lo = std::log(scale * 1e-6);
        hi = std::log(scale * 10);
    }
    const double zoNarrow = zoOf(std::exp(lo));
    const double zoWide = zoOf(std::exp(hi));
    if (!std::isfinite(zoNarrow) || !std::isfinite(zoWide)) {
        // The formulas fail at the ends of the range for every width (a dispersion far beyond
        // its height per wavelength): the refusal is that of the medium, not of a range of Zo.
        out.refusal = checkValidity(m, scale, f0Hz);
        if (out.refusal.empty()) {
            out.refusal = "no width gives this Zo";
        }
        return out;
    }
    if (!(zo <= zoNarrow && zo >= zoWide)) {
        char text[200];
        std::snprintf(text, sizeof text, "Zo = %.6g Ohm is outside %.6g to %.6g Ohm of %s", zo,
                      zoWide, zoNarrow,
                      m.kind == MediumKind::microstrip
                          ? "Hammerstad and Jensen's 0.01 <= W/h <= 100"
                      : m.kind == MediumKind::stripline ? "Wheeler's 0 < W/(b-t) <= 10"
                                                        : "the coplanar waveguide's formulas");
        out.refusal = text;
        return out;
    }
    for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
        const double mid = (lo + hi) / 2;
        if (zoOf(std::exp(mid)) > zo) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const double wLo = std::exp(lo);
    const double wHi = std::exp(hi);
    out.width = std::fabs(zoOf(wLo) - zo) < std::fabs(zoOf(wHi) - zo) ? wLo : wHi;
    out.refusal = checkValidity(m, out.width, f0Hz);
    out.zoQuasiStatic = quasiStatic(m, out.width).zo;
    const LineProperties f0 = atFrequency(m, out.width, f0Hz);
    out.zoAtF0 = f0.zo;
    out.eeffAtF0 = f0.eeff;
    if (!std::isfinite(out.width) || !std::isfinite(out.zoAtF0) || !std::isfinite(out.eeffAtF0)) {
        out.refusal = "no width gives this Zo";
    }
    return out;
}

double physicalLength(double degrees, double eeff, double fHz) {
    return degrees / 360 * speedOfLight / (fHz * std::sqrt(eeff));
}

std::optional<double> openEndExtension(const Medium& m, double width) {
    if (m.kind != MediumKind::microstrip) {
        return std::nullopt;
    }
    const double u = width / m.h;
    const double e = quasiStatic(m, width).eeff;
    return 0.412 * m.h * (e + 0.3) * (u + 0.264) / ((e - 0.258) * (u + 0.8));
}

}  // namespace mivok::media
