// The four synthesis solvers. Every named quantity is a real; each expression is evaluated in
// long double and rounded where it is stored or handed to sqrtR or atanR, and every test compares
// stored values exactly: several tests for exactly 0 rely on this rounding.

#include "synthesis/solvers.h"

#include <algorithm>
#include <cmath>

namespace mivok::synthesis {

using model::acosR;
using model::atan2R;
using model::atanR;
using model::cosR;
using model::ext;
using model::Immittance;
using model::InputStubSolution;
using model::sinR;
using model::sqrtR;
using model::wide;

namespace {

// A value that could not be formed (an infinity or not a number, as a division by zero or a
// load without resistance gives) is no solution, like a value that is not above 0.
bool positive(real value) { return value > 0 && std::isfinite(value); }

// A length in degrees brought into 0..180 (180 excluded: a line of 180 degrees is a line of 0).
real foldedLength(ext degrees) {
    ext length = std::fmod(degrees, ext{180});
    if (length < 0) {
        length += 180;
    }
    const real stored = real(length);
    return stored >= 180 ? real{0} : stored;
}

// degPerRad * arctan(argument), the principal value, brought into 0..180.
real lengthInRange(const real& degPerRad, ext argument) {
    return foldedLength(wide(degPerRad) * atanR(argument));
}

// Values formed from single-precision terms agree within rounding when they differ by less
// than this part of the size of their terms: some sixteen units in the last place of a real.
constexpr ext roundingTolerance = 1.0e-6L;

bool withinRounding(ext difference, ext scale) {
    return std::fabs(difference) <= roundingTolerance * scale;
}

// A load without resistance, or one whose resistance is rounding noise beside its reactance
// (a termination typed at +-90 degrees): no lossless line or stub turns it into a resistance.
bool lossless(const Immittance& z) { return withinRounding(z.R, std::sqrt(wide(z.M))); }

// 100 kOhm records that no line is needed: the stub alone makes the match.
constexpr real noLineZo = 100000;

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
    // The terms of the search, widened once; plain values, since the trial lambda below
    // captures them.
    const ext GL = load.G;
    const ext Ri = in.R;
    const ext Xi = in.X;
    const ext Mi = in.M;
    const ext exactN = GL * Mi - Ri;
    if (withinRounding(exactN, std::fabs(GL * Mi) + std::fabs(Ri))) {
        // N is 0 when GL = Gi: the stub alone turns the load into the input, and no line can be
        // shorter. The trials would only divide the noise of the rounded terms.
        if (!(t.bo > 0) || !std::isfinite(in.B) || !std::isfinite(load.B)) {
            return noSolution;
        }
        t.Zo = noLineZo;
        t.bo = 0;
        d.stubB = real(wide(in.B) - load.B);
        d.solutionCount = 1;
        return {d.stubB, 1, true};
    }
    const real N = real(exactN);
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
                const ext b = B;
                const real D = real((GL * GL + b * b) * Ri - GL);
                if (D == 0) {
                    return TrialOutcome::zeroDenominator;
                }
                const real T = real(N / wide(D));
                if (!positive(T)) {
                    return TrialOutcome::noPositiveSquare;
                }
                t.Zo = sqrtR(T);
                if (d.Zomin > t.Zo || !(t.Zo <= d.Zomax)) {
                    return TrialOutcome::outsideLimits;
                }
                const real E = real(GL * Xi - b * Ri);
                if (E == 0) {
                    t.bo = 90;
                } else {
                    const real tangent = real(wide(D) / E * t.Zo);
                    if (tangent < 0) {
                        return TrialOutcome::negativeLength;
                    }
                    t.bo = real(wide(t.degPerRad) * atanR(tangent));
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
            B = real(wide(trialGrowth) * B);
        }
    }
    if (d.solutionCount == 0) {
        // Zo and bo keep what the last trials that got so far wrote.
        return noSolution;
    }
    t.bo = bestBo;
    const ext best = bestB;
    t.Zo = sqrtR(N / ((GL * GL + best * best) * Ri - GL));
    // The stub adds to the load's own susceptance what makes the best trial's B.
    d.stubB = real(wide(bestB) - load.B);
    return {d.stubB, 1, true};
}

}  // namespace

