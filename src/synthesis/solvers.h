#pragma once
// The four synthesis solvers. Each works on the converted terminations of the state
// (inputImmittance: Ri, Xi, Mi, Gi, Bi; loadImmittance: RL, XL, ML, GL, BL), sets synthCircuit
// and solutionCount, and leaves its solution in Zo and bo for the result screen and a later
// analysis. The prompts that come before them, and the screens after them, belong to the
// dialogue.

#include <vector>

#include "model/design_state.h"

namespace mivok::synthesis {

using model::DesignState;
using model::int16;
using model::real;

// What a result screen with a stub shows, besides the state's Zo and bo.
struct StubScreen {
    real stubSusceptance = 0;     // the susceptance the stub must provide, S
    int16 messageIndex = 1;       // the foot message, 1..4
    bool withDescription = true;  // false: the first screen of circuit 31 without a solution
};

// The lengths (degrees, 0..180) of a shorted and of an open stub of impedance Zs that provide
// the susceptance B. B = 0 gives the shorted stub 90; Zs = 0 gives it 90 too (the limit as Zs
// goes to 0) and the open stub 0.
struct StubLengths {
    real shorted = 0;
    real open = 0;
};
StubLengths stubLengths(const real& B, const real& Zs, const real& degPerRad);

// Circuit 10: one cascade line from the load to the input.
void solveCascadeLine(DesignState& state);

// Circuit 21, after Zs has been asked: the stub tunes out the load's susceptance. Returns the
// screen (stub susceptance -BL, message 1).
StubScreen solveLoadStub(DesignState& state);

// Circuit 22: Zomin, Zomax as answered, each exact 0 replaced by its default (15, 150).
void applyZoLimitDefaults(DesignState& state);
// Circuit 22, after the limits: the sweep of 68 trial susceptances for the shortest line below
// the starting length bo. Sets stubB. Returns the screen (message 1).
StubScreen searchShortestLine(DesignState& state);

// How one trial of circuit 22's sweep ended, in the order of its tests.
enum class TrialOutcome {
    zeroDenominator,   // D exactly 0
    noPositiveSquare,  // Zo^2 = N / D not above 0 (or not a number that could be formed)
    outsideLimits,     // Zo below Zomin or above Zomax
    negativeLength,    // the tangent of the length below 0
    notShorter,        // a length, but not shorter than the best so far
    accepted,
};

struct ShortestLineTrial {
    int16 number = 0;  // 1..68
    real B = 0;        // the trial susceptance at the load end, S
    TrialOutcome outcome = TrialOutcome::zeroDenominator;
    real Zo = 0;  // Zo and bo as the state holds them after the trial
    real bo = 0;
};

// The same search, recording every trial in `trials` (cleared first).
StubScreen searchShortestLine(DesignState& state, std::vector<ShortestLineTrial>& trials);

// Circuit 31, after Zo has been asked: the line brings the conductance to Gi, a stub at the
// input completes the match. Keeps its result in state.dialogue.circuit31 for the larger-bo
// screen. Returns the first screen.
StubScreen solveInputStub(DesignState& state);
// Circuit 32, the larger-bo screen of circuit 31, from what circuit 31 kept. Returns the screen
// (message 4).
StubScreen showLargerBoSolution(DesignState& state);

}  // namespace mivok::synthesis
