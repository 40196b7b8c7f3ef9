#pragma once
// The dialogue: a fixed graph of stations over one DesignState, from the banner to the end.

#include "console/console.h"
#include "model/design_state.h"
#include "video/screen.h"

namespace mivok::dialogue {

// Runs the dialogue from the banner until the end station (the stop, the error report, the end
// of input or an interrupt) and returns the exit status.
int runDialogue(console::Console& console, video::Screen& screen, model::DesignState& state);

}  // namespace mivok::dialogue
