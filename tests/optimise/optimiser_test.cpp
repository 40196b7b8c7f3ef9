// The designs chosen for the band, on three loads: a resonant load measured as a Touchstone file,
// a typed complex load, and a real load. The goals are properties of the printed (rounded)
// designs' bands.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "commands/response.h"
#include "optimise/optimiser.h"
#include "touchstone/touchstone.h"

namespace mivok::optimise {
namespace {

// A series R-L-C, R = 20 Ohm, Q = 6, resonant at 1.1 GHz, 401 points from 0.5 to 1.5 GHz.
Load resonantLoad() {
    const auto read = touchstone::readOnePortFile(MIVOK_SOURCE_DIR
                                                  "/tests/data/touchstone/series_rlc_q6_1g1.s1p");
    EXPECT_TRUE(read.data) << read.error;
    return commands::fileLoadModel(*read.data);
}

Options optionsFor(double f0Hz, const Load& load) {
    Options o;
    o.f0Hz = f0Hz;
    o.goal = defaultGoal(f0Hz, load);
    return o;
}

const Result& named(const std::vector<Result>& results, const std::string& name) {
    for (const Result& r : results) {
        if (r.topology == name) {
            return r;
        }
    }
    ADD_FAILURE() << "no design " << name;
    return results.front();
}

// Every printed value is on the resolution's grid and inside the limits and lengths.
void expectPrinted(const Result& r, const Options& o) {
    for (const Element& e : r.cascade.elements) {
        EXPECT_NEAR(e.zo * 10, std::round(e.zo * 10), 1e-6) << r.topology;
        EXPECT_NEAR(e.deg * 10, std::round(e.deg * 10), 1e-6) << r.topology;
        EXPECT_GE(e.deg, 0) << r.topology;
        EXPECT_LT(e.deg, 180) << r.topology;
        if (r.optimised) {
            EXPECT_GE(e.zo, o.limits.zoMin) << r.topology;
            EXPECT_LE(e.zo, o.limits.zoMax) << r.topology;
        }
    }
}

TEST(DesignsForBand, ResonantLoadReachesAThirdOfF0AndSixtyPercentOfBodeFano) {
    const double f0 = 1e9;
    const Load load = resonantLoad();
    const Options o = optionsFor(f0, load);
    const auto fit = fitResonance(load, f0, o.goal.zd, {o.goal.sweep.startHz, o.goal.sweep.stopHz});
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind, FitKind::series);
    EXPECT_TRUE(fit->close);
    EXPECT_NEAR(fit->r, 20, 1e-6);
    EXPECT_NEAR(*fit->resonanceHz, 1.1e9, 1e5);
    EXPECT_NEAR(fit->q, 6, 1e-3);
    // pi / (Q0 ln 3), Q0 = w0 L / R at 1 GHz: 524 MHz, 52.4 % of f0.
    EXPECT_NEAR(*bodeFanoBound(*fit, f0, 1.0 / 3), 0.524, 0.001);

