#include "model/matchable.h"

namespace mivok::model {

LoadMatch loadMatch(double reflectionMagnitude) {
    // Measured data of a reactive load come within rounding of 1, on either side.
    constexpr double measuredOne = 1e-9;
    constexpr double nearlyAll = 0.99;
    if (reflectionMagnitude > 1 + measuredOne) {
        return LoadMatch::active;
    }
    if (reflectionMagnitude >= 1 - measuredOne) {
        return LoadMatch::lossless;
    }
    return reflectionMagnitude > nearlyAll ? LoadMatch::nearlyLossless : LoadMatch::matchable;
}

}  // namespace mivok::model
