#pragma once
// The designs this library produces: a named topology and its cascade, with the limits a design
// is held to.

#include <string>
#include <vector>

#include "band/cascade.h"

namespace mivok::optimise {

using band::Cascade;
using band::Complex;
using band::Element;
using band::ElementKind;
using band::Load;

// The topologies and the names the JSON and the file names use:
//   line           one line (circuit 10; its Zo free when optimised)
//   stub-at-load   a line, then a stub in parallel at the load (circuits 21 and 22)
//   shortest-line  the same cascade as found by circuit 22 (the name of that circuit's designs)
//   stub-at-input  a stub in parallel at the input, then a line (circuits 31 and 32)
//   double-stub    stub, line, stub, and a line to the load (left out when of length 0)
//   stepped-line   two lines
//   binomial-N     N quarter-wave sections, maximally flat (N = 2 to 4), after a first line
//                  that makes a complex load real
//   chebyshev-N    N quarter-wave sections, equal ripple (N = 2 to 4), likewise
enum class Topology {
    line,
    stubAtLoad,
    shortestLine,
    stubAtInput,
    doubleStub,
    steppedLine,
    binomial,
    chebyshev
};

// The name of a topology; `sections` is N of the multi-section ones.
std::string topologyName(Topology topology, int sections = 0);

// The range of line impedances and the longest element. Lengths lie in [0, maxDeg).
struct Limits {
    double zoMin = 15;
    double zoMax = 150;
    double maxDeg = 180;
};

// The printed resolution: a design is its values rounded to these steps.
struct Resolution {
    double ohm = 0.1;
    double deg = 0.1;
};

// A design and the impedances of it that lie outside the limits (listed as "outside
// --zo-limits" with these values, never dropped).
struct Design {
    std::string topology;
    Cascade cascade;
    std::vector<double> outsideZo;
};

// The impedances of `cascade` outside [zoMin, zoMax].
std::vector<double> outsideLimits(const Cascade& cascade, const Limits& limits);

// The cascade with every value rounded to the resolution, lengths brought into [0, maxDeg) and
// the impedances, where rounding took them just outside the limits, back to the nearest step
// inside. Lines and open stubs of length 0 are left out.
Cascade rounded(const Cascade& cascade, const Resolution& resolution, const Limits& limits);

}  // namespace mivok::optimise
