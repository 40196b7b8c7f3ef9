#pragma once
// The physical line of a medium: characteristic impedance and effective permittivity from the
// conductor's width (microstrip, stripline, cpw) or the inner conductor's diameter (coax), the
// width that gives a Zo (synthesis by the same formulas, so that Zo(W(Zo)) is Zo), the physical
// length of an electrical length, and the open end of a microstrip stub.
//
// Microstrip: Hammerstad and Jensen's quasi-static Zo and effective permittivity, with their
// correction for the strip's thickness; Kirschning and Jansen's dispersion of the effective
// permittivity and of Zo. Stripline: Wheeler's formula with the strip's thickness. Coplanar
// waveguide: the conformal-mapping forms for a substrate of finite height, without or with a
// ground plane under it. Coax: Zo = 60 / sqrt(er) * ln(D / d). Cable: the datasheet's Zo and
// velocity factor.

#include <optional>
#include <string>

#include "media/medium.h"

namespace mivok::media {

inline constexpr double speedOfLight = 299792458.0;          // m/s
inline constexpr double freeSpaceImpedance = 376.730313668;  // Ohm, sqrt(mu0 / eps0)

// Zo and effective permittivity of a line at one frequency.
struct LineProperties {
    double zo = 0;
    double eeff = 1;
};

// The line of width `width` (m; the inner diameter for coax; ignored for a cable) without
// dispersion, and at fHz (only the microstrip disperses). No range check: see `checkValidity`.
LineProperties quasiStatic(const Medium& m, double width);
LineProperties atFrequency(const Medium& m, double width, double fHz);

// Empty when the formulas hold for this width at fHz, else the refusal with the range, e.g.
// "W/h = 0.052 is outside 0.1 <= W/h <= 100 of Kirschning and Jansen's dispersion".
std::string checkValidity(const Medium& m, double width, double fHz);

// Which Zo a synthesised width gives exactly.
enum class ZoBasis { quasiStatic, atF0 };

struct Synthesis {
    std::string refusal;  // empty when the width was found
    double width = 0;     // m (coax: inner diameter d)
    double zoQuasiStatic = 0;
    double zoAtF0 = 0;
    double eeffAtF0 = 1;
    bool ok() const { return refusal.empty(); }
};

// The width whose Zo (quasi-static or at f0, as `basis` says) is `zo`, with the other Zo and
// the effective permittivity at f0. A Zo the medium cannot make within its formulas' validity
// is refused with the range; a cable makes only its own Zo.
Synthesis synthesiseWidth(const Medium& m, double zo, double f0Hz, ZoBasis basis);

// The physical length of `degrees` of line at fHz in a line of effective permittivity eeff.
double physicalLength(double degrees, double eeff, double fHz);

// The length by which the fringing field at a microstrip's open end lengthens it
// (Hammerstad's formula, with the quasi-static effective permittivity); a physical open stub is
// this much shorter than its electrical length says. Empty for the media where it is not
// modelled.
std::optional<double> openEndExtension(const Medium& m, double width);

// The complete elliptic integral of the first kind K(k), by the arithmetic-geometric mean.
double ellipticK(double k);

}  // namespace mivok::media
