#include "model/analysis.h"

#include "model/display.h"
#include "model/line.h"

namespace mivok::model {

namespace {

inline constexpr int16 loadEndStub = 2;   // the circuit class of a stub at the load end
inline constexpr int16 inputEndStub = 3;  // and at the input end

// B + Bs (sign +1) or B - Bs (sign -1) where the class puts the stub, B elsewhere. A short
// circuit stays one with a stub beside it.
Admittance withStub(Admittance y, int16 circuitClass, int16 stubClass, real Bs, int sign) {
    if (circuitClass != stubClass || y.shorted) {
        return y;
    }
    y.B = real(wide(y.B) + sign * wide(Bs));
    return y;
}

// One step of the line with the stub in parallel before and after it: `before` is the class
// whose stub joins the admittance before the line, `after` the one whose stub joins after it.
Admittance throughLine(const DesignState& state, Admittance y, int16 direction, int16 before,
                       int16 after, int sign) {
    const int16 circuitClass = state.dialogue.circuitClass;
    const real Bs = state.dialogue.stubB;
    y = withStub(y, circuitClass, before, Bs, sign);
    const Admittance out =
        carryThroughLine(y, direction, state.transformer.Zo, state.transformer.bo);
    return withStub(out, circuitClass, after, Bs, sign);
}

// The two values of `format` for y, a short circuit included.
void shownAs(const Admittance& y, TerminationFormat format, real frequencyGHz, real& p, real& q) {
    if (y.shorted) {
        shortToTermination(format, p, q);
    } else {
        toTermination(y.G, y.B, format, frequencyGHz, p, q);
    }
}

// The termination typed into analysisValues in `format`, as an admittance.
Admittance entered(const DesignState& state, TerminationFormat format) {
    return toAdmittance(state.dialogue.analysisValues[0], state.dialogue.analysisValues[1], format,
                        state.frequency.frequencyGHz);
}

void computeTermination(const DesignState& state, AnalysisResult& result) {
    Admittance y;
    switch (state.dialogue.analysisMode) {
    case 1:  // the load carried to the input
        y = throughLine(state, entered(state, state.terminations.loadFormat), 1, loadEndStub,
                        inputEndStub, +1);
        break;
    case 2:  // the measured input carried back to the load: each stub is taken off again
        y = throughLine(state, entered(state, state.terminations.inputFormat), -1, inputEndStub,
                        loadEndStub, -1);
        break;
    default:  // 3: the generator at the input carried forward to the load, the line being
              // symmetric; a stub at the input end is in parallel with the generator
        y = throughLine(state, entered(state, state.dialogue.generatorFormat), 1, inputEndStub,
                        loadEndStub, +1);
        break;
    }
    shownAs(y, resultFormat(state), state.frequency.frequencyGHz, result.first, result.second);
}

// Both ports terminated in 50 Ohm.
void computeScattering(const DesignState& state, AnalysisResult& result) {
    const int16 circuitClass = state.dialogue.circuitClass;
    const real f = state.frequency.frequencyGHz;
    // Y1: the input with the output port in 50 Ohm, a stub at the load end beside it.
    const Admittance y1 =
        throughLine(state, {referenceAdmittance, 0}, 1, loadEndStub, inputEndStub, +1);
    shownAs(y1, 1, f, result.s11dB, result.s11deg);
    const real BL = circuitClass == loadEndStub ? state.dialogue.stubB : 0;
    transmissionS21(y1.G, y1.B, BL, state.transformer.Zo, state.transformer.bo, result.s21dB,
                    result.s21deg);
    // Y2: the output with the input port in 50 Ohm, a stub at the input end beside it.
    const Admittance y2 =
        throughLine(state, {referenceAdmittance, 0}, 1, inputEndStub, loadEndStub, +1);
    shownAs(y2, 1, f, result.s22dB, result.s22deg);
}

}  // namespace

bool showsScattering(int16 analysisMode) { return analysisMode < 1 || analysisMode > 3; }

TerminationFormat resultFormat(const DesignState& state) {
    switch (state.dialogue.analysisMode) {
    case 1: return state.terminations.inputFormat;
    case 2: return state.terminations.loadFormat;
    default: return state.dialogue.generatorFormat;
    }
}

AnalysisResult computeAnalysis(const DesignState& state) {
    AnalysisResult result;
    if (showsScattering(state.dialogue.analysisMode)) {
        computeScattering(state, result);
    } else {
        computeTermination(state, result);
    }
    return result;
}

}  // namespace mivok::model
