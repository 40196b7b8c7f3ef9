#pragma once
// The frame of every synthesis result screen: the header that opens the graphics screen, the
// foot message with the synthesis menu that closes it, and the frame that the circuits with a
// stub share between the two.

#include <string_view>

#include "console/console.h"
#include "model/design_state.h"
#include "synthesis/solvers.h"
#include "video/screen.h"

namespace mivok::dialogue {

// The foot message of index 1..4 (39 characters each); an index outside 1..4 gives message 1.
std::string_view resultMessage(model::int16 messageIndex);

// Graphics screen, cleared; then the four header lines: the input and the load as typed, in
// their formats, an empty line, the circuit number and the frequency.
void showResultHeader(console::Console& console, video::Screen& screen,
                      const model::DesignState& state, const model::int16& circuit);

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
