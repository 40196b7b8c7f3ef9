// The response of every design of one case over 10,001 and 10^6 points: the point-by-point loop,
// the block sweep into arrays allocated once (on one thread and on the machine's cores), and the
// sweep with the bandwidths. The case: 60 - j80 Ohm into 50 Ohm at 2 GHz, Zs 50 Ohm, Zo 50 Ohm
// for circuits 31 and 32 (the designs as the solvers give them, in double).
// bench/band_python_bench.py times scikit-rf and numpy on the same designs and points.

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "band/sweep.h"
#include "band/sweep_plan.h"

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

Sweep sweepOf(const benchmark::State& state) {
    return {1e9, 3e9, static_cast<std::size_t>(state.range(0))};
}

void countPoints(benchmark::State& state, std::size_t designs, std::size_t points) {
    state.SetItemsProcessed(state.iterations() * static_cast<long>(designs * points));
}

// The loop of the point-by-point functions: a vector of Responses per design, the return loss
// included.
void pointByPoint(benchmark::State& state) {
    const std::vector<Design> designs = caseDesigns();
    const std::vector<double> f = frequencies(sweepOf(state));
    for (auto _ : state) {
        for (const Design& d : designs) {
            std::vector<Response> r = respond(d, f);
            benchmark::DoNotOptimize(r.data());
        }
    }
    countPoints(state, designs.size(), f.size());
}
BENCHMARK(pointByPoint)->Arg(10001)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The block sweep into arrays allocated once: f, Zin, |G| and VSWR, and the return loss when the
// second argument is 1; on range(2) threads (0: the machine's cores).
void blocks(benchmark::State& state) {
    const std::vector<Design> designs = caseDesigns();
    const Sweep sweep = sweepOf(state);
    const bool withLog = state.range(1) != 0;
    const auto threads = static_cast<unsigned>(state.range(2));
    std::vector<SweepPlan> plans;
    plans.reserve(designs.size());
    for (const Design& d : designs) {
        plans.emplace_back(d, sweep);
    }
    const std::size_t n = sweep.points;
    const std::size_t columns = withLog ? 6 : 5;
    std::vector<double> out(designs.size() * columns * n, 1.0);  // touched before timing
    const std::size_t tasksPerDesign = (n + taskPoints - 1) / taskPoints;
    for (auto _ : state) {
        runTasks(designs.size() * tasksPerDesign, sweepThreads(threads), [&](std::size_t task) {
            const std::size_t d = task / tasksPerDesign;
            const std::size_t begin = task % tasksPerDesign * taskPoints;
            double* at = out.data() + d * columns * n + begin;
            ResponseArrays a{
                at, at + n, at + 2 * n, at + 3 * n, withLog ? at + 5 * n : nullptr, at + 4 * n};
            plans[d].respond(begin, begin + taskPoints, a);
        });
        benchmark::DoNotOptimize(out.data());
    }
    countPoints(state, designs.size(), n);
}
BENCHMARK(blocks)
    ->ArgNames({"points", "log", "threads"})
    ->ArgsProduct({{10001, 1000000}, {0, 1}, {1, 2, 4, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// What the commands do: every design's Responses (return loss included) in new vectors.
void respondAllDesigns(benchmark::State& state) {
    const std::vector<Design> designs = caseDesigns();
    const Sweep sweep = sweepOf(state);
    std::vector<SweepPlan> plans;
    plans.reserve(designs.size());
    for (const Design& d : designs) {
        plans.emplace_back(d, sweep);
    }
    for (auto _ : state) {
        std::vector<std::vector<Response>> out;
        respondAll(plans, out, static_cast<unsigned>(state.range(1)));
        benchmark::DoNotOptimize(out.data());
    }
    countPoints(state, designs.size(), sweep.points);
}
BENCHMARK(respondAllDesigns)
    ->ArgNames({"points", "threads"})
    ->ArgsProduct({{10001, 1000000}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void sweepAndBandwidthAllDesigns(benchmark::State& state) {
    const std::vector<Design> designs = caseDesigns();
    const Sweep sweep = sweepOf(state);
    for (auto _ : state) {
        const std::vector<double> f = frequencies(sweep);
        std::vector<SweepPlan> plans;
        plans.reserve(designs.size());
        for (const Design& d : designs) {
            plans.emplace_back(d, sweep);
        }
        std::vector<std::vector<double>> g;
        mismatchAll(plans, g, 0);
        for (std::size_t d = 0; d < designs.size(); ++d) {
            Bandwidth b = bandwidth(designs[d], f, g[d]);
            benchmark::DoNotOptimize(b);
        }
    }
    countPoints(state, designs.size(), sweep.points);
}
BENCHMARK(sweepAndBandwidthAllDesigns)
    ->Arg(10001)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
