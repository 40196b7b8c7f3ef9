#pragma once
// A physical medium for the lines and stubs of a design: a board (microstrip, stripline,
// coplanar waveguide), a coaxial line of given outer diameter, or a cable known by its datasheet
// (Zo, velocity factor, loss at two frequencies). Lengths are in metres, frequencies in Hz, and
// everything computes in double. A medium is lossless unless tand, sigma or the cable's loss is
// given.

#include <optional>
#include <string>
#include <string_view>

namespace mivok::media {

enum class MediumKind { microstrip, stripline, cpw, coax, cable };

struct Medium {
    MediumKind kind = MediumKind::microstrip;
    double er = 1;          // relative permittivity of the dielectric
    double h = 0;           // substrate height (microstrip, cpw), m
    double t = 0;           // conductor thickness (microstrip, stripline), m
    double b = 0;           // ground-plane spacing (stripline), m
    double s = 0;           // gap between the centre strip and the grounds (cpw), m
    bool grounded = false;  // cpw with a ground plane under the substrate
    double outerD = 0;      // inner diameter of the outer conductor (coax), m
    double tand = 0;        // dielectric loss tangent, 0 for none
    double sigma = 0;       // conductivity of the conductors, S/m, 0 for perfect conductors
    // The cable: its characteristic impedance, velocity factor and loss in Np/m,
    // alpha(f) = k1 * sqrt(f) + k2 * f.
    double zo = 0;
    double vf = 1;
    double k1 = 0;
    double k2 = 0;

    bool lossy() const { return tand > 0 || sigma > 0 || k1 > 0 || k2 > 0; }
};

// The medium, or the one-line error of its notation.
struct MediumParse {
    std::optional<Medium> medium;
    std::string error;
};

// Reads the notation of a medium:
//   microstrip:er=4.4,h=1.6mm,t=35um[,tand=0.02][,sigma=5.8e7]
//   stripline:er=..,b=..,t=..[,tand=..][,sigma=..]
//   cpw:er=..,h=..,s=..[,grounded][,tand=..]
//   coax:er=..,D=.. or coax:vf=..,D=..[,tand=..][,sigma=..]
//   cable:zo=50,vf=0.66,loss=4.3dB/100m@10MHz,14.6dB/100m@100MHz
// Lengths carry a unit (m, mm, um, mil, in); the loss is in dB/m, dB/100m, dB/ft or dB/100ft at
// Hz, kHz, MHz or GHz. An error reads `--medium: "TEXT" is not WHAT: expected FORM`, with the
// text's control characters escaped and a long text cut.
MediumParse parseMedium(std::string_view text);

// The text as an error line quotes it: control characters and bytes outside printable ASCII as
// \xNN, and cut after 40 characters with "...".
std::string quoted(std::string_view text);

}  // namespace mivok::media
