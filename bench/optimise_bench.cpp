// Designs chosen for the band: every topology for one load with the default settings (the goal:
// under a second on one core), and the same with the tolerance corners, timed apart.

#include <benchmark/benchmark.h>

#include <limits>
#include <string>

#include "commands/response.h"
#include "optimise/optimiser.h"
#include "touchstone/touchstone.h"

namespace {

using namespace mivok::optimise;
namespace band = mivok::band;

Load resonantLoad() {
    const auto read = mivok::touchstone::readOnePortFile(
        MIVOK_SOURCE_DIR "/tests/data/touchstone/series_rlc_q6_1g1.s1p");
    if (!read.data) {
        return Load::tabulated(std::vector<mivok::band::LoadPoint>{});
    }
    return mivok::commands::fileLoadModel(*read.data);
}

void allTopologies(benchmark::State& state, const Load& load, double f0Hz, bool tolerance) {
    Options o;
    o.f0Hz = f0Hz;
    o.goal = defaultGoal(f0Hz, load);
    if (tolerance) {
        o.tolerance = Tolerance{};
    }
    const band::Sweep& s = o.goal.sweep;
    for (auto _ : state) {
        const auto fit = fitResonance(load, f0Hz, o.goal.zd, {s.startHz, s.stopHz});
        auto results = designsForBand(load, o, fit);
        benchmark::DoNotOptimize(results);
    }
}

void BM_ResonantTouchstoneLoad(benchmark::State& state) {
    allTopologies(state, resonantLoad(), 1e9, state.range(0) != 0);
}
BENCHMARK(BM_ResonantTouchstoneLoad)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("tolerance")
    ->Unit(benchmark::kMillisecond);

void BM_TypedComplexLoad(benchmark::State& state) {
    allTopologies(state, Load::seriesCircuit({60, -80}, 2e9), 2e9, state.range(0) != 0);
}
BENCHMARK(BM_TypedComplexLoad)->Arg(0)->Arg(1)->ArgName("tolerance")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
