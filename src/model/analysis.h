#pragma once
// The four analysis computations, run after the analysis dialogue has collected the
// transformer, the stub susceptance and the termination. The dialogue shows their results.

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

// True when analysisMode asks for the S-parameters: every value but 1, 2 and 3.
bool showsScattering(int16 analysisMode);

// The format in which mode 1, 2 or 3 shows its result: mode 1 enters the load and shows the
// input, mode 2 the reverse, mode 3 enters and shows the generator.
TerminationFormat resultFormat(const DesignState& state);

}  // namespace mivok::model
