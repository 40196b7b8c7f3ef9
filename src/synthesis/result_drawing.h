#pragma once
// The values and pictures of a synthesis result screen, written after the header.

#include "console/console.h"
#include "model/design_state.h"
#include "video/screen.h"

namespace mivok::synthesis {

// Circuit 10's own screen below the header: the cursor to rowFromBottom 19, Zo and bo (or
// "No solution") from column 25, and the line section at (64, 152).
void showCascadeLineResult(console::Console& console, video::Screen& screen,
                           const model::DesignState& state);

// A result with a stub: "No solution" when solutionCount is 0, else the shorted-stub and the
// open-stub value blocks (Zo, bo, Zs, bs), the lengths computed from B and Zs and stored in
// bsShorted and bsOpen; then the two circuit pictures with the stub at stubX.
void drawSynthesisResult(console::Console& console, video::Screen& screen,
                         model::DesignState& state, const model::int16& solutionCount,
                         const model::real& B, const model::real& Zs, const model::int16& stubX);

}  // namespace mivok::synthesis
