// The analysis dialogue: which transformer, what to compute, its parameters and the one
// termination the computation needs; then the result lines.

#include <string_view>

#include "console/layout.h"
#include "dialogue/analysis_result.h"
#include "dialogue/steps.h"
#include "graphics/drawings.h"
#include "model/analysis.h"
#include "model/display.h"
#include "model/line.h"

namespace mivok::dialogue {

using console::Layout;
using model::int16;

namespace {

// The stub kind is the units digit with the sign of the circuit number (0 open, else shorted).
int16 stubKindOf(int16 circuit) { return static_cast<int16>(circuit % 10); }

}  // namespace

Station Steps::analysisStart() {
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout integers("(2I4)");
    auto& d = state_.dialogue;
    if (d.solutionCount == 0) {
        // No synthesis solution since the last frequency entry: nothing to reuse.
        d.newParameters = 1;
        return Station::transformerChoice;
    }
    if (auto other = ask(prompt, {"Use last transformer parameters (RET) or enter new (1)  ?"},
                         integers, {&d.newParameters}, Station::analysisStart)) {
        return *other;
    }
    return Station::transformerChoice;
}

Station Steps::transformerChoice() {
    // Only 0 reuses the transformer without the catalogue; other answers than 1 show the
    // catalogue but then echo the last parameters (circuitScreen decides).
    return state_.dialogue.newParameters == 0 ? Station::lastParameters : Station::catalogue;
}

Station Steps::catalogue() {
    graphics::drawCatalogue(screen_);
    screen_.setCursor(0, 0);
    return Station::circuitNumber;
}

Station Steps::circuitNumber() {
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout integers("(2I4)");
    auto& d = state_.dialogue;
    // A bad answer asks again where the cursor now stands, without drawing the catalogue anew.
    if (auto other =
            ask(prompt, {"Circuit # ="}, integers, {&d.analysisCircuit}, Station::circuitNumber)) {
        return *other;
    }
    screen_.setVideoMode(3);
    // Any number is taken: its tens give the circuit class, its units the stub kind.
    d.stubKind = stubKindOf(d.analysisCircuit);
    return Station::computeStep;
}

Station Steps::lastParameters() {
    auto& d = state_.dialogue;
    if (d.synthCircuit > 10) {
        return Station::stubQuestion;
    }
    d.analysisCircuit = 10;  // a line without stub
    d.stubKind = stubKindOf(d.analysisCircuit);
    return Station::computeStep;
}

Station Steps::stubQuestion() {
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout integers("(2I4)");
    auto& d = state_.dialogue;
    if (auto other = ask(prompt, {"Utilize open (RET) or shorted (5) stub ?"}, integers,
                         {&d.stubKind}, Station::stubQuestion)) {
        return *other;
    }
    if (d.stubKind != 0 && d.stubKind != 5) {
        return Station::stubQuestion;
    }
    // Synthesis circuits 21 and 22 become 20 or 25, circuits 31 and 32 become 30 or 35.
    d.analysisCircuit = static_cast<int16>((d.synthCircuit / 10) * 10 + d.stubKind);
    d.stubKind = stubKindOf(d.analysisCircuit);
    return Station::computeStep;
}

Station Steps::computeStep() {
    static const Layout lines("(1X,A)");
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout integers("(2I4)");
    auto& d = state_.dialogue;
    console_.write(lines, {" ", "Compute: input impedance for given load (1)",
                           "         load from measured input impedance (2)",
                           "         source impedance seen by load for given generator (3)"});
    if (auto other = ask(prompt, {"         or set of S-parameters (4) ?"}, integers,
                         {&d.analysisMode}, Station::computeStep)) {
        return *other;
    }
    // RET chooses nothing; every other number but 1, 2 and 3 means the S-parameters.
    if (d.analysisMode == 0) {
        return Station::computeStep;
    }
    d.circuitClass = static_cast<int16>(d.analysisCircuit / 10);
    return d.analysisMode == 3 ? Station::generatorFormat : Station::circuitScreen;
}

Station Steps::generatorFormat() {
    static const Layout prompt(R"((6X,A,1X\))");
    static const Layout integers("(2I4)");
    writeFormatTable();
    // Asked once: a bad answer here ends the run with the error report.
    if (!askOnce(prompt, {"Format of generator source impedance ="}, integers,
                 {&state_.dialogue.generatorFormat})) {
        return Station::end;
    }
    return Station::circuitScreen;
}

Station Steps::circuitScreen() {
    static const Layout header(R"((' Circuit',I3/' f=',F6.3,' GHz'/))");
    const auto& d = state_.dialogue;
    screen_.setVideoMode(4);
    console_.write(header, {d.analysisCircuit, state_.frequency.frequencyGHz});
    graphics::drawAnalysisCircuit(screen_, d.analysisCircuit, d.circuitClass, d.analysisMode);
    // The header was written since the last answer, so the next line shows one row lower, on
    // row 11 below the picture.
    screen_.setCursor(0, 14);
    return d.newParameters == 1 ? Station::parameterEntry : Station::echo;
}

Station Steps::parameterEntry() {
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout reals("(2F10.0)");
    auto& tr = state_.transformer;
    if (auto other =
            ask(prompt, {"Zo/Ohm, bo/deg ="}, reals, {&tr.Zo, &tr.bo}, Station::parameterEntry)) {
        return *other;
    }
    return state_.dialogue.analysisCircuit == 10 ? Station::terminationStep : Station::stubEntry;
}

Station Steps::stubEntry() {
    static const Layout prompt(R"((1X,A,1X\))");
    static const Layout reals("(2F10.0)");
    auto& d = state_.dialogue;
    auto& tr = state_.transformer;
    if (auto other =
            ask(prompt, {"Zs/Ohm, bs/deg ="}, reals, {&d.Zs, &d.bsInUse}, Station::stubEntry)) {
        return *other;
    }
    // The entered length becomes the last length of its stub kind. A negative circuit number
    // gives a negative kind, which names neither: the length is kept nowhere, and the
    // computation uses it as a shorted stub.
    if (d.stubKind >= 5 && d.stubKind <= 9) {
        tr.bsShorted = d.bsInUse;
    } else if (d.stubKind >= 0 && d.stubKind <= 4) {
        tr.bsOpen = d.bsInUse;
    }
    d.stubB = model::stubSusceptance(d.Zs, d.bsInUse, d.stubKind);
    return Station::terminationStep;
}

Station Steps::echo() {
    static const Layout lineEcho("(1X,'Zo=',F5.1,' Ohm',5X,'bo=',F5.1,' deg')");
    static const Layout stubEcho("(1X,'Zs=',F5.1,' Ohm',5X,'bs=',F5.1,' deg')");
    auto& d = state_.dialogue;
    const auto& tr = state_.transformer;
    console_.write(lineEcho, {tr.Zo, tr.bo});
    if (d.analysisCircuit == 10) {
        return Station::terminationStep;
    }
    d.bsInUse = d.stubKind == 5 ? tr.bsShorted : tr.bsOpen;
    console_.write(stubEcho, {d.Zs, d.bsInUse});
    d.stubB = model::stubSusceptance(d.Zs, d.bsInUse, d.stubKind);
    return Station::terminationStep;
}

Station Steps::terminationStep() {
    static const Layout line("(1X,A)");
    console_.write(line, {" "});
    return Station::terminationPrompt;
}

Station Steps::terminationPrompt() {
    auto& d = state_.dialogue;
    const auto& t = state_.terminations;
    // Values are taken as typed; what the computation cannot form is never shown as a number.
    std::optional<Station> other;
    switch (d.analysisMode) {
    case 1:
        other = askTermination("Load ", t.loadFormat, d.analysisValues, Station::terminationPrompt);
        break;
    case 2:
        other = askTermination("Inp.", t.inputFormat, d.analysisValues, Station::terminationPrompt);
        break;
    case 3:
        other =
            askTermination("Gen.", d.generatorFormat, d.analysisValues, Station::terminationPrompt);
        break;
    default: break;  // the S-parameters need no termination
    }
    return other ? *other : Station::results;
}

Station Steps::results() {
    showAnalysisResult(console_, state_);
    return Station::continuePause;
}

void showAnalysisResult(console::Console& console, model::DesignState& state) {
    using model::shownInRange;
    const model::AnalysisResult result = model::computeAnalysis(state);
    const int16 mode = state.dialogue.analysisMode;
    if (!model::showsScattering(mode)) {
        static const console::Layout resultLine("(1X/1X,A,A9,'=',F6.1,A10,'=',F6.1)");
        const std::string_view name = mode == 1 ? "Input" : mode == 2 ? "Load" : "Source";
        const model::TerminationFormat format = model::resultFormat(state);
        // The angle of S11 lies in -180..180 with -180 excluded, also as shown.
        const model::real second =
            format == 1 || format == 2 ? shownInRange(result.second, -180, 180, 1) : result.second;
        console.write(resultLine, {name, state.formatLabels.label(format, 1), result.first,
                                   state.formatLabels.label(format, 2), second});
        state.dialogue.analysisValues = {result.first, result.second};
        return;
    }
    static const console::Layout heading("(6X,A)");
    static const console::Layout parameterLine("(A7,'=',F6.2,A13,'=',F6.1)");
    static const console::Layout textLine("(1X,A)");
    using std::string_view;
    console.write(heading, {string_view(" "), string_view("S-Parameters (ref. to 50 Ohm)"),
                            string_view(" ")});
    // Reflection angles lie in -180..180 with -180 excluded, the delay of S21 in -360..0 with
    // -360 excluded, also as shown.
    console.write(parameterLine, {string_view("S11/dB"), result.s11dB, string_view("@S11/deg"),
                                  shownInRange(result.s11deg, -180, 180, 1)});
    console.write(parameterLine, {string_view("S21/dB"), result.s21dB, string_view("@S21/deg"),
                                  shownInRange(result.s21deg, -360, 0, 1)});
    console.write(parameterLine, {string_view("S22/dB"), result.s22dB, string_view("@S22/deg"),
                                  shownInRange(result.s22deg, -180, 180, 1)});
    // The transformer is reciprocal.
    console.write(textLine, {string_view("S12 = S21")});
}

}  // namespace mivok::dialogue
