#pragma once
// The stations of the dialogue. Each station does its writes and reads and names the station
// that follows; a read with a resume point that meets a bad answer names its own resume point,
// and a read that ends the run (the error report, the end of input, an interrupt) names `end`.

#include <functional>
#include <string_view>

#include "console/console.h"
#include "model/design_state.h"
#include "synthesis/driver.h"
#include "video/screen.h"

namespace mivok::dialogue {

enum class Station {
    // Start-up and termination entry.
    banner,           // text screen, the three banner lines
    formatStep,       // heading, the table of formats, "Format of input, load ="
    frequencyStep,    // "Frequency/GHz (required with Cp, Ls) ="
    choiceStep,       // synthesis (RET) or analysis
    synthesisStart,   // synthCircuit = 10
    inputStep,        // "Desired transformer input"
    loadStep,         // "   Given transformer load"
    resumeSynthesis,  // the circuit that synthCircuit names
    // Synthesis circuits, each one result screen and the synthesis menu.
    circuit10,
    circuit21,
    circuit22,
    circuit31,
    circuit32,  // the larger-bo screen of circuit 31
    review,     // "Review circuit # (10,21,22,31) ="
    // Analysis.
    analysisStart,      // "Use last transformer parameters (RET) or enter new (1)  ?"
    transformerChoice,  // new parameters: the catalogue; else the last parameters
    catalogue,          // the catalogue drawn, the cursor on the bottom row
    circuitNumber,      // "Circuit # =" on the catalogue
    lastParameters,     // the circuit of the last synthesis
    stubQuestion,       // "Utilize open (RET) or shorted (5) stub ?"
    computeStep,        // the "Compute:" menu
    generatorFormat,    // the table of formats, "Format of generator source impedance ="
    circuitScreen,      // graphics screen: header and circuit picture
    parameterEntry,     // "Zo/Ohm, bo/deg ="
    stubEntry,          // "Zs/Ohm, bs/deg ="
    echo,               // the parameters in use, shown
    terminationStep,    // the empty line before the termination prompt
    terminationPrompt,  // "Load ", "Inp." or "Gen."
    results,            // the analysis result lines
    continuePause,      // "To continue hit RET" at the foot of the analysis screen
    finalMenu,          // the final analysis menu
    continueSynthesis,  // the circuit after the one last shown
    stop,               // "Stop - Program terminated."
    end,
};

std::string_view stationName(Station station);

// The station at which synthesis goes on for a step of the synthesis driver.
Station stationFor(synthesis::SynthesisStep step);

// Called with every station as it is entered.
using StationObserver = std::function<void(Station)>;

// Runs the stations from `first` until the end station and returns the exit status.
int runStations(console::Console& console, video::Screen& screen, model::DesignState& state,
                Station first, const StationObserver& observer = {});

}  // namespace mivok::dialogue
