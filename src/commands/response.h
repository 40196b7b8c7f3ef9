#pragma once
// The designs over frequency: each design (or the analysed transformer) as a network of the
// band model, swept over a band, with its bandwidth and its rank; and the files made of them:
// Touchstone 1-ports and 2-ports, ngspice netlists and the picture.

#include <optional>
#include <string>
#include <vector>

#include "band/network.h"
#include "band/sweep.h"
#include "commands/design.h"
#include "model/immittance.h"
#include "touchstone/touchstone.h"

namespace mivok::commands {

// The one frequency model of sweeps, exports and plots, as the help states it.
inline constexpr const char* frequencyModelText =
    "Over a band (--sweep, --touchstone, --spice, --plot) lines and stubs are lossless TEM lines "
    "whose electrical lengths scale with f/f0; a load typed in formats 1 to 6 is the series "
    "circuit with its impedance at f0 (R alone, R+L for X > 0, R+C for X < 0), formats rpcp and "
    "rsls are their Rp||Cp and Rs+Ls circuits, a Touchstone load is its data at each point "
    "(interpolated in the file's own parameters); the desired input is held at its f0 value.";

// One network over the band.
struct BandDesign {
    std::string name;  // c10, c21-open, ... c32-shorted; c25 for an analysed transformer
    band::Design network;
    std::vector<band::Response> sweep;
    band::Bandwidth bandwidth;
    std::optional<int> rank;  // 1 for the widest band of VSWR <= 2; none without such a band
};

struct BandReport {
    std::vector<double> frequencies;
    // The points as START:STOP:N; none when they are a Touchstone load's own points.
    std::optional<band::Sweep> sweep;
    bool shown = false;  // --sweep was given: the sweep itself goes into the JSON and the CSV
    // Whether the designs keep their sweeps once their bands are found (for the JSON, the CSV
    // or a plot); a table needs only the bands, and a million points per design are many.
    bool keepSweeps = true;
    double referenceOhm = 50;
    unsigned threads = 0;             // for the sweeps (--threads); 0: the machine's cores
    std::vector<BandDesign> designs;  // in the order of the designs
};

// The transformer of a design, with its lengths given at f0.
band::Transformer transformerOf(const Design& design, double f0Hz);
// The name of a design's files: "c10", "c21-open", "c32-shorted".
std::string designName(const Design& design);

// A typed load as a circuit (see frequencyModelText). `entered` holds the two numbers as typed,
// in double, for the formats whose numbers are the circuit's own (R+jX, rpcp, rsls); the other
// formats take the impedance at f0 as the solvers see it.
band::Load typedLoadModel(model::TerminationFormat format,
                          const std::optional<std::pair<double, double>>& entered,
                          const model::Immittance& atF0, double f0Hz);
// A Touchstone load, interpolated in the file's own parameters between its points.
band::Load fileLoadModel(const touchstone::OnePort& data);

// Sweeps every network over the report's frequencies, finds the bandwidths and ranks them.
void sweepDesigns(BandReport& report);

// The files of one network over the report's frequencies: the transformer as a 2-port, and the
// input reflection with the load, both referred to the report's reference.
std::string twoPortFile(const BandDesign& design, const BandReport& report);
std::string onePortFile(const BandDesign& design, const BandReport& report);

}  // namespace mivok::commands
