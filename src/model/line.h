#pragma once
// The two elementary operations of every analysis: an admittance carried through the cascade
// line, and the susceptance of an open or a shorted stub.

#include "model/immittance.h"
#include "model/real.h"

namespace mivok::model {

// Carries G + jB (S) through the lossless line Zo (Ohm), bo (degrees) into G2 + jB2.
// direction +1 carries it from the load end to the input end (or from the generator to the
// load, the line being symmetric), -1 undoes such a step. bo = 90 exactly is the quarter-wave
// line, its own inverse.
void transformLine(const real& G, const real& B, real& G2, real& B2, const int16& direction,
                   const real& Zo, const real& bo);

// The same step for an admittance that may be a short circuit: a short passes through the line
// as the limit it is, j Zo tan(bo) (a short again at multiples of 180 degrees, an open at 90),
// and a finite admittance that the line turns into a short circuit becomes one.
Admittance carryThroughLine(const Admittance& y, const int16& direction, const real& Zo,
                            const real& bo);

// The susceptance (S) of the stub Zs (Ohm), bs (degrees): open for stubKind 0, shorted for any
// other value. 1e6 S stands for a stub that shorts its joint.
real stubSusceptance(const real& Zs, const real& bs, const int16& stubKind);

}  // namespace mivok::model
