#pragma once
// The four analysis computations and their result lines, run on the graphics screen after the
// analysis dialogue has collected the transformer, the stub susceptance and the termination.

#include "console/console.h"
#include "model/design_state.h"

namespace mivok::model {

// The admittance results of one computation, before they are shown.
struct AnalysisResult {
    // Modes 1 to 3: the two values of the result in its format.
    real first = 0;
    real second = 0;
    // Mode 4: S11, S21, S22 in dB and degrees.
    real s11dB = 0, s11deg = 0, s21dB = 0, s21deg = 0, s22dB = 0, s22deg = 0;
};

// Computes analysisMode (1 input for a load, 2 load from an input, 3 source seen by the load,
// any other value the S-parameters) for circuitClass, Zo, bo and stubB, reading analysisValues
// in modes 1 to 3. Writes nothing into the state.
AnalysisResult computeAnalysis(const DesignState& state);

// Computes and writes the result lines through the console; in modes 1 to 3 the two result
// values are written back into analysisValues.
void showAnalysisResult(console::Console& console, DesignState& state);

}  // namespace mivok::model
