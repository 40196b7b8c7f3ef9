#include "optimise/closed_forms.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>

namespace mivok::optimise {

namespace {

constexpr double degPerRad = 180 / std::numbers::pi;

// Polynomials in Richards' variable S = j tan(theta), coefficients from the constant term up.
using Poly = std::vector<long double>;
using LComplex = std::complex<long double>;

Poly add(const Poly& a, const Poly& b) {
    Poly r(std::max(a.size(), b.size()), 0);
    for (std::size_t k = 0; k < a.size(); ++k) {
        r[k] += a[k];
    }
    for (std::size_t k = 0; k < b.size(); ++k) {
        r[k] += b[k];
    }
    return r;
}

Poly scale(const Poly& a, long double x) {
    Poly r = a;
    for (long double& c : r) {
        c *= x;
    }
    return r;
}

Poly times(const Poly& a, const Poly& b) {
    Poly r(a.size() + b.size() - 1, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t k = 0; k < b.size(); ++k) {
            r[i + k] += a[i] * b[k];
        }
    }
    return r;
}

Poly power(const Poly& a, int n) {
    Poly r{1};
    for (int k = 0; k < n; ++k) {
        r = times(r, a);
    }
    return r;
}

// Times S.
Poly shifted(const Poly& a) {
    Poly r(a.size() + 1, 0);
    std::copy(a.begin(), a.end(), r.begin() + 1);
    return r;
}

template <typename T>
T valueAt(const Poly& a, T x) {
    T r = 0;
    for (std::size_t k = a.size(); k-- > 0;) {
        r = r * x + a[k];
    }
    return r;
}

// The quotient of a by S^2 - 1; the remainder, zero for the polynomials of the extraction up to
// rounding, is dropped.
Poly overSquareMinusOne(const Poly& a) {
    if (a.size() < 3) {
        return {0};
    }
    // a = q (S^2 - 1) + r: from the top, q[k-2] = a[k] + q[k].
    const std::size_t n = a.size();
    Poly q(n - 2, 0);
    for (std::size_t k = n - 1; k >= 2; --k) {
        const long double above = k < n - 2 ? q[k] : 0;
        q[k - 2] = a[k] + above;
    }
    return q;
}

// The roots of a polynomial (degree >= 1), by the Durand-Kerner iteration from fixed starting
// points, so that the result is always the same.
std::vector<LComplex> roots(const Poly& a) {
    std::size_t n = a.size() - 1;
    while (n > 0 && a[n] == 0) {
        --n;
    }
    std::vector<LComplex> z(n);
    const LComplex seed{0.4L, 0.9L};
    LComplex p{1, 0};
    for (std::size_t k = 0; k < n; ++k) {
        z[k] = p;
        p *= seed;
    }
    const long double lead = a[n];
    for (int iteration = 0; iteration < 2000; ++iteration) {
        long double change = 0;
        for (std::size_t k = 0; k < n; ++k) {
            LComplex num = 0;
            for (std::size_t c = n + 1; c-- > 0;) {
                num = num * z[k] + a[c];
            }
            LComplex den = lead;
            for (std::size_t m = 0; m < n; ++m) {
                if (m != k) {
                    den *= z[k] - z[m];
                }
            }
            const LComplex step = num / den;
            z[k] -= step;
            change = std::max(change, std::abs(step) / (1 + std::abs(z[k])));
        }
        if (change < 1e-18L) {
            break;
        }
    }
    return z;
}

// The Chebyshev polynomial T_n as coefficients in x.
Poly chebyshev(int n) {
    Poly t0{1}, t1{0, 1};
    if (n == 0) {
        return t0;
    }
    for (int k = 1; k < n; ++k) {
        Poly t2 = add(scale(shifted(t1), 2), scale(t0, -1));
        t0 = t1;
        t1 = t2;
    }
    return t1;
}

// Normalised sections for a load ratio r > 1.
std::optional<std::vector<double>> sectionsAbove(long double r, int n, Taper taper,
                                                 long double ripple) {
    const long double end2 = (r - 1) * (r - 1) / (4 * r);  // F at theta = 0
    const Poly oneMinusS2{1, 0, -1};
    // F(theta) (1 - S^2)^N = P(S)^2 with P even in S.
    Poly p;
    if (taper == Taper::binomial) {
        p = {std::sqrt(end2)};
    } else {
        if (!(ripple > 0 && ripple < 1)) {
            return std::nullopt;
        }
        const long double k = ripple / std::sqrt(1 - ripple * ripple);
        const long double tAtEnd = std::sqrt(end2) / k;
        if (!(tAtEnd > 1)) {
            return std::nullopt;
        }
        const long double x = std::cosh(std::acosh(tAtEnd) / n);  // sec(theta_m)
        const Poly t = chebyshev(n);
        p = {0};
        for (int j = n % 2; j <= n; j += 2) {
            const long double c = t[static_cast<std::size_t>(j)];
            p = add(p, scale(power(oneMinusS2, (n - j) / 2), c * std::pow(x, j) * k));
        }
    }
    const Poly w = add(power(oneMinusS2, n), times(p, p));
    // E(S) E(-S) = W(S) with E's roots in the left half plane.
    const long double leadW = w.back() * (n % 2 == 0 ? 1 : -1);
    if (!(leadW > 0)) {
        return std::nullopt;
    }
    Poly e{std::sqrt(leadW)};
    for (const LComplex& s : roots(w)) {
        if (!(s.real() < 0)) {
            continue;
        }
        if (std::abs(s.imag()) < 1e-12L * (1 + std::abs(s))) {
            e = times(e, Poly{-s.real(), 1});
        } else if (s.imag() > 0) {
            e = times(e, Poly{std::norm(s), -2 * s.real(), 1});
        }
    }
    if (e.size() != static_cast<std::size_t>(n) + 1) {
        return std::nullopt;
    }
    // Zin = (E + P) / (E - P), normalised; the unit elements come off one by one.
    Poly a = add(e, p);
    Poly b = add(e, scale(p, -1));
    std::vector<double> z;
    for (int section = 0; section < n; ++section) {
        const long double zk = valueAt(a, 1.0L) / valueAt(b, 1.0L);
        if (!(zk > 0) || !std::isfinite(zk)) {
            return std::nullopt;
        }
        z.push_back(static_cast<double>(zk));
        const Poly num = add(a, scale(shifted(b), -zk));
        const Poly den = add(scale(b, zk), scale(shifted(a), -1));
        a = scale(overSquareMinusOne(num), zk);
        b = overSquareMinusOne(den);
    }
    return z;
}

// The small-reflection design: Gn = ln(Z(n+1) / Zn) / 2, symmetric, with
// sum Gn e^(-2jn theta) = e^(-jN theta) A p(cos theta), p = cos^N (binomial) or T_N(x cos theta)
// (Chebyshev), A such that the sum at theta = 0 is ln(r) / 2.
std::optional<std::vector<double>> smallReflection(long double r, int n, Taper taper,
                                                   long double ripple) {
    const long double total = std::log(r) / 2;
    Poly p;  // in cos(theta)
    if (taper == Taper::binomial) {
        p = Poly(static_cast<std::size_t>(n) + 1, 0);
        p.back() = total;
    } else {
        if (!(ripple > 0) || !(std::abs(total) / ripple > 1)) {
            return std::nullopt;
        }
        const long double x = std::cosh(std::acosh(std::abs(total) / ripple) / n);
        const Poly t = chebyshev(n);
        const long double sign = total < 0 ? -1 : 1;
        p = Poly(t.size(), 0);
        for (std::size_t j = 0; j < t.size(); ++j) {
            p[j] = sign * ripple * t[j] * std::pow(x, static_cast<long double>(j));
        }
    }
    // cos^m = 2^-m sum_j C(m, j) cos((m - 2j) theta), gathered into the cos(k theta) terms.
    std::vector<long double> c(static_cast<std::size_t>(n) + 1, 0);
    for (std::size_t m = 0; m < p.size(); ++m) {
        long double binomial = 1;
        for (std::size_t j = 0; j <= m; ++j) {
            const long double k =
                std::abs(static_cast<long double>(m) - 2 * static_cast<long double>(j));
            c[static_cast<std::size_t>(k)] += p[m] * binomial / std::pow(2.0L, m);
            binomial = binomial * static_cast<long double>(m - j) / static_cast<long double>(j + 1);
        }
    }
    // 2 Gn cos((N - 2n) theta) for n < N / 2, and G(N/2) alone for the constant term.
    std::vector<long double> g(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const int order = std::abs(n - 2 * k);
        g[static_cast<std::size_t>(k)] = order == 0 ? c[0] : c[static_cast<std::size_t>(order)] / 2;
    }
    std::vector<double> z;
    long double lnZ = 0;
    for (int k = 0; k < n; ++k) {
        lnZ += 2 * g[static_cast<std::size_t>(k)];
        z.push_back(static_cast<double>(std::exp(lnZ)));
    }
    return z;
}

long double toRange180(long double deg) {
    deg = std::fmod(deg, 180.0L);
    return deg < 0 ? deg + 180 : deg;
}

}  // namespace

