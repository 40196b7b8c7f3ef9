#pragma once
// `--plot -`: each design's plot drawn into the pixels of a terminal picture, shown by the front
// end's terminal pictures (sixel or braille symbols) after the output.

#include <string>
#include <vector>

#include "plot/plot.h"

namespace mivok::commands {

// The designs, one picture each, as the bytes for the terminal.
std::string terminalPicture(const std::vector<plot::PlotDesign>& designs, double referenceOhm);

}  // namespace mivok::commands
