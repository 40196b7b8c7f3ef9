// The designs of `mivok design`, computed in the process: every printed design must really
// match (the input impedance its printed values give, worked out in double, against the desired
// input), the road of the dialogue must be kept whichever circuits are asked for, and a load
// that no lossless transformer can match gets no design.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "commands/analyze.h"
#include "commands/design.h"

namespace {

using namespace mivok::commands;

DesignCase caseFor(Termination input, Termination load, std::optional<double> frequencyHz = {}) {
    DesignCase c;
    c.input = input;
    c.inputTyped = {input.format, input.p, input.q};
    c.loadTyped = {load.format, load.p, load.q};
    c.frequencyHz = frequencyHz;
    const auto fGHz = static_cast<mivok::model::real>(frequencyHz ? *frequencyHz / 1e9 : 0);
    mivok::model::toImmittance(load.p, load.q, load.format, fGHz, c.loadImmittance);
    c.load = {c.loadImmittance.R, c.loadImmittance.X};
    return c;
}

std::vector<int> circuitsOf(const DesignOutcome& o) {
    std::vector<int> out;
    for (const Design& d : o.designs) {
        out.push_back(d.circuit);
    }
    return out;
}

std::vector<int> noSolutionOf(const DesignOutcome& o) {
    std::vector<int> out;
    for (const NoSolution& n : o.noSolution) {
        out.push_back(n.circuit);
    }
    return out;
}

TEST(Design, EveryPrintedDesignMatchesTheLoadToTheInput) {
    struct Case {
        const char* name;
        Termination input;
        Termination load;
        std::optional<double> f;
    };
    const Case cases[] = {
        {"textbook 60-j80 into 50", {5, 50, 0}, {5, 60, -80}, {}},
        {"quarter wave 100 into 50", {5, 50, 0}, {5, 100, 0}, {}},
        {"complex input 25-j10 from 75+j30", {5, 25, -10}, {5, 75, 30}, {}},
        {"Cp load 100 Ohm || 3.3 pF at 1 GHz", {5, 50, 0}, {7, 100, 3.3f}, 1e9},
        {"Ls load 20 Ohm + 4.7 nH at 2.4 GHz", {5, 50, 0}, {8, 20, 4.7f}, 2.4e9},
        {"S11 in dB", {5, 50, 0}, {1, -6, 120}, {}},
    };
    for (const Case& c : cases) {
        const DesignOutcome o = runDesign(caseFor(c.input, c.load, c.f));
        EXPECT_FALSE(o.designs.empty()) << c.name;
        for (const Design& d : o.designs) {
            ASSERT_TRUE(d.mismatch) << c.name;
            // Float designs give about 1e-7; a wrong stub length, kind or side gives far more.
            EXPECT_LT(*d.mismatch, 1e-5) << c.name << " circuit " << d.circuit
                                         << (d.stub && d.stub->open ? " open" : " shorted");
            if (d.stub) {
                EXPECT_GE(d.stub->bs, 0) << c.name;
                EXPECT_LT(d.stub->bs, 180) << c.name;
            }
        }
    }
}

TEST(Design, TheTextbookStubMatchHasTheKnownValues) {
    // 60 - j80 into 50 with Zo 50: the line of 39.75 degrees and the open stub of 124.19 degrees
    // at the input.
    const DesignOutcome o = runDesign(caseFor({5, 50, 0}, {5, 60, -80}));
    EXPECT_EQ(circuitsOf(o), (std::vector<int>{10, 21, 21, 22, 22, 31, 31, 32, 32}));
    EXPECT_TRUE(o.noSolution.empty());
    const Design& open31 = o.designs[5];
    ASSERT_TRUE(open31.stub);
    EXPECT_TRUE(open31.stub->open);
    EXPECT_TRUE(open31.stub->atInput);
    EXPECT_NEAR(open31.bo, 39.75, 0.005);
    EXPECT_NEAR(open31.stub->bs, 124.19, 0.005);
    EXPECT_EQ(open31.zo, 50);
    EXPECT_EQ(open31.stub->zs, 50);
}

TEST(Design, TheQuarterWaveTransformer) {
    const DesignOutcome o = runDesign(caseFor({5, 50, 0}, {5, 100, 0}));
    ASSERT_FALSE(o.designs.empty());
    EXPECT_EQ(o.designs[0].circuit, 10);
    EXPECT_NEAR(o.designs[0].zo, 70.7107, 1e-4);
    EXPECT_EQ(o.designs[0].bo, 90);
    EXPECT_FALSE(o.designs[0].stub);
}

TEST(Design, Circuit22StartsFromTheLengthOfTheCircuitsBeforeItWhicheverAreAsked) {
    // Input 25 - j10, load 75 + j30: circuit 21 leaves 72.7198 degrees, and circuit 22 finds
    // the line of 21.1963 degrees, Zo 85.9348, only when it starts from there. (The command's
    // trial susceptances are formed in double, the screen's in single precision: the same
    // trial wins, and its Zo agrees to 2e-6.)
    DesignCase c = caseFor({5, 25, -10}, {5, 75, 30});
    c.circuits = {22};
    const DesignOutcome alone = runDesign(c);
    EXPECT_EQ(circuitsOf(alone), (std::vector<int>{22, 22}));
    ASSERT_EQ(alone.designs.size(), 2u);
    EXPECT_NEAR(alone.designs[0].bo, 21.1963, 1e-4);
    EXPECT_NEAR(alone.designs[0].zo, 85.9348, 2e-4);
    EXPECT_TRUE(alone.noSolution.empty());
}

TEST(Design, NoSolutionNamesTheCircuitsAndWhy) {
    // Equal resistances: no circuit 10; Zo 100 cannot bring 100 Ohm to 50 (circuits 31 and 32).
    DesignCase c = caseFor({5, 50, 0}, {5, 100, 0});
    c.lineZo = 100;
    const DesignOutcome o = runDesign(c);
    EXPECT_EQ(noSolutionOf(o), (std::vector<int>{31, 32}));
    const DesignOutcome equal = runDesign(caseFor({5, 50, 0}, {5, 50, 30}));
    ASSERT_FALSE(equal.noSolution.empty());
    EXPECT_EQ(equal.noSolution[0].circuit, 10);
    EXPECT_NE(equal.noSolution[0].reason.find("equal resistances"), std::string::npos);

    // D = 0 has two lengths (14.04 and 90 degrees), each with its own screen.
    DesignCase twoRoots = caseFor({5, 64, 0}, {5, 64, -32});
    twoRoots.lineZo = 64;
    twoRoots.circuits = {31, 32};
    const DesignOutcome r = runDesign(twoRoots);
    EXPECT_EQ(circuitsOf(r), (std::vector<int>{31, 31, 32, 32}));
    EXPECT_NEAR(r.designs[0].bo, 14.036, 1e-3);
    EXPECT_NEAR(r.designs[2].bo, 90, 1e-3);

    // A load equal to the line's real Zo and the input: every length matches, one screen.
    DesignCase unique = caseFor({5, 50, 0}, {5, 50, 0});
    const DesignOutcome u = runDesign(unique);
    EXPECT_EQ(noSolutionOf(u).back(), 32);
    const std::vector<int> shown = circuitsOf(u);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 31), 2);
}

