// The response of every design of one case over 10,001 points: the sweep loop alone, and with
// the bandwidths. The case: 60 - j80 Ohm into 50 Ohm at 2 GHz, Zs 50 Ohm, Zo 50 Ohm for circuits
// 31 and 32 (the designs as the solvers give them, in double). bench/band_python_bench.py times
// scikit-rf and numpy on the same designs and points.

#include <benchmark/benchmark.h>

#include <vector>

#include "band/sweep.h"

namespace {

using namespace mivok::band;

constexpr double f0 = 2e9;

std::vector<Design> caseDesigns() {
    const Load load = Load::seriesCircuit({60, -80}, f0);
    const Complex zd{50, 0};
    auto with = [&](Line line, std::optional<Stub> stub) {
        return Design{Transformer{f0, line, stub}, load, zd};
    };
    using K = StubKind;
    using A = StubAt;
    return {
        with({187.08286933869707, 25.0658292249947}, std::nullopt),
        with({91.28709291752767, 90}, Stub{K::open, A::load, 50, 158.19859051364818}),
        with({91.28709291752767, 90}, Stub{K::shorted, A::load, 50, 68.19859051364818}),
        with({123.81397098269709, 42.399045173458035},
             Stub{K::open, A::load, 50, 174.83375311747892}),
        with({123.81397098269709, 42.399045173458035},
             Stub{K::shorted, A::load, 50, 84.8337531174789}),
        with({50, 39.752358709788105}, Stub{K::open, A::input, 50, 124.19086378892092}),
        with({50, 39.752358709788105}, Stub{K::shorted, A::input, 50, 34.19086378892093}),
        with({50, 93.40003102421728}, Stub{K::open, A::input, 50, 55.80913621107908}),
        with({50, 93.40003102421728}, Stub{K::shorted, A::input, 50, 145.80913621107908}),
    };
}

const Sweep sweep{1e9, 3e9, 10001};

void sweepAllDesigns(benchmark::State& state) {
    const std::vector<Design> designs = caseDesigns();
    const std::vector<double> f = frequencies(sweep);
    for (auto _ : state) {
        for (const Design& d : designs) {
            std::vector<Response> r = respond(d, f);
            benchmark::DoNotOptimize(r.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(designs.size() * f.size()));
}
BENCHMARK(sweepAllDesigns)->Unit(benchmark::kMillisecond);

void sweepAndBandwidthAllDesigns(benchmark::State& state) {
    const std::vector<Design> designs = caseDesigns();
    for (auto _ : state) {
        const std::vector<double> f = frequencies(sweep);
        for (const Design& d : designs) {
            const std::vector<Response> r = respond(d, f);
            Bandwidth b = bandwidth(d, r);
            benchmark::DoNotOptimize(b);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(designs.size() * sweep.points));
}
BENCHMARK(sweepAndBandwidthAllDesigns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
