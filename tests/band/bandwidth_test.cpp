// Sweeps and bandwidths: the quarter-wave transformer's textbook figures, a stub design's edges
// against their closed form, clipped and missing bands, tabulated data.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "band/sweep.h"

namespace {

using namespace mivok::band;

constexpr double f0 = 3e9;

// 10 Ohm to 50 Ohm through a quarter wave of sqrt(500) Ohm.
Design quarterWave(Load load = Load::seriesCircuit({10, 0}, f0)) {
    return {Transformer{f0, {std::sqrt(500.0), 90}, std::nullopt}, std::move(load), {50, 0}};
}

Bandwidth bandOver(const Design& d, const Sweep& s) {
    return bandwidth(d, respond(d, frequencies(s)));
}

// The lower edge of a quarter-wave transformer for the mismatch limit g, from the textbook
// formula cos(theta) = g / sqrt(1 - g^2) * 2 sqrt(Z0 ZL) / |ZL - Z0|.
double quarterWaveLowEdge(double g) {
    const double c = g / std::sqrt(1 - g * g) * 2 * std::sqrt(50.0 * 10.0) / 40.0;
    return std::acos(c) / (std::numbers::pi / 2) * f0;
}

TEST(Bandwidth, QuarterWaveTextbookFigures) {
    const Bandwidth b = bandOver(quarterWave(), defaultSweep(f0));
    ASSERT_TRUE(b.vswr1_5 && b.vswr2);
    EXPECT_NEAR(b.vswr1_5->lowHz / f0, 0.85342, 5e-6);
    EXPECT_NEAR(b.vswr1_5->highHz / f0, 1.14658, 5e-6);
    EXPECT_NEAR(b.vswr1_5->fraction, 0.29316, 5e-6);
    EXPECT_NEAR(b.vswr2->fraction, 0.5174, 5e-5);
    EXPECT_FALSE(b.vswr2->lowClipped || b.vswr2->highClipped);
    // And to far better than 1e-6 f0 against the closed form, whatever the step of the sweep.
    for (std::size_t n : {2u, 7u, 201u, 4001u}) {
        SCOPED_TRACE(n);
        const Bandwidth c = bandOver(quarterWave(), Sweep{0.5 * f0, 1.5 * f0, n});
        ASSERT_TRUE(c.vswr1_5 && c.vswr2);
        EXPECT_NEAR(c.vswr1_5->lowHz, quarterWaveLowEdge(0.2), 1e-7 * f0);
        EXPECT_NEAR(c.vswr1_5->highHz, 2 * f0 - quarterWaveLowEdge(0.2), 1e-7 * f0);
        EXPECT_NEAR(c.vswr2->lowHz, quarterWaveLowEdge(1.0 / 3), 1e-7 * f0);
        EXPECT_NEAR(c.vswr2->highHz, 2 * f0 - quarterWaveLowEdge(1.0 / 3), 1e-7 * f0);
    }
}

// A shorted quarter-wave stub across a matched load, then a line of the reference impedance
// (what circuit 21 gives for a load equal to Zd, with a line kept): the normalised stub
// susceptance b = -(Z0/Zs) cot(theta) gives |G| = |b| / sqrt(4 + b^2), so the band where
// |G| <= g ends where |cot theta| = (Zs/Z0) 2g / sqrt(1 - g^2).
TEST(Bandwidth, StubDesignEdgesAgainstTheirClosedForm) {
    const double zs = 35;
    const Design d{Transformer{f0, {50, 40}, Stub{StubKind::shorted, StubAt::load, zs, 90}},
                   Load::seriesCircuit({50, 0}, f0),
                   {50, 0}};
    const Bandwidth b = bandOver(d, Sweep{0.2 * f0, 1.8 * f0, 33});
    for (auto [band, vswr] : {std::pair{b.vswr2, 2.0}, std::pair{b.vswr1_5, 1.5}}) {
        SCOPED_TRACE(vswr);
        const double g = (vswr - 1) / (vswr + 1);
        const double low =
            std::atan(1 / (zs / 50 * 2 * g / std::sqrt(1 - g * g))) / (std::numbers::pi / 2) * f0;
        ASSERT_TRUE(band);
        EXPECT_NEAR(band->lowHz, low, 1e-7 * f0);
        EXPECT_NEAR(band->highHz, 2 * f0 - low, 1e-7 * f0);
        EXPECT_NEAR(band->fraction, (2 * f0 - 2 * low) / f0, 2e-7);
    }
}

TEST(Bandwidth, ClippedMissingAndOutsideTheSweep) {
    // A sweep inside the VSWR 2 band: both edges are the sweep's ends, and flagged.
    const Bandwidth narrow = bandOver(quarterWave(), Sweep{0.9 * f0, 1.2 * f0, 31});
    ASSERT_TRUE(narrow.vswr2 && narrow.vswr1_5);
    EXPECT_TRUE(narrow.vswr2->lowClipped && narrow.vswr2->highClipped);
    EXPECT_EQ(narrow.vswr2->lowHz, 0.9 * f0);
    EXPECT_EQ(narrow.vswr2->highHz, 1.2 * f0);
    // The VSWR 1.5 band (0.853 f0 to 1.147 f0) is clipped only below.
    EXPECT_TRUE(narrow.vswr1_5->lowClipped);
    EXPECT_FALSE(narrow.vswr1_5->highClipped);
    EXPECT_NEAR(narrow.vswr1_5->highHz, 2 * f0 - quarterWaveLowEdge(0.2), 1e-7 * f0);

    // f0 outside the sweep, f0 itself unmatched, or no mismatch defined: no band.
    EXPECT_FALSE(bandOver(quarterWave(), Sweep{1.1 * f0, 2 * f0, 11}).vswr2);
    const Design unmatched{
        Transformer{f0, {50, 90}, std::nullopt}, Load::seriesCircuit({10, 0}, f0), {50, 0}};
    const Bandwidth none = bandOver(unmatched, defaultSweep(f0));
    EXPECT_FALSE(none.vswr2 || none.vswr1_5);
    Design reactiveZd = quarterWave();
    reactiveZd.desiredInput = {0, 50};
    EXPECT_FALSE(bandOver(reactiveZd, defaultSweep(f0)).vswr2);
}

// Tabulated data: the edge is where |G| interpolated linearly between the two sweep points
// around it reaches the limit.
TEST(Bandwidth, TabulatedLoadInterpolatesTheMismatch) {
    std::vector<LoadPoint> points;
    for (double f : frequencies(Sweep{0.5 * f0, 1.5 * f0, 11})) {
        points.push_back({f, {10, 0}});
    }
    const Design d = quarterWave(Load::tabulated(points));
    const std::vector<Response> r = respond(d, frequencies(Sweep{0.5 * f0, 1.5 * f0, 11}));
    const std::optional<Band> b = bandWithin(d, r, 1.5);
    ASSERT_TRUE(b);
    // The points at 0.8 f0 and 0.9 f0 (indices 3 and 4) bracket the lower edge.
    const double g3 = *r[3].mismatch, g4 = *r[4].mismatch;
    ASSERT_GT(g3, 0.2);
    ASSERT_LE(g4, 0.2);
    EXPECT_NEAR(b->lowHz, r[4].fHz + (0.2 - g4) / (g3 - g4) * (r[3].fHz - r[4].fHz), 1e-6);
    // Interpolation is close to the true edge but not the root of the lumped model.
    EXPECT_NEAR(b->lowHz, quarterWaveLowEdge(0.2), 2e-3 * f0);
    EXPECT_GT(std::abs(b->lowHz - quarterWaveLowEdge(0.2)), 1e-6 * f0);
}

TEST(Sweep, PointsAndErrors) {
    const std::vector<double> f = frequencies(Sweep{1.8e9, 2.2e9, 401});
    ASSERT_EQ(f.size(), 401u);
    EXPECT_EQ(f.front(), 1.8e9);
    EXPECT_EQ(f.back(), 2.2e9);
    EXPECT_EQ(f[100], 1.8e9 + 100 * 0.4e9 / 400);
    EXPECT_EQ(defaultSweep(2e9).startHz, 1e9);
    EXPECT_EQ(defaultSweep(2e9).stopHz, 3e9);
    EXPECT_EQ(defaultSweep(2e9).points, 201u);

    struct Case {
        Sweep sweep;
        const char* error;
    };
    const Case cases[] = {
        {{1e9, 2e9, 2}, nullptr},
        {{0, 2e9, 1000000}, nullptr},
        {{2e9, 2e9, 11}, "STOP must be above START"},
        {{2e9, 1e9, 11}, "STOP must be above START"},
        {{1e9, 2e9, 1}, "N must be from 2 to 1000000"},
        {{1e9, 2e9, 1000001}, "N must be from 2 to 1000000"},
        {{-1e9, 2e9, 11}, "a frequency must not be negative"},
        {{1e9, INFINITY, 11}, "the frequencies must be finite"},
        {{NAN, 2e9, 11}, "the frequencies must be finite"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> e = sweepError(c.sweep);
        if (c.error) {
            EXPECT_EQ(e.value_or("(none)"), c.error);
        } else {
            EXPECT_FALSE(e) << *e;
        }
    }
}

}  // namespace
