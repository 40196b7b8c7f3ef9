#pragma once
// The step functions behind the stations, one per station, over the one console, screen and
// state of a run. Internal to the dialogue: the rest of the program runs them through
// runDialogue or runStations.

#include "console/console.h"
#include "dialogue/stations.h"
#include "model/design_state.h"
#include "video/screen.h"

namespace mivok::dialogue {

// Where a read with a resume point leads when its answer was not accepted: back to the resume
// point after a bad answer, to the end when the run is over.
inline Station notAccepted(console::ReadOutcome outcome, Station resumePoint) {
    return outcome == console::ReadOutcome::ended ? Station::end : resumePoint;
}

class Steps {
public:
    Steps(console::Console& console, video::Screen& screen, model::DesignState& state)
        : console_(console), screen_(screen), state_(state) {}

    // Does the station's work and returns the station that follows.
    Station step(Station station);

private:
    // Start-up and termination entry.
    Station banner();
    Station formatStep();
    Station frequencyStep();
    Station choiceStep();
    Station synthesisStart();
    Station inputStep();
    Station loadStep();
    Station resumeSynthesis();
    // Synthesis.
    Station circuit10();
    Station circuit21();
    Station circuit22();
    Station circuit31();
    Station circuit32();
    Station review();
    // Analysis.
    Station analysisStart();
    Station transformerChoice();
    Station catalogue();
    Station circuitNumber();
    Station lastParameters();
    Station stubQuestion();
    Station computeStep();
    Station generatorFormat();
    Station circuitScreen();
    Station parameterEntry();
    Station stubEntry();
    Station echo();
    Station terminationStep();
    Station terminationPrompt();
    Station results();
    // End of an analysis and the way out.
    Station continuePause();
    Station finalMenu();
    Station continueSynthesis();
    Station stop();

    // The synthesis menu after the screen of synthCircuit, answered into menuAnswer.
    Station afterResult(console::ReadOutcome outcome);
    // The eight formats, one line each: number and two labels.
    void writeFormatTable();
    // "(1X,A,' (',A8,','A8,') = '\)" with the two labels of `format`.
    void writeTerminationPrompt(std::string_view text, model::TerminationFormat format);

    console::Console& console_;
    video::Screen& screen_;
    model::DesignState& state_;
};

}  // namespace mivok::dialogue
