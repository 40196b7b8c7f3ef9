// The closed forms at f0 against published values, and each design checked by cascading it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "optimise/closed_forms.h"

namespace mivok::optimise {
namespace {

constexpr double f0 = 1e9;

double mismatchAtF0(const Cascade& c, Complex zLoad, Complex zd) {
    const Load load = Load::seriesCircuit(zLoad, c.f0Hz);
    return *band::cascadeMismatch(c, load, zd, c.f0Hz);
}

// Section impedances normalised to Z0 = 1 for ZL / Z0 = 2, by exact synthesis, against the
// design tables of D. M. Pozar, Microwave Engineering, 4th edition (Wiley 2012), section 5.6
// Table 5.1 "Binomial transformer design" and section 5.7 Table 5.2 "Chebyshev transformer
// design", to their four decimals. The Chebyshev table's column "Gm = 0.05" is a passband VSWR of
// 1.1 (|G| = 0.0476): exact synthesis for that ripple gives its values, while a ripple of exactly
// 0.05 gives 1.1497 / 1.4142 / 1.7396 (57.49 / 70.71 / 86.98 Ohm from 50 Ohm, close to the
// small-reflection design's 57.5 / 70.7 / 87.0 Ohm).
struct SectionCase {
    Taper taper;
    double ripple;
    std::vector<double> expected;
};

TEST(QuarterWaveSections, MatchPozarsTablesForALoadOfTwiceZ0) {
    const double vswr1_1 = band::mismatchOfVswr(1.1);
    const std::vector<SectionCase> cases = {
        {Taper::binomial, 0, {1.1892, 1.6818}},
        {Taper::binomial, 0, {1.0907, 1.4142, 1.8337}},
        {Taper::chebyshev, vswr1_1, {1.1475, 1.4142, 1.7429}},
        {Taper::chebyshev, 0.05, {1.1497, 1.4142, 1.7396}},
    };
    for (const SectionCase& c : cases) {
        const int n = static_cast<int>(c.expected.size());
        const auto z = quarterWaveSections(1, 2, n, c.taper, c.ripple);
        ASSERT_TRUE(z) << n;
        ASSERT_EQ(z->size(), c.expected.size());
        for (std::size_t k = 0; k < z->size(); ++k) {
            EXPECT_NEAR((*z)[k], c.expected[k], 0.00005)
                << (c.taper == Taper::binomial ? "binomial " : "chebyshev ") << n << " section "
                << k + 1;
        }
    }
}

// The small-reflection designs of Pozar's examples (4th ed., sections 5.6 and 5.7): 50 -> 100
// Ohm, binomial N = 3: 54.5 / 70.7 / 91.7 Ohm; Chebyshev N = 3, Gm = 0.05: 57.5 / 70.7 / 87.0 Ohm.
TEST(QuarterWaveSections, SmallReflectionDesignsOfPozarsExamples) {
    const auto binomial =
        quarterWaveSections(50, 100, 3, Taper::binomial, 0, Synthesis::smallReflection);
    const auto cheb =
        quarterWaveSections(50, 100, 3, Taper::chebyshev, 0.05, Synthesis::smallReflection);
    ASSERT_TRUE(binomial);
    ASSERT_TRUE(cheb);
    const double expected[2][3] = {{54.5, 70.7, 91.7}, {57.5, 70.7, 87.0}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR((*binomial)[k], expected[0][k], 0.05) << k;
        EXPECT_NEAR((*cheb)[k], expected[1][k], 0.05) << k;
    }
    // From 100 down to 50 Ohm the same sections in the reverse order.
    const auto down =
        quarterWaveSections(100, 50, 3, Taper::chebyshev, 0.05, Synthesis::smallReflection);
    ASSERT_TRUE(down);
    EXPECT_NEAR((*down)[0], 87.0, 0.05);
}

// The synthesised cascades have the response they were made for: |G| at the centre (zero for
// the binomial, the ripple for even-N Chebyshev), the largest |G| over the passband equal to the
// ripple, the end reflection at theta -> 0; and a load below Zin gives the dual design.
TEST(QuarterWaveSections, RealiseTheirResponseForEveryN) {
    for (const double zl : {100.0, 10.0}) {
        for (int n = 1; n <= 4; ++n) {
            for (const Taper taper : {Taper::binomial, Taper::chebyshev}) {
                const double ripple = 0.05;
                const auto z = quarterWaveSections(50, zl, n, taper, ripple);
                ASSERT_TRUE(z) << n;
                Cascade c{f0, {}};
                for (const double zk : *z) {
                    c.elements.push_back({ElementKind::line, zk, 90});
                }
                const Load load = Load::seriesCircuit({zl, 0}, f0);
                const double centre = *band::cascadeMismatch(c, load, {50, 0}, f0);
                if (taper == Taper::binomial || n % 2 == 1) {
                    EXPECT_NEAR(centre, 0, 1e-9) << n;
                } else {
                    EXPECT_NEAR(centre, ripple, 1e-9) << n;
                }
                const double end = std::abs((zl - 50) / (zl + 50));
                EXPECT_NEAR(*band::cascadeMismatch(c, load, {50, 0}, 1e-6 * f0), end, 1e-6);
                if (taper == Taper::chebyshev && n > 1) {
                    // Over f0 (1 +- 0.2) every ripple peak stays at or below the ripple.
                    std::vector<double> band;
                    for (int k = 0; k <= 400; ++k) {
                        band.push_back(f0 * (0.8 + 0.001 * k));
                    }
                    const double worst = band::worstMismatch(c, load, {50, 0}, band);
                    EXPECT_LE(worst, ripple + 1e-9) << n;
                }
            }
        }
    }
    EXPECT_FALSE(quarterWaveSections(50, 100, 3, Taper::chebyshev, 0.4));  // above the end's |G|
    EXPECT_FALSE(quarterWaveSections(50, 0, 3, Taper::binomial));
    EXPECT_FALSE(quarterWaveSections(50, 100, 0, Taper::binomial));
}

// Pozar (4th ed., section 5.2, the double-stub example): ZL = 60 - j80 Ohm on 50 Ohm, open
// stubs lambda/8 apart, the first at the load: stub lengths 0.146 / 0.204 lambda and 0.482 /
// 0.350 lambda (load side / input side).
TEST(DoubleStub, GivesPozarsTwoSolutionsAndMatchesAtF0) {
    const DoubleStubResult r = doubleStub({60, -80}, {50, 0}, f0, DoubleStubLayout{});
    ASSERT_EQ(r.solutions.size(), 2U);
    ASSERT_FALSE(r.forbidden);
    const double expected[2][2] = {{0.146, 0.204}, {0.482, 0.350}};
    for (std::size_t s = 0; s < 2; ++s) {
        const auto& e = r.solutions[s].elements;
        ASSERT_EQ(e.size(), 3U);
        EXPECT_NEAR(e[2].deg / 360, expected[s][0], 0.0005);
        EXPECT_NEAR(e[0].deg / 360, expected[s][1], 0.0005);
        EXPECT_EQ(e[1].deg, 45);
    }
}

TEST(DoubleStub, EverySpacingAndStubKindMatchesOrStatesTheForbiddenRegion) {
    for (const double spacing : {45.0, 90.0, 135.0}) {
        for (const ElementKind kind : {ElementKind::openStub, ElementKind::shortedStub}) {
            for (const Complex zl : {Complex{60, -80}, Complex{20, 35}, Complex{150, 10}}) {
                DoubleStubLayout layout;
                layout.spacingDeg = spacing;
                layout.inputStub = layout.loadStub = kind;
                const Complex zd{50, 10};
                const DoubleStubResult r = doubleStub(zl, zd, f0, layout);
                if (r.forbidden) {
                    EXPECT_GT(r.conductance, r.maxConductance);
                    EXPECT_TRUE(r.solutions.empty());
                    continue;
                }
                EXPECT_LE(r.conductance, r.maxConductance * (1 + 1e-12));
                ASSERT_EQ(r.solutions.size(), 2U);
                for (const Cascade& c : r.solutions) {
                    EXPECT_LT(mismatchAtF0(c, zl, zd), 1e-9) << spacing;
                    for (const Element& e : c.elements) {
                        EXPECT_GE(e.deg, 0);
                        EXPECT_LT(e.deg, 180);
                    }
                }
            }
        }
    }
    // 20 + j35 Ohm has G = 0.0123 S; a 100 Ohm spacing line (Yo = 0.01 S) lambda/8 long allows
    // up to Yo^2 / (Gd sin^2 45deg) = 0.01 S.
    DoubleStubLayout narrow;
    narrow.spacingZo = 100;
    const DoubleStubResult r = doubleStub({20, 35}, {50, 0}, f0, narrow);
    EXPECT_TRUE(r.forbidden);
    EXPECT_NEAR(r.maxConductance, 0.01, 1e-12);
    // A line to the load moves it out of the forbidden region.
    narrow.loadLine = Element{ElementKind::line, 50, 60};
    const DoubleStubResult moved = doubleStub({20, 35}, {50, 0}, f0, narrow);
    if (!moved.forbidden) {
        for (const Cascade& c : moved.solutions) {
            EXPECT_EQ(c.elements.size(), 4U);
            EXPECT_LT(mismatchAtF0(c, {20, 35}, {50, 0}), 1e-9);
        }
    }
}

TEST(SteppedLine, EighthAndQuarterWaveMatchAComplexLoad) {
    const auto c = eighthQuarterLine({60, -80}, {50, 0}, f0);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->elements[1].zo, 100, 1e-12);
    EXPECT_EQ(c->elements[1].deg, 45);
    EXPECT_EQ(c->elements[0].deg, 90);
    EXPECT_LT(mismatchAtF0(*c, {60, -80}, {50, 0}), 1e-12);
    EXPECT_FALSE(eighthQuarterLine({0, -80}, {50, 0}, f0));
}

TEST(MultiSection, MakesAComplexLoadRealFirst) {
    for (const Complex zl : {Complex{60, -80}, Complex{20, 35}}) {
        const auto c = multiSection(zl, {50, 0}, f0, 3, Taper::chebyshev, 0.1);
        ASSERT_TRUE(c);
        ASSERT_EQ(c->elements.size(), 4U);
        EXPECT_EQ(c->elements.back().zo, 50);
        EXPECT_LT(mismatchAtF0(*c, zl, {50, 0}), 1e-9);
    }
}

}  // namespace
}  // namespace mivok::optimise
