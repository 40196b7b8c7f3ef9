// The four synthesis solvers, one formula over the storage type S. Every named quantity is an S;
// each expression is evaluated in long double and rounded where it is stored or handed to sqrtR
// or atanR, and every test compares stored values exactly: several tests for exactly 0 rely on
// this rounding.

#include "synthesis/solvers.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <optional>
#include <type_traits>

namespace mivok::synthesis {

using model::acosR;
using model::atan2R;
using model::atanR;
using model::BasicImmittance;
using model::BasicInputStubSolution;
using model::cosR;
using model::ext;
using model::sinR;
using model::sqrtR;
using model::wide;

namespace {

// A value that could not be formed (an infinity or not a number, as a division by zero or a
// load without resistance gives) is no solution, like a value that is not above 0.
template <typename S>
bool positive(S value) {
    return value > 0 && std::isfinite(value);
}

// A length in degrees brought into 0..180 (180 excluded: a line of 180 degrees is a line of 0).
template <typename S>
S foldedLength(ext degrees) {
    ext length = std::fmod(degrees, ext{180});
    if (length < 0) {
        length += 180;
    }
    const S stored = S(length);
    return stored >= 180 ? S{0} : stored;
}

// degPerRad * arctan(argument), the principal value, brought into 0..180.
template <typename S>
S lengthInRange(const S& degPerRad, ext argument) {
    return foldedLength<S>(wide(degPerRad) * atanR<S>(argument));
}

// Values formed from stored terms agree within rounding when they differ by less than this part
// of the size of their terms: for reals some sixteen units in the last place, for doubles eight
// times their epsilon.
template <typename S>
constexpr ext roundingTolerance = 8 * ext{std::numeric_limits<S>::epsilon()};
template <>
constexpr ext roundingTolerance<float> = 1.0e-6L;

template <typename S>
bool withinRounding(ext difference, ext scale) {
    return std::fabs(difference) <= roundingTolerance<S> * scale;
}

// A load without resistance, or one whose resistance is rounding noise beside its reactance
// (a termination typed at +-90 degrees): no lossless line or stub turns it into a resistance.
template <typename S>
bool lossless(const BasicImmittance<S>& z) {
    return withinRounding<S>(z.R, std::sqrt(wide(z.M)));
}

// 100 kOhm records that no line is needed: the stub alone makes the match.
template <typename S>
constexpr S noLineZo = 100000;

// What every solver works on: the dialogue variables, the line, the input and the load.
template <typename S>
struct Circuit {
    model::BasicDialogueVariables<S>& d;
    model::BasicTransformerBlock<S>& t;
    const BasicImmittance<S>& in;
    const BasicImmittance<S>& load;
};

// Each circuit names itself and has no solution before it computes.
template <typename S>
Circuit<S> beginCircuit(BasicDesignState<S>& state, int16 number) {
    state.dialogue.synthCircuit = number;
    state.dialogue.solutionCount = 0;
    return {state.dialogue, state.transformer, state.dialogue.inputImmittance,
            state.dialogue.loadImmittance};
}

// The trial susceptances of circuit 22: 0.001 S, growing by 1.2, in 34 passes of two trials.
template <typename S>
constexpr S firstTrialMagnitude = S(0.001L);
template <typename S>
constexpr S trialGrowth = S(1.2L);
constexpr int trialPasses = 34;
static_assert(firstTrialMagnitude<float> == 0.001f && trialGrowth<float> == 1.2f);

// The terms of circuit 22's search, widened once. The load end sees GL + jB; N and D are the
// numerator and denominator of Zo^2 of the line that carries 1/(GL + jB) into Zi, the rule of
// circuit 10.
template <typename S>
struct SearchTerms {
    ext GL = 0;
    ext Ri = 0;
    ext Xi = 0;
    S N = 0;
    S Zomin = 0;
    S Zomax = 0;
    S degPerRad = 0;
};

// One trial of the search at the susceptance B, under the tests of the sweep. Zo and bo are the
// values it forms, as far as it gets.
template <typename S>
struct TrialValues {
    TrialOutcome outcome = TrialOutcome::zeroDenominator;
    std::optional<S> Zo;
    std::optional<S> bo;
};

template <typename S>
TrialValues<S> tryLine(const SearchTerms<S>& k, S B) {
    TrialValues<S> out;
    const ext b = B;
    const S D = S((k.GL * k.GL + b * b) * k.Ri - k.GL);
    if (D == 0) {
        return out;
    }
    const S T = S(k.N / wide(D));
    if (!positive(T)) {
        out.outcome = TrialOutcome::noPositiveSquare;
        return out;
    }
    const S Zo = sqrtR<S>(T);
    out.Zo = Zo;
    if (k.Zomin > Zo || !(Zo <= k.Zomax)) {
        out.outcome = TrialOutcome::outsideLimits;
        return out;
    }
    const S E = S(k.GL * k.Xi - b * k.Ri);
    if (E == 0) {
        out.bo = S{90};
    } else {
        const S tangent = S(wide(D) / E * Zo);
        if (tangent < 0) {
            out.outcome = TrialOutcome::negativeLength;
            return out;
        }
        out.bo = S(wide(k.degPerRad) * atanR<S>(tangent));
    }
    out.outcome = TrialOutcome::accepted;  // a line within the limits; the caller compares it
    return out;
}

// The length (radians) of the line at B in long double, or none where the sweep's tests reject
// it: the function that the fall-back search minimises.
template <typename S>
std::optional<ext> exactLength(const SearchTerms<S>& k, ext B) {
    const ext D = (k.GL * k.GL + B * B) * k.Ri - k.GL;
    const ext T = wide(k.N) / D;
    if (!(T > 0) || !std::isfinite(T)) {
        return std::nullopt;
    }
    const ext E = k.GL * k.Xi - B * k.Ri;
    if (E == 0) {
        return std::acos(ext{0});
    }
    const ext tangent = D / E * std::sqrt(T);
    if (tangent < 0) {
        return std::nullopt;
    }
    return std::atan(tangent);
}

// Where none of the trials was accepted: the ranges of B whose Zo lies within the limits, on the
// swept magnitudes, are searched for the shortest line. Zo^2 = N / D with D linear in B^2, so
// the limits bound B^2 by the closed form B^2 = (N/Z^2 + GL)/Ri - GL^2 at Z = Zomin and Zomax;
// on each sign of B the length is minimised by a scan and a golden-section refinement. The best
// candidate is tried as a trial (the values as stored, the tests of the sweep) and taken only if
// it is shorter than `bestBo`.
constexpr ext infinity = std::numeric_limits<ext>::infinity();

template <typename S>
std::optional<std::pair<S, TrialValues<S>>> searchBetweenTrials(const SearchTerms<S>& k, S bestBo) {
    const ext lowest = firstTrialMagnitude<S>;
    ext highest = lowest;
    for (int n = 1; n < 2 * trialPasses; ++n) {
        highest = S(wide(trialGrowth<S>) * S(highest));
    }
    // The range of D where Zo lies within the limits (a negative Zomin bounds nothing).
    const ext zMin = std::max(ext{0}, wide(k.Zomin));
    const ext zMax = k.Zomax;
    if (!(zMax >= zMin) || !(zMax > 0) || k.N == 0 || !std::isfinite(zMax)) {
        return std::nullopt;
    }
    const ext N = k.N;
    const ext atMax = N / (zMax * zMax);
    const ext atMin = zMin > 0 ? N / (zMin * zMin) : std::copysign(infinity, N);
    const ext dLow = std::min(atMax, atMin);
    const ext dHigh = std::max(atMax, atMin);
    // B^2 from D: D = Ri B^2 + (GL^2 Ri - GL).
    ext uLow = lowest * lowest;
    ext uHigh = highest * highest;
    const ext offset = k.GL * k.GL * k.Ri - k.GL;
    if (k.Ri != 0) {
        ext a = (dLow - offset) / k.Ri;
        ext b = (dHigh - offset) / k.Ri;
        if (a > b) {
            std::swap(a, b);
        }
        uLow = std::max(uLow, a);
        uHigh = std::min(uHigh, b);
    } else if (offset < dLow || offset > dHigh) {
        return std::nullopt;
    }
    if (!(uLow <= uHigh)) {
        return std::nullopt;
    }
    const ext from = std::sqrt(uLow);
    const ext to = std::sqrt(uHigh);

    std::optional<std::pair<S, TrialValues<S>>> best;
    const auto consider = [&](ext B) {
        const S stored = S(B);
        const TrialValues<S> trial = tryLine(k, stored);
        if (trial.outcome != TrialOutcome::accepted || !(*trial.bo < bestBo)) {
            return;
        }
        // The result's Zo is formed again from B, as after the sweep: it too must lie within the
        // limits (at a limit the two roundings may differ).
        const ext b = stored;
        const S Zo = sqrtR<S>(wide(k.N) / ((k.GL * k.GL + b * b) * k.Ri - k.GL));
        if (k.Zomin > Zo || !(Zo <= k.Zomax)) {
            return;
        }
        if (!best || *trial.bo < *best->second.bo) {
            best = std::pair{stored, trial};
        }
    };
    constexpr int samples = 400;
    constexpr int refinements = 80;
    const ext ratio = std::pow(to / from, ext{1} / samples);
    for (const int sign : {-1, +1}) {
        const auto length = [&](ext magnitude) {
            const auto bo = exactLength(k, sign * magnitude);
            return bo ? *bo : infinity;
        };
        int bestSample = -1;
        ext shortest = infinity;
        ext magnitude = from;
        for (int n = 0; n <= samples; ++n, magnitude *= ratio) {
            const ext at = n == samples ? to : magnitude;
            const ext value = length(at);
            if (value < shortest) {
                shortest = value;
                bestSample = n;
            }
        }
        if (bestSample < 0) {
            continue;
        }
        // Golden section between the neighbours of the best sample.
        ext a = std::max(from, from * std::pow(ratio, ext(bestSample - 1)));
        ext b = std::min(to, from * std::pow(ratio, ext(bestSample + 1)));
        const ext golden = (std::sqrt(ext{5}) - 1) / 2;
        ext c = b - golden * (b - a);
        ext e = a + golden * (b - a);
        for (int n = 0; n < refinements; ++n) {
            if (length(c) < length(e)) {
                b = e;
            } else {
                a = c;
            }
            c = b - golden * (b - a);
            e = a + golden * (b - a);
        }
        for (const ext candidate : {(a + b) / 2, a, b, from * std::pow(ratio, ext(bestSample))}) {
            consider(sign * candidate);
        }
        // The ends themselves, where Zo is at a limit, and a few steps inside them, for the
        // rounding of the stored B.
        for (const ext end : {from, to}) {
            S stored = S(end);
            for (int step = 0; step < 4; ++step) {
                consider(sign * wide(stored));
                stored = std::nextafter(stored, S(end == from ? to : from));
            }
        }
    }
    return best;
}

template <typename S>
BasicStubScreen<S> sweep(BasicDesignState<S>& state,
                         std::vector<BasicShortestLineTrial<S>>* trials) {
    const Circuit<S> circuit = beginCircuit(state, 22);
    auto& d = circuit.d;
    auto& t = circuit.t;
    const auto& in = circuit.in;
    const auto& load = circuit.load;
    const BasicStubScreen<S> noSolution{d.stubB, 1, true};

    const ext GL = load.G;
    const ext Ri = in.R;
    const ext Mi = in.M;
    const ext exactN = GL * Mi - Ri;
    if (withinRounding<S>(exactN, std::fabs(GL * Mi) + std::fabs(Ri))) {
        // N is 0 when GL = Gi: the stub alone turns the load into the input, and no line can be
        // shorter. The trials would only divide the noise of the rounded terms.
        if (!(t.bo > 0) || !std::isfinite(in.B) || !std::isfinite(load.B)) {
            return noSolution;
        }
        t.Zo = noLineZo<S>;
        t.bo = 0;
        d.stubB = S(wide(in.B) - load.B);
        d.solutionCount = 1;
        return {d.stubB, 1, true};
    }
    const SearchTerms<S> terms{GL, Ri, wide(in.X), S(exactN), d.Zomin, d.Zomax, t.degPerRad};
    S B = firstTrialMagnitude<S>;
    S bestBo = t.bo;  // the length to beat: what the state held when the search began
    const S startBo = t.bo;
    S bestB = 0;
    int16 number = 0;
    for (int pass = 1; pass <= trialPasses; ++pass) {
        for (int j = 1; j <= 2; ++j) {
            ++number;
            // (-1)^j * B: the first trial of a pass turns the sign, the second keeps it.
            if (j == 1) {
                B = -B;
            }
            TrialValues<S> trial = tryLine(terms, B);
            // Zo and bo are stored in the state as each trial forms them.
            if (trial.Zo) {
                t.Zo = *trial.Zo;
            }
            if (trial.bo) {
                t.bo = *trial.bo;
            }
            if (trial.outcome == TrialOutcome::accepted) {
                if (t.bo < bestBo) {
                    d.solutionCount = 1;
                    bestBo = t.bo;
                    bestB = B;
                } else {
                    trial.outcome = TrialOutcome::notShorter;
                }
            }
            if (trials != nullptr) {
                trials->push_back({number, B, trial.outcome, t.Zo, t.bo});
            }
            B = S(wide(trialGrowth<S>) * B);
        }
    }
    if (d.solutionCount == 0) {
        const auto between = searchBetweenTrials(terms, startBo);
        if (!between) {
            // Zo and bo keep what the last trials that got so far wrote.
            return noSolution;
        }
        d.solutionCount = 1;
        bestBo = *between->second.bo;
        bestB = between->first;
    }
    t.bo = bestBo;
    const ext best = bestB;
    t.Zo = sqrtR<S>(wide(terms.N) / ((GL * GL + best * best) * Ri - GL));
    // The stub adds to the load's own susceptance what makes the best trial's B.
    d.stubB = S(wide(bestB) - load.B);
    return {d.stubB, 1, true};
}

}  // namespace

template <typename S>
void solveCascadeLine(BasicDesignState<S>& state) {
    const auto [d, t, in, load] = beginCircuit(state, 10);
    if (!std::isfinite(in.M) || !std::isfinite(load.M)) {
        return;
    }
    // Input and load equal, or conjugate, within rounding (they may have been typed in different
    // formats): the line of Zo = |ZL| of length 0 or of a quarter wave. The general rule below is
    // 0/0 there.
    const auto [Ri, Xi, Mi, RL, XL, ML] = wide(in.R, in.X, in.M, load.R, load.X, load.M);
    const ext size = std::sqrt(Mi) + std::sqrt(ML);
    if (withinRounding<S>(Ri - RL, size)) {
        const bool equal = withinRounding<S>(Xi - XL, size);
        const bool conjugate = withinRounding<S>(Xi + XL, size);
        if (equal || conjugate) {
            d.solutionCount = 1;
            t.Zo = sqrtR<S>(load.M);
            t.bo = equal ? S{0} : S{90};
            return;
        }
    }
    if (in.R == load.R) {
        return;
    }
    // Zo^2 of the line that carries the load into the input. Its numerator is 0 when Gi = GL
    // (RL Mi = Ri ML): within eight units of the storage type's epsilon of its terms it holds
    // only their rounding, and the line it would give (a few milliohms at almost 180 degrees)
    // does not match. No other line does either: Zo^2 is 0 there.
    const ext numerator = RL * Mi - Ri * ML;
    const ext terms = std::fabs(RL * Mi) + std::fabs(Ri * ML);
    if (std::fabs(numerator) <= 8 * ext{std::numeric_limits<S>::epsilon()} * terms) {
        return;
    }
    const S T = S(numerator / (Ri - RL));
    if (!positive(T)) {
        return;
    }
    d.solutionCount = 1;
    t.Zo = sqrtR<S>(T);
    // Both products are exact in long double for reals, so the sum is 0 only when they cancel
    // exactly.
    const ext denominator = Ri * XL + RL * Xi;
    if ((in.X == 0 && load.X == 0) || denominator == 0) {
        // The quarter-wave line between two resistances; and where the denominator cancels while
        // a reactance is not 0, the tangent of the length grows without bound, so the matching
        // line is the quarter-wave line too, the limit of the rule below.
        t.bo = 90;
    } else {
        t.bo = lengthInRange<S>(t.degPerRad, (Ri - RL) / denominator * t.Zo);
    }
}

template <typename S>
BasicStubScreen<S> solveLoadStub(BasicDesignState<S>& state) {
    // Plain references: the lambdas below capture them, which clang 14 does not allow for
    // structured bindings.
    const Circuit<S> circuit = beginCircuit(state, 21);
    auto& d = circuit.d;
    auto& t = circuit.t;
    const auto& in = circuit.in;
    const auto& load = circuit.load;
    const BasicStubScreen<S> screen{-load.B, 1, true};
    // A load whose admittance could not be formed (0 + j0) has no susceptance to tune out; a
    // lossless load stays lossless behind the stub and the line.
    if (!std::isfinite(load.B) || !std::isfinite(in.G) || !std::isfinite(in.B) || lossless(load)) {
        return screen;
    }
    // The load with its susceptance tuned out: the parallel resistance.
    const S Rp = S(1 / wide(load.G));
    const auto [Ri, Mi, rp] = wide(in.R, in.M, Rp);
    const auto stubAlone = [&] {
        if (!withinRounding<S>(in.X, std::sqrt(wide(in.M)))) {
            return screen;  // no line turns the resistance Rp into Ri + jXi
        }
        t.Zo = noLineZo<S>;
        t.bo = 0;
        d.solutionCount = 1;
        return screen;
    };
    if (Rp == in.R || withinRounding<S>(rp - Ri, rp + Ri)) {
        return stubAlone();
    }
    // Zo^2 = (Mi - Ri Rp) / (Ri/Rp - 1). Its numerator is 0 when GL = Gi: then the noise of the
    // rounded terms is all it holds, and the line it gives can be neither built nor rebuilt
    // from the screen. Only the stub can match there, and only an input without reactance.
    const ext numerator = Mi - Ri * rp;
    if (withinRounding<S>(numerator, Mi + std::fabs(Ri * rp))) {
        return stubAlone();
    }
    const S T = S(numerator / (Ri / rp - 1));
    if (!positive(T)) {
        return screen;
    }
    t.Zo = sqrtR<S>(T);
    if (in.X == 0) {
        t.bo = 90;  // a quarter-wave line, Zo = sqrt(Ri * Rp)
    } else {
        t.bo = lengthInRange<S>(t.degPerRad, (Ri - rp) / rp * t.Zo / in.X);
    }
    d.solutionCount = 1;
    return screen;
}

template <typename S>
void applyZoLimitDefaults(BasicDesignState<S>& state) {
    auto& d = state.dialogue;
    if (d.Zomin == 0) {
        d.Zomin = 15;
    }
    if (d.Zomax == 0) {
        d.Zomax = 150;
    }
}

template <typename S>
BasicStubLengths<S> stubLengths(const S& B, const S& Zs, const S& degPerRad) {
    // A shorted stub of admittance 1/Zs shows -(1/Zs)/tan(bs). For Zs = 0 the quotient is
    // infinite and the arc tangent +-90, which the range makes 90: the limit as Zs goes to 0.
    // An open stub shows tan(bs)/Zs, so Zs = 0 gives the length 0.
    BasicStubLengths<S> lengths;
    const auto [degrees, zs] = wide(degPerRad, Zs);
    lengths.shorted = B == 0 ? S{90} : S(degrees * atanR<S>(-(1 / zs) / B));
    lengths.open = S(degrees * atanR<S>(zs * B));
    for (S* length : {&lengths.shorted, &lengths.open}) {
        if (*length < 0) {
            *length = S(wide(*length) + 180);
        }
    }
    return lengths;
}

template <typename S>
BasicStubScreen<S> searchShortestLine(BasicDesignState<S>& state) {
    return sweep<S>(state, nullptr);
}

template <typename S>
BasicStubScreen<S> searchShortestLine(BasicDesignState<S>& state,
                                      std::vector<BasicShortestLineTrial<S>>& trials) {
    trials.clear();
    return sweep(state, &trials);
}

template <typename S>
BasicStubScreen<S> solveInputStub(BasicDesignState<S>& state) {
    // Plain references: the lambdas below capture them, which clang 14 does not allow for
    // structured bindings.
    const Circuit<S> circuit = beginCircuit(state, 31);
    auto& d = circuit.d;
    auto& t = circuit.t;
    const auto& in = circuit.in;
    const auto& load = circuit.load;
    const S Zo = t.Zo;
    const auto noSolution = [&] {
        // The second screen still sets bo to the larger of the lengths the state holds.
        d.circuit31 =
            BasicInputStubSolution<S>{0, Zo, 0, in.B, d.boPlus, d.boMinus, d.stubB, t.bo, -d.stubB};
        return BasicStubScreen<S>{S(wide(in.B) + d.stubB), 1, false};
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
    // The line's input susceptance at the length bo as stored. The screens' reals form it from
    // the stored sine and cosine of 2 bo. Near a short-circuit point of the line (a load near
    // lossless) that form cancels as the square of the line's input impedance, which double
    // storage is meant to resolve: there it is formed from the line's input impedance
    // Zo (ZL + j Zo tan bo) / (Zo + j ZL tan bo), whose numerator cancels only once, and from RL
    // and XL rather than the stored ML.
    const auto lineSusceptance = [&](S bo) {
        const S phi = S(2 * wide(bo) / t.degPerRad);
        if constexpr (!std::is_same_v<S, real>) {
            const ext tangent = std::tan(wide(phi) / 2);
            const std::complex<ext> zl{RL, XL};
            const std::complex<ext> j{0, 1};
            const std::complex<ext> zin =
                wide(Zo) * (zl + j * wide(Zo) * tangent) / (wide(Zo) + j * zl * tangent);
            if (std::isfinite(tangent)) {
                return S((ext{1} / zin).imag());
            }
        }
        const ext cosPhi = cosR<S>(phi);
        const ext sinPhi = sinR<S>(phi);
        const ext P = (ML + Zo2) + (ML - Zo2) * cosPhi + 2 * XL * Zo * sinPhi;
        return S(((ML - Zo2) * sinPhi - 2 * Zo * XL * cosPhi) / (Zo * P));
    };
    if (withinRounding<S>(amplitude, scale)) {
        // The load is Zo itself: every length shows the conductance GL. Gi = GL is matched by
        // the stub alone; any other Gi by no length.
        if (!withinRounding<S>(C, scale)) {
            return noSolution();
        }
        t.bo = 0;
        d.boPlus = 0;
        d.boMinus = 0;
        d.stubB = -lineSusceptance(0);
        d.solutionCount = 1;
        d.circuit31 = BasicInputStubSolution<S>{1, Zo, 0, in.B, 0, 0, d.stubB, 0, d.stubB};
        return {S(wide(in.B) + d.stubB), 2, true};
    }
    const ext beyond = std::fabs(C) - amplitude;
    if (beyond > roundingTolerance<S> * scale) {
        return noSolution();
    }
    // Within rounding of the tangent the two roots are one double root: both screens show it.
    const bool doubleRoot = withinRounding<S>(beyond, scale);
    const S cosine = doubleRoot ? (C < 0 ? S{-1} : S{1}) : S(C / amplitude);
    const ext center = atan2R<S>(B, A);
    // Near a double root the arc cosine of a stored cosine loses half its digits (a load near
    // lossless): the screens' reals keep that rule; double storage takes the angle from its
    // sine and cosine together, the sine from |C| - sqrt(A^2 + B^2) as formed above.
    ext spread = 0;
    if constexpr (std::is_same_v<S, real>) {
        spread = acosR<S>(cosine);
    } else if (!doubleRoot) {
        spread = std::atan2(std::sqrt(-beyond * (std::fabs(C) + amplitude)), C);
    } else {
        spread = C < 0 ? std::acos(ext{-1}) : 0;
    }
    const auto lengthOf = [&](ext phi) { return foldedLength<S>(phi / 2 * t.degPerRad); };
    S first = lengthOf(center + spread);
    S second = doubleRoot ? first : lengthOf(center - spread);
    S firstB = lineSusceptance(first);
    S secondB = lineSusceptance(second);
    // boPlus is the root at which the line shows +s, its stub Bi - s.
    if (secondB > firstB) {
        std::swap(first, second);
        std::swap(firstB, secondB);
    }
    d.boPlus = first;
    d.boMinus = second;
    const S s = S((wide(firstB) - secondB) / 2);
    t.bo = std::min(d.boPlus, d.boMinus);
    // Equal lengths take the root of boPlus.
    const bool plusFirst = t.bo == d.boPlus;
    d.stubB = -(plusFirst ? firstB : secondB);
    const S largerStubB = -(plusFirst ? secondB : firstB);
    d.solutionCount = 2;
    d.circuit31 =
        BasicInputStubSolution<S>{2, Zo, s, in.B, d.boPlus, d.boMinus, d.stubB, t.bo, largerStubB};
    return {S(wide(in.B) + d.stubB), 3, true};
}

template <typename S>
BasicStubScreen<S> showLargerBoSolution(BasicDesignState<S>& state) {
    auto& d = state.dialogue;
    auto& t = state.transformer;
    // Built from what circuit 31 kept: an analysis in between may have replaced Zo, bo and stubB.
    const BasicInputStubSolution<S>& kept = d.circuit31;
    d.synthCircuit = 32;
    d.solutionCount = kept.solutionCount;
    d.boPlus = kept.boPlus;
    d.boMinus = kept.boMinus;
    t.Zo = kept.Zo;
    t.bo = std::max(kept.boPlus, kept.boMinus);
    // The other root's stub. A unique solution has no other root and is shown again as it stands.
    d.stubB = kept.largerStubB;
    return {S(wide(kept.Bi) + d.stubB), 4, true};
}

// The dialogue's reals and the commands' doubles. (S names a type: it cannot be parenthesised.)
// NOLINTBEGIN(bugprone-macro-parentheses)
#define MIVOK_SOLVERS(S)                                                                     \
    template BasicStubLengths<S> stubLengths(const S&, const S&, const S&);                  \
    template void solveCascadeLine(BasicDesignState<S>&);                                    \
    template BasicStubScreen<S> solveLoadStub(BasicDesignState<S>&);                         \
    template void applyZoLimitDefaults(BasicDesignState<S>&);                                \
    template BasicStubScreen<S> searchShortestLine(BasicDesignState<S>&);                    \
    template BasicStubScreen<S> searchShortestLine(BasicDesignState<S>&,                     \
                                                   std::vector<BasicShortestLineTrial<S>>&); \
    template BasicStubScreen<S> solveInputStub(BasicDesignState<S>&);                        \
    template BasicStubScreen<S> showLargerBoSolution(BasicDesignState<S>&);
// NOLINTEND(bugprone-macro-parentheses)
MIVOK_SOLVERS(float)
MIVOK_SOLVERS(double)
#undef MIVOK_SOLVERS

}  // namespace mivok::synthesis
