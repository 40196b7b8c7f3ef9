#pragma once
// `mivok design` over a band: the topologies beyond the five circuits (double stub, stepped
// line, binomial and Chebyshev multi-section lines) as their closed forms at f0, and with
// --optimise every topology's design chosen for the band (the widest VSWR band around f0, or
// the best worst return loss over --band), each scored as printed: its values rounded to
// --resolution are the design. With the Bode-Fano limit of the load and its tolerance corners.

#include <optional>
#include <string>
#include <vector>

#include "band/designs.h"
#include "commands/physical_lines.h"
#include "commands/report_forms.h"
#include "optimise/optimiser.h"

namespace mivok::commands {

struct Design;
struct DesignOptions;
struct DesignReport;
struct CommonOptions;

// A topology named in --circuits beyond the circuits' numbers and names: double-stub,
// stepped-line, binomial-N and chebyshev-N (N = 2 to 4; binomial and chebyshev alone for all
// three). Empty for a name that is none of them.
std::vector<std::string> topologiesNamed(const std::string& word);

// What the options ask of the designs for the band, read before anything is computed.
struct BandSettings {
    bool optimise = false;  // --optimise: each topology chosen for the band
    std::optional<std::pair<double, double>> bandHz;  // --band
    std::string bandText;                             // as typed
    double vswr = 2;
    optimise::Resolution resolution;
    std::optional<optimise::Tolerance> tolerance;
    std::optional<double> ripple;
    double maxDeg = 180;
    // The topologies asked for by name in --circuits; all of them when --circuits is not given.
    std::vector<std::string> topologies;
    bool allTopologies = true;
};

// The settings, or none when nothing asks for designs for the band (no --optimise, no --band,
// no topology beyond the circuits named); `error` set where an option is wrong.
std::optional<BandSettings> readBandSettings(const DesignOptions& o,
                                             const std::vector<std::string>& topologies,
                                             bool haveFrequency, std::string& error);

// One design of the band table.
struct BandRow {
    std::string name;  // its files' name: "double-stub", "double-stub-s45-1", "c21-open"
    optimise::Result result;
    bool designed = true;  // false: no design, `note` says why
    std::string note;      // which closed form it is, or why there is none
    std::optional<double> worstReturnLossDb;
    // With --medium: its lines and stubs in the medium (the feed last), and its band as built
    // there, with the medium's dispersion and loss.
    std::optional<PhysicalDesign> physical;
    std::optional<optimise::Score> built;
    bool made() const { return !physical || physical->made(); }
};

// The most points of --sweep that the designs for the band are searched and scored on.
inline constexpr std::size_t maxSearchPoints = 2001;

struct BandDesigns {
    BandSettings settings;
    optimise::Options options;
    std::string loadModel;  // the typed load's circuit ("series R-C model of the load"), or ""
    std::optional<optimise::ResonanceFit> fit;
    std::optional<double> bound;  // Bode-Fano, a fraction of f0, for the VSWR threshold
    std::vector<BandRow> rows;    // best first
    // Why there are none: a load that no lossless network matches.
    std::string unmatchable;
    // The medium the designs are made in, with its feed.
    std::optional<MediumSetting> medium;
};

// The load over frequency as the band figures take it: a Touchstone load's data, a typed
// load's circuit; with --medium the load at its own terminals, before the feed.
band::Load designLoad(const DesignOptions& o, const DesignReport& report, double f0Hz);
// The load as the transformer sees it over frequency: through the feed where there is one.
band::Load loadThroughFeed(const MediumSetting& s, const band::Load& load);

// The designs for the band, each topology's tasks on up to `threads` threads (0: the
// machine's cores); the same designs whatever the number.
BandDesigns runBandDesigns(const BandSettings& settings, const DesignOptions& o,
                           const DesignReport& report, double f0Hz);

// Whether the case has designs for the band: lines of Zo above 0, a desired input with R > 0,
// --band inside a Touchstone load's data; false with `error` set.
bool bandDesignsAsked(const BandSettings& settings, const DesignReport& report, std::string& error);

// The files and pictures of the designs for the band (--touchstone, --spice, --plot), added to
// `result`; false with `error` set.
struct Result;
bool exportBandDesigns(const CommonOptions& o, const BandDesigns& designs,
                       const DesignOptions& options, const DesignReport& report, Result& result,
                       std::string& error);

// The output forms of the designs for the band (report_band.cpp).
std::string bandDesignsText(const BandDesigns& designs);
std::string bandDesignsCsv(const BandDesigns& designs);
// The cascade of one of the circuits' designs, from the input to the load.
band::Cascade cascadeOf(const Design& design, double f0Hz);

// The elements of a cascade for the JSON: [{"kind", "zo", "deg"}, ...], from the input.
forms::Json elementsJson(const band::Cascade& cascade);
// What the JSON gains: the goal, the load's Bode-Fano fit and bound, and the band designs.
void addBandDesignsJson(forms::Json& out, const BandDesigns& designs);
// Decimal places of a resolution step (0.1: 1, 0.05: 2, 1: 0).
int placesOf(double step);

}  // namespace mivok::commands
