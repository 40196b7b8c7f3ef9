// The end of an analysis, the final menu, the continuation of a synthesis and the stop.

#include "console/layout.h"
#include "dialogue/steps.h"
#include "synthesis/driver.h"

namespace mivok::dialogue {

using console::Layout;

Station Steps::continuePause() {
    static const Layout prompt(R"((6X,A,1X\))");
    static const Layout integers("(2I4)");
    // Result lines were written since the last answer: the prompt shows on the bottom row.
    screen_.setCursor(0, 1);
    if (!askOnce(prompt, {"To continue hit RET"}, integers, {&state_.dialogue.menuAnswer})) {
        return Station::end;
    }
    screen_.setVideoMode(3);
    return Station::finalMenu;
}

Station Steps::finalMenu() {
    static const Layout line("(6X,A)");
    static const Layout prompt(R"((6X,A,1X\))");
    static const Layout integers("(2I4)");
    auto& d = state_.dialogue;
    // "new termination (1)" is not offered after the S-parameters, but the answer still works.
    if (d.analysisMode < 4) {
        console_.write(line, {"new termination (1)"});
    }
    console_.write(line, {"different analysis/ same trf. (2)"});
    if (d.solutionCount > 0) {
        if (d.synthCircuit < 32) {
            console_.write(line, {"continue synthesis (3)"});
        } else if (d.synthCircuit == 32) {
            console_.write(line, {"review synthesis (3)"});
        }
    }
    console_.write(line, {"analyze new trf. (4)", "start trf. synthesis (5)", "start fresh (6)"});
    if (!askOnce(prompt, {"or quit (7) ? ="}, integers, {&d.menuAnswer})) {
        return Station::end;
    }

    const auto answer = d.menuAnswer;
    // 1 and 2 keep the transformer, 4 and above ask for a new one, 3 leaves the choice alone.
    if (answer <= 2) {
        d.newParameters = 0;
    }
    if (answer >= 4) {
        d.newParameters = 1;
    }
    switch (answer) {
    case 1: return Station::circuitScreen;
    case 2: return Station::computeStep;
    case 3: return d.synthCircuit == 32 ? Station::review : Station::continueSynthesis;
    case 4: return Station::transformerChoice;
    case 5: return Station::synthesisStart;
    case 6: return Station::formatStep;
    case 7: return Station::stop;
    default: return Station::continueSynthesis;
    }
}

Station Steps::continueSynthesis() {
    // The circuit after the one last shown; with none to follow, the stop.
    return stationFor(synthesis::continueStep(state_.dialogue.synthCircuit));
}

Station Steps::stop() {
    console_.stop();
    return Station::end;
}

}  // namespace mivok::dialogue
