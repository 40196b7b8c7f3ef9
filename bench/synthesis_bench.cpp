// Each synthesis solver on the terminations of a typical design: the input 50 Ohm, the load
// 100 + j40 Ohm (R and X), the stub 50 Ohm, the line of circuit 31 70 Ohm. Circuit 22's sweep
// of 68 trial susceptances is the heaviest.

#include <benchmark/benchmark.h>

#include "model/design_state.h"
#include "support/terminations.h"
#include "synthesis/solvers.h"

namespace {

using mivok::model::DesignState;
namespace synthesis = mivok::synthesis;

DesignState typicalDesign() {
    DesignState s;
    mivok::support::setResistiveTerminations(s, 50.0f, 0.0f, 100.0f, 40.0f);
    s.dialogue.Zs = 50.0f;
    return s;
}

// Each iteration solves on a fresh copy of `start`, as the dialogue runs a circuit on the state
// the earlier stations left.
template <typename Solve>
void solveEachTime(benchmark::State& state, const DesignState& start, Solve solve) {
    for (auto _ : state) {
        DesignState s = start;
        solve(s);
        benchmark::DoNotOptimize(s);
    }
}

void circuit10(benchmark::State& state) {
    solveEachTime(state, typicalDesign(), [](DesignState& s) { synthesis::solveCascadeLine(s); });
}
BENCHMARK(circuit10);

void circuit21(benchmark::State& state) {
    solveEachTime(state, typicalDesign(),
                  [](DesignState& s) { benchmark::DoNotOptimize(synthesis::solveLoadStub(s)); });
}
BENCHMARK(circuit21);

// The sweep starts from the length circuit 21 left; limits as answered (0, 0: 15 and 150 Ohm;
// 150, 15: no candidate can pass, every trial runs to its limits test).
void circuit22(benchmark::State& state) {
    DesignState start = typicalDesign();
    synthesis::solveLoadStub(start);
    start.dialogue.Zomin = static_cast<float>(state.range(0));
    start.dialogue.Zomax = static_cast<float>(state.range(1));
    solveEachTime(state, start, [](DesignState& s) {
        synthesis::applyZoLimitDefaults(s);
        benchmark::DoNotOptimize(synthesis::searchShortestLine(s));
    });
}
BENCHMARK(circuit22)->Args({0, 0})->Args({150, 15})->ArgNames({"Zomin", "Zomax"});

void circuit31(benchmark::State& state) {
    DesignState start = typicalDesign();
    start.transformer.Zo = 70.0f;
    solveEachTime(state, start,
                  [](DesignState& s) { benchmark::DoNotOptimize(synthesis::solveInputStub(s)); });
}
BENCHMARK(circuit31);

void circuit32(benchmark::State& state) {
    DesignState start = typicalDesign();
    start.transformer.Zo = 70.0f;
    synthesis::solveInputStub(start);
    solveEachTime(state, start, [](DesignState& s) {
        benchmark::DoNotOptimize(synthesis::showLargerBoSolution(s));
    });
}
BENCHMARK(circuit32);

}  // namespace

BENCHMARK_MAIN();
