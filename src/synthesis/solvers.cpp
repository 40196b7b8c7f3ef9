// The four synthesis solvers. Every named quantity is a real; each expression is evaluated in
// long double and rounded where it is stored or handed to sqrtR or atanR, and every test compares
// stored values exactly: several tests for exactly 0 rely on this rounding.

#include "synthesis/solvers.h"

#include <algorithm>
#include <cmath>

namespace mivok::synthesis {

using model::atanR;
using model::ext;
using model::Immittance;
using model::InputStubSolution;
using model::sqrtR;

namespace {

// A value that could not be formed (an infinity or not a number, as a division by zero or a
// load without resistance gives) is no solution, like a value that is not above 0.
bool positive(real value) { return value > 0 && std::isfinite(value); }

// degPerRad * arctan(argument), the principal value, brought into 0..180.
real lengthInRange(const real& degPerRad, real argument) {
    const real length = static_cast<real>(static_cast<ext>(degPerRad) * atanR(argument));
    return length < 0 ? static_cast<real>(static_cast<ext>(length) + 180) : length;
}

// What every solver works on: the dialogue variables, the line, the input and the load.
struct Circuit {
    model::DialogueVariables& d;
    model::TransformerBlock& t;
    const Immittance& in;
    const Immittance& load;
};

// Each circuit names itself and has no solution before it computes.
Circuit beginCircuit(DesignState& state, int16 number) {
    state.dialogue.synthCircuit = number;
    state.dialogue.solutionCount = 0;
    return {state.dialogue, state.transformer, state.dialogue.inputImmittance,
            state.dialogue.loadImmittance};
}

constexpr real firstTrialMagnitude = 0.001f;  // S
constexpr real trialGrowth = 1.2f;
constexpr int trialPasses = 34;  // of two trials each

StubScreen sweep(DesignState& state, std::vector<ShortestLineTrial>* trials) {
    // Plain references rather than a structured binding: the trial lambda below captures them,
    // which clang 14 does not allow for bindings.
    const Circuit circuit = beginCircuit(state, 22);
    auto& d = circuit.d;
    auto& t = circuit.t;
    const auto& in = circuit.in;
    const auto& load = circuit.load;
    const StubScreen noSolution{d.stubB, 1, true};

    // The load end sees GL + jB; N and D are the numerator and denominator of Zo^2 of the line
    // that carries 1/(GL + jB) into Zi, the rule of circuit 10.
    const real N = static_cast<real>(static_cast<ext>(load.G) * in.M - in.R);
    if (N == 0) {
        return noSolution;
    }
    real B = firstTrialMagnitude;
    real bestBo = t.bo;  // the length to beat: what the state held when the search began
    real bestB = 0;
    int16 number = 0;
    for (int pass = 1; pass <= trialPasses; ++pass) {
        for (int j = 1; j <= 2; ++j) {
            ++number;
            // (-1)^j * B: the first trial of a pass turns the sign, the second keeps it.
            if (j == 1) {
                B = -B;
            }
            const TrialOutcome outcome = [&] {
                const real D = static_cast<real>(
                    (static_cast<ext>(load.G) * load.G + static_cast<ext>(B) * B) * in.R - load.G);
                if (D == 0) {
                    return TrialOutcome::zeroDenominator;
                }
                const real T = static_cast<real>(N / static_cast<ext>(D));
                if (!positive(T)) {
                    return TrialOutcome::noPositiveSquare;
                }
                t.Zo = sqrtR(T);
                if (d.Zomin > t.Zo || !(t.Zo <= d.Zomax)) {
                    return TrialOutcome::outsideLimits;
                }
                const real E =
                    static_cast<real>(static_cast<ext>(load.G) * in.X - static_cast<ext>(B) * in.R);
                if (E == 0) {
                    t.bo = 90;
                } else {
                    const real tangent = static_cast<real>(static_cast<ext>(D) / E * t.Zo);
                    if (tangent < 0) {
                        return TrialOutcome::negativeLength;
                    }
                    t.bo = static_cast<real>(static_cast<ext>(t.degPerRad) * atanR(tangent));
                }
                if (!(t.bo < bestBo)) {
                    return TrialOutcome::notShorter;
                }
                d.solutionCount = 1;
                bestBo = t.bo;
                bestB = B;
                return TrialOutcome::accepted;
            }();
            if (trials != nullptr) {
                trials->push_back({number, B, outcome, t.Zo, t.bo});
            }
            B = static_cast<real>(static_cast<ext>(trialGrowth) * B);
        }
    }
    if (d.solutionCount == 0) {
        // Zo and bo keep what the last trials that got so far wrote.
        return noSolution;
    }
    t.bo = bestBo;
    t.Zo = sqrtR(static_cast<real>(
        N /
        ((static_cast<ext>(load.G) * load.G + static_cast<ext>(bestB) * bestB) * in.R - load.G)));
    // The stub adds to the load's own susceptance what makes the best trial's B.
    d.stubB = static_cast<real>(static_cast<ext>(bestB) - load.B);
    return {d.stubB, 1, true};
}

}  // namespace

void solveCascadeLine(DesignState& state) {
    const auto [d, t, in, load] = beginCircuit(state, 10);
    if (in.R == load.R) {
        return;
    }
    // Zo^2 of the line that carries the load into the input.
    const real T =
        static_cast<real>((static_cast<ext>(load.R) * in.M - static_cast<ext>(in.R) * load.M) /
                          (static_cast<ext>(in.R) - load.R));
    if (!positive(T)) {
        return;
    }
    d.solutionCount = 1;
    t.Zo = sqrtR(T);
    // Both products are exact in long double, so the sum is 0 only when they cancel exactly.
    const ext denominator = static_cast<ext>(in.R) * load.X + static_cast<ext>(load.R) * in.X;
    if ((in.X == 0 && load.X == 0) || denominator == 0) {
        // The quarter-wave line between two resistances; and where the denominator cancels while
        // a reactance is not 0, the tangent of the length grows without bound, so the matching
        // line is the quarter-wave line too, the limit of the rule below.
        t.bo = 90;
    } else {
        t.bo = lengthInRange(
            t.degPerRad, static_cast<real>((static_cast<ext>(in.R) - load.R) / denominator * t.Zo));
    }
}

StubScreen solveLoadStub(DesignState& state) {
    const auto [d, t, in, load] = beginCircuit(state, 21);
    const StubScreen screen{-load.B, 1, true};
    // A load whose admittance could not be formed (0 + j0) has no susceptance to tune out.
    if (!std::isfinite(load.B)) {
        return screen;
    }
    // The load with its susceptance tuned out: the parallel resistance, 1 MOhm standing for a
    // load without resistance.
    const real Rp = load.R == 0 ? real{1000000} : static_cast<real>(1 / static_cast<ext>(load.G));
    if (Rp == in.R) {
        if (in.X != 0) {
            return screen;
        }
        // The stub alone makes the match; 100 kOhm records that no line is needed.
        t.Zo = 100000;
        t.bo = 0;
        d.solutionCount = 1;
        return screen;
    }
    const real T = static_cast<real>((static_cast<ext>(in.M) - static_cast<ext>(in.R) * Rp) /
                                     (static_cast<ext>(in.R) / Rp - 1));
    if (!positive(T)) {
        return screen;
    }
    t.Zo = sqrtR(T);
    if (in.X == 0) {
        t.bo = 90;  // a quarter-wave line, Zo = sqrt(Ri * Rp)
    } else {
        t.bo = lengthInRange(t.degPerRad,
                             static_cast<real>((static_cast<ext>(in.R) - Rp) / Rp * t.Zo / in.X));
    }
    d.solutionCount = 1;
    return screen;
}

void applyZoLimitDefaults(DesignState& state) {
    auto& d = state.dialogue;
    if (d.Zomin == 0) {
        d.Zomin = 15;
    }
    if (d.Zomax == 0) {
        d.Zomax = 150;
    }
}

StubLengths stubLengths(const real& B, const real& Zs, const real& degPerRad) {
    // A shorted stub of admittance 1/Zs shows -(1/Zs)/tan(bs). For Zs = 0 the quotient is
    // infinite and the arc tangent +-90, which the range makes 90: the limit as Zs goes to 0.
    // An open stub shows tan(bs)/Zs, so Zs = 0 gives the length 0.
    StubLengths lengths;
    lengths.shorted =
        B == 0 ? real{90}
               : static_cast<real>(static_cast<ext>(degPerRad) *
                                   atanR(static_cast<real>(-(1 / static_cast<ext>(Zs)) / B)));
    lengths.open = static_cast<real>(static_cast<ext>(degPerRad) *
                                     atanR(static_cast<real>(static_cast<ext>(Zs) * B)));
    for (real* length : {&lengths.shorted, &lengths.open}) {
        if (*length < 0) {
            *length = static_cast<real>(static_cast<ext>(*length) + 180);
        }
    }
    return lengths;
}

StubScreen searchShortestLine(DesignState& state) { return sweep(state, nullptr); }

StubScreen searchShortestLine(DesignState& state, std::vector<ShortestLineTrial>& trials) {
    trials.clear();
    return sweep(state, &trials);
}

StubScreen solveInputStub(DesignState& state) {
    const auto [d, t, in, load] = beginCircuit(state, 31);
    const real Zo = t.Zo;

    // s^2: the susceptance the line shows at its input once its conductance is Gi. A load
    // without resistance or Zo = 0 divides by zero; such a Q is no solution.
    const real Q = static_cast<real>((static_cast<ext>(in.G) * load.M / load.R - 1) / Zo / Zo +
                                     (1 / static_cast<ext>(load.R) - in.G) * in.G);
    if (!(Q >= 0 && std::isfinite(Q))) {
        // The second screen still sets bo to the larger of the lengths the state holds.
        d.circuit31 = InputStubSolution{0, Zo, 0, in.B, d.boPlus, d.boMinus, d.stubB, t.bo};
        return {static_cast<real>(static_cast<ext>(in.B) + d.stubB), 1, false};
    }
    const real s = sqrtR(Q);
    d.stubB = s;
    const real D = static_cast<real>(static_cast<ext>(load.R) / Zo - static_cast<ext>(Zo) * in.G);
    if (D == 0) {
        // RL / Zo^2 = Gi: the quarter-wave line, whose input admittance ZL / Zo^2 has the
        // conductance Gi and the susceptance XL * Gi / RL, is the one length. The stub takes
        // that susceptance away and supplies Bi.
        t.bo = 90;
        d.boPlus = 90;
        d.boMinus = 90;
        d.stubB = static_cast<real>(-(static_cast<ext>(load.X) * in.G / load.R));
        d.solutionCount = 1;
    } else {
        const real N1 =
            static_cast<real>(static_cast<ext>(load.R) * s + static_cast<ext>(in.G) * load.X);
        d.boPlus = lengthInRange(t.degPerRad, static_cast<real>(N1 / static_cast<ext>(D)));
        d.boMinus = lengthInRange(t.degPerRad, static_cast<real>((-static_cast<ext>(load.R) * s +
                                                                  static_cast<ext>(in.G) * load.X) /
                                                                 D));
        t.bo = std::min(d.boPlus, d.boMinus);
        // At boPlus the line shows +s, so its stub is Bi - s; equal lengths take this root.
        if (t.bo == d.boPlus) {
            d.stubB = -s;
        }
        d.solutionCount = 2;
    }
    d.circuit31 =
        InputStubSolution{d.solutionCount, Zo, s, in.B, d.boPlus, d.boMinus, d.stubB, t.bo};
    return {static_cast<real>(static_cast<ext>(in.B) + d.stubB),
            static_cast<int16>(d.solutionCount + 1), true};
}

StubScreen showLargerBoSolution(DesignState& state) {
    auto& d = state.dialogue;
    auto& t = state.transformer;
    // Built from what circuit 31 kept: an analysis in between may have replaced Zo, bo and stubB.
    const InputStubSolution& kept = d.circuit31;
    d.synthCircuit = 32;
    d.solutionCount = kept.solutionCount;
    d.boPlus = kept.boPlus;
    d.boMinus = kept.boMinus;
    t.Zo = kept.Zo;
    t.bo = std::max(kept.boPlus, kept.boMinus);
    // The other root: its stub has the other sign of s. A unique solution has no other root and
    // is shown again as it stands.
    d.stubB = kept.solutionCount == 1 ? kept.stubB : -kept.stubB;
    return {static_cast<real>(static_cast<ext>(kept.Bi) + d.stubB), 4, true};
}

}  // namespace mivok::synthesis
