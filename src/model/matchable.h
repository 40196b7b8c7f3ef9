#pragma once
// Whether a load can be matched at all by a lossless transformer, from the magnitude of its
// reflection |S11| against any real reference: a lossless network can only move the reflection
// around its circle of constant loss, so a load that gives back all the power it receives
// (lossless, |S11| = 1) or more (active, |S11| > 1) is matched by none.

namespace mivok::model {

enum class LoadMatch {
    matchable,
    nearlyLossless,  // matchable, but |S11| above 0.99: its designs need extreme values
    lossless,        // |S11| = 1 to within 1e-9
    active,          // |S11| above 1
};

LoadMatch loadMatch(double reflectionMagnitude);

}  // namespace mivok::model
