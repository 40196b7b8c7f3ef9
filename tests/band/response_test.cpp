// The frequency model of a design: load circuits, line and stub transformation over frequency,
// the mismatch against Zd, and the S-parameters of the transformer alone.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "band/network.h"

namespace {

using namespace mivok::band;

constexpr double f0 = 2e9;

Design design(Line line, std::optional<Stub> stub, Load load, Complex zd = {50, 0}) {
    return {Transformer{f0, line, stub}, std::move(load), zd};
}

void expectNear(Complex got, Complex want, double tol) {
    EXPECT_NEAR(got.real(), want.real(), tol * std::max(1.0, std::abs(want)));
    EXPECT_NEAR(got.imag(), want.imag(), tol * std::max(1.0, std::abs(want)));
}

TEST(LoadModel, CircuitsScaleWithFrequency) {
    const double w0 = 2 * std::numbers::pi * f0;
    struct Case {
        const char* what;
        Load load;
        double f;
        Complex z;
    };
    const Case cases[] = {
        {"R + C keeps Z at f0", Load::seriesCircuit({60, -80}, f0), f0, {60, -80}},
        {"R + C halves X at 2 f0", Load::seriesCircuit({60, -80}, f0), 2 * f0, {60, -40}},
        {"R + L doubles X at 2 f0", Load::seriesCircuit({30, 40}, f0), 2 * f0, {30, 80}},
        {"R alone", Load::seriesCircuit({75, 0}, f0), 3 * f0, {75, 0}},
        {"Rs + Ls", Load::seriesRL(25, 2e-9), f0, {25, w0 * 2e-9}},
        // 1 / (1/50 + j 0.02) = 25 - 25j, with Cp = 0.02 / w0.
        {"Rp || Cp", Load::parallelRC(50, 0.02 / w0), f0, {25, -25}},
        {"Rp || Cp at 0 Hz", Load::parallelRC(50, 0.02 / w0), 0, {50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(c.load.impedance(c.f), c.z, 1e-12);
    }
    // A series capacitor at 0 Hz, and an infinite resistance, are open circuits.
    EXPECT_TRUE(std::isinf(Load::seriesCircuit({60, -80}, f0).impedance(0).real()));
    EXPECT_TRUE(std::isinf(Load::seriesCircuit({std::numeric_limits<double>::infinity(), 0}, f0)
                               .impedance(f0)
                               .real()));
}

TEST(LoadModel, TabulatedPointsInterpolateAndEndAtTheirRange) {
    const Load load = Load::tabulated({{1e9, {50, 10}}, {2e9, {70, -10}}, {3e9, {90, 0}}});
    expectNear(load.impedance(1.5e9), {60, 0}, 1e-12);
    expectNear(load.impedance(3e9), {90, 0}, 1e-12);
    EXPECT_TRUE(std::isnan(load.impedance(0.5e9).real()));
    EXPECT_TRUE(std::isnan(load.impedance(3.1e9).real()));
    ASSERT_TRUE(load.range());
    EXPECT_EQ(load.range()->first, 1e9);
    EXPECT_EQ(load.range()->second, 3e9);
    EXPECT_FALSE(load.lumped());
}

// The input impedance against the lossless line formula, evaluated here on its own.
TEST(Response, LineAndStubsFollowTheClosedForm) {
    const Complex j{0, 1};
    const Complex zl{60, -80};
    const double zo = 70, bo = 39.75, zs = 45, bs = 124.19;
    for (double f : {0.5 * f0, f0, 1.37 * f0}) {
        SCOPED_TRACE(f);
        const Load load = Load::seriesCircuit(zl, f0);
        const Complex zlf = load.impedance(f);
        const double t = std::tan(bo * f / f0 * std::numbers::pi / 180);
        const double ts = std::tan(bs * f / f0 * std::numbers::pi / 180);
        auto line = [&](Complex z) { return zo * (z + j * zo * t) / (zo + j * z * t); };
        const Complex yOpen = j * ts / zs;
        const Complex yShort = -j / (zs * ts);

        expectNear(inputImpedance(design({zo, bo}, std::nullopt, load), f), line(zlf), 1e-12);
        expectNear(
            inputImpedance(design({zo, bo}, Stub{StubKind::open, StubAt::load, zs, bs}, load), f),
            line(1.0 / (1.0 / zlf + yOpen)), 1e-12);
        expectNear(inputImpedance(
                       design({zo, bo}, Stub{StubKind::shorted, StubAt::input, zs, bs}, load), f),
                   1.0 / (1.0 / line(zlf) + yShort), 1e-12);
    }
}

TEST(Response, MismatchReturnLossAndVswr) {
    // A 100 Ohm load seen through a matched 50 Ohm line: |G| = 1/3 against 50 Ohm at any f.
    const Design d = design({50, 33}, std::nullopt, Load::seriesCircuit({100, 0}, f0));
    const Response r = respond(d, 1.3 * f0);
    ASSERT_TRUE(r.mismatch && r.returnLossDb && r.vswr);
    EXPECT_NEAR(*r.mismatch, 1.0 / 3, 1e-15);
    EXPECT_NEAR(*r.returnLossDb, 20 * std::log10(3.0), 1e-12);
    EXPECT_NEAR(*r.vswr, 2, 1e-14);

    // Against a complex Zd the mismatch is |Z - Zd| / |Z + Zd*|: 0 where Z equals Zd, and for
    // Z = Zd* it is |2jX| / |2Z|.
    const Load z = Load::seriesCircuit({100, 50}, f0);
    EXPECT_NEAR(*respond(design({50, 0}, std::nullopt, z, {100, 50}), f0).mismatch, 0, 1e-15);
    EXPECT_NEAR(*respond(design({50, 0}, std::nullopt, z, {100, -50}), f0).mismatch,
                100 / std::abs(Complex{200, 100}), 1e-15);

    // A short behind a lossless line reflects everything: VSWR infinite, return loss 0 dB.
    const Response shorted =
        respond(design({50, 20}, std::nullopt, Load::seriesCircuit({0, 0}, f0)), f0);
    EXPECT_NEAR(*shorted.mismatch, 1, 1e-15);
    EXPECT_TRUE(std::isinf(*shorted.vswr));

    // No mismatch is defined for a desired input without a positive real part.
    for (Complex zd : {Complex{0, 50}, Complex{-10, 0}}) {
        const Response none =
            respond(design({50, 20}, std::nullopt, Load::seriesCircuit({50, 0}, f0), zd), f0);
        EXPECT_FALSE(none.mismatch || none.returnLossDb || none.vswr);
    }
}

// An open stub of a quarter wave at f0 shorts its end of the line: the input is then a short
// (stub at the input) or the line's own shorted input (stub at the load), never a NaN.
TEST(Response, QuarterWaveOpenStubIsAShortAtF0) {
    const Load load = Load::seriesCircuit({60, -80}, f0);
    const Complex atInput =
        inputImpedance(design({50, 30}, Stub{StubKind::open, StubAt::input, 50, 90}, load), f0);
    EXPECT_NEAR(std::abs(atInput), 0, 1e-12);
    const Complex atLoad =
        inputImpedance(design({50, 30}, Stub{StubKind::open, StubAt::load, 50, 90}, load), f0);
    expectNear(atLoad, {0, 50 * std::tan(std::numbers::pi / 6)}, 1e-12);
    // A shorted half-wave stub likewise, and a quarter-wave line turns that short into an open.
    const Complex open =
        inputImpedance(design({50, 90}, Stub{StubKind::shorted, StubAt::load, 50, 180}, load), f0);
    EXPECT_GT(std::abs(open), 1e12);
}

TEST(SParameters, MatchedLineAndShortingStub) {
    const Transformer line{f0, {50, 60}, std::nullopt};
    const SParameters s = transformerS(line, 1.5 * f0);
    expectNear(s.s11, 0, 1e-15);
    expectNear(s.s22, 0, 1e-15);
    expectNear(s.s21, std::polar(1.0, -90 * std::numbers::pi / 180), 1e-15);

    const Transformer shorting{f0, {50, 60}, Stub{StubKind::open, StubAt::input, 50, 90}};
    const SParameters t = transformerS(shorting, f0);
    expectNear(t.s11, -1, 1e-12);
    expectNear(t.s21, 0, 1e-12);
    EXPECT_NEAR(std::abs(t.s22), 1, 1e-12);
}

// For any lossless reciprocal 2-port the matrix is unitary, and the input reflection with a load
// follows from it by the terminated 2-port formula.
TEST(SParameters, UnitaryAndConsistentWithTheTerminatedInput) {
    const Load load = Load::seriesCircuit({60, -80}, f0);
    const Transformer designs[] = {
        {f0, {70, 39.75}, std::nullopt},
        {f0, {105.65, 32.49}, Stub{StubKind::open, StubAt::load, 50, 20.4}},
        {f0, {50, 125.26}, Stub{StubKind::shorted, StubAt::input, 35, 144.7}},
    };
    for (const Transformer& t : designs) {
        for (double f : {0.6 * f0, f0, 1.45 * f0}) {
            for (double ref : {50.0, 75.0}) {
                const SParameters s = transformerS(t, f, ref);
                EXPECT_NEAR(std::norm(s.s11) + std::norm(s.s21), 1, 1e-12);
                EXPECT_NEAR(std::norm(s.s22) + std::norm(s.s12), 1, 1e-12);
                expectNear(s.s11 * std::conj(s.s12) + s.s21 * std::conj(s.s22), 0, 1e-12);
                const Complex zl = load.impedance(f);
                const Complex gl = (zl - ref) / (zl + ref);
                const Complex want = s.s11 + s.s12 * s.s21 * gl / (1.0 - s.s22 * gl);
                expectNear(inputReflection(Design{t, load, {50, 0}}, f, ref), want, 1e-12);
            }
        }
    }
}

}  // namespace
