// The order of the synthesis circuits: which solver a circuit number names, and where each
// answer of a result prompt, of the review prompt and of "continue synthesis" leads.

#include "synthesis/driver.h"

#include <optional>

namespace mivok::synthesis {

namespace {

// The solver of an index 1..4, run from its start; nothing for any other index.
std::optional<SynthesisStep> circuitOfIndex(int16 index) {
    switch (index) {
    case 1: return SynthesisStep::cascadeLine;
    case 2: return SynthesisStep::loadStub;
    case 3: return SynthesisStep::shortestLine;
    case 4: return SynthesisStep::inputStub;
    default: return std::nullopt;
    }
}

// The screen that follows the circuit of an index 1..4 (circuit 31 is followed by its larger-bo
// screen); nothing for any other index.
std::optional<SynthesisStep> circuitAfterIndex(int16 index) {
    switch (index) {
    case 1: return SynthesisStep::loadStub;
    case 2: return SynthesisStep::shortestLine;
    case 3: return SynthesisStep::inputStub;
    case 4: return SynthesisStep::largerBo;
    default: return std::nullopt;
    }
}

}  // namespace

int16 synthesisIndex(int16 circuit) {
    // Both divisions truncate toward zero, as the integer arithmetic of the circuit numbers does.
    return static_cast<int16>(circuit / 10 + circuit / 22);
}

SynthesisStep resumeStep(int16 synthCircuit) {
    return circuitOfIndex(synthesisIndex(synthCircuit)).value_or(SynthesisStep::cascadeLine);
}

SynthesisStep reviewStep(int16 synthCircuit) {
    return circuitOfIndex(synthesisIndex(synthCircuit)).value_or(SynthesisStep::analysis);
}

SynthesisStep continueStep(int16 synthCircuit) {
    return circuitAfterIndex(synthesisIndex(synthCircuit)).value_or(SynthesisStep::quit);
}

SynthesisStep stepAfterAnswer(int16 shownCircuit, int16 answer) {
    // The larger-bo screen is the last of the sequence: it leads on to the review prompt, which
    // also takes the place of "circuit 10 again" there. Any other screen leads on to the circuit
    // after it; a number outside the sequence was run as circuit 10 (resumeStep), so circuit 21
    // follows it.
    const bool largerBoScreen = shownCircuit == 32;
    const SynthesisStep onward =
        largerBoScreen
            ? SynthesisStep::review
            : circuitAfterIndex(synthesisIndex(shownCircuit)).value_or(SynthesisStep::loadStub);
    switch (answer) {
    case 1: return SynthesisStep::newTerminations;
    case 2: return SynthesisStep::analysis;
    case 3: return largerBoScreen ? SynthesisStep::review : SynthesisStep::cascadeLine;
    case 4: return SynthesisStep::startFresh;
    case 5: return SynthesisStep::quit;
    default: return onward;
    }
}

}  // namespace mivok::synthesis
