#pragma once
// `mivok analyze`: the four computations of the analysis for one transformer of the catalogue
// (circuits 10, 20, 25, 30, 35), done by the same model code the dialogue uses.

#include <optional>

#include "commands/notation.h"
#include "model/analysis.h"

namespace mivok::commands {

enum class AnalysisMode { input = 1, load = 2, source = 3, sparams = 4 };

struct AnalysisCase {
    int circuit = 10;  // 10, 20 (open stub at the load), 25 (shorted), 30, 35 (at the input)
    model::real zo = 0;
    model::real bo = 0;
    model::real zs = 0;
    model::real bs = 0;
    AnalysisMode mode = AnalysisMode::input;
    Termination termination;  // the load, the measured input or the generator; unused for sparams
    std::optional<double> frequencyHz;
};

struct AnalysisOutcome {
    model::Immittance entered;     // the termination converted, as the computation takes it
    model::real stubB = 0;         // the stub's susceptance, S (0 for circuit 10)
    model::AnalysisResult result;  // modes 1 to 3: R and X (Ohm) in first and second
};

AnalysisOutcome runAnalysis(const AnalysisCase& c);

}  // namespace mivok::commands