double stubDegrees(ElementKind kind, double b, double zs) {
    const long double bz = static_cast<long double>(b) * zs;
    if (kind == ElementKind::shortedStub) {
        // B = -Ys cot(theta).
        return static_cast<double>(toRange180(90 + degPerRad * std::atan(bz)));
    }
    return static_cast<double>(toRange180(degPerRad * std::atan(bz)));
}

DoubleStubResult doubleStub(Complex zLoad, Complex zd, double f0Hz,
                            const DoubleStubLayout& layout) {
    DoubleStubResult out;
    using C = std::complex<long double>;
    C zl{zLoad.real(), zLoad.imag()};
    if (layout.loadLine) {
        const long double t = std::tan(layout.loadLine->deg / degPerRad);
        const long double z1 = layout.loadLine->zo;
        zl = z1 * (zl + C{0, z1 * t}) / (z1 + C{0, t} * zl);
    }
    const C yl = 1.0L / zl;
    const C yd = 1.0L / C{zd.real(), zd.imag()};
    const long double g = yl.real();
    const long double gd = yd.real();
    const long double y0 = 1 / static_cast<long double>(layout.spacingZo);
    const long double d = layout.spacingDeg / degPerRad;
    const long double sn = std::sin(d);
    out.conductance = static_cast<double>(g);
    out.maxConductance = static_cast<double>(y0 * y0 / (gd * sn * sn));
    if (!(g > 0) || !(gd > 0) || !(sn != 0)) {
        out.forbidden = "no double-stub match: the load or the desired input has no conductance";
        return out;
    }
    // At the load-side stub Y1 = G + jB; through the spacing line Re Y2 = Gd when
    // (Yo - B t)^2 = Yo^2 G (1 + t^2) / Gd - G^2 t^2 (t = tan d), or for a quarter wave
    // B^2 = Yo^2 G / Gd - G^2.
    const bool quarter = std::abs(std::cos(d)) < 1e-15L;
    const long double t = std::tan(d);
    const long double disc =
        quarter ? y0 * y0 * g / gd - g * g : y0 * y0 * g * (1 + t * t) / gd - g * g * t * t;
    if (disc < -1e-15L * y0 * y0) {
        out.forbidden = "the load's conductance " + std::to_string(out.conductance) +
                        " S lies in the forbidden region, above " +
                        std::to_string(out.maxConductance) + " S for this spacing";
        return out;
    }
    const long double root = std::sqrt(std::max(disc, 0.0L));
    // The first solution has the larger load-side susceptance.
    for (const int sign : {-1, +1}) {
        if (sign > 0 && root == 0) {
            break;
        }
        const long double b = quarter ? sign * root : (y0 - sign * root) / t;
        const C y1{g, b};
        const C y2 = quarter ? y0 * y0 / y1 : y0 * (y1 + C{0, y0 * t}) / (y0 + C{0, t} * y1);
        const long double b1 = b - yl.imag();
        const long double b2 = yd.imag() - y2.imag();
        Cascade c{f0Hz, {}};
        c.elements.push_back(
            {layout.inputStub, layout.stubZo,
             stubDegrees(layout.inputStub, static_cast<double>(b2), layout.stubZo)});
        c.elements.push_back({ElementKind::line, layout.spacingZo, layout.spacingDeg});
        c.elements.push_back(
            {layout.loadStub, layout.stubZo,
             stubDegrees(layout.loadStub, static_cast<double>(b1), layout.stubZo)});
        if (layout.loadLine) {
            c.elements.push_back(*layout.loadLine);
        }
        out.solutions.push_back(std::move(c));
    }
    return out;
}

