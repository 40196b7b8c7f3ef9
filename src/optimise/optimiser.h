#pragma once
// Designs chosen for the band: for each topology, the design whose printed values (rounded to
// the resolution) give the best score for the goal, found by Nelder-Mead from the closed forms
// and from seeded random starts, then polished on the grid of printed values. Everything is
// deterministic: the same load and options give the same designs on every run.

#include <optional>
#include <vector>

#include "optimise/bode_fano.h"
#include "optimise/closed_forms.h"
#include "optimise/objective.h"

namespace mivok::optimise {

struct Options {
    double f0Hz = 0;  // the design frequency, at which the lengths are given
    Goal goal;
    Limits limits;
    Resolution resolution;
    std::optional<Tolerance> tolerance;
    // Gm of the Chebyshev designs; by default 0.95 times the |G| of the VSWR threshold, so that
    // rounding cannot cut the band at a ripple peak.
    std::optional<double> ripple;
    Synthesis synthesis = Synthesis::exact;  // of the multi-section designs
    // The stub impedance of the closed-form double stubs (their starting points).
    double stubZo = 50;
    // Random starts per choice of stub kinds, besides the closed forms.
    int randomStarts = 6;
    // Searches per topology, from the best of the starts (at least one for each choice of stub
    // kinds).
    std::size_t searches = 6;
    // Evaluations of one simplex search per value optimised, and how often a search is
    // restarted from its result while that still gains.
    std::size_t evaluationsPerStart = 100;
    int restarts = 3;
};

struct Result {
    std::string topology;
    Cascade cascade;                // the printed (rounded) design
    std::vector<double> outsideZo;  // impedances outside the limits (closed forms only)
    Score nominal;
    std::optional<Score> corners;  // the worst over the tolerance corners
    bool optimised = false;        // false for the closed forms taken as they are
    std::optional<double> bodeFanoFraction;
    std::size_t evaluations = 0;
};

// The topologies optimised: line, stub-at-load, stub-at-input, double-stub, stepped-line.
// The multi-section ones (binomial-N, chebyshev-N, N = 2 to 4) are their closed forms, rounded.
Result optimiseTopology(Topology topology, const Load& load, const Options& options);
Result closedMultiSection(Taper taper, int sections, const Load& load, const Options& options);

// Every topology for the load, best first (by the tolerance corners' score when a tolerance is
// given, else by the nominal score); the Bode-Fano fraction filled in from `fit` when it is
// close.
std::vector<Result> designsForBand(const Load& load, const Options& options,
                                   const std::optional<ResonanceFit>& fit = std::nullopt);

// The fraction of the Bode-Fano bound a design reaches: its band over the bound for the
// threshold, or with a given band, that band's width over the bound for the design's worst |G|.
std::optional<double> bodeFanoFraction(const ResonanceFit& fit, const Score& score,
                                       const Goal& goal, double f0Hz);

}  // namespace mivok::optimise
