#include "model/analysis.h"

#include <gtest/gtest.h>

#include "model/analysis_fixture.h"
#include "model/shown.h"

namespace mivok::model {
namespace {

using testing::shown;
using testing::transformer;

// Mode 2 undoes mode 1 on the same transformer: the input computed for a load, measured and
// carried back, gives the load again.
TEST(ComputeAnalysis, LoadFromInputUndoesInputForLoad) {
    struct Case {
        int line;
        int16 circuit;
    };
    const Case cases[] = {
        {__LINE__, 10}, {__LINE__, 20}, {__LINE__, 25},
        {__LINE__, 30}, {__LINE__, 35}, {__LINE__, 45},  // outside the catalogue: no stub
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DesignState state = transformer(c.circuit, 35, 70, 60, 30);
        state.terminations.loadFormat = 5;
        state.terminations.inputFormat = 3;
        state.dialogue.analysisMode = 1;
        state.dialogue.analysisValues = {30, 40};
        const AnalysisResult input = computeAnalysis(state);
        state.dialogue.analysisMode = 2;
        state.dialogue.analysisValues = {input.first, input.second};
        const AnalysisResult load = computeAnalysis(state);
        EXPECT_EQ(shown(load.first, 3), "30.000");
        EXPECT_EQ(shown(load.second, 3), "40.000");
    }
}

// The stub acts only where its class puts it: a class outside 2 and 3 computes as circuit 10,
// and a stub changes the result of its own class.
TEST(ComputeAnalysis, StubPlacementByClass) {
    DesignState line = transformer(10, 35, 70);
    line.terminations.loadFormat = 5;
    line.terminations.inputFormat = 5;
    line.dialogue.analysisMode = 1;
    line.dialogue.analysisValues = {30, 40};
    const AnalysisResult plain = computeAnalysis(line);
    for (const int16 circuit : {int16{45}, int16{5}, int16{-25}}) {
        SCOPED_TRACE(circuit);
        DesignState other = line;
        other.dialogue.circuitClass = static_cast<int16>(circuit / 10);
        other.dialogue.stubB = -0.02f;
        const AnalysisResult result = computeAnalysis(other);
        EXPECT_EQ(result.first, plain.first);
        EXPECT_EQ(result.second, plain.second);
    }
    // At the input end the stub adds straight to the input admittance: format 6 shows it.
    DesignState atInput = line;
    atInput.terminations.inputFormat = 6;
    const AnalysisResult withoutStub = computeAnalysis(atInput);
    atInput.dialogue.circuitClass = 3;
    atInput.dialogue.stubB = 0.005f;
    const AnalysisResult withStub = computeAnalysis(atInput);
    EXPECT_EQ(withStub.first, withoutStub.first);
    EXPECT_EQ(shown(static_cast<real>(static_cast<ext>(withStub.second) - withoutStub.second), 3),
              "5.000");
}

// The stub at the load end of the S-parameters is seen through the line from port 1 and
// directly from port 2; a symmetric circuit shows S11 = S22.
TEST(ComputeAnalysis, ScatteringOfStubCircuits) {
    DesignState state = transformer(20, 50, 90, 50, 45);  // open stub: Bs = 0.02 S at the load
    state.dialogue.analysisMode = 4;
    const AnalysisResult loadEnd = computeAnalysis(state);
    // Port 2 sees 0.02 + j0.02 (the 50 Ohm line in 50 Ohm and the stub): S = -j/(2 + j).
    EXPECT_EQ(shown(loadEnd.s22dB, 2), "-6.99");
    EXPECT_EQ(shown(loadEnd.s22deg, 1), "-116.6");
    // Port 1 sees that admittance through a quarter wave: 0.01 - j0.01, S = (1 + 2j)/5.
    EXPECT_EQ(shown(loadEnd.s11dB, 2), "-6.99");
    EXPECT_EQ(shown(loadEnd.s11deg, 1), "63.4");
    // |S21|^2 = 1 - |S11|^2 for the lossless transformer: 1 - 1/5.
    EXPECT_EQ(shown(loadEnd.s21dB, 2), "-0.97");

    // The same stub at the input end mirrors the ports.
    state.dialogue.circuitClass = 3;
    const AnalysisResult inputEnd = computeAnalysis(state);
    EXPECT_EQ(shown(inputEnd.s11deg, 1), "-116.6");
    EXPECT_EQ(shown(inputEnd.s22deg, 1), "63.4");
    EXPECT_EQ(shown(inputEnd.s21dB, 2), "-0.97");
}

}  // namespace
}  // namespace mivok::model
