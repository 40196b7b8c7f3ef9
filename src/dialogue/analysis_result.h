#pragma once
// The result lines of an analysis, written below the circuit picture on the graphics screen.

#include "console/console.h"
#include "model/design_state.h"

namespace mivok::dialogue {

// Computes the analysis of the state and writes its result lines through the console; in modes
// 1 to 3 the two result values are written back into analysisValues.
void showAnalysisResult(console::Console& console, model::DesignState& state);

}  // namespace mivok::dialogue
