// Designs over one band: the bandwidth found from points fed one at a time is the bandwidth of
// the whole response, and the ranks follow the widths of the bands of VSWR <= 2.

#include <gtest/gtest.h>

#include <cmath>

#include "band/designs.h"
#include "band/sweep_plan.h"

namespace {

using namespace mivok::band;

constexpr double f0 = 2e9;

void expectSameBand(const std::optional<Band>& a, const std::optional<Band>& b) {
    ASSERT_EQ(a.has_value(), b.has_value());
    if (a) {
        EXPECT_EQ(a->lowHz, b->lowHz);
        EXPECT_EQ(a->highHz, b->highHz);
        EXPECT_EQ(a->fraction, b->fraction);
        EXPECT_EQ(a->lowClipped, b->lowClipped);
        EXPECT_EQ(a->highClipped, b->highClipped);
    }
}

// A load whose data are tabulated, 200 Ohm at f0: the bands then come from interpolating |G|
// between points.
Load tabulatedLoad() {
    std::vector<LoadPoint> points;
    for (int k = 0; k <= 40; ++k) {
        const double f = 0.25 * f0 + k * 0.05 * f0;
        points.push_back({f, {200, 300 * (f - f0) / f0}});
    }
    return Load::tabulated(points);
}

// 200 Ohm to 50 Ohm through `bo` degrees of a 100 Ohm line: matched at f0 for 90 degrees, and for
// 450 degrees in a narrower band among several.
Design quarterWave(double bo, Load load = Load::seriesCircuit({200, 0}, f0)) {
    return {{f0, {100, bo}, std::nullopt}, std::move(load), {50, 0}};
}

TEST(BandDesigns, TheTrackedBandwidthIsTheWholeResponsesBandwidth) {
    struct Case {
        int line;
        Design design;
        Sweep sweep;
    };
    const Case cases[] = {
        {__LINE__, quarterWave(90), {1e9, 3e9, 2001}},    // both edges inside the sweep
        {__LINE__, quarterWave(90), {1.9e9, 2.1e9, 11}},  // both clipped
        {__LINE__, quarterWave(90), {1e9, 3e9, 3}},       // f0 on a point, one point either side
        {__LINE__, quarterWave(90), {1.5e9, 2.5e9, 2}},
        {__LINE__, quarterWave(450), {0.2e9, 6e9, 5001}},  // only the passband around f0 counts
        // A shorted quarter-wave stub across a matched load.
        {__LINE__,
         {{f0, {50, 40}, Stub{StubKind::shorted, StubAt::load, 35, 90}},
          Load::seriesCircuit({50, 0}, f0),
          {50, 0}},
         {1e9, 3e9, 301}},
        // No band: the design misses at f0; and f0 outside the sweep.
        {__LINE__, quarterWave(45), {1e9, 3e9, 101}},
        {__LINE__, quarterWave(90), {3e9, 4e9, 11}},
        // Tabulated data, whose edges are interpolated between points.
        {__LINE__, quarterWave(90, tabulatedLoad()), {1e9, 2.9e9, 97}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<double> f = frequencies(c.sweep);
        const Bandwidth whole = bandwidth(c.design, respond(c.design, f));
        BandwidthTracker tracker(f0);
        for (const Response& r : respond(c.design, f)) {
            tracker.add(r);
        }
        const Bandwidth tracked = tracker.bandwidth(c.design);
        expectSameBand(tracked.vswr2, whole.vswr2);
        expectSameBand(tracked.vswr1_5, whole.vswr1_5);
        // In blocks by the sweep plan, against the plan's whole response.
        const Bandwidth planned = bandwidth(c.design, respond(c.design, c.sweep));
        const Bandwidth over = bandwidthOver(SweepPlan(c.design, c.sweep));
        expectSameBand(over.vswr2, planned.vswr2);
        expectSameBand(over.vswr1_5, planned.vswr1_5);
    }
}

TEST(BandDesigns, BlocksCoverEveryPointInOrder) {
    const Design d{{f0, {50, 30}, std::nullopt}, Load::seriesCircuit({60, -80}, f0), {50, 0}};
    const Sweep sweep{1e9, 3e9, 23};
    const SweepPlan plan(d, sweep);
    std::vector<Response> joined;
    std::size_t blocks = 0;
    respondInBlocks(
        plan,
        [&](std::span<const Response> block) {
            ++blocks;
            joined.insert(joined.end(), block.begin(), block.end());
        },
        5);
    EXPECT_EQ(blocks, 5u);
    const std::vector<Response> whole = respond(d, sweep);
    ASSERT_EQ(joined.size(), whole.size());
    for (std::size_t k = 0; k < whole.size(); ++k) {
        EXPECT_EQ(joined[k].fHz, whole[k].fHz);
        EXPECT_EQ(joined[k].zin, whole[k].zin);
    }
}

TEST(BandDesigns, RanksFollowTheBandOfVswr2AndKeepSweepsOnlyWhenAsked) {
    const Load load = Load::seriesCircuit({200, 0}, f0);
    std::vector<BandDesign> designs{
        {"none", {{f0, {50, 45}, std::nullopt}, load, {50, 0}}, {}, {}, {}},
        {"narrow", {{f0, {100, 450}, std::nullopt}, load, {50, 0}}, {}, {}, {}},
        {"wide", {{f0, {100, 90}, std::nullopt}, load, {50, 0}}, {}, {}, {}},
    };
    const Sweep sweep{1e9, 3e9, 401};
    const std::vector<double> f = frequencies(sweep);
    respondAndRank(designs, f, sweep, false, 1);
    EXPECT_FALSE(designs[0].rank);
    EXPECT_EQ(designs[1].rank, 2);
    EXPECT_EQ(designs[2].rank, 1);
    EXPECT_TRUE(designs[2].sweep.empty());
    const Bandwidth alone = designs[1].bandwidth;
    // The same bands on several threads, and with the sweeps kept.
    respondAndRank(designs, f, sweep, true, 3);
    EXPECT_EQ(designs[2].sweep.size(), f.size());
    EXPECT_EQ(designs[2].rank, 1);
    expectSameBand(designs[1].bandwidth.vswr2, alone.vswr2);
    expectSameBand(designs[1].bandwidth.vswr1_5, alone.vswr1_5);
}

}  // namespace
