#include "synthesis/solvers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "synthesis/fixture.h"

namespace mivok::synthesis {
namespace {

using testing::agrees;
using testing::carriesLoadIntoInput;
using testing::stateTyped;
using testing::stateWith;
using testing::Typed;

constexpr real nan = std::numeric_limits<real>::quiet_NaN();

// A state whose line (12.5 Ohm, 33.25 deg) and solution count were left by an earlier circuit.
model::DesignState stateWithFormerLine(real Ri, real Xi, real RL, real XL) {
    model::DesignState state = stateWith(Ri, Xi, RL, XL);
    state.dialogue.solutionCount = 1;
    state.transformer.Zo = 12.5f;
    state.transformer.bo = 33.25f;
    return state;
}

// The line found, as stated; nullptr for no solution, which keeps the former line.
void expectLine(const model::DesignState& state, const char* Zo, const char* bo) {
    if (Zo == nullptr) {
        EXPECT_EQ(state.dialogue.solutionCount, 0);
        EXPECT_EQ(state.transformer.Zo, 12.5f);
        EXPECT_EQ(state.transformer.bo, 33.25f);
        return;
    }
    EXPECT_EQ(state.dialogue.solutionCount, 1);
    EXPECT_TRUE(agrees(state.transformer.Zo, Zo));
    EXPECT_TRUE(agrees(state.transformer.bo, bo));
}

// ---- Circuit 10 ---------------------------------------------------------------------------

TEST(SolveCascadeLine, Examples) {
    struct Case {
        int line;
        real Ri, Xi, RL, XL;
        const char* Zo;  // nullptr: no solution
        const char* bo;
    };
    const Case cases[] = {
        {__LINE__, 50, 0, 100, 0, "70.7107", "90.0000"},
        {__LINE__, 100, 0, 25, 0, "50.0000", "90.0000"},
        {__LINE__, 20, 0, 80, 0, "40.0000", "90.0000"},
        // T = 7500; the arc tangent of -1.7321 is -60 degrees, brought into range.
        {__LINE__, 50, 0, 100, 50, "86.6025", "120.0000"},
        // The denominator Ri*XL + RL*Xi cancels with reactive terminations (T = 10000): the
        // matching line is the quarter-wave line.
        {__LINE__, 100, 100, 50, -50, "100.0000", "90.0000"},
        // Equal resistances and neither equal nor conjugate reactances.
        {__LINE__, 50, 0, 50, 30, nullptr, nullptr},
        {__LINE__, 30, 40, 30, 10, nullptr, nullptr},
        // T = 0.
        {__LINE__, 50, 50, 100, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        model::DesignState state = stateWithFormerLine(c.Ri, c.Xi, c.RL, c.XL);
        solveCascadeLine(state);
        EXPECT_EQ(state.dialogue.synthCircuit, 10);
        expectLine(state, c.Zo, c.bo);
        if (c.Zo != nullptr) {
            EXPECT_TRUE(carriesLoadIntoInput(state, 0, 0));
        }
    }
}

TEST(SolveCascadeLine, QuarterWaveLengthIsExactly90) {
    for (const auto& [Ri, Xi, RL, XL] :
         {std::array<real, 4>{50, 0, 100, 0}, std::array<real, 4>{100, 100, 50, -50}}) {
        model::DesignState state = stateWith(Ri, Xi, RL, XL);
        solveCascadeLine(state);
        EXPECT_EQ(state.transformer.bo, 90.0f);
    }
}

// ---- Circuit 21 ---------------------------------------------------------------------------

TEST(SolveLoadStub, Examples) {
    struct Case {
        int line;
        real Ri, Xi, RL, XL;
        const char* Zo;  // nullptr: no solution
        const char* bo;
        const char* stub;  // the stub susceptance handed to the screen, S
    };
    const Case cases[] = {
        {__LINE__, 50, 0, 100, 0, "70.7107", "90.0000", "0.0000000"},
        {__LINE__, 50, 0, 50, 50, "70.7107", "90.0000", "0.0100000"},
        {__LINE__, 50, 25, 100, 0, "61.2372", "129.2315", "0.0000000"},
        // Rp = 87.
        {__LINE__, 25, -10, 75, 30, "45.1074", "72.7198", "0.0045977"},
        // The stub alone matches: no line (100 kOhm recorded, too wide for the screen).
        {__LINE__, 100, 0, 100, 0, "100000.0000", "0.0000", "0.0000000"},
        // A lossless load stays lossless behind a lossless stub and line.
        {__LINE__, 50, 0, 0, 50, nullptr, nullptr, "0.0200000"},
        // Rp = Ri with a reactive input.
        {__LINE__, 100, 20, 100, 0, nullptr, nullptr, "0.0000000"},
        // T = -2200.
        {__LINE__, 50, 60, 100, 0, nullptr, nullptr, "0.0000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        model::DesignState state = stateWithFormerLine(c.Ri, c.Xi, c.RL, c.XL);
        const StubScreen screen = solveLoadStub(state);
        EXPECT_EQ(state.dialogue.synthCircuit, 21);
        EXPECT_EQ(screen.messageIndex, 1);
        EXPECT_TRUE(screen.withDescription);
        EXPECT_TRUE(agrees(screen.stubSusceptance, c.stub));
        expectLine(state, c.Zo, c.bo);
        if (c.Zo != nullptr) {
            EXPECT_TRUE(carriesLoadIntoInput(state, screen.stubSusceptance, 0));
        }
    }
}

// ---- Circuit 22 ---------------------------------------------------------------------------

std::vector<int16> acceptedTrials(const std::vector<ShortestLineTrial>& trials) {
    std::vector<int16> numbers;
    for (const ShortestLineTrial& trial : trials) {
        if (trial.outcome == TrialOutcome::accepted) {
            numbers.push_back(trial.number);
        }
    }
    return numbers;
}

model::DesignState stateForSearch(real Ri, real Xi, real RL, real XL, real startBo) {
    model::DesignState state = stateWith(Ri, Xi, RL, XL);
    state.transformer.bo = startBo;
    applyZoLimitDefaults(state);
    return state;
}

TEST(ApplyZoLimitDefaults, EachExactZeroOnItsOwn) {
    struct Case {
        int line;
        real Zomin, Zomax, expectedMin, expectedMax;
    };
    const Case cases[] = {
        {__LINE__, 0, 0, 15, 150},    {__LINE__, 20, 0, 20, 150},     {__LINE__, 0, 120, 15, 120},
        {__LINE__, 150, 15, 150, 15}, {__LINE__, -5, -0.0f, -5, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        model::DesignState state;
        state.dialogue.Zomin = c.Zomin;
        state.dialogue.Zomax = c.Zomax;
        applyZoLimitDefaults(state);
        EXPECT_EQ(state.dialogue.Zomin, c.expectedMin);
        EXPECT_EQ(state.dialogue.Zomax, c.expectedMax);
    }
}

TEST(SearchShortestLine, Examples) {
    struct Case {
        int line;
        real Ri, Xi, RL, XL;
        std::vector<int16> accepted;
        const char *B, *Zo, *bo, *stub;
    };
    // clang-format off
    const Case cases[] = {
        //         Ri  Xi RL   XL  accepted trials
        //         B of the last trial, Zo, bo, stub
        {__LINE__, 50, 0, 100, 0,  {3, 4, 7, 8, 11, 12},
                   "0.0074301", "105.6516", "32.4948", "0.0074301"},
        // The load's own susceptance -0.01 S: the stub adds the rest.
        {__LINE__, 50, 0, 50,  50, {3, 4, 7, 8, 11, 12},
                   "0.0074301", "105.6516", "32.4948", "0.0174301"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        model::DesignState state = stateForSearch(c.Ri, c.Xi, c.RL, c.XL, 90);
        std::vector<ShortestLineTrial> trials;
        const StubScreen screen = searchShortestLine(state, trials);
        ASSERT_EQ(trials.size(), 68u);
        EXPECT_EQ(acceptedTrials(trials), c.accepted);
        EXPECT_EQ(state.dialogue.synthCircuit, 22);
        EXPECT_EQ(state.dialogue.solutionCount, 1);
        EXPECT_TRUE(agrees(trials[static_cast<std::size_t>(c.accepted.back() - 1)].B, c.B));
        EXPECT_TRUE(agrees(state.transformer.Zo, c.Zo));
        EXPECT_TRUE(agrees(state.transformer.bo, c.bo));
        EXPECT_EQ(screen.stubSusceptance, state.dialogue.stubB);
        EXPECT_TRUE(agrees(state.dialogue.stubB, c.stub));
        EXPECT_EQ(screen.messageIndex, 1);
        EXPECT_TRUE(carriesLoadIntoInput(state, state.dialogue.stubB, 0));
    }
}

TEST(SearchShortestLine, TrialsOfTheFirstExample) {
    model::DesignState state = stateForSearch(50, 0, 100, 0, 90);
    std::vector<ShortestLineTrial> trials;
    searchShortestLine(state, trials);
    ASSERT_EQ(trials.size(), 68u);
    // The magnitudes grow by 1.2, the signs go -, -, +, +, - ... in pairs.
    EXPECT_TRUE(agrees(trials[0].B, "-0.0010000"));
    EXPECT_TRUE(agrees(trials[1].B, "-0.0012000"));
    EXPECT_TRUE(agrees(trials[2].B, "0.00144"));
    EXPECT_TRUE(agrees(trials[3].B, "0.001728"));
    EXPECT_TRUE(agrees(trials[4].B, "-0.0020736"));
    EXPECT_TRUE(agrees(trials[67].B, "202"));
    EXPECT_TRUE(agrees(trials[2].bo, "78.3714"));
    for (const ShortestLineTrial& trial : trials) {
        SCOPED_TRACE(trial.number);
        if (trial.B < 0) {
            EXPECT_NE(trial.outcome, TrialOutcome::accepted);
        }
    }
    // The 13th trial's Zo lies above the limit; from the 14th on Zo^2 is negative.
    EXPECT_TRUE(agrees(trials[12].B, "-0.0089161"));
    EXPECT_EQ(trials[12].outcome, TrialOutcome::outsideLimits);
    EXPECT_TRUE(agrees(trials[12].Zo, "156.162"));
    for (std::size_t i = 13; i < trials.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(trials[i].outcome, TrialOutcome::noPositiveSquare);
    }
}

// Input 25 - j10, load 75 + j30, after circuit 21 (bo = 72.7198).
TEST(SearchShortestLine, StartsFromTheLengthOfCircuit21) {
    model::DesignState state = stateForSearch(25, -10, 75, 30, 0);
    solveLoadStub(state);
    ASSERT_TRUE(agrees(state.transformer.bo, "72.7198"));
    std::vector<ShortestLineTrial> trials;
    searchShortestLine(state, trials);
    EXPECT_EQ(trials[0].outcome, TrialOutcome::notShorter);
    EXPECT_TRUE(agrees(trials[0].bo, "76.2988"));
    EXPECT_EQ(trials[1].outcome, TrialOutcome::notShorter);
    EXPECT_TRUE(agrees(trials[1].bo, "77.0255"));
    EXPECT_EQ(acceptedTrials(trials), (std::vector<int16>{3, 4, 7, 8, 11, 12, 15, 16}));
    EXPECT_EQ(state.dialogue.solutionCount, 1);
    EXPECT_TRUE(agrees(trials[15].B, "0.015407"));
    EXPECT_TRUE(agrees(state.transformer.Zo, "85.9348"));
    EXPECT_TRUE(agrees(state.transformer.bo, "21.1963"));
    EXPECT_TRUE(agrees(state.dialogue.stubB, "0.0200047"));
    EXPECT_TRUE(carriesLoadIntoInput(state, state.dialogue.stubB, 0));
}

TEST(SearchShortestLine, NoSolution) {
    struct Case {
        int line;
        real Ri, Xi, RL, XL, startBo, Zomin, Zomax;
    };
    const Case cases[] = {
        // Limits that no Zo can meet.
        {__LINE__, 50, 0, 100, 0, 90, 150, 15},
        // A starting length of 0 cannot be beaten.
        {__LINE__, 50, 0, 100, 0, 0, 15, 150},
        // N = GL*Mi - Ri = 0: the stub alone would match, but nothing beats a start of 0.
        {__LINE__, 50, 0, 50, 0, 0, 15, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        model::DesignState state = stateWith(c.Ri, c.Xi, c.RL, c.XL);
        state.transformer.bo = c.startBo;
        state.dialogue.Zomin = c.Zomin;
        state.dialogue.Zomax = c.Zomax;
        state.dialogue.stubB = 0.5f;
        state.dialogue.solutionCount = 1;
        const StubScreen screen = searchShortestLine(state);
        EXPECT_EQ(state.dialogue.synthCircuit, 22);
        EXPECT_EQ(state.dialogue.solutionCount, 0);
        EXPECT_EQ(state.dialogue.stubB, 0.5f);
        EXPECT_EQ(screen.stubSusceptance, 0.5f);
    }
}

// Limits so tight that the trials step over the window of B that meets them: the search between
// the trials finds the line, at the limit, shorter than circuit 21's quarter wave.
TEST(SearchShortestLine, BetweenTheTrialsWhereTheyAcceptNone) {
    model::DesignState state = stateTyped({5, 50, 0}, {6, 13.111463f, -0.462434f});
    state.transformer.bo = 90;  // circuit 21's quarter-wave line
    state.dialogue.Zomin = 123.6f;
    state.dialogue.Zomax = 127.8f;
    std::vector<ShortestLineTrial> trials;
    const StubScreen screen = searchShortestLine(state, trials);
    EXPECT_EQ(acceptedTrials(trials), std::vector<int16>{});
    ASSERT_EQ(state.dialogue.solutionCount, 1);
    EXPECT_GE(state.transformer.Zo, 123.6f);
    EXPECT_LE(state.transformer.Zo, 127.8f);
    EXPECT_TRUE(agrees(state.transformer.Zo, "127.8"));
    EXPECT_TRUE(agrees(state.transformer.bo, "17.9"));
    EXPECT_EQ(screen.stubSusceptance, state.dialogue.stubB);
    EXPECT_TRUE(carriesLoadIntoInput(state, screen.stubSusceptance, 0));
}

// Over random cases with tight limits: where the search says "no solution", a dense scan of the
// swept range of B finds no line inside the limits, shorter than the start, that matches; where
// it finds one, the line lies inside the limits and matches.
TEST(SearchShortestLine, NoSolutionOnlyWhereTheScanFindsNone) {
    std::mt19937 random(22);
    std::uniform_real_distribution<float> unit(0, 1);
    int found = 0;
    int none = 0;
    for (int n = 0; n < 300; ++n) {
        const real Ri = 5 + 295 * unit(random);
        const real Xi = 400 * unit(random) - 200;
        const real RL = 2 + 998 * unit(random);
        const real XL = 2000 * unit(random) - 1000;
        const real Zomin = 15 + 185 * unit(random);
        const real Zomax = Zomin * (1 + 0.05f * unit(random));
        const real startBo = 90;
        model::DesignState state = stateWith(Ri, Xi, RL, XL);
        state.transformer.bo = startBo;
        state.dialogue.Zomin = Zomin;
        state.dialogue.Zomax = Zomax;
        const StubScreen screen = searchShortestLine(state);
        SCOPED_TRACE(::testing::Message() << Ri << "," << Xi << " from " << RL << "," << XL
                                          << " limits " << Zomin << "," << Zomax);
        if (state.dialogue.solutionCount == 1) {
            ++found;
            EXPECT_GE(state.transformer.Zo, Zomin);
            EXPECT_LE(state.transformer.Zo, Zomax);
            EXPECT_LT(state.transformer.bo, startBo);
            EXPECT_TRUE(carriesLoadIntoInput(state, screen.stubSusceptance, 0));
            continue;
        }
        ++none;
        const auto& in = state.dialogue.inputImmittance;
        const long double GL = state.dialogue.loadImmittance.G;
        const long double N = GL * in.M - in.R;
        for (int k = 0; k <= 8000; ++k) {
            const long double magnitude = 0.001L * std::pow(1.2L, 67 * k / 8000.0L);
            for (const long double B : {-magnitude, magnitude}) {
                const long double D = (GL * GL + B * B) * in.R - GL;
                const long double T = N / D;
                if (!(T > 0)) {
                    continue;
                }
                const long double Zo = std::sqrt(T);
                const long double tangent = D / (GL * in.X - B * in.R) * Zo;
                const bool inside = Zo > Zomin * (1 + 1e-5L) && Zo < Zomax * (1 - 1e-5L);
                const bool shorter =
                    tangent >= 0 && std::atan(tangent) * 57.29578L < startBo - 1e-3L;
                EXPECT_FALSE(inside && shorter) << "a line of " << static_cast<double>(Zo)
                                                << " Ohm at B = " << static_cast<double>(B);
                if (inside && shorter) {
                    break;
                }
            }
        }
    }
    // Both outcomes occur often enough for the scan to mean something.
    EXPECT_GT(found, 30);
    EXPECT_GT(none, 30);
}

// A search without success leaves the Zo of the last trial that formed one, and the length of
// the last trial that formed one.
TEST(SearchShortestLine, FailedSearchLeavesTheLastTrialValues) {
    model::DesignState state = stateForSearch(50, 0, 100, 0, 90);
    state.dialogue.Zomin = 150;
    state.dialogue.Zomax = 15;
    std::vector<ShortestLineTrial> trials;
    searchShortestLine(state, trials);
    EXPECT_EQ(state.transformer.Zo, trials[12].Zo);  // the 13th trial, the last with Zo^2 > 0
    EXPECT_EQ(state.transformer.bo, 90.0f);          // no trial came to a length

    state = stateForSearch(50, 0, 100, 0, 0);
    searchShortestLine(state, trials);
    EXPECT_EQ(acceptedTrials(trials), std::vector<int16>{});
    EXPECT_EQ(state.transformer.bo, trials[11].bo);  // the 12th trial, the last with a length
}

// The limits themselves are allowed, both of them.
TEST(SearchShortestLine, ZoEqualToALimitPasses) {
    model::DesignState probe = stateForSearch(50, 0, 100, 0, 90);
    std::vector<ShortestLineTrial> trials;
    searchShortestLine(probe, trials);
    const real Zo12 = trials[11].Zo;

    model::DesignState state = stateForSearch(50, 0, 100, 0, 90);
    state.dialogue.Zomin = Zo12;
    state.dialogue.Zomax = Zo12;
    searchShortestLine(state, trials);
    EXPECT_EQ(trials[11].outcome, TrialOutcome::accepted);
    EXPECT_EQ(state.dialogue.solutionCount, 1);

    state = stateForSearch(50, 0, 100, 0, 90);
    state.dialogue.Zomin = std::nextafter(Zo12, 1000.0f);
    state.dialogue.Zomax = 150;
    searchShortestLine(state, trials);
    EXPECT_EQ(trials[11].outcome, TrialOutcome::outsideLimits);

    state = stateForSearch(50, 0, 100, 0, 90);
    state.dialogue.Zomax = std::nextafter(Zo12, 0.0f);
    searchShortestLine(state, trials);
    EXPECT_EQ(trials[11].outcome, TrialOutcome::outsideLimits);
}

// ---- Circuits 31 and 32 -------------------------------------------------------------------

model::DesignState stateForInputStub(real Ri, real Xi, real RL, real XL, real Zo) {
    model::DesignState state = stateWith(Ri, Xi, RL, XL);
    state.transformer.Zo = Zo;
    return state;
}

TEST(SolveInputStub, TwoSolutionsOnTwoScreens) {
    struct Case {
        int line;
        real Ri, Xi, RL, XL, Zo;
        const char *smallerBo, *smallerStub, *largerBo, *largerStub;
    };
    const Case cases[] = {
        // Q = 0.0002, s = 0.0141421, D = 1.
        {__LINE__, 50, 0, 100, 0, 50, "54.7356", "-0.0141421", "125.2644", "0.0141421"},
        // Input 30 + j40 (Gi = 0.012 S, Bi = -0.016 S).
        {__LINE__, 30, 40, 100, -20, 75, "25.6632", "-0.0204821", "122.1968", "-0.0115179"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        model::DesignState state = stateForInputStub(c.Ri, c.Xi, c.RL, c.XL, c.Zo);
        const StubScreen first = solveInputStub(state);
        EXPECT_EQ(state.dialogue.synthCircuit, 31);
        EXPECT_EQ(state.dialogue.solutionCount, 2);
        EXPECT_EQ(first.messageIndex, 3);
        EXPECT_TRUE(first.withDescription);
        EXPECT_TRUE(agrees(state.transformer.bo, c.smallerBo));
        EXPECT_TRUE(agrees(state.dialogue.boPlus, c.smallerBo));
        EXPECT_TRUE(agrees(state.dialogue.boMinus, c.largerBo));
        EXPECT_TRUE(agrees(first.stubSusceptance, c.smallerStub));
        EXPECT_TRUE(carriesLoadIntoInput(state, 0, first.stubSusceptance));

        const StubScreen second = showLargerBoSolution(state);
        EXPECT_EQ(state.dialogue.synthCircuit, 32);
        EXPECT_EQ(state.dialogue.solutionCount, 2);
        EXPECT_EQ(second.messageIndex, 4);
        EXPECT_TRUE(second.withDescription);
        EXPECT_EQ(state.transformer.Zo, c.Zo);
        EXPECT_TRUE(agrees(state.transformer.bo, c.largerBo));
        EXPECT_TRUE(agrees(second.stubSusceptance, c.largerStub));
        EXPECT_TRUE(carriesLoadIntoInput(state, 0, second.stubSusceptance));
    }
}

// The line shows +s at boPlus and -s at boMinus; stubB holds the signed value of the screen.
TEST(SolveInputStub, StubSignFollowsTheRoot) {
    model::DesignState state = stateForInputStub(50, 0, 100, 0, 50);
    solveInputStub(state);
    EXPECT_TRUE(agrees(state.dialogue.circuit31.s, "0.0141421"));
    EXPECT_EQ(state.transformer.bo, state.dialogue.boPlus);
    EXPECT_TRUE(agrees(state.dialogue.stubB, "-0.0141421"));
    showLargerBoSolution(state);
    EXPECT_EQ(state.transformer.bo, state.dialogue.boMinus);
    EXPECT_TRUE(agrees(state.dialogue.stubB, "0.0141421"));
}

// Input 64 + j0, load 128 + j32, Zo = 96 give Q = 0 exactly: two equal lengths (the arc tangent
// of -3, brought into range) and the stub Bi on both screens.
TEST(SolveInputStub, QZeroGivesEqualLengths) {
    model::DesignState state = stateForInputStub(64, 0, 128, 32, 96);
    const StubScreen first = solveInputStub(state);
    EXPECT_TRUE(agrees(state.dialogue.circuit31.s, "0.0000000"));
    EXPECT_EQ(state.dialogue.solutionCount, 2);
    EXPECT_EQ(state.dialogue.boPlus, state.dialogue.boMinus);
    EXPECT_TRUE(agrees(state.transformer.bo, "108.435"));
    EXPECT_TRUE(agrees(first.stubSusceptance, "0.0000000"));
    EXPECT_TRUE(carriesLoadIntoInput(state, 0, first.stubSusceptance));
    const real firstBo = state.transformer.bo;
    const StubScreen second = showLargerBoSolution(state);
    EXPECT_EQ(state.transformer.bo, firstBo);
    EXPECT_TRUE(agrees(second.stubSusceptance, "0.0000000"));
    EXPECT_TRUE(carriesLoadIntoInput(state, 0, second.stubSusceptance));
}

TEST(SolveInputStub, NoSolutionOnBothScreens) {
    struct Case {
        int line;
        real Ri, Xi, RL, XL, Zo;
    };
    const Case cases[] = {
        // Q = -0.0001.
        {__LINE__, 50, 0, 100, 0, 100},
        // A load without resistance, or Zo = 0: Q cannot be formed.
        {__LINE__, 50, 0, 0, 50, 50},
        {__LINE__, 50, 0, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        model::DesignState state = stateForInputStub(c.Ri, c.Xi, c.RL, c.XL, c.Zo);
        state.dialogue.boPlus = 40;
        state.dialogue.boMinus = 140;
        const StubScreen first = solveInputStub(state);
        EXPECT_EQ(state.dialogue.solutionCount, 0);
        EXPECT_EQ(first.messageIndex, 1);
        EXPECT_FALSE(first.withDescription);
        const StubScreen second = showLargerBoSolution(state);
        EXPECT_EQ(state.dialogue.synthCircuit, 32);
        EXPECT_EQ(state.dialogue.solutionCount, 0);
        EXPECT_EQ(second.messageIndex, 4);
        EXPECT_TRUE(second.withDescription);
        // The second screen still takes the larger of the lengths the state held.
        EXPECT_EQ(state.transformer.bo, 140.0f);
    }
}

// "continue synthesis" after an analysis that replaced Zo, bo and stubB: the second screen is
// still circuit 31's second solution, and the state holds it again for a later analysis.
TEST(ShowLargerBoSolution, AfterAnAnalysisShowsCircuit31sSecondSolution) {
    model::DesignState state = stateForInputStub(50, 0, 100, 0, 50);
    solveInputStub(state);
    state.transformer.Zo = 75;
    state.transformer.bo = 12;
    state.dialogue.stubB = 0.003f;
    const StubScreen second = showLargerBoSolution(state);
    EXPECT_EQ(state.dialogue.solutionCount, 2);
    EXPECT_EQ(state.transformer.Zo, 50.0f);
    EXPECT_TRUE(agrees(state.transformer.bo, "125.2644"));
    EXPECT_TRUE(agrees(second.stubSusceptance, "0.0141421"));
    EXPECT_EQ(state.dialogue.stubB, second.stubSusceptance);  // Bi = 0
    // Reached again (RET at the final menu after circuit 32): the same screen.
    const StubScreen again = showLargerBoSolution(state);
    EXPECT_EQ(again.stubSusceptance, second.stubSusceptance);
    EXPECT_EQ(state.transformer.bo, state.dialogue.circuit31.boMinus);
}

TEST(ShowLargerBoSolution, WithoutCircuit31NoSolution) {
    model::DesignState state = stateWith(50, 0, 100, 0);
    state.dialogue.solutionCount = 1;  // left by another circuit
    const StubScreen screen = showLargerBoSolution(state);
    EXPECT_EQ(state.dialogue.synthCircuit, 32);
    EXPECT_EQ(state.dialogue.solutionCount, 0);
    EXPECT_EQ(screen.messageIndex, 4);
}

// A termination of 0 + j0, or one whose conversion gave no number (G = B = 0 in format 6), has
// no admittance: no solver turns it into a shown result.
TEST(Solvers, TerminationsWithoutAdmittance) {
    for (const auto& [Ri, Xi, RL, XL] :
         {std::array<real, 4>{0, 0, 100, 0}, std::array<real, 4>{50, 0, 0, 0},
          std::array<real, 4>{nan, 0, 100, 0}, std::array<real, 4>{50, 0, 100, nan}}) {
        SCOPED_TRACE(::testing::Message() << Ri << " " << Xi << " " << RL << " " << XL);
        model::DesignState state = stateWith(Ri, Xi, RL, XL);
        state.transformer.Zo = 50;
        state.transformer.bo = 90;
        applyZoLimitDefaults(state);
        solveCascadeLine(state);
        EXPECT_EQ(state.dialogue.solutionCount, 0);
        solveLoadStub(state);
        EXPECT_EQ(state.dialogue.solutionCount, 0);
        searchShortestLine(state);
        EXPECT_EQ(state.dialogue.solutionCount, 0);
        state.transformer.Zo = 50;
        solveInputStub(state);
        EXPECT_EQ(state.dialogue.solutionCount, 0);
    }
}

// Textbook cases whose first designs were wrong or missing: roots that cancelled, tests for 0
// that rounding defeated, and lossless loads. Each design shown is carried back physically:
// the load through the stub and the line arrives at the desired input.
TEST(Solvers, CasesThatRoundingOnceSpoiled) {
    struct Case {
        int line;
        int16 circuit;
        Typed input, load;
        real given;        // circuit 21: Zs; 22: the starting length; 31: Zo
        const char* Zo;    // as stated, to one decimal; nullptr: no solution
        const char* bo;    // circuit 31: the first screen's length
        const char* bo32;  // circuit 31: the larger-bo screen's length
    };
    const Typed z50{5, 50, 0};
    const Typed z30p40{5, 30, 40};
    const Typed z30m40{5, 30, -40};
    const Case cases[] = {
        // D = RL/Zo - Zo*Gi near 0: the old root formula divided cancelling terms by it.
        {__LINE__, 31, z50, {5, 50, 30}, 50, "50.0", "90.0", "163.3"},
        {__LINE__, 31, z50, {5, 50, 50}, 50, "50.0", "90.0", "153.4"},
        {__LINE__, 31, z30p40, z30m40, 50, "50.0", "0.0", "90.0"},
        {__LINE__, 31, z30p40, z30p40, 50, "50.0", "0.0", "90.0"},
        {__LINE__, 31, z50, {5, 100, 0}, 50, "50.0", "54.7", "125.3"},
        // D exactly 0 has a second, finite root.
        {__LINE__, 31, {5, 64, 0}, {5, 64, 32}, 64, "64.0", "90.0", "166.0"},
        {__LINE__, 31, {5, 64, 0}, {5, 64, -32}, 64, "64.0", "14.0", "90.0"},
        // Double roots: the quarter-wave line alone, and the stub alone.
        {__LINE__, 31, {5, 100, 0}, {5, 25, 0}, 50, "50.0", "90.0", "90.0"},
        {__LINE__, 31, {5, 50, 50}, {5, 100, 0}, 50, "50.0", "0.0", "0.0"},
        // Lossless loads: R = 0, |S11| = 1, and +-90 degrees whose R is rounding noise.
        {__LINE__, 21, z50, {5, 0, 50}, 50, nullptr, nullptr, nullptr},
        {__LINE__, 21, z50, {2, 1, 45}, 50, nullptr, nullptr, nullptr},
        {__LINE__, 21, z50, {3, 50, 90}, 50, nullptr, nullptr, nullptr},
        {__LINE__, 21, z50, {4, 20, -90}, 50, nullptr, nullptr, nullptr},
        {__LINE__, 31, z50, {3, 50, 90}, 50, nullptr, nullptr, nullptr},
        // Input equal to the load, or to its conjugate, also when typed in another format.
        {__LINE__, 10, {5, 100, 0}, {5, 100, 0}, 0, "100.0", "0.0", nullptr},
        {__LINE__, 10, z30p40, z30m40, 0, "50.0", "90.0", nullptr},
        {__LINE__, 10, {3, 50, 53.1301f}, z30m40, 0, "50.0", "90.0", nullptr},
        {__LINE__, 10, {3, 50, 53.1301f}, z30p40, 0, "50.0", "0.0", nullptr},
        // GL = Gi: circuit 21's Zo^2 is noise; the stub alone matches only an input without
        // reactance.
        {__LINE__, 21, z30p40, z30m40, 50, nullptr, nullptr, nullptr},
        {__LINE__, 21, z30p40, z30p40, 50, nullptr, nullptr, nullptr},
        {__LINE__, 21, {5, 100, 0}, {5, 50, 50}, 50, "100000.0", "0.0", nullptr},
        // Gi = GL to rounding but neither equal nor conjugate (formats 6,6): circuit 10's Zo^2 is
        // 0/0, whose noise once printed "Zo= .0 Ohm bo= .0 deg".
        {__LINE__,
         10,
         {6, 7.1770862f, 4.7135254f},
         {6, 7.1770862f, 45.929426f},
         0,
         nullptr,
         nullptr,
         nullptr},
        {__LINE__, 10, {6, 12, -16}, {6, 12, 30}, 0, nullptr, nullptr, nullptr},
        // GL = Gi: circuit 22's shortest line is no line at all, after circuit 10's design.
        {__LINE__, 22, z30p40, z30m40, 90, "100000.0", "0.0", nullptr},
        {__LINE__, 22, z30p40, z30p40, 90, "100000.0", "0.0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        model::DesignState state = stateTyped(c.input, c.load);
        state.transformer.bo = c.circuit == 22 ? c.given : 33.25f;
        state.transformer.Zo = c.circuit == 31 ? c.given : 12.5f;
        state.dialogue.Zs = c.given;
        applyZoLimitDefaults(state);
        StubScreen screen;
        switch (c.circuit) {
        case 10: solveCascadeLine(state); break;
        case 21: screen = solveLoadStub(state); break;
        case 22: screen = searchShortestLine(state); break;
        default: screen = solveInputStub(state); break;
        }
        if (c.Zo == nullptr) {
            EXPECT_EQ(state.dialogue.solutionCount, 0);
            continue;
        }
        ASSERT_NE(state.dialogue.solutionCount, 0);
        EXPECT_TRUE(agrees(state.transformer.Zo, c.Zo));
        EXPECT_TRUE(agrees(state.transformer.bo, c.bo));
        if (c.circuit != 31) {
            const real atLoad = c.circuit == 10 ? real{0} : screen.stubSusceptance;
            EXPECT_TRUE(carriesLoadIntoInput(state, atLoad, 0));
            continue;
        }
        EXPECT_EQ(state.dialogue.solutionCount, 2);
        EXPECT_EQ(screen.messageIndex, 3);
        EXPECT_TRUE(carriesLoadIntoInput(state, 0, screen.stubSusceptance));
        const StubScreen second = showLargerBoSolution(state);
        EXPECT_EQ(second.messageIndex, 4);
        EXPECT_TRUE(agrees(state.transformer.bo, c.bo32));
        EXPECT_TRUE(carriesLoadIntoInput(state, 0, second.stubSusceptance));
    }
}

}  // namespace
}  // namespace mivok::synthesis
