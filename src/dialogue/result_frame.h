#pragma once
// Every synthesis result screen: the header that opens the graphics screen, the circuit's values
// and pictures, the foot message with the synthesis menu that closes it, and the frame that the
// circuits with a stub share. The solvers compute; what they found is shown here.

#include <string_view>

#include "console/console.h"
#include "model/design_state.h"
#include "synthesis/solvers.h"
#include "video/screen.h"

namespace mivok::dialogue {

// The description lines of the circuits with a stub.
inline constexpr std::string_view loadStubDescription = "Load susceptance tuned out by stub";
inline constexpr std::string_view shortestLineDescription = "Line length bo minimized by stub";
inline constexpr std::string_view inputStubDescription = "Line bo transforms real load comp. -> G1";
// The x of the stub's reference point in the pictures: the load end or the input end of the line.
inline constexpr model::int16 loadEndStubX = 130;
inline constexpr model::int16 inputEndStubX = 50;

// The foot message of index 1..4 (39 characters each); an index outside 1..4 gives message 1.
std::string_view resultMessage(model::int16 messageIndex);

// Graphics screen, cleared; then the four header lines: the input and the load as typed, in
// their formats, an empty line, the circuit number and the frequency.
void showResultHeader(console::Console& console, video::Screen& screen,
                      const model::DesignState& state, const model::int16& circuit);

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

// The foot message on the bottom row and its answer, the text screen, the synthesis menu for
// the message index and its answer into `answer`. Neither read has a resume point.
console::ReadOutcome askSynthesisNext(console::Console& console, video::Screen& screen,
                                      const model::int16& messageIndex, model::int16& answer);

// The screen of a circuit with a stub: the header with synthCircuit, the description line
// (unless the screen leaves it out), the values and pictures, then askSynthesisNext into
// menuAnswer.
console::ReadOutcome presentSynthesisResult(console::Console& console, video::Screen& screen,
                                            model::DesignState& state, std::string_view description,
                                            const synthesis::StubScreen& result,
                                            const model::int16& stubX);

}  // namespace mivok::dialogue
