// The synthesis circuits: each asks what it needs, solves, shows one result screen and hands
// the answer of the synthesis menu to the order of the circuits.

#include "console/layout.h"
#include "dialogue/result_frame.h"
#include "dialogue/steps.h"
#include "synthesis/driver.h"
#include "synthesis/result_drawing.h"
#include "synthesis/solvers.h"

namespace mivok::dialogue {

using console::Layout;
using console::ReadOutcome;

Station Steps::afterResult(ReadOutcome outcome) {
    if (outcome != ReadOutcome::accepted) {
        return Station::end;
    }
    // The solver has set synthCircuit to the screen just shown (10, 21, 22, 31 or 32).
    return stationFor(
        synthesis::stepAfterAnswer(state_.dialogue.synthCircuit, state_.dialogue.menuAnswer));
}

Station Steps::circuit10() {
    // Circuit 10 has a screen of its own, without description line or stub pictures.
    synthesis::solveCascadeLine(state_);
    showResultHeader(console_, screen_, state_, state_.dialogue.synthCircuit);
    synthesis::showCascadeLineResult(console_, screen_, state_);
    return afterResult(askSynthesisNext(console_, screen_, 1, state_.dialogue.menuAnswer));
}

Station Steps::circuit21() {
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout reals("(2F10.0)");
    console_.write(prompt, {"Preferred stub char. impedance [Ohm]="});
    const ReadOutcome outcome = console_.read(reals, {&state_.dialogue.Zs});
    if (outcome != ReadOutcome::accepted) {
        return notAccepted(outcome, Station::circuit21);
    }
    const synthesis::StubScreen result = synthesis::solveLoadStub(state_);
    return afterResult(presentSynthesisResult(console_, screen_, state_,
                                              synthesis::loadStubDescription, result,
                                              synthesis::loadEndStubX));
}

Station Steps::circuit22() {
    static const Layout line("(1X,A)");
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout reals("(2F10.0)");
    console_.write(line, {"Limits for Zo are 15...150 Ohm (RET)"});
    console_.write(prompt, {"or enter new Zomin,Zomax ="});
    // The limits are asked once: a bad answer here ends the run with the error report.
    auto& d = state_.dialogue;
    if (console_.readNoResume(reals, {&d.Zomin, &d.Zomax}) != ReadOutcome::accepted) {
        return Station::end;
    }
    synthesis::applyZoLimitDefaults(state_);
    const synthesis::StubScreen result = synthesis::searchShortestLine(state_);
    return afterResult(presentSynthesisResult(console_, screen_, state_,
                                              synthesis::shortestLineDescription, result,
                                              synthesis::loadEndStubX));
}

Station Steps::circuit31() {
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout reals("(2F10.0)");
    console_.write(prompt, {"Preferred char. impedance of cascade line [Ohm]="});
    const ReadOutcome outcome = console_.read(reals, {&state_.transformer.Zo});
    if (outcome != ReadOutcome::accepted) {
        return notAccepted(outcome, Station::circuit31);
    }
    const synthesis::StubScreen result = synthesis::solveInputStub(state_);
    return afterResult(presentSynthesisResult(console_, screen_, state_,
                                              synthesis::inputStubDescription, result,
                                              synthesis::inputEndStubX));
}

Station Steps::circuit32() {
    const synthesis::StubScreen result = synthesis::showLargerBoSolution(state_);
    return afterResult(presentSynthesisResult(console_, screen_, state_,
                                              synthesis::inputStubDescription, result,
                                              synthesis::inputEndStubX));
}

Station Steps::review() {
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout integers("(2I4)");
    console_.write(prompt, {"Review circuit # (10,21,22,31) ="});
    // The number is kept as typed, also when it leads to the analysis.
    const ReadOutcome outcome = console_.read(integers, {&state_.dialogue.synthCircuit});
    if (outcome != ReadOutcome::accepted) {
        return notAccepted(outcome, Station::review);
    }
    return stationFor(synthesis::reviewStep(state_.dialogue.synthCircuit));
}

}  // namespace mivok::dialogue
