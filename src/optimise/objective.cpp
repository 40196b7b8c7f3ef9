#include "optimise/objective.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace mivok::optimise {

Goal defaultGoal(double f0Hz, const Load& load) {
    Goal goal;
    goal.sweep = band::defaultSweep(f0Hz);
    if (const auto range = load.range()) {
        goal.sweep.startHz = std::max(goal.sweep.startHz, range->first);
        goal.sweep.stopHz = std::min(goal.sweep.stopHz, range->second);
    }
    return goal;
}

std::vector<double> walkGrid(const Goal& goal) {
    band::Sweep fine = goal.sweep;
    fine.points = (goal.sweep.points - 1) * std::max<std::size_t>(goal.walkPerStep, 1) + 1;
    return band::frequencies(fine);
}

Score score(const Cascade& cascade, const Load& load, const Goal& goal) {
    return score(cascade, load, goal, walkGrid(goal));
}

Score score(const Cascade& cascade, const Load& load, const Goal& goal,
            const std::vector<double>& walk) {
    Score s;
    const double limit = band::mismatchOfVswr(goal.vswr);
    if (goal.bandHz) {
        const std::vector<double> f =
            band::frequencies({goal.bandHz->first, goal.bandHz->second, goal.bandPoints});
        const double worst = band::worstMismatch(cascade, load, goal.zd, f);
        if (std::isfinite(worst)) {
            s.worstMismatch = worst;
            s.value = -worst;
        } else {
            s.value = -2;
        }
    }
    s.band = band::cascadeBand(cascade, load, goal.zd, limit, walk, goal.edgeTolerance);
    if (!goal.bandHz) {
        if (s.band) {
            s.value = s.band->fraction;
        } else {
            const auto g0 = band::cascadeMismatch(cascade, load, goal.zd, cascade.f0Hz);
            s.value = g0 && std::isfinite(*g0) ? limit - *g0 : -2;
        }
    }
    return s;
}

Score cornerScore(const Cascade& cascade, const Load& load, const Goal& goal,
                  const Tolerance& tolerance) {
    const std::size_t values = std::min<std::size_t>(2 * cascade.elements.size(), 16);
    const std::vector<double> walk = walkGrid(goal);
    Score worst = score(cascade, load, goal, walk);
    for (std::size_t corner = 0; corner < (std::size_t{1} << values); ++corner) {
        Cascade c = cascade;
        for (std::size_t v = 0; v < values; ++v) {
            const double sign = (corner >> v) & 1U ? 1.0 : -1.0;
            Element& e = c.elements[v / 2];
            if (v % 2 == 0) {
                e.zo *= 1 + sign * tolerance.zoFraction;
            } else {
                e.deg = std::max(0.0, e.deg + sign * tolerance.deg);
            }
        }
        Score s = score(c, load, goal, walk);
        if (s.value < worst.value) {
            worst = s;
        }
    }
    return worst;
}

}  // namespace mivok::optimise
