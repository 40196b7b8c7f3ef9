#include "dialogue/dialogue_run.h"

#include "model/immittance.h"

namespace mivok::testing {

void setResistiveTerminations(model::DesignState& state, float Ri, float Xi, float RL, float XL) {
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

std::string stationList(const std::vector<Station>& stations) {
    std::string out;
    for (const Station s : stations) {
        out += dialogue::stationName(s);
        out += ' ';
    }
    return out;
}

}  // namespace mivok::testing
