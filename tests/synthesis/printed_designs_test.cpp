// Every design the synthesis shows, over a grid of round-number terminations, rebuilt from the
// values as the screen prints them: carried back through the printed line and stub, the load
// must arrive at the desired input within 1.1 times what the rounding of the printed values
// alone can move it. And every "No solution" of circuit 31 must be one: no length of a Zo line
// brings the load's conductance to Gi, which happens exactly when Gi*Zo lies outside 1/S..S,
// S the VSWR of the load on Zo.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "model/shown.h"
#include "synthesis/fixture.h"
#include "synthesis/solvers.h"

namespace mivok::synthesis {
namespace {

using Complex = std::complex<long double>;
using model::real;
using testing::stateTyped;
using testing::Typed;

// A one-decimal value as an F5.1 field prints it: the stored value when the field overflows.
struct Printed {
    long double value;
    bool fixed;  // printed to one decimal, so its last digit may be off by half a unit
};

Printed printed(real stored) {
    if (!(stored < 999.95f && stored > -99.95f)) {
        return {stored, false};
    }
    return {std::stold(model::testing::shown(stored, 1)), true};
}

// A length as the screen prints it: a length that rounds to 180.0 shows as 0.0.
Printed printedLength(real stored) {
    Printed length = printed(stored);
    if (length.fixed && length.value == 180) {
        length.value = 0;
    }
    return length;
}

long double radians(long double degrees) { return degrees * std::numbers::pi_v<long double> / 180; }

// The impedance seen through a lossless line Zo, bo (degrees) terminated in Z.
Complex throughLine(Complex Z, long double Zo, long double bo) {
    const long double c = std::cos(radians(bo));
    const long double s = std::sin(radians(bo));
    const Complex j(0, 1);
    return Zo * (Z * c + j * Zo * s) / (Zo * c + j * Z * s);
}

// Z with a stub Zs, bs in parallel, open or shorted at its far end.
Complex withStub(Complex Z, long double Zs, long double bs, bool shorted) {
    const long double c = std::cos(radians(bs));
    const long double s = std::sin(radians(bs));
    const Complex Y = shorted ? Complex(0, -c / (Zs * s)) : Complex(0, s / (Zs * c));
    return 1.0L / (1.0L / Z + Y);
}

enum class StubAt { none, load, input };

// One printed design: the values a person would build from.
struct Design {
    Printed Zo, bo, bs;
    long double Zs = 0;
    bool shorted = false;
    StubAt stubAt = StubAt::none;
    bool ZoGiven = false;  // circuit 31: the user gave Zo, so its rounding is not in question
};

Complex inputOf(const Design& design, Complex load, long double Zo, long double bo,
                long double bs) {
    if (design.stubAt == StubAt::load) {
        load = withStub(load, design.Zs, bs, design.shorted);
    }
    Complex in = throughLine(load, Zo, bo);
    if (design.stubAt == StubAt::input) {
        in = withStub(in, design.Zs, bs, design.shorted);
    }
    return in;
}

// The input of the design as printed lies as close to the desired input as 1.1 times the
// largest change that the +-0.05 corners of the printed values make. At a printed length of 0.0
// or 180.0 no line is built, and any Zo serves: the check takes |Zi|.
::testing::AssertionResult rebuildsInput(Design design, Complex load, Complex wanted) {
    if (design.bo.fixed && (design.bo.value == 0 || design.bo.value == 180)) {
        design.Zo = {std::abs(wanted), false};
    }
    const Complex shown = inputOf(design, load, design.Zo.value, design.bo.value, design.bs.value);
    const auto step = [](const Printed& p, int sign) {
        return p.fixed ? p.value + sign * 0.05L : p.value;
    };
    long double spread = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const int sZo = corner & 1 ? 1 : -1;
        const int sbo = corner & 2 ? 1 : -1;
        const int sbs = corner & 4 ? 1 : -1;
        const long double Zo = design.ZoGiven ? design.Zo.value : step(design.Zo, sZo);
        const Complex moved = inputOf(design, load, Zo, step(design.bo, sbo), step(design.bs, sbs));
        spread = std::max(spread, std::abs(moved - shown));
    }
    const long double error = std::abs(shown - wanted);
    if (error <= 1.1L * spread) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "Zo " << design.Zo.value << " bo " << design.bo.value << " bs " << design.bs.value
           << (design.shorted ? " shorted" : " open") << ": arrives at " << shown.real() << " + j"
           << shown.imag() << ", off by " << error << ", the corners move it " << spread;
}

// The VSWR of Z on a line of Zo.
long double vswr(Complex Z, long double Zo) {
    const long double gamma = std::abs((Z - Zo) / (Z + Zo));
    return (1 + gamma) / (1 - gamma);
}

struct Counts {
    int pairs = 0;
    int designs = 0;
    int noSolution31 = 0;
};

Complex impedanceOf(const model::Immittance& z) { return {z.R, z.X}; }

// The design of a screen with a stub, once for each kind of stub the screen offers.
void checkStubScreen(const model::DesignState& state, const StubScreen& screen, StubAt at,
                     bool ZoGiven, Counts& counts) {
    const Complex load = impedanceOf(state.dialogue.loadImmittance);
    const Complex wanted = impedanceOf(state.dialogue.inputImmittance);
    const real Zs = state.dialogue.Zs;
    const StubLengths lengths =
        stubLengths(screen.stubSusceptance, Zs, state.transformer.degPerRad);
    for (const bool shorted : {true, false}) {
        SCOPED_TRACE(shorted ? "shorted stub" : "open stub");
        Design design{printed(state.transformer.Zo),
                      printedLength(state.transformer.bo),
                      printedLength(shorted ? lengths.shorted : lengths.open),
                      Zs,
                      shorted,
                      at,
                      ZoGiven};
        EXPECT_TRUE(rebuildsInput(design, load, wanted));
        ++counts.designs;
    }
}

TEST(PrintedDesigns, RebuildTheInputOverAGridOfTerminations) {
    std::vector<Typed> terminations;
    for (const real R : {25.0f, 30.0f, 50.0f, 100.0f}) {
        for (const real X : {-40.0f, 0.0f, 30.0f, 40.0f}) {
            terminations.push_back({5, R, X});
        }
    }
    const real lineImpedances[] = {25, 50, 64, 100};
    Counts counts;
    for (const Typed& input : terminations) {
        for (const Typed& load : terminations) {
            SCOPED_TRACE(::testing::Message() << "input " << input.p << " + j" << input.q
                                              << ", load " << load.p << " + j" << load.q);
            ++counts.pairs;
            // The circuits in the order of the dialogue, on one state: circuit 22 starts from
            // the length that circuit 21 left.
            model::DesignState state = stateTyped(input, load);
            const Complex wanted = impedanceOf(state.dialogue.inputImmittance);
            const Complex loadZ = impedanceOf(state.dialogue.loadImmittance);
            solveCascadeLine(state);
            if (state.dialogue.solutionCount != 0) {
                SCOPED_TRACE("circuit 10");
                Design line{
                    printed(state.transformer.Zo), printedLength(state.transformer.bo), {0, false}};
                EXPECT_TRUE(rebuildsInput(line, loadZ, wanted));
                ++counts.designs;
            }
            state.dialogue.Zs = 50;
            StubScreen screen = solveLoadStub(state);
            if (state.dialogue.solutionCount != 0) {
                SCOPED_TRACE("circuit 21");
                checkStubScreen(state, screen, StubAt::load, false, counts);
            }
            state.dialogue.Zomin = 0;
            state.dialogue.Zomax = 0;
            applyZoLimitDefaults(state);
            screen = searchShortestLine(state);
            if (state.dialogue.solutionCount != 0) {
                SCOPED_TRACE("circuit 22");
                checkStubScreen(state, screen, StubAt::load, false, counts);
            }
            for (const real Zo : lineImpedances) {
                SCOPED_TRACE(::testing::Message() << "circuit 31, Zo " << Zo);
                state.transformer.Zo = Zo;
                screen = solveInputStub(state);
                if (state.dialogue.solutionCount == 0) {
                    ++counts.noSolution31;
                    const long double S = vswr(loadZ, Zo);
                    const long double GiZo =
                        static_cast<long double>(state.dialogue.inputImmittance.G) * Zo;
                    // Outside 1/S..S by more than rounding: a tangent case must not be missed.
                    EXPECT_TRUE(GiZo < (1 - 1e-6L) / S || GiZo > (1 + 1e-6L) * S)
                        << "Gi*Zo " << GiZo << ", 1/S " << 1 / S << ", S " << S;
                    continue;
                }
                checkStubScreen(state, screen, StubAt::input, true, counts);
                const StubScreen second = showLargerBoSolution(state);
                SCOPED_TRACE("circuit 32");
                checkStubScreen(state, second, StubAt::input, true, counts);
            }
        }
    }
    std::printf(
        "%d input and load pairs, %d line impedances for circuit 31: %d printed designs "
        "rebuilt, %d circuit-31 screens without solution confirmed\n",
        counts.pairs, static_cast<int>(std::size(lineImpedances)), counts.designs,
        counts.noSolution31);
}

}  // namespace
}  // namespace mivok::synthesis
