#pragma once
// Lines with loss: the propagation constant and characteristic impedance of a medium's line at
// one frequency, lines and stubs carried as port states, two-ports as ABCD matrices, their
// S-parameters and the power a two-port dissipates.
//
// A board's line and a coax are RLGC lines: L and C from the lossless Zo and effective
// permittivity, R from the conductors' surface resistance, G from the dielectric's loss
// tangent, so their Zo is complex. A cable keeps its datasheet's real Zo, with
// gamma = alpha(f) + j beta and alpha(f) = k1 sqrt(f) + k2 f.

#include <complex>
#include <optional>

#include "media/medium.h"

namespace mivok::media {

using Complex = std::complex<double>;

struct Propagation {
    Complex gamma;  // 1/m: alpha (Np/m) + j beta (rad/m)
    Complex zo;     // Ohm
};

// Per-metre R (Ohm/m), L (H/m), G (S/m), C (F/m) at fHz.
Propagation rlgcLine(double r, double l, double g, double c, double fHz);
// The line of `width` (see physical.h) at fHz, with the medium's loss.
Propagation propagation(const Medium& m, double width, double fHz);
// The same line without its loss: gamma = j beta, Zo the real part of the lossy line's Zo.
Propagation lossless(const Propagation& p);

// A voltage and current pair at a port, up to a common factor (Z = v / i), so that an open
// (i = 0) and a short (v = 0) are ordinary values.
struct Port {
    Complex v{1, 0};
    Complex i{0, 0};
    static Port impedance(Complex z) { return {z, 1}; }
    static Port open() { return {1, 0}; }
    static Port shorted() { return {0, 1}; }
};

enum class StubEnd { open, shorted };

// The input of `length` m of line terminated in `load`.
Port throughLine(const Propagation& p, double length, const Port& load);
// The input of a stub of `length` m, open or shorted at its far end.
Port stubInput(const Propagation& p, double length, StubEnd end);
// Two ports in parallel: their admittances add.
Port inParallel(const Port& a, const Port& b);

// An ABCD matrix, (a, b, c, d) / scale, so that a short across the port stays finite.
struct Abcd {
    Complex a{1, 0};
    Complex b{0, 0};
    Complex c{0, 0};
    Complex d{1, 0};
    Complex scale{1, 0};
};

Abcd lineAbcd(const Propagation& p, double length);
// A shunt element whose own port (to ground) is `element`.
Abcd shuntAbcd(const Port& element);
Abcd operator*(const Abcd& x, const Abcd& y);

struct SParameters {
    Complex s11, s12, s21, s22;
};
// The S-parameters referred to `z0` (Ohm, real) at both ports.
SParameters sParameters(const Abcd& m, double z0);

// The loss of a two-port as dissipated in it, -10 log10(|S21|^2 / (1 - |S11|^2)) in dB: the
// power it does not pass on of the power it accepts. Empty where it accepts none.
std::optional<double> dissipatedLossDb(Complex s11, Complex s21);

}  // namespace mivok::media
