#pragma once
// The unit factors of the formats Rp/Cp and Rs/Ls, shared by the conversion of a typed
// termination and the display of a result.

#include "model/real.h"

namespace mivok::model {

inline constexpr real gigaTwoR = 2.0e9f;  // f in GHz times 2e9 times pi is omega in rad/s
inline constexpr real picoR = 1.0e-12f;   // pF
inline constexpr real nanoR = 1.0e-9f;    // nH
inline constexpr real teraR = 1.0e12f;    // F to pF
inline constexpr real gigaR = 1.0e9f;     // H to nH

// omega = f 2e9 pi, worked out afresh on each conversion so that a new frequency takes effect
// with the next one.
inline real angularFrequency(real frequencyGHz) {
    return real(wide(frequencyGHz) * gigaTwoR * piR);
}

}  // namespace mivok::model
