#include "commands/analyze.h"

#include "commands/numbers.h"
#include "model/design_state.h"
#include "model/line.h"

namespace mivok::commands {

AnalysisOutcome runAnalysis(const AnalysisCase& c) {
    AnalysisOutcome outcome;
    model::DesignState state;
    const model::real frequencyGHz = c.frequencyHz ? toFloat(*c.frequencyHz / 1e9) : model::real{0};
    state.frequency.frequencyGHz = frequencyGHz;
    auto& d = state.dialogue;
    d.analysisCircuit = static_cast<model::int16>(c.circuit);
    d.circuitClass = static_cast<model::int16>(c.circuit / 10);
    d.stubKind = static_cast<model::int16>(c.circuit % 10);
    d.analysisMode = static_cast<model::int16>(c.mode);
    state.transformer.Zo = c.zo;
    state.transformer.bo = c.bo;
    if (c.circuit != 10) {
        d.Zs = c.zs;
        d.bsInUse = c.bs;
        d.stubB = model::stubSusceptance(d.Zs, d.bsInUse, d.stubKind);
        outcome.stubB = d.stubB;
    }
    model::toImmittance(c.termination.p, c.termination.q, c.termination.format, frequencyGHz,
                        outcome.entered);
    // Every result comes as R and X: the load and the measured input are entered in their own
    // format and the result is shown in format 5; the generator, whose format is also the
    // result's, is entered as its R and X.
    state.terminations.inputFormat = 5;
    state.terminations.loadFormat = 5;
    switch (c.mode) {
    case AnalysisMode::input: state.terminations.loadFormat = c.termination.format; break;
    case AnalysisMode::load: state.terminations.inputFormat = c.termination.format; break;
    case AnalysisMode::source: d.generatorFormat = 5; break;
    case AnalysisMode::sparams: break;
    }
    d.analysisValues = {c.termination.p, c.termination.q};
    if (c.mode != AnalysisMode::source) {
        outcome.result = model::computeAnalysis(state);
        return outcome;
    }
    // The generator is entered as its R and X. An open generator has none: it is entered as its
    // reflection (magnitude 1 at 0 degrees), which carries an open, and the source seen by the
    // load comes as a reflection too (a short included), turned into R and X here.
    const model::Admittance y =
        model::toAdmittance(c.termination.p, c.termination.q, c.termination.format, frequencyGHz);
    const bool open = !y.shorted && y.G == 0 && y.B == 0;
    if (!open) {
        d.analysisValues = {outcome.entered.R, outcome.entered.X};
        outcome.result = model::computeAnalysis(state);
        return outcome;
    }
    d.generatorFormat = 2;
    d.analysisValues = {1, 0};
    outcome.result = model::computeAnalysis(state);
    model::Immittance seen;
    model::toImmittance(outcome.result.first, outcome.result.second, 2, frequencyGHz, seen);
    outcome.result.first = seen.R;
    outcome.result.second = seen.X;
    return outcome;
}

}  // namespace mivok::commands
