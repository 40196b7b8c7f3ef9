#pragma once
// The step functions behind the stations, one per station, over the one console, screen and
// state of a run. Internal to the dialogue: the rest of the program runs them through
// runDialogue or runStations.

#include <array>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/layout.h"
#include "dialogue/stations.h"
#include "model/design_state.h"
#include "video/screen.h"

namespace mivok::dialogue {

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

    // Writes the prompt and reads its answer with `resumePoint` as resume point. Nothing when
    // the answer was accepted; else the station to go to: the resume point, or the end.
    std::optional<Station> ask(const console::Layout& prompt,
                               std::initializer_list<console::Item> items,
                               const console::Layout& fields,
                               std::initializer_list<console::Target> targets, Station resumePoint);
    // The same for a read without a resume point: false when the run is over.
    bool askOnce(const console::Layout& prompt, std::initializer_list<console::Item> items,
                 const console::Layout& fields, std::initializer_list<console::Target> targets);
    // The synthesis menu after the screen of synthCircuit, answered into menuAnswer.
    Station afterResult(console::ReadOutcome outcome);
    // The eight formats, one line each: number and two labels.
    void writeFormatTable();
    // A termination entered at its prompt (resume point `self`) and converted into
    // `immittance`; then `next`.
    Station enterTermination(std::string_view text, model::TerminationFormat format,
                             std::array<model::real, 2>& values, model::Immittance& immittance,
                             Station self, Station next);
    // The termination prompt with the two labels of `format`, and its two values read into
    // `values` as ask() does.
    std::optional<Station> askTermination(std::string_view text, model::TerminationFormat format,
                                          std::array<model::real, 2>& values, Station resumePoint);

    console::Console& console_;
    video::Screen& screen_;
    model::DesignState& state_;
};

}  // namespace mivok::dialogue
