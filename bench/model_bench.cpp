// The conversions every answer and every result line goes through, and the line and stub
// operations of the analysis.

#include <benchmark/benchmark.h>

#include <array>

#include "model/display.h"
#include "model/immittance.h"
#include "model/line.h"
#include "model/real.h"

namespace {

using mivok::model::int16;
using mivok::model::real;

// A typical termination in each format 1..8, as a user types it.
constexpr std::array<std::array<real, 2>, 8> typed{{
    {-10.0f, 45.0f},
    {0.3f, 45.0f},
    {70.0f, 30.0f},
    {20.0f, -30.0f},
    {50.0f, 25.0f},
    {20.0f, 5.0f},
    {100.0f, 2.0f},
    {25.0f, 3.0f},
}};

void toImmittanceEachFormat(benchmark::State& state) {
    const int16 format = static_cast<int16>(state.range(0));
    real p = typed[static_cast<std::size_t>(format - 1)][0];
    real q = typed[static_cast<std::size_t>(format - 1)][1];
    real frequencyGHz = 1.5f;
    mivok::model::Immittance out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(q);
        mivok::model::toImmittance(p, q, format, frequencyGHz, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(toImmittanceEachFormat)->DenseRange(1, 8)->ArgName("format");

void toTerminationEachFormat(benchmark::State& state) {
    const int16 format = static_cast<int16>(state.range(0));
    real G = 0.012f;
    real B = -0.0045f;
    real frequencyGHz = 1.5f;
    real p = 0;
    real q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(G);
        benchmark::DoNotOptimize(B);
        mivok::model::toTermination(G, B, format, frequencyGHz, p, q);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(toTerminationEachFormat)->DenseRange(1, 8)->ArgName("format");

// 90 degrees is the quarter-wave line, which takes its own path.
void transformLine(benchmark::State& state) {
    real G = 0.008f;
    real B = 0.004f;
    real Zo = 70.0f;
    real bo = static_cast<real>(state.range(0));
    const int16 direction = static_cast<int16>(state.range(1));
    real G2 = 0;
    real B2 = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(G);
        benchmark::DoNotOptimize(B);
        mivok::model::transformLine(G, B, G2, B2, direction, Zo, bo);
        benchmark::DoNotOptimize(G2);
        benchmark::DoNotOptimize(B2);
    }
}
BENCHMARK(transformLine)->ArgsProduct({{45, 90, 135}, {1, -1}})->ArgNames({"bo", "direction"});

void stubSusceptance(benchmark::State& state) {
    real Zs = 50.0f;
    real bs = 30.0f;
    const int16 kind = static_cast<int16>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(bs);
        benchmark::DoNotOptimize(mivok::model::stubSusceptance(Zs, bs, kind));
    }
}
BENCHMARK(stubSusceptance)->Arg(0)->Arg(5)->ArgName("kind");

}  // namespace

BENCHMARK_MAIN();