TEST(Design, AnUnmatchableLoadHasNoDesignAtAll) {
    DesignCase c = caseFor({5, 50, 0}, {5, 0, 50});
    c.unmatchable = "the load is lossless";
    const DesignOutcome o = runDesign(c);
    EXPECT_TRUE(o.designs.empty());
    EXPECT_EQ(noSolutionOf(o), (std::vector<int>{10, 21, 22, 31, 32}));
    for (const NoSolution& n : o.noSolution) {
        EXPECT_EQ(n.reason, "the load is lossless");
    }
}

TEST(Design, LengthsInMillimetres) {
    // A quarter wave at 1 GHz on a line of velocity factor 0.66: 0.25 * 299.792458 * 0.66 mm.
    EXPECT_NEAR(lengthMm(90, 1e9, 0.66), 49.46575557, 1e-8);
    DesignCase c = caseFor({5, 50, 0}, {5, 100, 0}, 1e9);
    c.velocityFactor = 0.66;
    c.circuits = {10};
    const DesignOutcome o = runDesign(c);
    ASSERT_EQ(o.designs.size(), 1u);
    ASSERT_TRUE(o.designs[0].lineMm);
    EXPECT_NEAR(*o.designs[0].lineMm, 49.46575557, 1e-8);
}

TEST(Design, TheMismatchNeedsADesiredInputWithAPositiveRealPart) {
    EXPECT_FALSE(mismatch({50, 0}, {0, 50}));
    EXPECT_FALSE(mismatch({50, 0}, {-10, 0}));
    ASSERT_TRUE(mismatch({100, 0}, {50, 0}));
    EXPECT_DOUBLE_EQ(*mismatch({100, 0}, {50, 0}), 1.0 / 3);
    // Against a complex Zd: |(30-j40) - (30+j40)| / |(30-j40) + (30-j40)| = 80 / 100.
    EXPECT_NEAR(*mismatch({30, -40}, {30, 40}), 0.8, 1e-12);
    EXPECT_NEAR(*mismatch({30, 40}, {30, 40}), 0, 1e-12);
}