std::optional<Cascade> eighthQuarterLine(Complex zLoad, Complex zd, double f0Hz) {
    const double rd = zd.real();
    if (!(zLoad.real() > 0) || !(rd > 0) || !std::isfinite(std::abs(zLoad))) {
        return std::nullopt;
    }
    const double z1 = std::abs(zLoad);
    // Through lambda/8 of Zo = |ZL| the load becomes real.
    const Complex j{0, 1};
    const double r = (z1 * (zLoad + j * z1) / (z1 + j * zLoad)).real();
    if (!(r > 0)) {
        return std::nullopt;
    }
    return Cascade{f0Hz, {{ElementKind::line, std::sqrt(rd * r), 90}, {ElementKind::line, z1, 45}}};
}

std::optional<std::vector<double>> quarterWaveSections(double zIn, double zLoad, int n, Taper taper,
                                                       double ripple, Synthesis synthesis) {
    if (n < 1 || n > 8 || !(zIn > 0) || !(zLoad > 0) || !std::isfinite(zIn) ||
        !std::isfinite(zLoad)) {
        return std::nullopt;
    }
    const long double r = static_cast<long double>(zLoad) / zIn;
    if (r == 1) {
        return std::vector<double>(static_cast<std::size_t>(n), zIn);
    }
    // Below 1 the dual design: the impedances inverted about zIn (the same |G|).
    if (synthesis == Synthesis::smallReflection) {
        const auto normalised = smallReflection(r, n, taper, ripple);
        if (!normalised) {
            return std::nullopt;
        }
        std::vector<double> z;
        for (const double s : *normalised) {
            z.push_back(zIn * s);
        }
        return z;
    }
    const auto sections = sectionsAbove(r > 1 ? r : 1 / r, n, taper, ripple);
    if (!sections) {
        return std::nullopt;
    }
    std::vector<double> z;
    for (const double s : *sections) {
        z.push_back(static_cast<double>(r > 1 ? zIn * static_cast<long double>(s)
                                              : zIn / static_cast<long double>(s)));
    }
    return z;
}

