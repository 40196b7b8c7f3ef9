#pragma once
// The designs made in a medium over the band: their lines and stubs as the medium's lines (with
// its loss and dispersion), the feed before the load, and a design the medium cannot make
// ranked after every one it can.

#include <vector>

#include "band/network.h"
#include "commands/medium_option.h"
#include "commands/physical_lines.h"
#include "commands/report.h"
#include "commands/response.h"

namespace mivok::commands {

// The network of a design's parts, input to load; a part the medium cannot make is the lossless
// line of its Zo and degrees.
band::Cascade cascadeIn(const MediumSetting& s, const PhysicalDesign& d);

// With a medium, each design of `band` (in the order of report.physical) as the network of its
// physical lines; nothing without one.
void putInMedium(const DesignReport& report, BandReport& band);

// The designs of `band` (in the order of `physical`) that the medium cannot make lose their
// rank, the others ranked again from 1 in their order.
void rankUnmadeLast(const std::vector<PhysicalDesign>& physical, BandReport& band);

}  // namespace mivok::commands
