// The synthesis as the commands run it: every circuit in the dialogue's order on one state, so
// that circuit 22 searches from the length circuit 21 left and circuit 32 is circuit 31's second
// solution.

#include <gtest/gtest.h>

#include "model/design_state.h"
#include "model/immittance.h"
#include "synthesis/driver.h"

namespace {

using namespace mivok;

TEST(SolveInOrder, TheDialoguesOrderAndWhatEachCircuitLeavesTheNext) {
    model::DesignState state;
    model::toImmittance(50, 0, 5, 0, state.dialogue.inputImmittance);
    model::toImmittance(60, -80, 5, 0, state.dialogue.loadImmittance);
    const synthesis::SynthesisAnswers<model::real> answers{50, 50, 15, 150};
    const auto out = synthesis::solveInOrder(state, answers);
    ASSERT_EQ(out.size(), 5u);
    for (std::size_t k = 0; k < out.size(); ++k) {
        EXPECT_EQ(out[k].circuit, synthesis::synthesisCircuits[k]);
    }
    EXPECT_FALSE(out[0].stubSusceptance);
    EXPECT_TRUE(out[1].stubSusceptance);
    EXPECT_EQ(out[1].Zs, 50);
    // Circuit 21's line is a quarter wave here; 22 starts its search from it and finds a shorter
    // one.
    EXPECT_EQ(out[2].startBo, out[1].bo);
    EXPECT_LT(out[2].bo, out[1].bo);
    EXPECT_EQ(out[3].Zo, 50);  // the line impedance answered for circuit 31
    EXPECT_EQ(out[3].solutionCount, 2);
    EXPECT_EQ(out[4].solutionCount, 2);
    EXPECT_GT(out[4].bo, out[3].bo);  // 32: the larger-bo solution
    // The limits the search used stay in the state, as the no-solution line names them.
    EXPECT_EQ(state.dialogue.Zomin, 15);
    EXPECT_EQ(state.dialogue.Zomax, 150);
}

}  // namespace
