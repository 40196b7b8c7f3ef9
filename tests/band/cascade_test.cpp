// Cascades of lines and stubs: the same circuits as the transformer model give the same
// response, the chain of elements is taken from the input to the load, and the band's edges lie
// where |G| crosses the limit.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "band/cascade.h"
#include "band/sweep.h"

namespace mivok::band {
namespace {

constexpr double f0 = 2e9;

TEST(Cascade, AgreesWithTheTransformerModelForEveryCircuit) {
    struct Case {
        Transformer transformer;
        Cascade cascade;
    };
    const std::vector<Case> cases = {
        {{f0, {187.08, 25.066}, std::nullopt}, {f0, {{ElementKind::line, 187.08, 25.066}}}},
        {{f0, {91.3, 90}, Stub{StubKind::open, StubAt::load, 50, 158.2}},
         {f0, {{ElementKind::line, 91.3, 90}, {ElementKind::openStub, 50, 158.2}}}},
        {{f0, {50, 39.75}, Stub{StubKind::shorted, StubAt::input, 35, 34.2}},
         {f0, {{ElementKind::shortedStub, 35, 34.2}, {ElementKind::line, 50, 39.75}}}},
    };
    const std::vector<Load> loads = {Load::seriesCircuit({60, -80}, f0),
                                     Load::parallelRC(100, 1.2e-12), Load::seriesRL(60, 4e-9)};
    for (const Case& c : cases) {
        for (const Load& load : loads) {
            const Design d{c.transformer, load, {50, 0}};
            for (const double f : {0.3e9, 1.7e9, 2e9, 3.3e9}) {
                const Complex expected = inputImpedance(d, f);
                const PortState s = cascadeState(c.cascade, load, f);
                const Complex z = s.v / s.i;
                EXPECT_LT(std::abs(z - expected), 1e-9 * std::abs(expected)) << f;
                const SParameters a = transformerS(c.transformer, f);
                const SParameters b = cascadeS(c.cascade, f);
                EXPECT_LT(std::abs(a.s11 - b.s11), 1e-12);
                EXPECT_LT(std::abs(a.s21 - b.s21), 1e-12);
                EXPECT_LT(std::abs(a.s22 - b.s22), 1e-12);
            }
        }
    }
}

TEST(Cascade, ElementsRunFromTheInputToTheLoad) {
    // A quarter wave of 100 Ohm on 200 Ohm shows 50 Ohm; swapped with a 50 Ohm line after it the
    // order matters: the line at the load first turns 200 Ohm around the 50 Ohm circle.
    const Load load = Load::seriesCircuit({200, 0}, f0);
    const Cascade c{f0, {{ElementKind::line, 100, 90}, {ElementKind::line, 50, 0.0}}};
    const PortState s = cascadeState(c, load, f0);
    EXPECT_NEAR((s.v / s.i).real(), 50, 1e-9);
    const Cascade reversed{f0, {{ElementKind::line, 50, 45}, {ElementKind::line, 100, 90}}};
    const PortState r = cascadeState(reversed, load, f0);
    // 50 Ohm through 45 degrees of 50 Ohm stays 50 Ohm.
    EXPECT_NEAR(std::abs(r.v / r.i - Complex{50, 0}), 0, 1e-9);
    // An empty cascade is the load itself.
    const PortState bare = cascadeState({f0, {}}, load, f0);
    EXPECT_NEAR((bare.v / bare.i).real(), 200, 1e-12);
}

TEST(Cascade, OpensAndShortsAreLimitsNotFaults) {
    // A quarter-wave shorted stub is an open at f0; a half-wave open stub likewise; a stub of
    // length 0 shorted is a short: the input then shows |G| = 1.
    const Load load = Load::seriesCircuit({50, 0}, f0);
    for (const Element& stub :
         {Element{ElementKind::shortedStub, 50, 90}, Element{ElementKind::openStub, 50, 180}}) {
        const auto g = cascadeMismatch({f0, {stub}}, load, {50, 0}, f0);
        ASSERT_TRUE(g);
        EXPECT_NEAR(*g, 0, 1e-12);
    }
    const auto shorted =
        cascadeMismatch({f0, {{ElementKind::shortedStub, 50, 0}}}, load, {50, 0}, f0);
    ASSERT_TRUE(shorted);
    EXPECT_NEAR(*shorted, 1, 1e-12);
    // An open load through a quarter wave is a short.
    const Load open = Load::seriesCircuit({std::numeric_limits<double>::infinity(), 0}, f0);
    const PortState s = cascadeState({f0, {{ElementKind::line, 50, 90}}}, open, f0);
    EXPECT_LT(std::abs(s.v), 1e-12 * std::abs(s.i));
    EXPECT_FALSE(cascadeMismatch({f0, {}}, load, {0, 0}, f0));
}

TEST(CascadeBand, EdgesOfAQuarterWaveMatchTheClosedForm) {
    // 200 -> 50 Ohm by a quarter wave of 100 Ohm: |G| = 1/3 where
    // cos(theta) = 2 G sqrt(Z0 ZL) / (|ZL - Z0| sqrt(1 - G^2)).
    const Load load = Load::seriesCircuit({200, 0}, f0);
    const Cascade c{f0, {{ElementKind::line, 100, 90}}};
    const double g = 1.0 / 3;
    const double cosTheta = 2 * g * 100 / (150 * std::sqrt(1 - g * g));
    const double half = 1 - std::acos(cosTheta) / (std::acos(-1.0) / 2);
    const auto band = cascadeBand(c, load, {50, 0}, g, frequencies(defaultSweep(f0)));
    ASSERT_TRUE(band);
    EXPECT_NEAR(band->lowHz, f0 * (1 - half), 1e-6 * f0);
    EXPECT_NEAR(band->highHz, f0 * (1 + half), 1e-6 * f0);
    EXPECT_FALSE(band->lowClipped);
    // A matched line reaches both ends of the sweep; a mismatch at f0 has no band.
    const auto whole =
        cascadeBand({f0, {{ElementKind::line, 50, 30}}}, Load::seriesCircuit({50, 0}, f0), {50, 0},
                    g, frequencies(defaultSweep(f0)));
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->lowClipped && whole->highClipped);
    EXPECT_NEAR(whole->fraction, 1, 1e-12);
    EXPECT_FALSE(cascadeBand({f0, {}}, Load::seriesCircuit({500, 0}, f0), {50, 0}, g,
                             frequencies(defaultSweep(f0))));
    // Outside a tabulated load's data the mismatch is not a number, and not inside the band.
    const Load table = Load::tabulated({{1.9e9, {50, 0}}, {2.1e9, {50, 0}}});
    const auto clipped = cascadeBand({f0, {}}, table, {50, 0}, g, frequencies(defaultSweep(f0)));
    ASSERT_TRUE(clipped);
    EXPECT_NEAR(clipped->lowHz, 1.9e9, 1e-6 * f0);
    EXPECT_NEAR(clipped->highHz, 2.1e9, 1e-6 * f0);
    EXPECT_TRUE(std::isnan(worstMismatch({f0, {}}, table, {50, 0}, {1e9, 2e9})));
}

}  // namespace
}  // namespace mivok::band
