#pragma once
// The geometry of the Smith chart, normalised to a real reference impedance: where an impedance
// lies, the circle of constant mismatch about a desired input, and the paths a line and a shunt
// stub trace. Pure values, no drawing.

#include <vector>

#include "band/network.h"

namespace mivok::plot {

using band::Complex;

// The reflection coefficient of Z against the real reference: (Z - R0) / (Z + R0); 1 for an
// open circuit.
Complex reflection(Complex z, double referenceOhm);
Complex reflection(const band::PortState& state, double referenceOhm);

struct Circle {
    Complex centre;
    double radius = 0;
};

// The impedances whose mismatch |Z - Zd| / |Z + Zd*| equals `mismatch` (< 1), as a circle on the
// chart; none for Re Zd <= 0.
std::optional<Circle> mismatchCircle(Complex zd, double mismatch, double referenceOhm);

// The transformation at f0 as the circuit does it, from the load to the input: one run of chart
// points for each element (the stub's move along a circle of constant conductance, the line's arc
// of constant |G| referred to its Zo, clockwise toward the generator), in the circuit's order; for
// a cascade, each of its elements from the load end (a feed included).
std::vector<std::vector<Complex>> transformationPath(const band::Design& design,
                                                     double referenceOhm, int pointsPerStep = 96);

}  // namespace mivok::plot
