#include "optimise/optimiser.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "optimise/nelder_mead.h"

namespace mivok::optimise {

namespace {

struct Bounds {
    double low = 0;
    double high = 0;
};

// A topology's elements, stub kinds chosen; its values are (zo, deg) of each element in turn.
using Pattern = std::vector<ElementKind>;

std::vector<Pattern> patternsOf(Topology topology) {
    const ElementKind line = ElementKind::line;
    const std::vector<ElementKind> stubs = {ElementKind::openStub, ElementKind::shortedStub};
    std::vector<Pattern> out;
    switch (topology) {
    case Topology::line: out.push_back({line}); break;
    case Topology::steppedLine: out.push_back({line, line}); break;
    case Topology::stubAtLoad:
    case Topology::shortestLine:
        for (const ElementKind s : stubs) {
            out.push_back({line, s});
        }
        break;
    case Topology::stubAtInput:
        for (const ElementKind s : stubs) {
            out.push_back({s, line});
        }
        break;
    case Topology::doubleStub:
        for (const ElementKind a : stubs) {
            for (const ElementKind b : stubs) {
                out.push_back({a, line, b, line});
            }
        }
        break;
    case Topology::binomial:
    case Topology::chebyshev: break;
    }
    return out;
}

class Problem {
public:
    Problem(Pattern pattern, const Load& load, const Options& options, double f0Hz)
        : pattern_(std::move(pattern)),
          load_(load),
          options_(options),
          f0_(f0Hz),
          coarse_(options.goal),
          fine_(walkGrid(options.goal)) {
        // The search walks the sweep's own points and finds the edges to 1e-6 f0; the printed
        // designs are scored on the fine walk.
        coarse_.walkPerStep = 1;
        coarse_.edgeTolerance = 1e-6;
        coarseWalk_ = walkGrid(coarse_);
        for (std::size_t k = 0; k < pattern_.size(); ++k) {
            bounds_.push_back({options.limits.zoMin, options.limits.zoMax});
            bounds_.push_back({0, std::max(0.0, options.limits.maxDeg - options.resolution.deg)});
        }
    }

    std::size_t size() const { return bounds_.size(); }
    const Bounds& bounds(std::size_t k) const { return bounds_[k]; }

    Cascade cascadeOf(const std::vector<double>& values) const {
        Cascade c{f0_, {}};
        for (std::size_t k = 0; k < pattern_.size(); ++k) {
            c.elements.push_back({pattern_[k], values[2 * k], values[2 * k + 1]});
        }
        return c;
    }

    // The values of the bounded box from the unbounded u of the simplex, and back.
    std::vector<double> fromFree(const std::vector<double>& u) const {
        std::vector<double> x(u.size());
        for (std::size_t k = 0; k < u.size(); ++k) {
            const Bounds& b = bounds_[k];
            x[k] = b.low + (b.high - b.low) * (1 - std::cos(u[k])) / 2;
        }
        return x;
    }
    std::vector<double> toFree(const std::vector<double>& x) const {
        std::vector<double> u(x.size());
        for (std::size_t k = 0; k < x.size(); ++k) {
            const Bounds& b = bounds_[k];
            const double t = b.high > b.low ? (x[k] - b.low) / (b.high - b.low) : 0;
            u[k] = std::acos(std::clamp(1 - 2 * t, -1.0, 1.0));
        }
        return u;
    }

    double searchValue(const Cascade& c) const {
        return score(c, load_, coarse_, coarseWalk_).value;
    }
    double value(const Cascade& c) const { return score(c, load_, options_.goal, fine_).value; }

