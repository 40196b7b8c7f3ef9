#pragma once
// Sweeps over frequency and the bandwidth of a design: the contiguous band around f0 where the
// VSWR stays within a limit.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "band/network.h"

namespace mivok::band {

inline constexpr std::size_t defaultSweepPoints = 201;
inline constexpr std::size_t maxSweepPoints = 1000000;

// START:STOP:N, the points START + i (STOP - START) / (N - 1).
struct Sweep {
    double startHz = 0;
    double stopHz = 0;
    std::size_t points = defaultSweepPoints;
};

// 0.5 f0 to 1.5 f0 in 201 points.
Sweep defaultSweep(double f0Hz);

// Why the sweep cannot be run (a negative frequency, STOP not above START, N outside 2 to
// 10^6), or none.
std::optional<std::string> sweepError(const Sweep& sweep);

std::vector<double> frequencies(const Sweep& sweep);

// One band: its edges, its width as a fraction of f0, and whether it reaches an end of the sweep
// (the edge is then that end).
struct Band {
    double lowHz = 0;
    double highHz = 0;
    double fraction = 0;
    bool lowClipped = false;
    bool highClipped = false;
};

// The bands where VSWR <= 2 and VSWR <= 1.5; each none where f0 itself misses it, where f0 lies
// outside the sweep, or where Re Zd <= 0.
struct Bandwidth {
    std::optional<Band> vswr2;
    std::optional<Band> vswr1_5;
};

// The edges lie between the sweep points: found by root finding on the response for a lumped
// load, by linear interpolation of |G| between the points for tabulated data, to within 1e-6 f0.
// `responses` is the design's response at increasing frequencies (as `respond` gives it).
Bandwidth bandwidth(const Design& design, const std::vector<Response>& responses);
// The same from the frequencies and |G| alone (NaN where none), as a block sweep gives them.
Bandwidth bandwidth(const Design& design, const std::vector<double>& frequencies,
                    const std::vector<double>& mismatch);

// The band for one limit of the VSWR (> 1).
std::optional<Band> bandWithin(const Design& design, const std::vector<Response>& responses,
                               double vswrLimit);

}  // namespace mivok::band
