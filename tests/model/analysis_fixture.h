#pragma once
// A transformer of the analysis as the analysis dialogue leaves it, shared by the tests of the
// computations and of their result lines.

#include "model/design_state.h"
#include "model/line.h"

namespace mivok::model::testing {

// A transformer from the catalogue: circuit number, line and stub as the analysis dialogue
// leaves them (the stub susceptance computed from Zs, bs and the stub kind).
inline DesignState transformer(int16 circuit, real Zo, real bo, real Zs = 0, real bs = 0) {
    DesignState state;
    state.frequency.frequencyGHz = 1;
    state.dialogue.analysisCircuit = circuit;
    state.dialogue.circuitClass = static_cast<int16>(circuit / 10);
    state.dialogue.stubKind = static_cast<int16>(circuit % 10);
    state.transformer.Zo = Zo;
    state.transformer.bo = bo;
    state.dialogue.Zs = Zs;
    state.dialogue.bsInUse = bs;
    if (circuit != 10) {
        state.dialogue.stubB = stubSusceptance(Zs, bs, state.dialogue.stubKind);
    }
    return state;
}

}  // namespace mivok::model::testing
