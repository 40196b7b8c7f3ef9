// A whole session through every station, run N times in one process: the synthesis of every
// circuit (10, 21, 22, 31, 32, a review, new terminations), the analysis in all four modes with
// reused and new parameters, continuing the synthesis from the analysis menu, starting fresh in
// three pairs of formats, and the stop. Reported as time per answer.
//
// teletypeSession writes what the teletype front end writes, to /dev/null through the front
// end's own output; transcriptSession keeps the same stream in memory.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/line_source.h"
#include "corpus/session.h"
#include "dialogue/dialogue.h"
#include "frontend/teletype.h"
#include "model/design_state.h"
#include "video/screen.h"

namespace {

namespace console = mivok::console;

const std::vector<std::string> everyStation = {
    "5,5", "1", "", "50,0", "100,40", "", "", "50", "", "", "", "", "", "70", "", "", "", "",
    "22", "", "", "1", "60,10", "30,-20", "", "", "2", "", "5", "1", "100,40", "", "2", "2",
    "40,5", "", "2", "3", "5", "50,0", "", "2", "4", "", "1", "", "4", "35", "1", "70,60",
    "40,20", "100,-50", "", "3", "70", "", "", "", "3", "", "", "1", "50,50", "", "6", "7,8",
    "1.5", "", "200,1.2", "20,4", "", "4", "1,2", "2.4", "", "-20,0", "0.5,60", "", "5",
};

// Texts that only the stations of the walk show: the benchmark refuses to run a walk that
// misses one, or that does not end with the stop.
constexpr std::string_view landmarks[] = {
    "Circuit 10",  "Circuit 21",   "Circuit 22",   "Circuit 31",  "Circuit 32",
    "Review circuit #",            "Utilize open", "Circuit 25",  "Circuit 35",
    "Format of generator source impedance",        "S21/dB",      "Stop - Program terminated.",
};

struct Run {
    int exitStatus = -1;
    std::size_t linesRead = 0;
};

Run runOnce(console::ConsoleListener& listener) {
    mivok::video::Screen screen;
    console::ScriptedSource source(everyStation);
    console::Console console(screen, source, &listener);
    mivok::model::DesignState state;
    Run run;
    run.exitStatus = mivok::dialogue::runDialogue(console, screen, state);
    run.linesRead = source.linesRead();
    return run;
}

bool walkVisitsEveryStation(benchmark::State& state) {
    mivok::corpus::TranscriptListener listener;
    const Run run = runOnce(listener);
    if (run.exitStatus != 0 || run.linesRead < everyStation.size()) {
        state.SkipWithError("the walk ended before its last answer");
        return false;
    }
    for (const std::string_view landmark : landmarks) {
        if (listener.transcript.find(landmark) == std::string::npos) {
            state.SkipWithError(("the walk never showed " + std::string(landmark)).c_str());
            return false;
        }
    }
    return true;
}

void reportPerAnswer(benchmark::State& state) {
    state.counters["answers"] = static_cast<double>(everyStation.size());
    state.counters["perAnswer"] = benchmark::Counter(
        static_cast<double>(everyStation.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void teletypeSession(benchmark::State& state) {
    if (!walkVisitsEveryStation(state)) {
        return;
    }
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        state.SkipWithError("/dev/null cannot be opened");
        return;
    }
    for (auto _ : state) {
        mivok::frontend::TeletypeOutput output(fd);
        benchmark::DoNotOptimize(runOnce(output));
        output.flush();
    }
    ::close(fd);
    reportPerAnswer(state);
}
BENCHMARK(teletypeSession)->Unit(benchmark::kMillisecond);

void transcriptSession(benchmark::State& state) {
    if (!walkVisitsEveryStation(state)) {
        return;
    }
    for (auto _ : state) {
        mivok::corpus::TranscriptListener listener;
        benchmark::DoNotOptimize(runOnce(listener));
        benchmark::DoNotOptimize(listener.transcript.data());
    }
    reportPerAnswer(state);
}
BENCHMARK(transcriptSession)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
