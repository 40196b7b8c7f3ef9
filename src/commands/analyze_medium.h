#pragma once
// `mivok analyze --medium`: the transformer's lines and stubs made in a medium, with its loss,
// and the power the transformer (and a feed) dissipates.

#include <complex>
#include <optional>
#include <string>

#include "commands/medium_option.h"
#include "commands/physical_lines.h"

namespace mivok::commands {

struct AnalyzeOptions;
struct AnalysisReport;

struct AnalysisInMedium {
    MediumSetting setting;
    PhysicalDesign transformer;           // input to load, a feed last
    std::complex<double> seen;            // --mode input: the load through the feed
    std::complex<double> input;           // --mode input: the transformer's input with the loss
    std::optional<media::SParameters> s;  // --mode sparams, referred to 50 Ohm
    // -10 log10 of the power passed on over the power accepted: the transformer's between its
    // input and the load it sees (--mode input) or between 50 Ohm ports (--mode sparams), and
    // the feed's.
    std::optional<double> dissipatedDb;
    std::optional<double> feedDissipatedDb;
};

// The analysis again with the medium's lines, its results taking the place of the lossless
// ones; nothing without --medium. False with `error` set.
bool analyzeInMedium(const AnalyzeOptions& o, double feedOhm, AnalysisReport& report,
                     std::string& error);

// The lines the analysis's text gains, and its JSON's "medium" object.
std::string analysisMediumText(const AnalysisInMedium& m);

}  // namespace mivok::commands
