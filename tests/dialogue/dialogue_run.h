#pragma once
// One scripted run of the dialogue: the typed lines, the teletype transcript, the stations
// entered, and a copy of the Screen each time an answer was waited for (`recorder.screens`).

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/line_source.h"
#include "dialogue/stations.h"
#include "model/design_state.h"
#include "support/screen_text.h"
#include "support/teletype_recorder.h"
#include "support/terminations.h"
#include "video/screen.h"

namespace mivok::testing {

using dialogue::Station;

struct DialogueRun {
    explicit DialogueRun(std::vector<std::string> lines) : source(std::move(lines)) {}

    // Runs from `first` to the end station; returns the exit status.
    int run(Station first = Station::banner) {
        status = dialogue::runStations(console, screen, state, first,
                                       [this](Station s) { stations.push_back(s); });
        return status;
    }

    // The transcript cut at its line ends (the text after the last "\n" is the last element).
    std::vector<std::string> lines() const {
        std::vector<std::string> out(1);
        for (const char c : recorder.transcript) {
            if (c == '\n') {
                out.emplace_back();
            } else {
                out.back() += c;
            }
        }
        return out;
    }

    // How often `line` occurs as a whole line of the transcript.
    long count(std::string_view line) const {
        const auto all = lines();
        return std::count(all.begin(), all.end(), std::string(line));
    }

    // The station entered right after the first visit of `station`; end if there is none.
    Station after(Station station) const {
        const auto it = std::find(stations.begin(), stations.end(), station);
        if (it == stations.end() || it + 1 == stations.end()) {
            return Station::end;
        }
        return *(it + 1);
    }

    // The screen at the last wait for an answer.
    const video::Screen& lastWait() const { return recorder.screens.back(); }

    video::Screen screen;
    console::ScriptedSource source;
    support::TeletypeRecorder recorder{screen};
    console::Console console{screen, source, &recorder};
    model::DesignState state;
    std::vector<Station> stations;
    int status = -1;
};

using support::setResistiveTerminations;

using support::trimmedRow;

std::string stationList(const std::vector<Station>& stations);

}  // namespace mivok::testing
