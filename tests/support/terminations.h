#pragma once
// A state as the termination entry leaves it, for checks that start behind that step.

#include "model/design_state.h"
#include "model/immittance.h"
#include "model/real.h"

namespace mivok::support {

// Terminations entered as R and X in Ohm (format 5) at 1 GHz: the input Ri + jXi and the load
// RL + jXL, converted as the input step does.
inline void setResistiveTerminations(model::DesignState& state, model::real Ri, model::real Xi,
                                     model::real RL, model::real XL) {
    auto& t = state.terminations;
    t.inputFormat = 5;
    t.loadFormat = 5;
    t.inputValues = {Ri, Xi};
    t.loadValues = {RL, XL};
    state.frequency.frequencyGHz = 1;
    t.entered = {t.inputFormat, t.loadFormat, state.frequency.frequencyGHz};
    model::toImmittance(t.inputValues[0], t.inputValues[1], t.inputFormat,
                        state.frequency.frequencyGHz, state.dialogue.inputImmittance);
    model::toImmittance(t.loadValues[0], t.loadValues[1], t.loadFormat,
                        state.frequency.frequencyGHz, state.dialogue.loadImmittance);
}

}  // namespace mivok::support
