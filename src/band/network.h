#pragma once
// A transformer design as a network over frequency: the cascade line, an optional stub in
// parallel at the load end or at the input end, or any cascade of lines and stubs, and a load
// model. Lines and stubs are lossless TEM lines whose electrical lengths, given at the design
// frequency f0, scale with f / f0, or lines of a physical medium, with its loss and dispersion.
// Everything here computes in double.

#include <complex>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "media/medium.h"

namespace mivok::band {

using Complex = std::complex<double>;

// A line: characteristic impedance (Ohm) and electrical length (degrees) at f0.
struct Line {
    double zo = 50;
    double bo = 0;
};

enum class StubKind { open, shorted };
enum class StubAt { load, input };

struct Stub {
    StubKind kind = StubKind::open;
    StubAt at = StubAt::load;
    double zs = 50;  // Ohm
    double bs = 0;   // degrees at f0
};

// The transformer alone: the line and, except for a line alone, one stub.
struct Transformer {
    double f0Hz = 0;  // the design frequency, at which bo and bs are given
    Line line;
    std::optional<Stub> stub;
};

// One tabulated load value.
struct LoadPoint {
    double fHz = 0;
    Complex z;
};

// A voltage and current pair at a port, up to a common factor: Z = v / i, so that an open
// circuit (i = 0) and a short (v = 0) are ordinary values.
struct PortState {
    Complex v{1, 0};
    Complex i{0, 0};
};

// The state at the input of a line terminated in `s`, at f.
PortState throughLine(const PortState& s, const Line& line, double fHz, double f0Hz);
// The input of a stub alone, open or shorted at its far end, at f.
PortState stubInput(const Stub& stub, double fHz, double f0Hz);
// Two port states in parallel: their admittances i / v add.
PortState inParallel(const PortState& a, const PortState& b);

// The load as a circuit over frequency.
class Load {
public:
    enum class Kind {
        resistor,           // R alone
        seriesInductor,     // R + L in series
        seriesCapacitor,    // R + C in series
        parallelCapacitor,  // Rp parallel Cp
        tabulated,          // data at points
    };

    // An impedance entered at f0 (formats that give Z directly): R alone for X = 0, R + L for
    // X > 0, R + C for X < 0, with the element that gives X at f0. An infinite R is an open
    // circuit.
    static Load seriesCircuit(Complex zAtF0, double f0Hz);
    // Rp in parallel with Cp (Ohm, F).
    static Load parallelRC(double rp, double cp);
    // Rs in series with Ls (Ohm, H).
    static Load seriesRL(double rs, double ls);
    // Tabulated impedances at increasing frequencies, interpolated linearly in R and X between
    // two points. Outside the points the load has no value (NaN).
    static Load tabulated(std::vector<LoadPoint> points);
    // Tabulated data behind a function (for instance data interpolated in its own parameters),
    // valid from lowHz to highHz.
    static Load tabulated(std::function<Complex(double)> impedanceAt, double lowHz, double highHz);

    Kind kind() const { return kind_; }
    bool lumped() const { return kind_ != Kind::tabulated; }
    // The resistance of a lumped load (R, Rs or Rp) and its reactive element: L in H for the
    // inductor kinds, C in F for the capacitor kinds, 0 for a resistor.
    double resistance() const { return r_; }
    double element() const { return element_; }
    // The frequencies a tabulated load covers; none for a lumped load.
    std::optional<std::pair<double, double>> range() const;

    PortState at(double fHz) const;
    Complex impedance(double fHz) const;

private:
    static Load lumped(Kind kind, double r, double element);

    Kind kind_ = Kind::resistor;
    double r_ = 0;
    double element_ = 0;
    std::function<Complex(double)> table_;
    double low_ = 0;
    double high_ = 0;
};

enum class ElementKind { line, openStub, shortedStub };

// A line of a medium: its Zo, propagation constant and effective permittivity at each frequency
// come from the medium (media/lossy.h).
struct PhysicalLine {
    media::Medium medium;
    double width = 0;    // m (coax: the inner conductor's diameter), as media::synthesiseWidth
    double lengthM = 0;  // physical length, m; a stub's electrical length, without its open end
};

// One element of a cascade: a line in series or a stub in parallel at its place.
struct Element {
    ElementKind kind = ElementKind::line;
    double zo = 50;  // nominal characteristic impedance, Ohm, as printed
    double deg = 0;  // nominal electrical length, degrees at f0, as printed
    // When set, the element's response at f is that of the medium's line of this length (complex
    // propagation constant and Zo); zo and deg are then only its nominal values.
    std::optional<PhysicalLine> physical = std::nullopt;
    // A fixed run between the transformer and the load: not part of the design, but part of the
    // network over the band and in the exports.
    bool feed = false;
};

// The elements in order from the input (first) to the load (last).
struct Cascade {
    double f0Hz = 0;
    std::vector<Element> elements;
};

// A design: the transformer, its load and the desired input Zd, which is held at its f0 value.
// With a cascade, the design's network is the cascade and `transformer` is not used.
struct Design {
    Transformer transformer;
    Load load;
    Complex desiredInput{50, 0};
    std::optional<Cascade> cascade = std::nullopt;
};

// The design frequency of the design's network.
double designF0Hz(const Design& design);

// A transformer as a cascade: its line, with its stub before it (at the input) or after it (at
// the load).
Cascade cascadeOf(const Transformer& t);

// The input of the design at f, as a port state and as an impedance (infinite real part for an
// open circuit).
PortState inputState(const Design& design, double fHz);
Complex inputImpedance(const Design& design, double fHz);

// |G| = |Z - Zd| / |Z + Zd*| of a port state; none where Re Zd <= 0.
std::optional<double> mismatchOf(const PortState& state, Complex zd);

// The response at one frequency: the mismatch against Zd, as |G|, return loss in dB
// (-20 log10 |G|) and VSWR ((1 + |G|) / (1 - |G|), infinite for |G| >= 1); all three none where
// Re Zd <= 0.
struct Response {
    double fHz = 0;
    Complex zin;
    std::optional<double> mismatch;
    std::optional<double> returnLossDb;
    std::optional<double> vswr;
};

Response respond(const Design& design, double fHz);
std::vector<Response> respond(const Design& design, const std::vector<double>& frequencies);

// The scattering parameters of the transformer alone between two ports of the real reference
// impedance: port 1 the input side, port 2 the load side.
struct SParameters {
    Complex s11;
    Complex s21;
    Complex s12;
    Complex s22;
};

SParameters transformerS(const Transformer& transformer, double fHz, double referenceOhm = 50);
// The same for the design's network alone, transformer or cascade (a feed included).
SParameters designS(const Design& design, double fHz, double referenceOhm = 50);
// The input reflection of the whole design (transformer and load) against the real reference.
Complex inputReflection(const Design& design, double fHz, double referenceOhm = 50);

}  // namespace mivok::band
