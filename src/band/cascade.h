#pragma once
// A design as a cascade of elements from the input to the load (network.h): lines in series and
// stubs in parallel at their place, each a lossless TEM line whose electrical length, given at
// the design frequency f0, scales with f / f0, or a physical line of its medium with its loss
// and dispersion. Everything here computes in double; opens and shorts are ordinary port states
// (see network.h).

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "band/network.h"

namespace mivok::band {

// "line", "open_stub", "shorted_stub": the names the exports and the JSON use.
std::string_view kindName(ElementKind kind);

// The state at the input of the cascade terminated by `load`, at f.
PortState cascadeState(const Cascade& cascade, const Load& load, double fHz);

// |G| at the input against the desired input Zd; none where Re Zd <= 0. NaN where the load has
// no value at f.
std::optional<double> cascadeMismatch(const Cascade& cascade, const Load& load, Complex zd,
                                      double fHz);

// The largest |G| over `frequencies` (NaN where any point has none or NaN).
double worstMismatch(const Cascade& cascade, const Load& load, Complex zd,
                     const std::vector<double>& frequencies);

// The contiguous band around f0 where |G| <= `limit`, searched on `frequencies` (increasing)
// and its edges refined between the last point inside and the first outside to `edgeTolerance`
// times f0. Edges that reach an end of the grid are that end (clipped). None where f0 misses
// the limit or lies outside the grid.
struct CascadeBand {
    double lowHz = 0;
    double highHz = 0;
    double fraction = 0;  // (high - low) / f0
    bool lowClipped = false;
    bool highClipped = false;
};
std::optional<CascadeBand> cascadeBand(const Cascade& cascade, const Load& load, Complex zd,
                                       double limit, const std::vector<double>& frequencies,
                                       double edgeTolerance = 1e-9);

// |G| of a VSWR limit: (s - 1) / (s + 1).
double mismatchOfVswr(double vswr);

// The scattering parameters of the cascade alone between two ports of the real reference: port
// 1 the input, port 2 the load side.
SParameters cascadeS(const Cascade& cascade, double fHz, double referenceOhm = 50);

}  // namespace mivok::band