TEST(Analysis, TheFourComputationsOfTheCatalogue) {
    // Circuit 25: shorted stub Zs 50, bs 45 (Bs = -0.02 S) at the load of the line 50, 45.
    struct Case {
        AnalysisMode mode;
        Termination termination;
        float r;
        float x;
    };
    const Case cases[] = {
        {AnalysisMode::input, {5, 50, 0}, 100, 50},
        {AnalysisMode::load, {5, 100, 50}, 50, 0},
        {AnalysisMode::source, {5, 50, 0}, 25, 25},
        // Entered in another format (G = 20 mS: 50 Ohm), the result still in R and X; for the
        // generator too, whose own format is the dialogue's result format.
        {AnalysisMode::input, {6, 20, 0}, 100, 50},
        {AnalysisMode::source, {6, 20, 0}, 25, 25},
    };
    for (const Case& k : cases) {
        const AnalysisOutcome o =
            runAnalysis(AnalysisCase{25, 50, 45, 50, 45, k.mode, k.termination, {}});
        EXPECT_NEAR(o.stubB, -0.02, 1e-7);
        EXPECT_NEAR(o.result.first, k.r, 1e-3) << static_cast<int>(k.mode);
        EXPECT_NEAR(o.result.second, k.x, 1e-3) << static_cast<int>(k.mode);
    }

    // Circuit 10, Zo 70.71, bo 90: S11 = S22 = -9.54 dB at 0, S21 = -0.51 dB at -90.
    const AnalysisCase s{10, 70.71f, 90, 0, 0, AnalysisMode::sparams, {}, {}};
    const auto r = runAnalysis(s).result;
    EXPECT_NEAR(r.s11dB, -9.54, 0.005);
    EXPECT_NEAR(r.s11deg, 0, 0.05);
    EXPECT_NEAR(r.s21dB, -0.51, 0.005);
    EXPECT_NEAR(r.s21deg, -90, 0.05);
    EXPECT_NEAR(r.s22dB, -9.54, 0.005);
}

}  // namespace

namespace {

TEST(Design, AStubOf180DegreesIsGivenAs0) {
    // The load's susceptance 1e-20 S: the open stub's length is -6e-17 degrees, which brought
    // into range is 180 exactly: the same stub as 0, and given so, as the screens show it.
    DesignCase c = caseFor({5, 50, 0}, {5, 100, -1e-16f});
    c.loadTyped = {5, 100, -1e-16};
    c.circuits = {21};
    const DesignOutcome o = runDesign(c);
    ASSERT_EQ(o.designs.size(), 2u);
    ASSERT_TRUE(o.designs[0].stub && o.designs[0].stub->open);
    EXPECT_EQ(o.designs[0].stub->bs, 0.0);
    EXPECT_EQ(o.designs[1].stub->bs, 90.0);
}

}  // namespace
