#pragma once
// --medium and --feed: the physical line the lines and stubs are made of, and a fixed run of it
// between the load and the transformer (the cable up to an antenna). Both need the design
// frequency, where the widths, lengths and losses are found.

#include <complex>
#include <optional>
#include <string>

#include "media/lossy.h"
#include "media/medium.h"
#include "media/physical.h"
#include "model/immittance.h"

namespace CLI {
class App;
}

namespace mivok::commands {

struct MediumOptions {
    std::string medium;
    std::string feed;
};

// The feed: its length, Zo and the width it is made with, and its line at f0.
struct Feed {
    double lengthM = 0;
    double zo = 0;
    double width = 0;
    media::Propagation line;
};

struct MediumSetting {
    media::Medium medium;
    std::string text;  // as given
    double f0Hz = 1;
    std::optional<Feed> feed;
    // The load at its own terminals, before the feed (what the transformer sees is the
    // solvers' load).
    std::complex<double> loadAtEnd;
    model::Immittance loadImmittanceAtEnd;  // the same in single precision, as typed
};

void addMediumOptions(CLI::App& command, MediumOptions& o);

// The medium and its feed, or none when --medium is not given; false with `error` set. The
// feed is made with Zo `feedOhm` where the medium has no Zo of its own (a cable has).
bool readMediumOptions(const MediumOptions& o, const std::optional<double>& frequencyHz,
                       double feedOhm, std::optional<MediumSetting>& setting, std::string& error);

// What a load is seen as through the feed (the load itself without one).
std::complex<double> throughFeed(const MediumSetting& s, std::complex<double> load);

// The medium in a few words for the table: "microstrip:er=4.4,h=1.6mm,t=35um, lossless"; a
// long one in two lines, the second indented to the table's values.
std::string mediumLine(const MediumSetting& s);

}  // namespace mivok::commands
