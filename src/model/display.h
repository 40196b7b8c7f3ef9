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

// The two values of `format` for a short circuit, an admittance without bound: S11 = -1
// (0 dB or magnitude 1, at 180 degrees), Z = 0 (|Z| = 0 at angle 0, R = X = 0, Rs = 0 and
// Ls = 0, Rp = 0). What has no bound in the format (|Y|, G and B, Cp, and the angle of an
// unbounded Y) cannot be formed and is not a number.
void shortToTermination(const TerminationFormat& format, real& p, real& q);

// The value that a fixed-point field with `decimals` decimals shows for an angle or a length of
// a half-open range: one that would show as the excluded end shows as the included end instead
// (an S21 angle of -359.99997 as 0, an S11 angle of -179.97 as 180, a length of 179.97 as 0).
real shownInRange(real value, real excludedEnd, real includedEnd, int decimals);

// The angle of x + jy in radians, from -pi/2 to 3pi/2 (both parts above 1e8: 0).
real phaseAngle(real y, real x);

// S21 in dB and degrees (-360..0) of the line Zo, bo (degrees) with the susceptance BL in
// parallel at its load end, from the input admittance G1 + jB1 with the output in 50 Ohm.
void transmissionS21(const real& G1, const real& B1, const real& BL, const real& Zo, const real& bo,
                     real& dB, real& degrees);

}  // namespace mivok::model
