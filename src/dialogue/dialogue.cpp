#include "dialogue/dialogue.h"

#include "dialogue/stations.h"
#include "dialogue/steps.h"

namespace mivok::dialogue {

std::string_view stationName(Station station) {
    switch (station) {
    case Station::banner: return "banner";
    case Station::formatStep: return "formatStep";
    case Station::frequencyStep: return "frequencyStep";
    case Station::choiceStep: return "choiceStep";
    case Station::synthesisStart: return "synthesisStart";
    case Station::inputStep: return "inputStep";
    case Station::loadStep: return "loadStep";
    case Station::resumeSynthesis: return "resumeSynthesis";
    case Station::circuit10: return "circuit10";
    case Station::circuit21: return "circuit21";
    case Station::circuit22: return "circuit22";
    case Station::circuit31: return "circuit31";
    case Station::circuit32: return "circuit32";
    case Station::review: return "review";
    case Station::analysisStart: return "analysisStart";
    case Station::transformerChoice: return "transformerChoice";
    case Station::catalogue: return "catalogue";
    case Station::circuitNumber: return "circuitNumber";
    case Station::lastParameters: return "lastParameters";
    case Station::stubQuestion: return "stubQuestion";
    case Station::computeStep: return "computeStep";
    case Station::generatorFormat: return "generatorFormat";
    case Station::circuitScreen: return "circuitScreen";
    case Station::parameterEntry: return "parameterEntry";
    case Station::stubEntry: return "stubEntry";
    case Station::echo: return "echo";
    case Station::terminationStep: return "terminationStep";
    case Station::terminationPrompt: return "terminationPrompt";
    case Station::results: return "results";
    case Station::continuePause: return "continuePause";
    case Station::finalMenu: return "finalMenu";
    case Station::continueSynthesis: return "continueSynthesis";
    case Station::stop: return "stop";
    case Station::end: return "end";
    }
    return "?";
}

Station stationFor(synthesis::SynthesisStep step) {
    using synthesis::SynthesisStep;
    switch (step) {
    case SynthesisStep::cascadeLine: return Station::circuit10;
    case SynthesisStep::loadStub: return Station::circuit21;
    case SynthesisStep::shortestLine: return Station::circuit22;
    case SynthesisStep::inputStub: return Station::circuit31;
    case SynthesisStep::largerBo: return Station::circuit32;
    case SynthesisStep::newTerminations: return Station::inputStep;
    case SynthesisStep::analysis: return Station::analysisStart;
    case SynthesisStep::review: return Station::review;
    case SynthesisStep::startFresh: return Station::formatStep;
    case SynthesisStep::quit: return Station::stop;
    }
    return Station::stop;
}

Station Steps::step(Station station) {
    switch (station) {
    case Station::banner: return banner();
    case Station::formatStep: return formatStep();
    case Station::frequencyStep: return frequencyStep();
    case Station::choiceStep: return choiceStep();
    case Station::synthesisStart: return synthesisStart();
    case Station::inputStep: return inputStep();
    case Station::loadStep: return loadStep();
    case Station::resumeSynthesis: return resumeSynthesis();
    case Station::circuit10: return circuit10();
    case Station::circuit21: return circuit21();
    case Station::circuit22: return circuit22();
    case Station::circuit31: return circuit31();
    case Station::circuit32: return circuit32();
    case Station::review: return review();
    case Station::analysisStart: return analysisStart();
    case Station::transformerChoice: return transformerChoice();
    case Station::catalogue: return catalogue();
    case Station::circuitNumber: return circuitNumber();
    case Station::lastParameters: return lastParameters();
    case Station::stubQuestion: return stubQuestion();
    case Station::computeStep: return computeStep();
    case Station::generatorFormat: return generatorFormat();
    case Station::circuitScreen: return circuitScreen();
    case Station::parameterEntry: return parameterEntry();
    case Station::stubEntry: return stubEntry();
    case Station::echo: return echo();
    case Station::terminationStep: return terminationStep();
    case Station::terminationPrompt: return terminationPrompt();
    case Station::results: return results();
    case Station::continuePause: return continuePause();
    case Station::finalMenu: return finalMenu();
    case Station::continueSynthesis: return continueSynthesis();
    case Station::stop: return stop();
    case Station::end: return Station::end;
    }
    return Station::end;
}

int runStations(console::Console& console, video::Screen& screen, model::DesignState& state,
                Station first, const StationObserver& observer) {
    Steps steps(console, screen, state);
    // Every cycle of the graph passes a read, and every read consumes a line or ends the run,
    // so a finite input always reaches the end station.
    for (Station station = first; station != Station::end; station = steps.step(station)) {
        if (observer) {
            observer(station);
        }
    }
    return console.exitStatus();
}

int runDialogue(console::Console& console, video::Screen& screen, model::DesignState& state) {
    return runStations(console, screen, state, Station::banner);
}

}  // namespace mivok::dialogue