void solveCascadeLine(DesignState& state) {
    const auto [d, t, in, load] = beginCircuit(state, 10);
    if (!std::isfinite(in.M) || !std::isfinite(load.M)) {
        return;
    }
    // Input and load equal, or conjugate, within rounding (they may have been typed in different
    // formats): the line of Zo = |ZL| of length 0 or of a quarter wave. The general rule below is
    // 0/0 there.
    const auto [Ri, Xi, Mi, RL, XL, ML] = wide(in.R, in.X, in.M, load.R, load.X, load.M);
    const ext size = std::sqrt(Mi) + std::sqrt(ML);
    if (withinRounding(Ri - RL, size)) {
        const bool equal = withinRounding(Xi - XL, size);
        const bool conjugate = withinRounding(Xi + XL, size);
        if (equal || conjugate) {
            d.solutionCount = 1;
            t.Zo = sqrtR(load.M);
            t.bo = equal ? real{0} : real{90};
            return;
        }
    }
    if (in.R == load.R) {
        return;
    }
    // Zo^2 of the line that carries the load into the input.
    const real T = real((RL * Mi - Ri * ML) / (Ri - RL));
    if (!positive(T)) {
        return;
    }
    d.solutionCount = 1;
    t.Zo = sqrtR(T);
    // Both products are exact in long double, so the sum is 0 only when they cancel exactly.
    const ext denominator = Ri * XL + RL * Xi;
    if ((in.X == 0 && load.X == 0) || denominator == 0) {
        // The quarter-wave line between two resistances; and where the denominator cancels while
        // a reactance is not 0, the tangent of the length grows without bound, so the matching
        // line is the quarter-wave line too, the limit of the rule below.
        t.bo = 90;
    } else {
        t.bo = lengthInRange(t.degPerRad, (Ri - RL) / denominator * t.Zo);
    }
}

