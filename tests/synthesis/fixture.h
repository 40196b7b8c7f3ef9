#pragma once
// What the synthesis tests share: a state with the input and the load typed as R and X, the
// comparison of a stored real with a value stated in rounded form, and the physical check that
// a solution really carries the load into the desired input.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "model/shown.h"

#include "model/design_state.h"
#include "model/immittance.h"
#include "model/line.h"
#include "support/terminations.h"

namespace mivok::synthesis::testing {

using model::real;

// A state after the termination entry: input Ri + jXi and load RL + jXL in Ohm (format 5).
inline model::DesignState stateWith(real Ri, real Xi, real RL, real XL) {
    model::DesignState state;
    support::setResistiveTerminations(state, Ri, Xi, RL, XL);
    return state;
}

// A termination as typed: two values in a format.
struct Typed {
    model::TerminationFormat format;
    real p, q;
};

// A state after the termination entry with the input and the load typed in any formats.
inline model::DesignState stateTyped(const Typed& input, const Typed& load) {
    model::DesignState state;
    const real frequencyGHz = 1;
    model::toImmittance(input.p, input.q, input.format, frequencyGHz,
                        state.dialogue.inputImmittance);
    model::toImmittance(load.p, load.q, load.format, frequencyGHz, state.dialogue.loadImmittance);
    return state;
}

// The exact value of the stored real rounded to as many decimals as `stated` has, without a
// sign when that rounds to zero.
inline std::string roundedLike(real value, std::string_view stated) {
    const auto point = stated.find('.');
    const int decimals =
        point == std::string_view::npos ? 0 : static_cast<int>(stated.size() - point - 1);
    return model::testing::shown(value, decimals);
}

// A value stated in rounded form ("70.7107") agrees with the stored real when the real, rounded
// to the same decimals, reads the same.
inline ::testing::AssertionResult agrees(real value, std::string_view stated) {
    const std::string shown = roundedLike(value, stated);
    if (shown == stated) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "stored " << shown << ", stated " << stated;
}

// The load, with `stubAtLoad` in parallel, carried through the state's line (Zo, bo), then
// `stubAtInput` in parallel, must arrive at the desired input admittance Gi + jBi. The tolerance
// checks the physics of the solution, not its rounding.
inline ::testing::AssertionResult carriesLoadIntoInput(const model::DesignState& state,
                                                       real stubAtLoad, real stubAtInput) {
    const model::Immittance& in = state.dialogue.inputImmittance;
    const model::Immittance& load = state.dialogue.loadImmittance;
    const real loadB = static_cast<real>(static_cast<model::ext>(load.B) + stubAtLoad);
    real G = 0;
    real B = 0;
    model::transformLine(load.G, loadB, G, B, 1, state.transformer.Zo, state.transformer.bo);
    B = static_cast<real>(static_cast<model::ext>(B) + stubAtInput);
    const long double tolerance = 1e-4L * std::hypot(static_cast<long double>(in.G), in.B);
    if (std::fabs(static_cast<long double>(G) - in.G) <= tolerance &&
        std::fabs(static_cast<long double>(B) - in.B) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "arrives at " << G << " + j" << B << " S, wanted " << in.G << " + j" << in.B << " S";
}

}  // namespace mivok::synthesis::testing
