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
#include "support/teletype_recorder.h"
#include "video/screen.h"

namespace {

namespace console = mivok::console;

// One answer a line, station by station.
constexpr std::string_view everyStationScript =
    "5,5\n1\n\n"                           // formats R/X and R/X, 1 GHz, synthesis
    "50,0\n100,40\n"                       // the desired input and the given load
    "\n\n"                                 // circuit 10: the foot message, next circuit
    "50\n\n\n"                             // circuit 21: the stub impedance, its screen
    "\n\n\n"                               // circuit 22: the default Zo limits, its screen
    "70\n\n\n"                             // circuit 31: the line impedance, its screen
    "\n\n"                                 // circuit 32, then the review prompt
    "22\n\n\n1\n"                          // review circuit 22: limits, screen, new terminations
    "60,10\n30,-20\n"                      // circuit 22 again for them
    "\n\n2\n"                              // its limits and screen, then the analysis
    "\n5\n1\n100,40\n\n"                   // last parameters, shorted stub, input for a load
    "2\n2\n40,5\n\n"                       // same transformer: the load from a measured input
    "2\n3\n5\n50,0\n\n"                    // the source seen by the load, generator format R/X
    "2\n4\n\n"                             // the S-parameters
    "1\n\n"                                // "new termination": the S-parameters again
    "4\n35\n1\n70,60\n40,20\n100,-50\n\n"  // a new transformer from the catalogue
    "3\n70\n\n\n"                          // continue the synthesis: circuit 31
    "\n3\n\n"                              // circuit 32, review synthesis, RET: the analysis
    "\n1\n50,50\n\n"                       // the last parameters (line only), input for a load
    "6\n7,8\n1.5\n\n"                      // start fresh: formats Rp/Cp and Rs/Ls at 1.5 GHz
    "200,1.2\n20,4\n\n4\n"                 // circuit 10, then start fresh from the synthesis menu
    "1,2\n2.4\n\n-20,0\n0.5,60\n"          // formats S11 dB and S11 magnitude at 2.4 GHz
    "\n5\n";                               // circuit 10, quit

const std::vector<std::string> everyStation =
    mivok::corpus::splitTypedLines(everyStationScript, mivok::corpus::defaultMaxLines);

// Texts that only the stations of the walk show: the benchmark refuses to run a walk that
// misses one, or that does not end with the stop.
constexpr std::string_view landmarks[] = {
    "Circuit 10",   "Circuit 21",
    "Circuit 22",   "Circuit 31",
    "Circuit 32",   "Review circuit #",
    "Utilize open", "Circuit 25",
    "Circuit 35",   "Format of generator source impedance",
    "S21/dB",       "Stop - Program terminated.",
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
    mivok::support::TeletypeRecorder listener;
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
        mivok::support::TeletypeRecorder listener;
        benchmark::DoNotOptimize(runOnce(listener));
        benchmark::DoNotOptimize(listener.transcript.data());
    }
    reportPerAnswer(state);
}
BENCHMARK(transcriptSession)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
