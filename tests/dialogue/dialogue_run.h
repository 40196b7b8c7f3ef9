#pragma once
// One scripted run of the dialogue: the typed lines, the teletype transcript, the stations
// entered, and a copy of the Screen each time an answer was waited for.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/line_source.h"
#include "dialogue/stations.h"
#include "model/design_state.h"
#include "video/screen.h"

namespace mivok::testing {

using dialogue::Station;

// The teletype stream that the program writes behind a pipe: the records' characters, "\n" for
// every line advance, and after each read the echoed answer and "\n". It also keeps the Screen
// at every wait.
class Recorder : public console::ConsoleListener {
public:
    explicit Recorder(const video::Screen& screen) : screen_(screen) {}
    void text(std::string_view shown) override { stream += shown; }
    void lineAdvance() override { stream += '\n'; }
    void answer(std::string_view echoed) override {
        stream += echoed;
        stream += '\n';
    }
    void waiting() override { screens.push_back(screen_); }

    std::string stream;
    std::vector<video::Screen> screens;  // the screen as it stood at each wait, in order

private:
    const video::Screen& screen_;
};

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
        for (const char c : recorder.stream) {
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
    Recorder recorder{screen};
    console::Console console{screen, source, &recorder};
    model::DesignState state;
    std::vector<Station> stations;
    int status = -1;
};

// Terminations entered as R and X (format 5) at 1 GHz, converted as the input step does.
void setResistiveTerminations(model::DesignState& state, float Ri, float Xi, float RL, float XL);

// Row `row` of `screen` without its trailing blanks.
std::string trimmedRow(const video::Screen& screen, int row);

std::string stationList(const std::vector<Station>& stations);

}  // namespace mivok::testing
