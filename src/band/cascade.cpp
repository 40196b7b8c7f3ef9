#include "band/cascade.h"

#include <cmath>
#include <limits>

#include "band/steps.h"
#include "media/lossy.h"

namespace mivok::band {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Beyond this many nepers a line's cosh and sinh would overflow: both are then e^x / 2 to within
// e^-2x, and the step is taken as e^-x times the true one.
constexpr double largeLoss = 300;

// cosh and sinh of gamma l, each times `scale` (1, or e^-x where x is large).
struct LineTerms {
    Complex ch, sh;
    Complex scale{1, 0};
};

LineTerms lineTerms(const PhysicalLine& p, const media::Propagation& prop) {
    const Complex x = prop.gamma * p.lengthM;
    if (x.real() > largeLoss) {
        return {Complex{0.5, 0}, Complex{0.5, 0}, std::exp(-x)};
    }
    return {std::cosh(x), std::sinh(x)};
}

// A physical element at f: a line's step from `s` (the state times terms.scale, which `factor`
// collects), or a stub's own input state.
PortState physicalStep(const Element& e, const PortState& s, double fHz, Complex* factor) {
    const PhysicalLine& p = *e.physical;
    const media::Propagation prop = media::propagation(p.medium, p.width, fHz);
    const LineTerms t = lineTerms(p, prop);
    // At 0 Hz the line is a direct connection whatever its Zo (which the medium leaves undefined
    // there).
    const Complex zsh = t.sh == Complex{0, 0} ? Complex{0, 0} : prop.zo * t.sh;
    const Complex ysh = t.sh == Complex{0, 0} ? Complex{0, 0} : t.sh / prop.zo;
    switch (e.kind) {
    case ElementKind::line:
        if (factor != nullptr) {
            *factor *= t.scale;
        }
        // Not rescaled: the chain matrix's factor would lose track of it.
        return {t.ch * s.v + zsh * s.i, ysh * s.v + t.ch * s.i};
    case ElementKind::openStub: return steps::scaled({t.ch, ysh});
    case ElementKind::shortedStub: return steps::scaled({zsh, t.ch});
    }
    return s;
}

Stub asStub(const Element& e) {
    return {e.kind == ElementKind::openStub ? StubKind::open : StubKind::shorted, StubAt::load,
            e.zo, e.deg};
}

// Carries `s` from the load side of the cascade to its input; `factor` collects the common
// factor that the stubs' parallel steps put on the state (the chain matrix needs it).
PortState carried(const Cascade& cascade, PortState s, double fHz, Complex* factor) {
    for (auto e = cascade.elements.rbegin(); e != cascade.elements.rend(); ++e) {
        if (e->kind == ElementKind::line) {
            s = e->physical ? physicalStep(*e, s, fHz, factor)
                            : throughLine(s, Line{e->zo, e->deg}, fHz, cascade.f0Hz);
        } else {
            const PortState stub = e->physical ? physicalStep(*e, s, fHz, nullptr)
                                               : stubInput(asStub(*e), fHz, cascade.f0Hz);
            s = inParallel(s, stub);
            if (factor != nullptr) {
                *factor *= stub.v;
            }
        }
    }
    return s;
}

double mismatchAt(const Cascade& cascade, const Load& load, Complex zd, double fHz) {
    const std::optional<double> g = cascadeMismatch(cascade, load, zd, fHz);
    return g ? *g : nan;
}

// Between `inside` (|G| <= limit) and `outside` (not), the frequency where |G| crosses the limit.
double edgeBetween(const Cascade& cascade, const Load& load, Complex zd, double limit,
                   double inside, double outside, double tolerance) {
    for (int k = 0; k < 200 && std::abs(outside - inside) > tolerance; ++k) {
        const double mid = 0.5 * (inside + outside);
        if (mismatchAt(cascade, load, zd, mid) <= limit) {
            inside = mid;
        } else {
            outside = mid;
        }
    }
    return 0.5 * (inside + outside);
}

struct Edge {
    double fHz = 0;
    bool clipped = false;
};

Edge edgeFrom(const Cascade& cascade, const Load& load, Complex zd, double limit,
              const std::vector<double>& frequencies, double tolerance, int direction) {
    const double f0 = cascade.f0Hz;
    double inside = f0;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(frequencies.size());
    for (std::ptrdiff_t k = direction > 0 ? 0 : n - 1; k >= 0 && k < n; k += direction) {
        const double f = frequencies[static_cast<std::size_t>(k)];
        if (direction > 0 ? f <= f0 : f >= f0) {
            continue;
        }
        if (!(mismatchAt(cascade, load, zd, f) <= limit)) {
            return {edgeBetween(cascade, load, zd, limit, inside, f, tolerance), false};
        }
        inside = f;
    }
    return {inside, true};
}

}  // namespace

std::string_view kindName(ElementKind kind) {
    switch (kind) {
    case ElementKind::line: return "line";
    case ElementKind::openStub: return "open_stub";
    case ElementKind::shortedStub: return "shorted_stub";
    }
    return "line";
}

PortState cascadeState(const Cascade& cascade, const Load& load, double fHz) {
    return carried(cascade, load.at(fHz), fHz, nullptr);
}

std::optional<double> cascadeMismatch(const Cascade& cascade, const Load& load, Complex zd,
                                      double fHz) {
    return mismatchOf(cascadeState(cascade, load, fHz), zd);
}

double worstMismatch(const Cascade& cascade, const Load& load, Complex zd,
                     const std::vector<double>& frequencies) {
    double worst = 0;
    for (const double f : frequencies) {
        const double g = mismatchAt(cascade, load, zd, f);
        if (std::isnan(g)) {
            return nan;
        }
        worst = std::max(worst, g);
    }
    return worst;
}

std::optional<CascadeBand> cascadeBand(const Cascade& cascade, const Load& load, Complex zd,
                                       double limit, const std::vector<double>& frequencies,
                                       double edgeTolerance) {
    const double f0 = cascade.f0Hz;
    if (frequencies.empty() || !(f0 > 0) || f0 < frequencies.front() || f0 > frequencies.back()) {
        return std::nullopt;
    }
    if (!(mismatchAt(cascade, load, zd, f0) <= limit)) {
        return std::nullopt;
    }
    const double tolerance = edgeTolerance * f0;
    const Edge low = edgeFrom(cascade, load, zd, limit, frequencies, tolerance, -1);
    const Edge high = edgeFrom(cascade, load, zd, limit, frequencies, tolerance, +1);
    return CascadeBand{low.fHz, high.fHz, (high.fHz - low.fHz) / f0, low.clipped, high.clipped};
}

double mismatchOfVswr(double vswr) { return (vswr - 1) / (vswr + 1); }

SParameters cascadeS(const Cascade& cascade, double fHz, double referenceOhm) {
    // The chain matrix column by column: an open far end gives (A, C), a short (B, D), both with
    // the same factor k from the stubs.
    Complex k{1, 0};
    const PortState open = carried(cascade, {Complex{1, 0}, Complex{0, 0}}, fHz, &k);
    const PortState shorted = carried(cascade, {Complex{0, 0}, Complex{1, 0}}, fHz, nullptr);
    const Complex a = open.v, c = open.i, b = shorted.v, d = shorted.i;
    const double r0 = referenceOhm;
    const Complex delta = a + b / r0 + c * r0 + d;
    SParameters s;
    s.s11 = (a + b / r0 - c * r0 - d) / delta;
    s.s22 = (-a + b / r0 - c * r0 + d) / delta;
    s.s21 = 2.0 * k / delta;
    s.s12 = s.s21;
    return s;
}

}  // namespace mivok::band
