#pragma once
// The order of the synthesis circuits and what the answer of a result prompt leads to.

#include "model/real.h"

namespace mivok::synthesis {

using model::int16;

// Where synthesis goes next. The circuits are run from their start, prompts included.
enum class SynthesisStep {
    cascadeLine,      // circuit 10
    loadStub,         // circuit 21
    shortestLine,     // circuit 22
    inputStub,        // circuit 31
    largerBo,         // the larger-bo screen of circuit 31 (circuit 32)
    newTerminations,  // input and load entered again, then the same circuit class
    analysis,         // the analysis start
    review,           // "Review circuit # (10,21,22,31) ="
    startFresh,       // the format step
    quit,             // the stop
};

// n / 10 + n / 22 in integer arithmetic: 1 circuit 10, 2 circuit 21, 3 circuit 22, 4 circuit 31.
int16 synthesisIndex(int16 circuit);

// The circuit that resumeSynthesis runs for synthCircuit: index 1..4, any other index circuit 10.
SynthesisStep resumeStep(int16 synthCircuit);

// The circuit a review answer runs; SynthesisStep::analysis for an index outside 1..4.
SynthesisStep reviewStep(int16 synthCircuit);

// "continue synthesis" from the analysis menu: the circuit after the one last shown (index 1
// gives circuit 21 ... 4 the larger-bo screen); any other index quits.
SynthesisStep continueStep(int16 synthCircuit);

// The answer of a result prompt on the screen of `shownCircuit` (10, 21, 22, 31 or 32).
SynthesisStep stepAfterAnswer(int16 shownCircuit, int16 answer);

}  // namespace mivok::synthesis
