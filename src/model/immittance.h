#pragma once
// Termination formats, their labels, and the conversion of a typed termination into the
// internal immittance on which every computation works.

#include <array>
#include <string_view>

#include "model/real.h"

namespace mivok::model {

// One termination in internal form: Z = R + jX (Ohm), M = R^2 + X^2 (Ohm^2), Y = G + jB = 1/Z (S).
// Positive X is inductive, positive B capacitive. The dialogue stores reals (Immittance); the
// commands store doubles.
template <typename S>
struct BasicImmittance {
    S R = 0;
    S X = 0;
    S M = 0;
    S G = 0;
    S B = 0;
};
using Immittance = BasicImmittance<real>;

// An admittance G + jB (S) that may be without bound: a short circuit, which the two numbers
// cannot hold.
struct Admittance {
    real G = 0;
    real B = 0;
    bool shorted = false;
};

// Format numbers: 1 S11 dB/deg, 2 S11 magnitude/deg, 3 |Z| Ohm/deg, 4 |Y| mS/deg, 5 R/X Ohm,
// 6 G/B mS, 7 Rp Ohm/Cp pF, 8 Rs Ohm/Ls nH. S11 is referred to 50 Ohm.
using TerminationFormat = int16;

// The two 8-character labels of each format 1..8 (blank-padded on the right).
struct FormatLabelTable {
    std::array<std::array<std::string_view, 2>, 8> labels{{
        {"S11/dB  ", "@S11/deg"},
        {"S11 abs.", "@S11/deg"},
        {"Z/Ohm   ", "@Z/deg  "},
        {"Y/mS    ", "@Y/deg  "},
        {"R/Ohm   ", "X/Ohm   "},
        {"G/mS    ", "B/mS    "},
        {"Rp/Ohm  ", "Cp/pF   "},
        {"Rs/Ohm  ", "Ls/nH   "},
    }};
    // Label `which` (1 or 2) of `format`; eight blanks for a format outside 1..8, whose values
    // are converted as format 5 and shown as format 6 but have no label of their own.
    std::string_view label(TerminationFormat format, int which) const;
};

// Converts the termination (p, q) in `format` at `frequencyGHz` into `out`. Any format outside
// 1..8 is converted as format 5. Zero denominators are not tested: they give IEEE infinities or
// NaNs, never a trap.
// One formula for both storage types: the reals with the stored pi of the screens, the doubles
// with pi at full precision.
void toImmittance(const real& p, const real& q, const TerminationFormat& format,
                  const real& frequencyGHz, Immittance& out);
void toImmittance(const double& p, const double& q, const TerminationFormat& format,
                  const double& frequencyGHz, BasicImmittance<double>& out);
void toImmittance(const long double& p, const long double& q, const TerminationFormat& format,
                  const long double& frequencyGHz, BasicImmittance<long double>& out);

// The termination (p, q) in `format` as an admittance, also where the quotients of toImmittance
// cannot form it: a short circuit (R = X = 0, |Z| = 0, Rp = 0) is `shorted`, an open circuit
// (S11 = 1, |Y| = 0, G = B = 0) is Y = 0. Where toImmittance gives a finite G and B they are
// taken as they stand.
Admittance toAdmittance(const real& p, const real& q, const TerminationFormat& format,
                        const real& frequencyGHz);

}  // namespace mivok::model
