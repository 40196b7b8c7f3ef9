#pragma once
// The order of the synthesis circuits and what the answer of a result prompt leads to.

#include <optional>
#include <vector>

#include "model/real.h"
#include "synthesis/solvers.h"

namespace mivok::synthesis {

using model::int16;

// Where synthesis goes next. The circuits are run from their start, prompts included.
enum class SynthesisStep {
    cascadeLine,      // circuit 10
    loadStub,         // circuit 21
    shortestLine,     // circuit 22
    inputStub,        // circuit 31
    largerBo,         // the larger-bo screen of circuit 31 (circuit 32)
    newTerminations,  // input and load entered again, then the same circuit class
    analysis,         // the analysis start
    review,           // "Review circuit # (10,21,22,31) ="
    startFresh,       // the format step
    quit,             // the stop
};

// n / 10 + n / 22 in integer arithmetic: 1 circuit 10, 2 circuit 21, 3 circuit 22, 4 circuit 31.
int16 synthesisIndex(int16 circuit);

// The circuit that resumeSynthesis runs for synthCircuit: index 1..4, any other index circuit 10.
SynthesisStep resumeStep(int16 synthCircuit);

// The circuit a review answer runs; SynthesisStep::analysis for an index outside 1..4.
SynthesisStep reviewStep(int16 synthCircuit);

// "continue synthesis" from the analysis menu: the circuit after the one last shown (index 1
// gives circuit 21 ... 4 the larger-bo screen); any other index quits.
SynthesisStep continueStep(int16 synthCircuit);

// The answer of a result prompt on the screen of `shownCircuit` (10, 21, 22, 31 or 32).
SynthesisStep stepAfterAnswer(int16 shownCircuit, int16 answer);

// The synthesis circuits in the dialogue's order; 32 is the second solution of 31.
inline constexpr int synthesisCircuits[] = {10, 21, 22, 31, 32};

// The answers to the prompts of the synthesis, given up front: the stub impedance of circuits
// 21 and 22, the limits of circuit 22 and the line impedance of circuits 31 and 32.
template <class Real>
struct SynthesisAnswers {
    Real Zs{};
    Real lineZo{};
    Real Zomin{};
    Real Zomax{};
};

// One circuit as its result screen shows it.
template <class Real>
struct CircuitOutcome {
    int circuit = 0;
    // As the solver left it; for circuit 32 that of circuit 31 (2 when 31 has a second solution).
    int16 solutionCount = 0;
    Real Zo{};
    Real bo{};
    Real Zs{};
    std::optional<Real> stubSusceptance;  // none for circuit 10
    Real startBo{};                       // circuit 22: the length its search starts from
};

// Every circuit of the synthesis in the dialogue's order on one state, as the dialogue runs
// them one screen after another: each solver takes what the ones before it left (circuit 22
// searches from the length of the circuit before it), and the answers come in where the
// dialogue asks for them.
template <class State, class Real>
std::vector<CircuitOutcome<Real>> solveInOrder(State& state, const SynthesisAnswers<Real>& a) {
    auto& d = state.dialogue;
    auto& t = state.transformer;
    std::vector<CircuitOutcome<Real>> out;
    solveCascadeLine(state);
    out.push_back({10, d.solutionCount, t.Zo, t.bo, {}, std::nullopt, {}});
    d.Zs = a.Zs;
    const auto loadStub = solveLoadStub(state);
    out.push_back({21, d.solutionCount, t.Zo, t.bo, d.Zs, loadStub.stubSusceptance, {}});
    const Real startBo = t.bo;
    d.Zomin = a.Zomin;
    d.Zomax = a.Zomax;
    applyZoLimitDefaults(state);
    const auto shortest = searchShortestLine(state);
    out.push_back({22, d.solutionCount, t.Zo, t.bo, d.Zs, shortest.stubSusceptance, startBo});
    t.Zo = a.lineZo;
    const auto inputStub = solveInputStub(state);
    const int16 count31 = d.solutionCount;
    out.push_back({31, count31, t.Zo, t.bo, d.Zs, inputStub.stubSusceptance, {}});
    const auto larger = showLargerBoSolution(state);
    out.push_back({32, count31, t.Zo, t.bo, d.Zs, larger.stubSusceptance, {}});
    return out;
}

}  // namespace mivok::synthesis
