// Start-up and termination entry: banner, formats, frequency, the choice between synthesis and
// analysis, and the desired input and given load of a synthesis.

#include "console/layout.h"
#include "dialogue/steps.h"
#include "synthesis/driver.h"

namespace mivok::dialogue {

using console::Layout;

Station Steps::banner() {
    static const Layout lines("(6X,A)");
    screen_.setVideoMode(3);
    console_.write(lines, {"Progr. MIVOK for simple transmission line transformers",
                           "======================================================",
                           "             by Korvin Halvestad"});
    return Station::formatStep;
}

Station Steps::formatStep() {
    static const Layout lines("(1X,A)");
    static const Layout prompt(R"((6X,A,1X\))");
    static const Layout integers("(2I4)");
    auto& t = state_.terminations;
    console_.write(lines, {" ", "Choose format of input and load impedance:", " "});
    writeFormatTable();
    // Formats are taken as typed: one outside 1..8 is converted like format 5.
    if (auto other = ask(prompt, {"Format of input, load ="}, integers,
                         {&t.inputFormat, &t.loadFormat}, Station::formatStep)) {
        return *other;
    }
    return Station::frequencyStep;
}

Station Steps::frequencyStep() {
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout reals("(2F10.0)");
    // A bad answer gets no second attempt: the frequency keeps its value, solutionCount stays.
    if (auto other = ask(prompt, {"Frequency/GHz (required with Cp, Ls) ="}, reals,
                         {&state_.frequency.frequencyGHz}, Station::choiceStep)) {
        return *other;
    }
    // Solutions found before the frequency was entered are not offered to the analysis.
    state_.dialogue.solutionCount = 0;
    return Station::choiceStep;
}

Station Steps::choiceStep() {
    static const Layout line("(6X,A)");
    static const Layout prompt(R"((6X,A,1X\))");
    static const Layout integers("(2I4)");
    console_.write(line, {"Transformer synthesis for given impedance (RET)"});
    if (auto other = ask(prompt, {"or analysis of a given transformer (1) ?       ="}, integers,
                         {&state_.dialogue.menuAnswer}, Station::choiceStep)) {
        return *other;
    }
    return state_.dialogue.menuAnswer == 0 ? Station::synthesisStart : Station::analysisStart;
}

Station Steps::synthesisStart() {
    state_.dialogue.synthCircuit = 10;
    return Station::inputStep;
}

Station Steps::inputStep() {
    auto& t = state_.terminations;
    const Station next =
        enterTermination("Desired transformer input", t.inputFormat, t.inputValues,
                         state_.dialogue.inputImmittance, Station::inputStep, Station::loadStep);
    if (next == Station::loadStep) {
        t.entered.inputFormat = t.inputFormat;
        t.entered.frequencyGHz = state_.frequency.frequencyGHz;
    }
    return next;
}

Station Steps::loadStep() {
    auto& t = state_.terminations;
    // The leading blanks put the labels in the columns of the input prompt's labels. A bad
    // answer asks for the load again; the input already entered stands.
    const Station next = enterTermination("   Given transformer load", t.loadFormat, t.loadValues,
                                          state_.dialogue.loadImmittance, Station::loadStep,
                                          Station::resumeSynthesis);
    if (next == Station::resumeSynthesis) {
        t.entered.loadFormat = t.loadFormat;
    }
    return next;
}

Station Steps::resumeSynthesis() {
    return stationFor(synthesis::resumeStep(state_.dialogue.synthCircuit));
}

}  // namespace mivok::dialogue
