#pragma once
// `--plot -`: the picture of the designs shown in the terminal, through the program's own
// terminal pictures: a sixel image where the terminal says it shows sixel, braille symbols
// elsewhere.

#include <string>
#include <vector>

#include "plot/plot.h"

namespace mivok::commands {

// Why standard output cannot show a picture (it is not a terminal, or TERM is unset or "dumb"),
// or an empty text when it can.
std::string whyNoTerminalPicture();

// The designs, one picture each, as the bytes for the terminal. Asks the terminal whether it
// shows sixel images when standard input is that terminal too.
std::string terminalPicture(const std::vector<plot::PlotDesign>& designs, double referenceOhm);

}  // namespace mivok::commands
