// The input-stub transformer designed with the loss of its lines: the HF antenna at the end of a
// cable, and the lossless design as the limit.

#include "media/design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

#include "media/medium.h"
#include "media/physical.h"

namespace {

using namespace mivok::media;

// An RG-58-class cable as its datasheet gives it: 50 Ohm, velocity factor 0.66, 4.3 dB/100 m at
// 10 MHz and 14.6 dB/100 m at 100 MHz.
Medium rg58() {
    auto parsed = parseMedium("cable:zo=50,vf=0.66,loss=4.3dB/100m@10MHz,14.6dB/100m@100MHz");
    EXPECT_TRUE(parsed.medium) << parsed.error;
    return parsed.medium.value_or(Medium{});
}

double vswr(Complex z, double z0) {
    const double g = std::abs((z - z0) / (z + z0));
    return (1 + g) / (1 - g);
}

struct Hf {
    double f0 = 14.2e6;
    Complex antenna{200, 100};
    double feedLength = 20;
    Medium cable = rg58();
    Propagation lossy = propagation(cable, 0, f0);
    Propagation ideal = lossless(lossy);

    InputStubProblem problem(const Propagation& p, StubEnd end) const {
        const Port feed = throughLine(p, feedLength, Port::impedance(antenna));
        return {feed.v / feed.i, {50, 0}, p, p, end};
    }
};

// Twenty metres of cable between the antenna (200 + j100 Ohm) and a line-and-shunt-stub
// transformer at 14.2 MHz: designed with the cable's loss the match is exact; the lossless
// design of the same hardware, built and measured with the loss, is not.
TEST(LossyInputStub, HfAntennaAtTheEndOfACable) {
    const Hf hf;
    for (StubEnd end : {StubEnd::shorted, StubEnd::open}) {
        SCOPED_TRACE(end == StubEnd::shorted ? "shorted stub" : "open stub");
        const auto withLoss = solveInputStub(hf.problem(hf.lossy, end));
        const auto without = solveInputStub(hf.problem(hf.ideal, end));
        ASSERT_EQ(withLoss.size(), 2U);
        ASSERT_EQ(without.size(), 2U);
        for (std::size_t k = 0; k < 2; ++k) {
            const InputStubSolution& a = withLoss[k];
            const InputStubSolution& b = without[k];
            EXPECT_LE(a.gamma, 1e-6);
            EXPECT_LE(
                std::abs(inputStubInput(hf.problem(hf.lossy, end), a.lineLength, a.stubLength) -
                         Complex(50, 0)),
                1e-6);
            // The lossless lengths built in the lossy cable.
            const Complex built =
                inputStubInput(hf.problem(hf.lossy, end), b.lineLength, b.stubLength);
            std::printf(
                "circuit %d %s: with loss line %.4f m stub %.4f m |G| %.2e; lossless "
                "line %.4f m stub %.4f m gives %.4f%+.4fj Ohm VSWR %.4f\n",
                31 + static_cast<int>(k), end == StubEnd::shorted ? "shorted" : "open",
                a.lineLength, a.stubLength, a.gamma, b.lineLength, b.stubLength, built.real(),
                built.imag(), vswr(built, 50));
            EXPECT_GT(vswr(built, 50), 1.6);
            EXPECT_LT(vswr(built, 50), 1.8);
        }
        if (end == StubEnd::shorted) {
            // Circuit 31: about 3.45 m of line and a 1.55 m shorted stub.
            EXPECT_NEAR(withLoss[0].lineLength, 3.45, 0.05);
            EXPECT_NEAR(withLoss[0].stubLength, 1.55, 0.05);
        }
    }
}

// Without loss the root find returns the closed-form design: input 50 Ohm, load 100 Ohm, a
// 50 Ohm line of 54.7356 or 125.2644 degrees and an open stub of -0.0141421 or +0.0141421 S.
TEST(LossyInputStub, LosslessLinesGiveTheClosedFormDesign) {
    const double f0 = 1e9;
    const double beta = 2 * std::numbers::pi * f0 / 299792458.0;
    const Propagation p{{0, beta}, {50, 0}};
    const auto found = solveInputStub({{100, 0}, {50, 0}, p, p, StubEnd::open});
    ASSERT_EQ(found.size(), 2U);
    const double degrees = 180 / std::numbers::pi * beta;
    const double s = std::sqrt(0.0002);
    EXPECT_NEAR(found[0].lineLength * degrees, 54.7356, 1e-4);
    EXPECT_NEAR(found[1].lineLength * degrees, 125.2644, 1e-4);
    EXPECT_NEAR(std::tan(found[0].stubLength * beta) / 50, -s, 1e-9);
    EXPECT_NEAR(std::tan(found[1].stubLength * beta) / 50, s, 1e-9);
    // A line of 100 Ohm cannot bring 100 Ohm to 20 mS.
    const Propagation high{{0, beta}, {100, 0}};
    EXPECT_TRUE(solveInputStub({{100, 0}, {50, 0}, high, p, StubEnd::open}).empty());
}

// A lossy stub brings conductance: the lengths found with the loss differ from the lossless
// ones, and the input is still exact on a lossy board line.
TEST(LossyInputStub, BoardLinesWithLoss) {
    auto parsed = parseMedium("microstrip:er=4.4,h=1.6mm,t=35um,tand=0.02,sigma=5.8e7");
    ASSERT_TRUE(parsed.medium) << parsed.error;
    const Medium& m = *parsed.medium;
    const double f0 = 2.4e9;
    const Synthesis w = synthesiseWidth(m, 50, f0, ZoBasis::quasiStatic);
    ASSERT_TRUE(w.ok()) << w.refusal;
    const Propagation p = propagation(m, w.width, f0);
    EXPECT_NE(p.zo.imag(), 0);
    const auto found = solveInputStub({{60, -80}, {50, 0}, p, p, StubEnd::shorted});
    ASSERT_EQ(found.size(), 2U);
    for (const auto& s : found) {
        EXPECT_LE(s.gamma, 1e-9);
        EXPECT_GT(s.lineLength, 0);
        EXPECT_GT(s.stubLength, 0);
    }
}
}  // namespace
