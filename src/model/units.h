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

// The factors in the storage type S: the reals above, or the same decimals in double.
template <typename S>
inline constexpr S pico = S(1.0e-12L);
template <typename S>
inline constexpr S nano = S(1.0e-9L);
template <typename S>
inline constexpr S gigaTwo = S(2.0e9L);

// omega = f 2e9 pi, worked out afresh on each conversion so that a new frequency takes effect
// with the next one.
template <typename S = real>
S angularFrequency(S frequencyGHz) {
    return S(wide(frequencyGHz) * gigaTwo<S> * Stored<S>::pi);
}

static_assert(pico<real> == picoR && nano<real> == nanoR && gigaTwo<real> == gigaTwoR);

}  // namespace mivok::model