std::optional<Cascade> multiSection(Complex zLoad, Complex zd, double f0Hz, int n, Taper taper,
                                    double ripple, Synthesis synthesis) {
    const double z0 = zd.real();
    if (!(z0 > 0) || !(zLoad.real() > 0) || !std::isfinite(std::abs(zLoad))) {
        return std::nullopt;
    }
    double real = zLoad.real();
    std::optional<Element> first;
    if (zLoad.imag() != 0) {
        // A line of Zo = Re Zd turns G by -2 theta: the load is real where its phase is 0 or pi.
        const Complex gamma = (zLoad - z0) / (zLoad + z0);
        const double m = std::abs(gamma);
        const double phaseDeg = std::arg(gamma) * degPerRad;
        const double toMax = static_cast<double>(toRange180(phaseDeg / 2));
        const double toMin = static_cast<double>(toRange180((phaseDeg - 180) / 2));
        const bool max = toMax <= toMin;
        first = Element{ElementKind::line, z0, max ? toMax : toMin};
        real = max ? z0 * (1 + m) / (1 - m) : z0 * (1 - m) / (1 + m);
    }
    const auto sections = quarterWaveSections(z0, real, n, taper, ripple, synthesis);
    if (!sections) {
        return std::nullopt;
    }
    Cascade c{f0Hz, {}};
    for (const double z : *sections) {
        c.elements.push_back({ElementKind::line, z, 90});
    }
    if (first) {
        c.elements.push_back(*first);
    }
    return c;
}

}  // namespace mivok::optimise
