#pragma once
// The four synthesis solvers. Each works on the converted terminations of the state
// (inputImmittance: Ri, Xi, Mi, Gi, Bi; loadImmittance: RL, XL, ML, GL, BL), sets synthCircuit
// and solutionCount, and leaves its solution in Zo and bo for the result screen and a later
// analysis. The prompts that come before them, and the screens after them, belong to the
// dialogue.
//
// Every solver is one formula over the storage type S of the state: the dialogue's state stores
// reals (single precision), the commands' state doubles; both evaluate in long double. Both
// instantiations are compiled in the library.

#include <vector>

#include "model/design_state.h"

namespace mivok::synthesis {

using model::BasicDesignState;
using model::DesignState;
using model::int16;
using model::real;

// What a result screen with a stub shows, besides the state's Zo and bo.
template <typename S>
struct BasicStubScreen {
    S stubSusceptance = 0;        // the susceptance the stub must provide, S
    int16 messageIndex = 1;       // the foot message, 1..4
    bool withDescription = true;  // false: the first screen of circuit 31 without a solution
};
using StubScreen = BasicStubScreen<real>;

// The lengths (degrees, 0..180) of a shorted and of an open stub of
// impedance Zs that provide the susceptance B. B = 0 gives the shorted stub 90; Zs = 0 gives it
// 90 too (the limit as Zs goes to 0) and the open stub 0.
template <typename S>
struct BasicStubLengths {
    S shorted = 0;
    S open = 0;
};
using StubLengths = BasicStubLengths<real>;
template <typename S>
BasicStubLengths<S> stubLengths(const S& B, const S& Zs, const S& degPerRad);

// Circuit 10: one cascade line from the load to the input.
template <typename S>
void solveCascadeLine(BasicDesignState<S>& state);

// Circuit 21, after Zs has been asked: the stub tunes out the load's susceptance. Returns the
// screen (stub susceptance -BL, message 1).
template <typename S>
BasicStubScreen<S> solveLoadStub(BasicDesignState<S>& state);

// Circuit 22: Zomin, Zomax as answered, each exact 0 replaced by its default (15, 150).
template <typename S>
void applyZoLimitDefaults(BasicDesignState<S>& state);
// Circuit 22, after the limits: the sweep of 68 trial susceptances for the shortest line below
// the starting length bo. Where no trial is accepted, the ranges of B whose Zo lies within the
// limits are searched for the shortest line that passes the trials' own tests, so that "no
// solution" means that none exists on the swept range of B. Sets stubB. Returns the screen
// (message 1).
template <typename S>
BasicStubScreen<S> searchShortestLine(BasicDesignState<S>& state);

// How one trial of circuit 22's sweep ended, in the order of its tests.
enum class TrialOutcome {
    zeroDenominator,   // D exactly 0
    noPositiveSquare,  // Zo^2 = N / D not above 0 (or not a number that could be formed)
    outsideLimits,     // Zo below Zomin or above Zomax
    negativeLength,    // the tangent of the length below 0
    notShorter,        // a length, but not shorter than the best so far
    accepted,
};

template <typename S>
struct BasicShortestLineTrial {
    int16 number = 0;  // 1..68
    S B = 0;           // the trial susceptance at the load end, S
    TrialOutcome outcome = TrialOutcome::zeroDenominator;
    S Zo = 0;  // Zo and bo as the state holds them after the trial
    S bo = 0;
};
using ShortestLineTrial = BasicShortestLineTrial<real>;

// The same search, recording every trial of the sweep in `trials` (cleared first).
template <typename S>
BasicStubScreen<S> searchShortestLine(BasicDesignState<S>& state,
                                      std::vector<BasicShortestLineTrial<S>>& trials);

// Circuit 31, after Zo has been asked: the line brings the conductance to Gi, a stub at the
// input completes the match. Keeps its result in state.dialogue.circuit31 for the larger-bo
// screen. Returns the first screen.
template <typename S>
BasicStubScreen<S> solveInputStub(BasicDesignState<S>& state);
// Circuit 32, the larger-bo screen of circuit 31, from what circuit 31 kept. Returns the screen
// (message 4).
template <typename S>
BasicStubScreen<S> showLargerBoSolution(BasicDesignState<S>& state);

}  // namespace mivok::synthesis
