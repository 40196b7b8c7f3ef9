#pragma once
// Closed forms at the design frequency f0: the double stub, the two-section stepped line and
// the multi-section quarter-wave transformers. Each matches the load's impedance at f0 to a real
// desired input Zd (the double stub also to a complex one); the designs are cascades from the
// input to the load.

#include <optional>
#include <string>
#include <vector>

#include "optimise/design.h"

namespace mivok::optimise {

// A double stub: the stub at the input, the spacing line, the stub on the load side, and an
// optional line between that stub and the load.
struct DoubleStubLayout {
    double spacingDeg = 45;  // lambda/8; 90 and 135 are the other classical spacings
    double spacingZo = 50;
    double stubZo = 50;
    ElementKind inputStub = ElementKind::openStub;
    ElementKind loadStub = ElementKind::openStub;
    std::optional<Element> loadLine;  // a line to the load, if any
};

// Both solutions (one where they coincide), or none with the forbidden region: the
// conductance that the load shows at the load-side stub, G, must not exceed
// Gmax = Yo^2 / (Gd sin^2 d), Yo = 1 / spacingZo, Gd the desired input's conductance.
struct DoubleStubResult {
    std::vector<Cascade> solutions;
    double conductance = 0;     // G (S)
    double maxConductance = 0;  // Gmax (S)
    std::optional<std::string> forbidden;
};
DoubleStubResult doubleStub(Complex zLoad, Complex zd, double f0Hz, const DoubleStubLayout& layout);

// The two-section stepped line for a complex load: a line of Zo = |ZL| and lambda/8 at the
// load makes the load real, a quarter-wave line of sqrt(Zd R) then matches it. None for a load
// without resistance or a desired input without a positive real part.
std::optional<Cascade> eighthQuarterLine(Complex zLoad, Complex zd, double f0Hz);

enum class Taper { binomial, chebyshev };

// How the sections are found. Exact: the response (maximally flat, or with equal ripples of
// |G| = ripple over the passband) is realised as a cascade of commensurate lines by Richards'
// unit-element extraction. Small reflection: the textbook design in which the partial
// reflections ln(Z(n+1) / Z(n)) / 2 follow the binomial coefficients or the Chebyshev
// polynomial, exact only in the limit of small reflections.
enum class Synthesis { exact, smallReflection };

// The characteristic impedances, from the input to the load, of N quarter-wave sections that
// match a real load to a real input. None where N is outside 1 to 8, an impedance is not
// positive, or the ripple is not below the end reflection (a Chebyshev design needs
// 0 < ripple < |ZL - Zin| / (ZL + Zin), or for the small-reflection design
// |ln(ZL / Zin)| / 2).
std::optional<std::vector<double>> quarterWaveSections(double zIn, double zLoad, int n, Taper taper,
                                                       double ripple = 0,
                                                       Synthesis synthesis = Synthesis::exact);

// The multi-section transformer for a load at f0: for a complex load, first a line of Zo = Re Zd
// (the shorter of the two lengths that make it real), then the N sections. None as above.
std::optional<Cascade> multiSection(Complex zLoad, Complex zd, double f0Hz, int n, Taper taper,
                                    double ripple = 0, Synthesis synthesis = Synthesis::exact);

// The length (degrees in [0, 180)) of an open or shorted stub of impedance zs whose input
// susceptance at f0 is b (S).
double stubDegrees(ElementKind kind, double b, double zs);

}  // namespace mivok::optimise
