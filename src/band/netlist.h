#pragma once
// The design as an ngspice netlist: every line and stub an LTRA element, lossless with R = G = 0,
// or for a line of a medium with the medium's R, L and C per metre at f0 and G = 0 (LTRA refuses
// any other G), exact at f0 only; the lines of a cascade in series from node `in` through n1,
// n2, ... to node `load`, its stubs to ground. The load as its circuit elements, driven by a 1 A AC
// current into node `in`, so that V(in) is the input impedance, over the same points as the sweep.
// A design with no DC path to ground (an open stub or none, and a load that blocks DC) gets 1 TOhm
// from `in` to ground for ngspice's operating point.

#include <string>
#include <string_view>

#include "band/network.h"
#include "band/sweep.h"

namespace mivok::band {

// The text of the netlist, or why the design has none (a tabulated load, a negative length).
struct Netlist {
    std::string text;
    std::string error;
    bool ok() const { return error.empty(); }
};

// `title` becomes the netlist's first line.
Netlist spiceNetlist(const Design& design, const Sweep& sweep, std::string_view title);

}  // namespace mivok::band
