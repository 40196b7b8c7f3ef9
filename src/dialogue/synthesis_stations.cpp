// The synthesis circuits: each asks what it needs, solves, shows one result screen and hands
// the answer of the synthesis menu to the order of the circuits.

#include "console/layout.h"
#include "dialogue/result_frame.h"
#include "dialogue/steps.h"
#include "synthesis/driver.h"
#include "synthesis/solvers.h"

namespace mivok::dialogue {

using console::Layout;

Station Steps::circuit10() {
    // Circuit 10 has a screen of its own, without description line or stub pictures.
    synthesis::solveCascadeLine(state_);
    showResultHeader(console_, screen_, state_, state_.dialogue.synthCircuit);
    showCascadeLineResult(console_, screen_, state_);
    return afterResult(askSynthesisNext(console_, screen_, 1, state_.dialogue.menuAnswer));
}

Station Steps::circuit21() {
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout reals("(2F10.0)");
    if (auto other = ask(prompt, {"Preferred stub char. impedance [Ohm]="}, reals,
                         {&state_.dialogue.Zs}, Station::circuit21)) {
        return *other;
    }
    const synthesis::StubScreen result = synthesis::solveLoadStub(state_);
    return afterResult(presentSynthesisResult(console_, screen_, state_, loadStubDescription,
                                              result, loadEndStubX));
}

Station Steps::circuit22() {
    static const Layout line("(1X,A)");
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout reals("(2F10.0)");
    auto& d = state_.dialogue;
    console_.write(line, {"Limits for Zo are 15...150 Ohm (RET)"});
    // The limits are asked once: a bad answer here ends the run with the error report.
    if (!askOnce(prompt, {"or enter new Zomin,Zomax ="}, reals, {&d.Zomin, &d.Zomax})) {
        return Station::end;
    }
    synthesis::applyZoLimitDefaults(state_);
    const synthesis::StubScreen result = synthesis::searchShortestLine(state_);
    return afterResult(presentSynthesisResult(console_, screen_, state_, shortestLineDescription,
                                              result, loadEndStubX));
}

Station Steps::circuit31() {
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout reals("(2F10.0)");
    if (auto other = ask(prompt, {"Preferred char. impedance of cascade line [Ohm]="}, reals,
                         {&state_.transformer.Zo}, Station::circuit31)) {
        return *other;
    }
    const synthesis::StubScreen result = synthesis::solveInputStub(state_);
    return afterResult(presentSynthesisResult(console_, screen_, state_, inputStubDescription,
                                              result, inputEndStubX));
}

Station Steps::circuit32() {
    const synthesis::StubScreen result = synthesis::showLargerBoSolution(state_);
    return afterResult(presentSynthesisResult(console_, screen_, state_, inputStubDescription,
                                              result, inputEndStubX));
}

Station Steps::review() {
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout integers("(2I4)");
    // The number is kept in synthCircuit as typed, also when it leads to the analysis.
    if (auto other = ask(prompt, {"Review circuit # (10,21,22,31) ="}, integers,
                         {&state_.dialogue.synthCircuit}, Station::review)) {
        return *other;
    }
    return stationFor(synthesis::reviewStep(state_.dialogue.synthCircuit));
}

}  // namespace mivok::dialogue
