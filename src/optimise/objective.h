#pragma once
// What a design is worth for a band: the contiguous band around f0 where the VSWR stays within a
// threshold, or the worst return loss over a given band; and the same at the corners of a
// tolerance.

#include <optional>
#include <utility>
#include <vector>

#include "band/sweep.h"
#include "optimise/design.h"

namespace mivok::optimise {

// What the design is for. Without `bandHz` the goal is the widest contiguous band around f0
// with VSWR <= `vswr`, searched over `sweep`; with it, the smallest worst |G| over that band.
struct Goal {
    Complex zd{50, 0};
    double vswr = 2;
    band::Sweep sweep;
    std::optional<std::pair<double, double>> bandHz;
    std::size_t bandPoints = 101;  // the points of `bandHz` at which |G| is taken
    // The band's walk from f0 checks this many points per sweep step, so that a narrow rise of
    // |G| above the threshold between two sweep points does not pass unseen.
    std::size_t walkPerStep = 4;
    // The band's edges are located to this fraction of f0.
    double edgeTolerance = 1e-9;
};

// The points of that walk.
std::vector<double> walkGrid(const Goal& goal);

// A goal whose sweep is the default one around f0 (0.5 f0 to 1.5 f0, 201 points), narrowed to
// the range of a tabulated load.
Goal defaultGoal(double f0Hz, const Load& load);

struct Score {
    std::optional<band::CascadeBand> band;  // VSWR <= the threshold around f0
    std::optional<double> worstMismatch;    // |G| over bandHz, when there is one
    // The one number optimised, larger is better: the band's fraction of f0 (or, where f0 misses
    // the threshold, minus the excess of |G| at f0); with bandHz, minus the worst |G|.
    double value = 0;
};

Score score(const Cascade& cascade, const Load& load, const Goal& goal);
// The same with the walk's points worked out once (`walkGrid(goal)`).
Score score(const Cascade& cascade, const Load& load, const Goal& goal,
            const std::vector<double>& walk);

// Relative tolerance of the impedances and absolute tolerance of the lengths (degrees).
struct Tolerance {
    double zoFraction = 0.01;
    double deg = 1;
};

// The worst score over the 2^k corners of the tolerance, k the number of values of the cascade
// (each impedance times 1 +- zoFraction, each length +- deg). A heuristic, not a bound: the
// worst case may lie inside the box. Cascades of more than 16 values take the first 16.
Score cornerScore(const Cascade& cascade, const Load& load, const Goal& goal,
                  const Tolerance& tolerance);

}  // namespace mivok::optimise
