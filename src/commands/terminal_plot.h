#pragma once
// `--plot -`: each design drawn at the size the front end asks for, its caption beside it, shown
// by the front end after the output (sixel or braille symbols).

#include <string>
#include <vector>

#include "plot/plot.h"

namespace mivok::commands {

// The designs, one picture each, as the bytes for the terminal.
std::string terminalPicture(const std::vector<plot::PlotDesign>& designs, double referenceOhm);

}  // namespace mivok::commands