StubScreen solveLoadStub(DesignState& state) {
    // Plain references: the lambdas below capture them, which clang 14 does not allow for
    // structured bindings.
    const Circuit circuit = beginCircuit(state, 21);
    auto& d = circuit.d;
    auto& t = circuit.t;
    const auto& in = circuit.in;
    const auto& load = circuit.load;
    const StubScreen screen{-load.B, 1, true};
    // A load whose admittance could not be formed (0 + j0) has no susceptance to tune out; a
    // lossless load stays lossless behind the stub and the line.
    if (!std::isfinite(load.B) || !std::isfinite(in.G) || !std::isfinite(in.B) || lossless(load)) {
        return screen;
    }
    // The load with its susceptance tuned out: the parallel resistance.
    const real Rp = real(1 / wide(load.G));
    const auto [Ri, Mi, rp] = wide(in.R, in.M, Rp);
    const auto stubAlone = [&] {
        if (!withinRounding(in.X, std::sqrt(wide(in.M)))) {
            return screen;  // no line turns the resistance Rp into Ri + jXi
        }
        t.Zo = noLineZo;
        t.bo = 0;
        d.solutionCount = 1;
        return screen;
    };
    if (Rp == in.R || withinRounding(rp - Ri, rp + Ri)) {
        return stubAlone();
    }
    // Zo^2 = (Mi - Ri Rp) / (Ri/Rp - 1). Its numerator is 0 when GL = Gi: then the noise of the
    // rounded terms is all it holds, and the line it gives can be neither built nor rebuilt
    // from the screen. Only the stub can match there, and only an input without reactance.
    const ext numerator = Mi - Ri * rp;
    if (withinRounding(numerator, Mi + std::fabs(Ri * rp))) {
        return stubAlone();
    }
    const real T = real(numerator / (Ri / rp - 1));
    if (!positive(T)) {
        return screen;
    }
    t.Zo = sqrtR(T);
    if (in.X == 0) {
        t.bo = 90;  // a quarter-wave line, Zo = sqrt(Ri * Rp)
    } else {
        t.bo = lengthInRange(t.degPerRad, (Ri - rp) / rp * t.Zo / in.X);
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
    const auto [degrees, zs] = wide(degPerRad, Zs);
    lengths.shorted = B == 0 ? real{90} : real(degrees * atanR(-(1 / zs) / B));
    lengths.open = real(degrees * atanR(zs * B));
    for (real* length : {&lengths.shorted, &lengths.open}) {
        if (*length < 0) {
            *length = real(wide(*length) + 180);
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
    // Plain references: the lambdas below capture them, which clang 14 does not allow for
    // structured bindings.
    const Circuit circuit = beginCircuit(state, 31);
    auto& d = circuit.d;
    auto& t = circuit.t;
    const auto& in = circuit.in;
    const auto& load = circuit.load;
    const real Zo = t.Zo;
    const auto noSolution = [&] {
        // The second screen still sets bo to the larger of the lengths the state holds.
        d.circuit31 =
            InputStubSolution{0, Zo, 0, in.B, d.boPlus, d.boMinus, d.stubB, t.bo, -d.stubB};
        return StubScreen{real(wide(in.B) + d.stubB), 1, false};
    };
    // A load without resistance (or a negative one), Zo = 0, or a termination that could not be
    // formed: no length brings the conductance to Gi.
    if (!(load.R > 0) || lossless(load) || !std::isfinite(load.M) || !std::isfinite(in.G) ||
        !std::isfinite(in.B) || Zo == 0 || !std::isfinite(Zo)) {
        return noSolution();
    }
    // With phi = 2 bo, "the real part of the line's input admittance is Gi" reads
    // A cos(phi) + B sin(phi) = C. The form divides by nothing that can vanish: a quarter-wave
    // root and a double root (the tangent, C = +-sqrt(A^2 + B^2)) need no case of their own.
    const ext Gi = in.G;
    const ext RL = load.R;
    const ext XL = load.X;
    const ext ML = load.M;
    const ext Zo2 = wide(Zo) * Zo;
    const ext A = Gi * (ML - Zo2);
    const ext B = 2 * Gi * XL * Zo;
    const ext C = 2 * RL - Gi * (ML + Zo2);
    const ext scale = std::fabs(Gi) * (ML + Zo2) + 2 * RL;
    const ext amplitude = std::sqrt(A * A + B * B);
    // The line's input susceptance at the length bo as stored.
    const auto lineSusceptance = [&](real bo) {
        const real phi = real(2 * wide(bo) / t.degPerRad);
        const ext cosPhi = cosR(phi);
        const ext sinPhi = sinR(phi);
        const ext P = (ML + Zo2) + (ML - Zo2) * cosPhi + 2 * XL * Zo * sinPhi;
        return real(((ML - Zo2) * sinPhi - 2 * Zo * XL * cosPhi) / (Zo * P));
    };
    if (withinRounding(amplitude, scale)) {
        // The load is Zo itself: every length shows the conductance GL. Gi = GL is matched by
        // the stub alone; any other Gi by no length.
        if (!withinRounding(C, scale)) {
            return noSolution();
        }
        t.bo = 0;
        d.boPlus = 0;
        d.boMinus = 0;
        d.stubB = -lineSusceptance(0);
        d.solutionCount = 1;
        d.circuit31 = InputStubSolution{1, Zo, 0, in.B, 0, 0, d.stubB, 0, d.stubB};
        return {real(wide(in.B) + d.stubB), 2, true};
    }
    const ext beyond = std::fabs(C) - amplitude;
    if (beyond > roundingTolerance * scale) {
        return noSolution();
    }
    // Within rounding of the tangent the two roots are one double root: both screens show it.
    const bool doubleRoot = withinRounding(beyond, scale);
    const real cosine = doubleRoot ? (C < 0 ? real{-1} : real{1}) : real(C / amplitude);
    const ext center = atan2R(B, A);
    const ext spread = acosR(cosine);
    const auto lengthOf = [&](ext phi) { return foldedLength(phi / 2 * t.degPerRad); };
    real first = lengthOf(center + spread);
    real second = doubleRoot ? first : lengthOf(center - spread);
    real firstB = lineSusceptance(first);
    real secondB = lineSusceptance(second);
    // boPlus is the root at which the line shows +s, its stub Bi - s.
    if (secondB > firstB) {
        std::swap(first, second);
        std::swap(firstB, secondB);
    }
    d.boPlus = first;
    d.boMinus = second;
    const real s = real((wide(firstB) - secondB) / 2);
    t.bo = std::min(d.boPlus, d.boMinus);
    // Equal lengths take the root of boPlus.
    const bool plusFirst = t.bo == d.boPlus;
    d.stubB = -(plusFirst ? firstB : secondB);
    const real largerStubB = -(plusFirst ? secondB : firstB);
    d.solutionCount = 2;
    d.circuit31 =
        InputStubSolution{2, Zo, s, in.B, d.boPlus, d.boMinus, d.stubB, t.bo, largerStubB};
    return {real(wide(in.B) + d.stubB), 3, true};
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
    // The other root's stub. A unique solution has no other root and is shown again as it stands.
    d.stubB = kept.largerStubB;
    return {real(wide(kept.Bi) + d.stubB), 4, true};
}

}  // namespace mivok::synthesis
