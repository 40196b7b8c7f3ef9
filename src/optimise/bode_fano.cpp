#include "optimise/bode_fano.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "band/sweep.h"

namespace mivok::optimise {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// The two reactive parts at f0 of a series (or, for admittances, parallel) resonator from the
// imaginary part x and its slope dx/dw: x = a - b with a = w L, b = 1 / (w C), and
// dx/dw = L + 1 / (w^2 C) = (a + b) / w.
std::pair<double, double> parts(double x, double slopeTimesW) {
    return {(slopeTimesW + x) / 2, (slopeTimesW - x) / 2};
}

// Parts smaller than this fraction of the resistance and the other part are taken as absent.
bool negligible(double part, double scale) { return std::abs(part) <= 1e-6 * scale; }

struct Candidate {
    ResonanceFit fit;
    bool physical = false;
};

Candidate fitted(FitKind kind, double w0, Complex value, Complex slopeTimesW) {
    Candidate out;
    out.fit.kind = kind;
    const double re = value.real();
    auto [a, b] = parts(value.imag(), slopeTimesW.imag());
    const double scale = re + std::abs(a) + std::abs(b);
    if (negligible(a, scale)) {
        a = 0;
    }
    if (negligible(b, scale)) {
        b = 0;
    }
    if (!(re > 0) || a < 0 || b < 0 || !std::isfinite(a + b)) {
        return out;
    }
    out.physical = true;
    if (kind == FitKind::series) {
        out.fit.r = re;
        if (a > 0) {
            out.fit.l = a / w0;
        }
        if (b > 0) {
            out.fit.c = 1 / (w0 * b);
        }
    } else {
        out.fit.r = 1 / re;
        if (a > 0) {
            out.fit.c = a / w0;
        }
        if (b > 0) {
            out.fit.l = 1 / (w0 * b);
        }
    }
    if (out.fit.l && out.fit.c) {
        const double wr = 1 / std::sqrt(*out.fit.l * *out.fit.c);
        out.fit.resonanceHz = wr / twoPi;
        out.fit.q =
            kind == FitKind::series ? wr * *out.fit.l / out.fit.r : wr * *out.fit.c * out.fit.r;
    } else {
        // The reactive part at f0 over the resistive one.
        out.fit.q = (a + b) / re;
    }
    return out;
}

Load asLoad(const ResonanceFit& fit) {
    const ResonanceFit f = fit;
    auto z = [f](double fHz) {
        const double w = twoPi * fHz;
        const double reactive = (f.l ? w * *f.l : 0) - (f.c ? 1 / (w * *f.c) : 0);
        if (f.kind == FitKind::series) {
            return Complex{f.r, reactive};
        }
        const double susceptance = (f.c ? w * *f.c : 0) - (f.l ? 1 / (w * *f.l) : 0);
        return 1.0 / Complex{1 / f.r, susceptance};
    };
    return Load::tabulated(z, 0, std::numeric_limits<double>::max());
}

double largestDifference(const Load& load, const ResonanceFit& fit, Complex zd,
                         std::pair<double, double> checkHz) {
    const Load model = asLoad(fit);
    const Cascade none{1, {}};
    double worst = 0;
    for (const double f : band::frequencies({checkHz.first, checkHz.second, 201})) {
        const auto a = band::cascadeMismatch(none, load, zd, f);
        const auto b = band::cascadeMismatch(none, model, zd, f);
        if (!a || !b || !std::isfinite(*a) || !std::isfinite(*b)) {
            continue;
        }
        worst = std::max(worst, std::abs(*a - *b));
    }
    return worst;
}

}  // namespace

std::optional<ResonanceFit> fitResonance(const Load& load, double f0Hz, Complex zd,
                                         std::pair<double, double> checkHz) {
    // The slope by a central difference, inside the data of a tabulated load.
    double h = 1e-4 * f0Hz;
    if (const auto range = load.range()) {
        h = std::max(h, 1e-3 * f0Hz);
        h = std::min({h, f0Hz - range->first, range->second - f0Hz});
    }
    const Complex z0 = load.impedance(f0Hz);
    if (!(h > 0) || !std::isfinite(z0.real()) || !std::isfinite(z0.imag()) || z0 == Complex{}) {
        return std::nullopt;
    }
    const Complex zUp = load.impedance(f0Hz + h), zDown = load.impedance(f0Hz - h);
    const double w0 = twoPi * f0Hz;
    // w dZ/dw = f dZ/df.
    const Complex zSlope = (zUp - zDown) * (f0Hz / (2 * h));
    const Complex ySlope = (1.0 / zUp - 1.0 / zDown) * (f0Hz / (2 * h));
    std::optional<ResonanceFit> best;
    for (Candidate c : {fitted(FitKind::series, w0, z0, zSlope),
                        fitted(FitKind::parallel, w0, 1.0 / z0, ySlope)}) {
        if (!c.physical) {
            continue;
        }
        c.fit.difference = largestDifference(load, c.fit, zd, checkHz);
        c.fit.close = c.fit.difference <= 0.05;
        if (!best || c.fit.difference < best->difference) {
            best = c.fit;
        }
    }
    return best;
}

std::optional<double> bodeFanoBound(const ResonanceFit& fit, double f0Hz, double mismatch) {
    if (!(mismatch > 0 && mismatch < 1)) {
        return std::nullopt;
    }
    const double lnInverse = std::log(1 / mismatch);
    const double w0 = twoPi * f0Hz;
    // The element that limits the integral of ln(1/|G|) over w: the series L, the parallel C.
    const std::optional<double>& direct = fit.kind == FitKind::series ? fit.l : fit.c;
    // The element that limits the integral over w / w^2: the series C, the parallel L.
    const std::optional<double>& inverse = fit.kind == FitKind::series ? fit.c : fit.l;
    if (direct) {
        const double q0 = fit.kind == FitKind::series ? w0 * *direct / fit.r : w0 * *direct * fit.r;
        return std::numbers::pi / (q0 * lnInverse);
    }
    if (inverse) {
        // (1 / w1 - 1 / w2) ln(1 / |G|) <= pi R C (series), pi L / R (parallel), with w1, w2 =
        // w0 (1 -+ b / 2): b / (1 - b^2 / 4) <= k.
        const double k = fit.kind == FitKind::series ? std::numbers::pi * fit.r * *inverse * w0
                                                     : std::numbers::pi * *inverse * w0 / fit.r;
        const double kk = k / lnInverse;
        return 2 * (std::sqrt(1 + kk * kk) - 1) / kk;
    }
    return std::nullopt;
}

}  // namespace mivok::optimise
