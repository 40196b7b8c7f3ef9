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

std::optional<Station> Steps::ask(const Layout& prompt, std::initializer_list<Item> items,
                                  const Layout& fields,
                                  std::initializer_list<console::Target> targets,
                                  Station resumePoint) {
    console_.write(prompt, items);
    switch (console_.read(fields, targets)) {
    case ReadOutcome::accepted: return std::nullopt;
    case ReadOutcome::resume: return resumePoint;
    case ReadOutcome::ended: return Station::end;
    }
    return Station::end;
}

bool Steps::askOnce(const Layout& prompt, std::initializer_list<Item> items, const Layout& fields,
                    std::initializer_list<console::Target> targets) {
    console_.write(prompt, items);
    return console_.readNoResume(fields, targets) == ReadOutcome::accepted;
}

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

std::optional<Station> Steps::askTermination(std::string_view text, model::TerminationFormat format,
                                             std::array<model::real, 2>& values,
                                             Station resumePoint) {
    static const Layout prompt(R"((1X,A,' (',A8,','A8,') = '\))");
    static const Layout reals("(2F10.0)");
    const auto& labels = state_.formatLabels;
    return ask(prompt, {text, labels.label(format, 1), labels.label(format, 2)}, reals,
               {&values[0], &values[1]}, resumePoint);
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

Station Steps::enterTermination(std::string_view text, model::TerminationFormat format,
                                std::array<model::real, 2>& values, model::Immittance& immittance,
                                Station self, Station next) {
    if (auto other = askTermination(text, format, values, self)) {
        return *other;
    }
    model::toImmittance(values[0], values[1], format, state_.frequency.frequencyGHz, immittance);
    return next;
}

Station Steps::inputStep() {
    auto& t = state_.terminations;
    return enterTermination("Desired transformer input", t.inputFormat, t.inputValues,
                            state_.dialogue.inputImmittance, Station::inputStep, Station::loadStep);
}

Station Steps::loadStep() {
    auto& t = state_.terminations;
    // The leading blanks put the labels in the columns of the input prompt's labels. A bad
    // answer asks for the load again; the input already entered stands.
    return enterTermination("   Given transformer load", t.loadFormat, t.loadValues,
                            state_.dialogue.loadImmittance, Station::loadStep,
                            Station::resumeSynthesis);
}

Station Steps::resumeSynthesis() {
    return stationFor(synthesis::resumeStep(state_.dialogue.synthCircuit));
}

}  // namespace mivok::dialogue