    std::size_t evaluations = 0;

private:
    Pattern pattern_;
    const Load& load_;
    const Options& options_;
    double f0_;
    Goal coarse_;
    std::vector<double> fine_;
    std::vector<double> coarseWalk_;
    std::vector<Bounds> bounds_;
};

// The values of a closed form when its elements follow the pattern.
std::optional<std::vector<double>> valuesIfFits(const Cascade& c, const Pattern& pattern) {
    if (c.elements.size() != pattern.size()) {
        return std::nullopt;
    }
    std::vector<double> x;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (c.elements[k].kind != pattern[k]) {
            return std::nullopt;
        }
        x.push_back(c.elements[k].zo);
        x.push_back(c.elements[k].deg);
    }
    return x;
}

std::vector<Cascade> closedStarts(Topology topology, const Load& load, const Options& options,
                                  double f0Hz) {
    std::vector<Cascade> out;
    const Complex zl = load.impedance(f0Hz);
    const Complex zd = options.goal.zd;
    const double systemZo = std::clamp(zd.real(), options.limits.zoMin, options.limits.zoMax);
    if (topology == Topology::doubleStub) {
        for (const double spacing : {45.0, 90.0, 135.0}) {
            for (const ElementKind a : {ElementKind::openStub, ElementKind::shortedStub}) {
                for (const ElementKind b : {ElementKind::openStub, ElementKind::shortedStub}) {
                    DoubleStubLayout layout;
                    layout.spacingDeg = spacing;
                    layout.spacingZo = systemZo;
                    layout.stubZo = options.stubZo;
                    layout.inputStub = a;
                    layout.loadStub = b;
                    layout.loadLine = Element{ElementKind::line, systemZo, 0};
                    for (Cascade& c : doubleStub(zl, zd, f0Hz, layout).solutions) {
                        out.push_back(std::move(c));
                    }
                }
            }
        }
    }
    if (topology == Topology::steppedLine) {
        if (auto c = eighthQuarterLine(zl, zd, f0Hz)) {
            out.push_back(*c);
        }
    }
    if (topology == Topology::line) {
        const double z = std::clamp(std::sqrt(std::abs(zl) * std::abs(zd)), options.limits.zoMin,
                                    options.limits.zoMax);
        for (const double deg : {45.0, 90.0, 135.0}) {
            out.push_back({f0Hz, {{ElementKind::line, z, deg}}});
        }
    }
    return out;
}

struct Candidate {
    std::vector<double> x;
    double value = 0;
};

// Coordinate search on the grid of printed values: each value one step up or down (steps of 8,
// 2 and 1 resolutions), kept where the rounded design scores better.
Candidate polished(const Problem& problem, std::vector<double> x, const Options& options,
                   const Limits& limits, std::size_t& evaluations) {
    auto scoreOf = [&](const std::vector<double>& v) {
        ++evaluations;
        return problem.value(rounded(problem.cascadeOf(v), options.resolution, limits));
    };
    for (std::size_t k = 0; k < x.size(); ++k) {
        const double step = k % 2 == 0 ? options.resolution.ohm : options.resolution.deg;
        if (step > 0) {
            x[k] = std::round(x[k] / step) * step;
        }
        x[k] = std::clamp(x[k], problem.bounds(k).low, problem.bounds(k).high);
    }
    double best = scoreOf(x);
    for (const double multiple : {8.0, 2.0, 1.0}) {
        for (int pass = 0; pass < 40; ++pass) {
            bool better = false;
            for (std::size_t k = 0; k < x.size(); ++k) {
                const double step =
                    multiple * (k % 2 == 0 ? options.resolution.ohm : options.resolution.deg);
                for (const double sign : {1.0, -1.0}) {
                    std::vector<double> y = x;
                    y[k] = y[k] + sign * step;
                    if (y[k] < problem.bounds(k).low - 1e-12 ||
                        y[k] > problem.bounds(k).high + 1e-12) {
                        continue;
                    }
                    const double v = scoreOf(y);
                    if (v > best) {
                        best = v;
                        x = y;
                        better = true;
                    }
                }
            }
            if (!better) {
                break;
            }
        }
    }
    return {x, best};
}

Result finish(std::string name, Cascade printed, const Load& load, const Options& options,
              bool optimised) {
    Result r;
    r.topology = std::move(name);
    r.outsideZo = outsideLimits(printed, options.limits);
    r.nominal = score(printed, load, options.goal);
    if (options.tolerance) {
        r.corners = cornerScore(printed, load, options.goal, *options.tolerance);
    }
    r.cascade = std::move(printed);
    r.optimised = optimised;
    return r;
}

}  // namespace