    const std::vector<Result> results = designsForBand(load, o, fit);
    ASSERT_FALSE(results.empty());
    const Result& best = results.front();
    ASSERT_TRUE(best.nominal.band);
    EXPECT_GE(best.nominal.band->fraction, 0.33) << best.topology;
    ASSERT_TRUE(best.bodeFanoFraction);
    EXPECT_GE(*best.bodeFanoFraction, 0.60);
    EXPECT_LE(*best.bodeFanoFraction, 1.0);
    for (std::size_t k = 1; k < results.size(); ++k) {
        EXPECT_GE(results[k - 1].nominal.value, results[k].nominal.value);
    }
    for (const Result& r : results) {
        expectPrinted(r, o);
        // Scored as printed: the band is that of the rounded values themselves.
        const Score again = score(r.cascade, load, o.goal);
        EXPECT_EQ(again.value, r.nominal.value) << r.topology;
    }
    // Today's best of the fixed circuits on this file is 11.5 %; every optimised topology with a
    // stub does better.
    EXPECT_GE(named(results, "double-stub").nominal.band->fraction, 0.33);
}

TEST(DesignsForBand, TypedComplexLoadWithAFreeLineImpedanceAtTheInputStub) {
    const double f0 = 2e9;
    const Load load = Load::seriesCircuit({60, -80}, f0);
    const Options o = optionsFor(f0, load);
    const Result r = optimiseTopology(Topology::stubAtInput, load, o);
    ASSERT_TRUE(r.nominal.band);
    EXPECT_GE(r.nominal.band->fraction, 0.70);
    expectPrinted(r, o);
    // A series R-C: the bound is for a band centred on f0.
    const auto fit = fitResonance(load, f0, o.goal.zd, {o.goal.sweep.startHz, o.goal.sweep.stopHz});
    ASSERT_TRUE(fit);
    EXPECT_TRUE(fit->close);
    EXPECT_FALSE(fit->l);
    ASSERT_TRUE(fit->c);
    EXPECT_NEAR(*fit->c, 1 / (2 * 3.14159265358979323846 * f0 * 80), 1e-18);
    EXPECT_TRUE(bodeFanoBound(*fit, f0, 1.0 / 3));
}

TEST(DesignsForBand, RealLoadBinomialBandsGrowWithTheSections) {
    // 10 -> 50 Ohm, VSWR <= 1.5, Zo limits 5 to 150: the exact cascades' bands.
    const double f0 = 1e9;
    const Load load = Load::seriesCircuit({10, 0}, f0);
    Options o = optionsFor(f0, load);
    o.goal.vswr = 1.5;
    o.limits.zoMin = 5;
    // Unrounded, the small-reflection design gives 29.3 / 63.4 / 83.2 / 96.5 % for N = 1 to 4,
    // the exact (maximally flat) cascade the same for N = 2 and a little more above. (Rounded to
    // 0.1 Ohm the small-reflection bands move by up to half a percent: 64.0 / 82.9 / 96.8 %.)
    const double expected[2][4] = {{0.293, 0.634, 0.832, 0.965}, {0.293, 0.634, 0.837, 0.972}};
    o.resolution = {0, 0};
    for (const Synthesis synthesis : {Synthesis::smallReflection, Synthesis::exact}) {
        o.synthesis = synthesis;
        const std::size_t row = synthesis == Synthesis::exact ? 1 : 0;
        for (int n = 1; n <= 4; ++n) {
            const Result r = closedMultiSection(Taper::binomial, n, load, o);
            ASSERT_TRUE(r.nominal.band) << n;
            EXPECT_NEAR(r.nominal.band->fraction, expected[row][n - 1], 0.0005) << n;
            EXPECT_TRUE(r.outsideZo.empty()) << n;
        }
    }
    // With the default limits the first sections lie below 15 Ohm: listed, not dropped.
    Options narrow = optionsFor(f0, load);
    narrow.goal.vswr = 1.5;
    const Result r = closedMultiSection(Taper::binomial, 3, load, narrow);
    ASSERT_FALSE(r.outsideZo.empty());
    EXPECT_LT(r.outsideZo.front(), 15);
    // A resistor has no Bode-Fano limit.
    const auto fit = fitResonance(load, f0, o.goal.zd, {5e8, 1.5e9});
    ASSERT_TRUE(fit);
    EXPECT_FALSE(bodeFanoBound(*fit, f0, 0.2));
}

TEST(DesignsForBand, GivenBandMaximisesTheWorstReturnLoss) {
    const double f0 = 1e9;
    const Load load = resonantLoad();
    Options o = optionsFor(f0, load);
    o.goal.bandHz = std::pair{0.9e9, 1.1e9};
    const Result r = optimiseTopology(Topology::doubleStub, load, o);
    ASSERT_TRUE(r.nominal.worstMismatch);
    // Better than VSWR 2 over the whole 20 % band.
    EXPECT_LT(*r.nominal.worstMismatch, 1.0 / 3);
    EXPECT_EQ(r.nominal.value, -*r.nominal.worstMismatch);
}

TEST(DesignsForBand, SameInputSameDesigns) {
    const double f0 = 1e9;
    const Load load = resonantLoad();
    Options o = optionsFor(f0, load);
    o.tolerance = Tolerance{};
    const Result a = optimiseTopology(Topology::steppedLine, load, o);
    const Result b = optimiseTopology(Topology::steppedLine, load, o);
    ASSERT_EQ(a.cascade.elements.size(), b.cascade.elements.size());
    for (std::size_t k = 0; k < a.cascade.elements.size(); ++k) {
        EXPECT_EQ(a.cascade.elements[k].zo, b.cascade.elements[k].zo);
        EXPECT_EQ(a.cascade.elements[k].deg, b.cascade.elements[k].deg);
    }
    // The corners are no better than the nominal design.
    ASSERT_TRUE(a.corners);
    EXPECT_LE(a.corners->value, a.nominal.value);
}

TEST(BodeFano, ParallelResonanceIsFittedAsOne) {
    // Rp = 200 Ohm, Cp = 2 pF, Lp resonating at 1 GHz, tabulated around it.
    const double f0 = 1e9, rp = 200, cp = 2e-12;
    const double w0 = 2 * 3.14159265358979323846 * f0;
    const double lp = 1 / (w0 * w0 * cp);
    const Load load = Load::tabulated(
        [=](double f) {
            const double w = 2 * 3.14159265358979323846 * f;
            return 1.0 / Complex{1 / rp, w * cp - 1 / (w * lp)};
        },
        0.5e9, 1.5e9);
    const auto fit = fitResonance(load, f0, {50, 0}, {0.5e9, 1.5e9});
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind, FitKind::parallel);
    EXPECT_TRUE(fit->close);
    EXPECT_NEAR(fit->q, w0 * cp * rp, 1e-3);
    EXPECT_NEAR(*bodeFanoBound(*fit, f0, 1.0 / 3),
                3.14159265358979323846 / (fit->q * std::log(3.0)), 1e-4);
    // Two resonances are not one.
    const Load twin = Load::tabulated(
        [=](double f) {
            const double w = 2 * 3.14159265358979323846 * f;
            const double w1 = 2 * 3.14159265358979323846 * 0.7e9;
            return Complex{20, w * 1e-8 - 1 / (w * 1e-8 * w1 * w1 / w0 / w0 * 0 + w * 2e-12)} +
                   1.0 / Complex{1 / rp, w * cp - 1 / (w * lp * 0.5)};
        },
        0.5e9, 1.5e9);
    const auto bad = fitResonance(twin, f0, {50, 0}, {0.5e9, 1.5e9});
    if (bad) {
        EXPECT_FALSE(bad->close);
    }
}

}  // namespace
}  // namespace mivok::optimise
