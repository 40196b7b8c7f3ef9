#pragma once
// The way back: an admittance shown in the two values of a termination format, the phase angle
// on which the polar formats rest, and the transmission coefficient S21 between 50 Ohm ports.

#include "model/immittance.h"
#include "model/real.h"

namespace mivok::model {

// Writes the two values of format `format` for Y = G + jB (S) into p and q. A format outside
// 1..8 is shown as format 6.
void toTermination(const real& G, const real& B, const TerminationFormat& format,
                   const real& frequencyGHz, real& p, real& q);

// The angle of x + jy in radians, from -pi/2 to 3pi/2 (both parts above 1e8: 0).
real phaseAngle(real y, real x);

// S21 in dB and degrees (-360..0) of the line Zo, bo (degrees) with the susceptance BL in
// parallel at its load end, from the input admittance G1 + jB1 with the output in 50 Ohm.
void transmissionS21(const real& G1, const real& B1, const real& BL, const real& Zo, const real& bo,
                     real& dB, real& degrees);

}  // namespace mivok::model