Result optimiseTopology(Topology topology, const Load& load, const Options& options) {
    const double f0Hz = options.f0Hz;
    std::size_t evaluations = 0;
    const std::vector<Pattern> patterns = patternsOf(topology);
    const std::vector<Cascade> starts = closedStarts(topology, load, options, f0Hz);
    std::vector<Problem> problems;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        problems.emplace_back(patterns[p], load, options, f0Hz);
    }
    // Every start, scored as it is: the closed forms that fit a pattern and seeded random points.
    struct Start {
        std::size_t pattern = 0;
        std::vector<double> x;
        double value = 0;
    };
    std::vector<Start> all;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        const Problem& problem = problems[p];
        std::vector<std::vector<double>> x0;
        for (const Cascade& c : starts) {
            if (auto x = valuesIfFits(c, patterns[p])) {
                for (std::size_t k = 0; k < x->size(); ++k) {
                    (*x)[k] = std::clamp((*x)[k], problem.bounds(k).low, problem.bounds(k).high);
                }
                x0.push_back(*x);
            }
        }
        Random random(0x5eed0000ULL + 97 * static_cast<unsigned long long>(topology) + p);
        for (int k = 0; k < options.randomStarts; ++k) {
            std::vector<double> x(problem.size());
            for (std::size_t v = 0; v < x.size(); ++v) {
                const Bounds& b = problem.bounds(v);
                x[v] = b.low + (b.high - b.low) * random.uniform();
            }
            x0.push_back(x);
        }
        for (std::vector<double>& x : x0) {
            const double v = problem.searchValue(problem.cascadeOf(x));
            ++evaluations;
            all.push_back({p, std::move(x), v});
        }
    }
    // The searches go from the best starts: the best of each pattern, then the best others.
    std::stable_sort(all.begin(), all.end(),
                     [](const Start& a, const Start& b) { return a.value > b.value; });
    std::vector<const Start*> chosen;
    std::vector<bool> patternChosen(patterns.size(), false);
    for (const Start& s : all) {
        if (!patternChosen[s.pattern]) {
            patternChosen[s.pattern] = true;
            chosen.push_back(&s);
        }
    }
    // Small problems are cheap: twice the searches for up to four values.
    const std::size_t values = problems.empty() ? 0 : problems.front().size();
    const std::size_t searches = options.searches * (values <= 4 ? 2 : 1);
    for (const Start& s : all) {
        if (chosen.size() >= std::max(searches, patterns.size())) {
            break;
        }
        if (std::find(chosen.begin(), chosen.end(), &s) == chosen.end()) {
            chosen.push_back(&s);
        }
    }
    std::vector<Candidate> found;
    std::vector<std::size_t> owner;
    for (const Start* start : chosen) {
        const Problem& problem = problems[start->pattern];
        const auto objective = [&](const std::vector<double>& u) {
            return -problem.searchValue(problem.cascadeOf(problem.fromFree(u)));
        };
        // Restarted from its own result with a fresh simplex, the search leaves the collapsed
        // simplices that stall it on ridges.
        Minimum m = nelderMead(objective, problem.toFree(start->x), 0.3,
                               options.evaluationsPerStart * problem.size());
        for (int again = 0; again < options.restarts; ++again) {
            Minimum next =
                nelderMead(objective, m.x, 0.1, options.evaluationsPerStart * problem.size());
            next.evaluations += m.evaluations;
            const bool better = next.value < m.value - 1e-9;
            m = next;
            if (!better) {
                break;
            }
        }
        evaluations += m.evaluations;
        found.push_back({problem.fromFree(m.x), -m.value});
        owner.push_back(start->pattern);
    }
    // The three best raw optima, polished on the printed grid and scored on the fine walk.
    std::vector<std::size_t> order(found.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        order[k] = k;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return found[a].value > found[b].value; });
    std::optional<Candidate> best;
    std::size_t bestOwner = 0;
    for (std::size_t k = 0; k < std::min<std::size_t>(order.size(), 3); ++k) {
        const std::size_t i = order[k];
        Candidate c =
            polished(problems[owner[i]], found[i].x, options, options.limits, evaluations);
        if (!best || c.value > best->value) {
            best = c;
            bestOwner = owner[i];
        }
    }
    Cascade printed{f0Hz, {}};
    if (best) {
        printed =
            rounded(problems[bestOwner].cascadeOf(best->x), options.resolution, options.limits);
    }
    Result r = finish(topologyName(topology), std::move(printed), load, options, true);
    r.evaluations = evaluations;
    return r;
}

