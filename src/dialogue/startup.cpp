// Start-up and termination entry: banner, formats, frequency, the choice between synthesis and
// analysis, and the desired input and given load of a synthesis.

#include <array>

#include "console/layout.h"
#include "dialogue/steps.h"
#include "model/immittance.h"
#include "synthesis/driver.h"

namespace mivok::dialogue {

using console::Item;
using console::Layout;
using console::ReadOutcome;
using model::int16;

Station Steps::banner() {
    static const Layout lines("(6X,A)");
    screen_.setVideoMode(3);
    console_.write(lines, {"Progr. MIVOK for simple transmission line transformers",
                           "======================================================",
                           "             by Korvin Halvestad"});
    return Station::formatStep;
}

void Steps::writeFormatTable() {
    static const Layout table("(I6,2A12)");
    std::array<Item, 24> items;
    for (int16 k = 1; k <= 8; ++k) {
        const auto row = static_cast<std::size_t>(3 * (k - 1));
        items[row] = k;
        items[row + 1] = state_.formatLabels.label(k, 1);
        items[row + 2] = state_.formatLabels.label(k, 2);
    }
    console_.write(table, items);
}

void Steps::writeTerminationPrompt(std::string_view text, model::TerminationFormat format) {
    static const Layout prompt(R"((1X,A,' (',A8,','A8,') = '\))");
    console_.write(prompt, {text, state_.formatLabels.label(format, 1),
                            state_.formatLabels.label(format, 2)});
}

Station Steps::formatStep() {
    static const Layout lines("(1X,A)");
    static const Layout prompt(R"((6X,A,1X\))");
    static const Layout integers("(2I4)");
    console_.write(lines, {" ", "Choose format of input and load impedance:", " "});
    writeFormatTable();
    console_.write(prompt, {"Format of input, load ="});
    auto& t = state_.terminations;
    // Formats are taken as typed: one outside 1..8 is converted like format 5.
    const ReadOutcome outcome = console_.read(integers, {&t.inputFormat, &t.loadFormat});
    if (outcome != ReadOutcome::accepted) {
        return notAccepted(outcome, Station::formatStep);
    }
    return Station::frequencyStep;
}

Station Steps::frequencyStep() {
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout reals("(2F10.0)");
    console_.write(prompt, {"Frequency/GHz (required with Cp, Ls) ="});
    const ReadOutcome outcome = console_.read(reals, {&state_.frequency.frequencyGHz});
    if (outcome != ReadOutcome::accepted) {
        // No second attempt: the frequency keeps its value and solutionCount is not reset.
        return notAccepted(outcome, Station::choiceStep);
    }
    // Solutions found for an earlier frequency are not offered to the analysis.
    state_.dialogue.solutionCount = 0;
    return Station::choiceStep;
}

Station Steps::choiceStep() {
    static const Layout line("(6X,A)");
    static const Layout prompt(R"((6X,A,1X\))");
    static const Layout integers("(2I4)");
    console_.write(line, {"Transformer synthesis for given impedance (RET)"});
    console_.write(prompt, {"or analysis of a given transformer (1) ?       ="});
    const ReadOutcome outcome = console_.read(integers, {&state_.dialogue.menuAnswer});
    if (outcome != ReadOutcome::accepted) {
        return notAccepted(outcome, Station::choiceStep);
    }
    return state_.dialogue.menuAnswer == 0 ? Station::synthesisStart : Station::analysisStart;
}

Station Steps::synthesisStart() {
    state_.dialogue.synthCircuit = 10;
    return Station::inputStep;
}

Station Steps::inputStep() {
    static const Layout reals("(2F10.0)");
    auto& t = state_.terminations;
    writeTerminationPrompt("Desired transformer input", t.inputFormat);
    const ReadOutcome outcome = console_.read(reals, {&t.inputValues[0], &t.inputValues[1]});
    if (outcome != ReadOutcome::accepted) {
        return notAccepted(outcome, Station::inputStep);
    }
    model::toImmittance(t.inputValues[0], t.inputValues[1], t.inputFormat,
                        state_.frequency.frequencyGHz, state_.dialogue.inputImmittance);
    return Station::loadStep;
}

Station Steps::loadStep() {
    static const Layout reals("(2F10.0)");
    auto& t = state_.terminations;
    // The leading blanks put the labels in the columns of the input prompt's labels.
    writeTerminationPrompt("   Given transformer load", t.loadFormat);
    const ReadOutcome outcome = console_.read(reals, {&t.loadValues[0], &t.loadValues[1]});
    if (outcome != ReadOutcome::accepted) {
        // The input already entered stands; only the load is asked again.
        return notAccepted(outcome, Station::loadStep);
    }
    model::toImmittance(t.loadValues[0], t.loadValues[1], t.loadFormat,
                        state_.frequency.frequencyGHz, state_.dialogue.loadImmittance);
    return Station::resumeSynthesis;
}

Station Steps::resumeSynthesis() {
    return stationFor(synthesis::resumeStep(state_.dialogue.synthCircuit));
}

}  // namespace mivok::dialogue
