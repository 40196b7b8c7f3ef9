#pragma once
// What the two subcommands share: the options over a band and of the output, the readers of the
// options both take, and what a command gives back to be written.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "band/sweep.h"
#include "commands/files.h"
#include "commands/notation.h"
#include "commands/report.h"
#include "commands/response.h"
#include "model/real.h"
#include "plot/plot.h"
#include "touchstone/touchstone.h"

namespace CLI {
class App;
}

namespace mivok::commands {

struct CommonOptions {
    std::string freq;
    bool json = false;
    bool csv = false;
    std::string sweep;
    std::string ref = "50";
    std::string touchstone;
    std::string spice;
    std::string plot;
    std::string paper = "a4";
    unsigned threads = 0;
    // Any of the options over a band, which need the design frequency.
    const std::string* bandOption() const {
        for (const std::string* o : {&sweep, &touchstone, &spice, &plot}) {
            if (!o->empty()) {
                return o;
            }
        }
        return nullptr;
    }
};

// A bad input: the line that says so, without "mivok: ".
struct Failure {
    std::string line;
};

// What a command gives: what it prints (written once its files are), or the one line of its
// failure.
struct Result {
    std::optional<DesignReport> design;
    std::optional<AnalysisReport> analysis;
    OutputForm form = OutputForm::text;
    std::optional<Failure> failure;
    std::string notes;  // for standard error: warnings that the output form has no place for
    std::vector<OutputFile> files;
    // --plot -: the designs drawn in the terminal after the output.
    std::vector<plot::PlotDesign> terminalPlot;
    bool plotted = false;  // cairo drew: its font caches are released at the end
    double referenceOhm = 50;
};

Result failed(std::string line);

// --freq, --json, --csv and the options over a band, on `command`.
void addCommon(CLI::App& command, CommonOptions& o, const std::string& neededWith);
OutputForm formOf(const CommonOptions& o);

// A termination option and its format option: the value in that format, which must have the
// design frequency where it is a Cp or an Ls.
std::optional<Termination> terminationOption(const char* name, const std::string& value,
                                             const char* formatFlag, const std::string& format,
                                             bool haveFrequency, std::string& error);
// A pair of values (Ohm and degrees), stored as reals.
std::optional<std::pair<model::real, model::real>> realPair(std::string_view option,
                                                            const std::string& text,
                                                            std::string_view form,
                                                            std::string& error);
std::optional<double> frequencyOption(const CommonOptions& o, std::string& error);
// The range of a Touchstone file for messages, in the unit of its upper end: "(0.1 to 3 GHz)".
std::string rangeText(const touchstone::OnePort& data);
// The two numbers of a typed termination in double, for the formats whose numbers are a
// circuit's own values (R+jX, rpcp, rsls); none for the others.
std::optional<std::pair<double, double>> enteredValues(const std::string& text, bool formatGiven,
                                                       model::TerminationFormat format);

// What the options over a band ask for, read before anything is computed.
struct BandRequest {
    std::optional<band::Sweep> sweep;  // --sweep
    double referenceOhm = 50;
};
std::optional<BandRequest> bandRequest(const CommonOptions& o, bool haveFrequency,
                                       std::string& error);
// --freq and the options over a band, read before anything else.
struct CommandStart {
    std::optional<double> frequency;
    BandRequest request;
};
std::optional<CommandStart> commandStart(const CommonOptions& o, std::string& error);

// The files and pictures of the band, added to `result`; false with `error` set.
bool addBandOutputs(const CommonOptions& o, const BandReport& band, Result& result,
                    std::string& error);
// Sweeps the band's designs (keeping the sweeps only for a plot, the output forms them again)
// and adds the files and pictures of the band to `result`; false with `error` set.
bool sweepAndExport(const CommonOptions& o, BandReport& band, Result& result, std::string& error);
// The frequencies of the band: --sweep, a Touchstone load's own points, or 0.5 f0 to 1.5 f0.
std::optional<BandReport> bandFrequencies(const BandRequest& request, double f0Hz,
                                          const FileLoad* file, const CommonOptions& o,
                                          std::string& error);

}  // namespace mivok::commands