Result closedMultiSection(Taper taper, int sections, const Load& load, const Options& options) {
    const double f0Hz = options.f0Hz;
    const double ripple =
        options.ripple ? *options.ripple : 0.95 * band::mismatchOfVswr(options.goal.vswr);
    const auto c = multiSection(load.impedance(f0Hz), options.goal.zd, f0Hz, sections, taper,
                                ripple, options.synthesis);
    const Topology t = taper == Taper::binomial ? Topology::binomial : Topology::chebyshev;
    Cascade printed{f0Hz, {}};
    if (c) {
        // The closed form's impedances are kept where they fall outside the limits (and listed).
        Limits open = options.limits;
        open.zoMin = 0;
        open.zoMax = std::numeric_limits<double>::max();
        printed = rounded(*c, options.resolution, open);
    }
    return finish(topologyName(t, sections), std::move(printed), load, options, false);
}

std::optional<double> bodeFanoFraction(const ResonanceFit& fit, const Score& score,
                                       const Goal& goal, double f0Hz) {
    if (!fit.close) {
        return std::nullopt;
    }
    if (goal.bandHz) {
        if (!score.worstMismatch) {
            return std::nullopt;
        }
        const auto bound = bodeFanoBound(fit, f0Hz, *score.worstMismatch);
        if (!bound) {
            return std::nullopt;
        }
        return (goal.bandHz->second - goal.bandHz->first) / f0Hz / *bound;
    }
    const auto bound = bodeFanoBound(fit, f0Hz, band::mismatchOfVswr(goal.vswr));
    if (!bound) {
        return std::nullopt;
    }
    return score.band ? score.band->fraction / *bound : 0.0;
}

std::vector<Result> designsForBand(const Load& load, const Options& options,
                                   const std::optional<ResonanceFit>& fit) {
    std::vector<Result> out;
    for (const Topology t : {Topology::line, Topology::stubAtLoad, Topology::stubAtInput,
                             Topology::doubleStub, Topology::steppedLine}) {
        out.push_back(optimiseTopology(t, load, options));
    }
    for (const Taper taper : {Taper::binomial, Taper::chebyshev}) {
        for (int n = 2; n <= 4; ++n) {
            Result r = closedMultiSection(taper, n, load, options);
            if (!r.cascade.elements.empty()) {
                out.push_back(std::move(r));
            }
        }
    }
    for (Result& r : out) {
        if (fit) {
            r.bodeFanoFraction = bodeFanoFraction(*fit, r.nominal, options.goal, options.f0Hz);
        }
    }
    const bool byCorners = options.tolerance.has_value();
    std::stable_sort(out.begin(), out.end(), [&](const Result& a, const Result& b) {
        const double va = byCorners && a.corners ? a.corners->value : a.nominal.value;
        const double vb = byCorners && b.corners ? b.corners->value : b.nominal.value;
        return va > vb;
    });
    return out;
}

}  // namespace mivok::optimise
