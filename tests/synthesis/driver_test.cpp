#include "synthesis/driver.h"

#include <gtest/gtest.h>

namespace mivok::synthesis {
namespace {

using S = SynthesisStep;

TEST(SynthesisIndex, TensPlusTwentyTwos) {
    struct Case {
        int line;
        int16 circuit;
        int16 index;
    };
    const Case cases[] = {
        {__LINE__, 10, 1},
        {__LINE__, 19, 1},
        {__LINE__, 21, 2},
        {__LINE__, 22, 3},
        {__LINE__, 31, 4},
        {__LINE__, 32, 4},
        {__LINE__, 44, 6},
        {__LINE__, 0, 0},
        // Both divisions truncate toward zero.
        {__LINE__, -22, -3},
        {__LINE__, -9, 0},
        {__LINE__, 32767, 4765},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(synthesisIndex(c.circuit), c.index);
    }
}

// Every row and column of the table of result-prompt answers, 7 and -1 among the unlisted ones.
TEST(StepAfterAnswer, EveryScreenAndAnswer) {
    const int16 answers[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    struct Case {
        int line;
        int16 shown;
        S steps[9];  // for the answers above, in their order
    };
    const Case cases[] = {
        {__LINE__,
         10,
         {S::loadStub, S::newTerminations, S::analysis, S::cascadeLine, S::startFresh, S::quit,
          S::loadStub, S::loadStub, S::loadStub}},
        {__LINE__,
         21,
         {S::shortestLine, S::newTerminations, S::analysis, S::cascadeLine, S::startFresh, S::quit,
          S::shortestLine, S::shortestLine, S::shortestLine}},
        {__LINE__,
         22,
         {S::inputStub, S::newTerminations, S::analysis, S::cascadeLine, S::startFresh, S::quit,
          S::inputStub, S::inputStub, S::inputStub}},
        {__LINE__,
         31,
         {S::largerBo, S::newTerminations, S::analysis, S::cascadeLine, S::startFresh, S::quit,
          S::largerBo, S::largerBo, S::largerBo}},
        {__LINE__,
         32,
         {S::review, S::newTerminations, S::analysis, S::review, S::startFresh, S::quit, S::review,
          S::review, S::review}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(::testing::Message() << "line " << c.line << ", answer " << answers[i]);
            EXPECT_EQ(stepAfterAnswer(c.shown, answers[i]), c.steps[i]);
        }
    }
}

TEST(ReviewAndResume, CircuitNumbersByIndex) {
    struct Case {
        int line;
        int16 first, last;  // every number of the range
        S review;           // what the review prompt runs
        S resume;           // what resumeSynthesis runs
    };
    const Case cases[] = {
        {__LINE__, 10, 19, S::cascadeLine, S::cascadeLine},
        {__LINE__, 20, 21, S::loadStub, S::loadStub},
        {__LINE__, 22, 29, S::shortestLine, S::shortestLine},
        {__LINE__, 30, 39, S::inputStub, S::inputStub},
        // Any other index: the analysis from the review prompt, circuit 10 when resuming.
        {__LINE__, 0, 9, S::analysis, S::cascadeLine},
        {__LINE__, 40, 50, S::analysis, S::cascadeLine},
        {__LINE__, -40, -1, S::analysis, S::cascadeLine},
        {__LINE__, 32767, 32767, S::analysis, S::cascadeLine},
        {__LINE__, -32768, -32768, S::analysis, S::cascadeLine},
    };
    for (const Case& c : cases) {
        for (int n = c.first; n <= c.last; ++n) {
            SCOPED_TRACE(::testing::Message() << "line " << c.line << ", circuit " << n);
            EXPECT_EQ(reviewStep(static_cast<int16>(n)), c.review);
            EXPECT_EQ(resumeStep(static_cast<int16>(n)), c.resume);
        }
    }
}

TEST(ContinueStep, TheCircuitAfterTheOneShown) {
    struct Case {
        int line;
        int16 synthCircuit;
        S step;
    };
    const Case cases[] = {
        {__LINE__, 10, S::loadStub},
        {__LINE__, 21, S::shortestLine},
        {__LINE__, 22, S::inputStub},
        {__LINE__, 31, S::largerBo},
        {__LINE__, 32, S::largerBo},
        // No synthesis has run, or a review number outside the circuits was kept.
        {__LINE__, 0, S::quit},
        {__LINE__, 9, S::quit},
        {__LINE__, 40, S::quit},
        {__LINE__, -10, S::quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(continueStep(c.synthCircuit), c.step);
    }
}

}  // namespace
}  // namespace mivok::synthesis
