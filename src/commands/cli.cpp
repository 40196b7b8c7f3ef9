// The command line of the subcommands: CLI11 takes the words apart, the notations turn them into
// the core's values, the same solvers and analysis code as the dialogue's compute, and the
// whole output is formed before any of it is written.

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "band/netlist.h"
#include "commands/analyze.h"
#include "commands/commands.h"
#include "commands/design.h"
#include "commands/files.h"
#include "commands/notation.h"
#include "commands/numbers.h"
#include "commands/report.h"
#include "commands/response.h"
#include "commands/terminal_plot.h"
#include "frontend/options.h"
#include "frontend/teletype.h"
#include "plot/plot.h"
#include "plot/text.h"
#include "touchstone/touchstone.h"

namespace mivok::commands {

namespace {

constexpr int exitOutputFailed = 1;
constexpr int exitUsage = 2;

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

struct DesignOptions {
    CommonOptions common;
    std::string load;
    std::string loadFormat;
    std::string loadFile;
    std::string input = "50";
    std::string inputFormat;
    std::string stubZo = "50";
    std::string lineZo = "50";
    std::string zoLimits = "15,150";
    std::string circuits = "10,21,22,31,32";
    std::string vf = "1";
};

struct AnalyzeOptions {
    CommonOptions common;
    std::string circuit;
    std::string line;
    std::string stub;
    std::string stubKind;
    std::string mode;
    std::string load;
    std::string loadFormat;
    std::string measured;
    std::string inputFormat;
    std::string generator;
    std::string generatorFormat;
};

// A bad input: the line that says so, without "mivok: ".
struct Failure {
    std::string line;
};

// A file to write, and the folder it goes into.
// What a command gives: its whole output, or the one line of its failure.
struct Result {
    std::string output;
    std::optional<Failure> failure;
    std::string notes;  // for standard error: warnings that the output form has no place for
    std::vector<OutputFile> files;
    // --plot -: the designs drawn in the terminal after the output.
    std::vector<plot::PlotDesign> terminalPlot;
    bool plotted = false;  // cairo drew: its font caches are released at the end
    double referenceOhm = 50;
};

Result failed(std::string line) {
    Result result;
    result.failure = Failure{std::move(line)};
    return result;
}

void addCommon(CLI::App& command, CommonOptions& o, const std::string& neededWith) {
    command
        .add_option("--freq", o.freq,
                    "the design frequency: 2.4GHz, 915MHz, 433.92e6 (Hz), 2.4G (M is mega); "
                    "needed with " +
                        neededWith)
        ->type_name("F");
    auto* json = command.add_flag("--json", o.json,
                                  "write JSON (\"mivok\": 1 is the schema version) instead of the "
                                  "table");
    auto* csv = command.add_flag("--csv", o.csv, "write CSV instead of the table");
    json->excludes(csv);
    command
        .add_option("--sweep", o.sweep,
                    "the band: START:STOP[:N], N points from START to STOP (default N 201), e.g. "
                    "1.8GHz:2.2GHz:401; the table then lists the widest band of VSWR <= 2 first "
                    "and --json / --csv carry the whole sweep. Without it the bands and the files "
                    "cover 0.5 f0 to 1.5 f0 in 201 points, or a Touchstone load's own points")
        ->type_name("START:STOP[:N]");
    command
        .add_option("--ref", o.ref,
                    "the real reference impedance of the Touchstone files (Ohm); the .s1p is "
                    "referred to it, so it does not show the match against a complex desired "
                    "input")
        ->capture_default_str()
        ->type_name("OHM");
    command
        .add_option(
            "--touchstone", o.touchstone,
            "write NAME.s2p (NAME the design's: c10, c21-open, c21-shorted, ... c32-shorted; the "
            "transformer, port 1 the input side, port 2 the load "
            "side) and NAME.s1p (the input reflection with the load) into DIR, over the "
            "band")
        ->type_name("DIR")
        ->check(nameGiven("a folder, e.g. --touchstone exports"));
    command
        .add_option("--spice", o.spice,
                    "write an ngspice netlist NAME.cir (LTRA lines, the load's circuit, an AC "
                    "sweep over the band) into DIR; not for a Touchstone load")
        ->type_name("DIR")
        ->check(nameGiven("a folder, e.g. --spice netlists"));
    command
        .add_option("--plot", o.plot,
                    "draw the Smith chart and the return loss over the band into FILE.svg, "
                    ".png or .pdf, or with - in the terminal")
        ->type_name("FILE")
        ->check(nameGiven("FILE.svg, FILE.png, FILE.pdf or - for the terminal"));
    command
        .add_option("--paper", o.paper,
                    "the sheet of a PDF plot, one page per design, landscape: a4 (the default) "
                    "or letter")
        ->type_name("SIZE");
    command
        .add_option("--threads", o.threads,
                    "the threads that sweep the band (default: the machine's cores); the results "
                    "are the same for any number")
        ->check(
            [](const std::string& text) {
                unsigned n = 0;
                const char* end = text.data() + text.size();
                const auto [at, ec] = std::from_chars(text.data(), end, n);
                return ec == std::errc{} && at == end && n >= 1 && n <= 1024
                           ? std::string()
                           : inQuotes(text) +
                                 " is not a number of threads: expected a whole "
                                 "number from 1 to 1024";
            },
            "")
        ->type_name("N");
    command.set_version_flag("--version", frontend::versionText(), "show the version and exit");
}

OutputForm formOf(const CommonOptions& o) {
    return o.json ? OutputForm::json : o.csv ? OutputForm::csv : OutputForm::text;
}

bool usesFrequency(model::TerminationFormat format) { return format == 7 || format == 8; }

// The format named by a --...-format option; 0 (the R+jX notation) when it is not given.
std::optional<model::TerminationFormat> formatOption(std::string_view option,
                                                     const std::string& text, std::string& error) {
    if (text.empty()) {
        return model::TerminationFormat{0};
    }
    return parseFormat(option, text, error);
}

// A termination option and its format option: the value in that format, which must have the
// design frequency where it is a Cp or an Ls.
std::optional<Termination> terminationOption(const char* name, const std::string& value,
                                             const char* formatFlag, const std::string& format,
                                             bool haveFrequency, std::string& error) {
    const auto parsedFormat = formatOption(formatFlag, format, error);
    if (!parsedFormat) {
        return std::nullopt;
    }
    auto termination = parseTermination(name, value, *parsedFormat, error);
    if (termination && usesFrequency(termination->format) && !haveFrequency) {
        error = "--freq: needed with the " + std::string(formatName(termination->format)) +
                " format of " + name + ", expected e.g. --freq 2.4GHz";
        return std::nullopt;
    }
    return termination;
}

std::optional<std::pair<model::real, model::real>> realPair(std::string_view option,
                                                            const std::string& text,
                                                            std::string_view form,
                                                            std::string& error) {
    const auto pair = parseOhmPair(option, text, form, option == "--zo-limits", error);
    if (!pair) {
        return std::nullopt;
    }
    const auto a = toFloat(pair->first);
    const auto b = toFloat(pair->second);
    if (!std::isfinite(a) || !std::isfinite(b)) {
        error = std::string(option) + ": " + inQuotes(text) + " is too large: expected " +
                std::string(form);
        return std::nullopt;
    }
    return std::pair{a, b};
}

std::optional<std::vector<int>> circuitList(const std::string& text, std::string& error) {
    std::vector<int> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string item;
        for (std::size_t i = start; i < end; ++i) {
            if (text[i] != ' ') {
                item += text[i];
            }
        }
        int circuit = 0;
        const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), circuit);
        const bool known = std::find(std::begin(synthesisCircuits), std::end(synthesisCircuits),
                                     circuit) != std::end(synthesisCircuits);
        if (ec != std::errc{} || ptr != item.data() + item.size() || !known) {
            error = "--circuits: " + inQuotes(item) +
                    " is not a synthesis circuit: expected some of 10,21,22,31,32";
            return std::nullopt;
        }
        if (std::find(out.begin(), out.end(), circuit) == out.end()) {
            out.push_back(circuit);
        }
        start = end + 1;
    }
    return out;
}

std::optional<double> frequencyOption(const CommonOptions& o, std::string& error) {
    if (o.freq.empty()) {
        return std::nullopt;
    }
    return parseFrequency("--freq", o.freq, error);
}

// The range of a Touchstone file for messages, in the unit of its upper end: "(0.1 to 3 GHz)".
std::string rangeText(const touchstone::OnePort& data) {
    const std::string high = frequencyText(data.frequencyHz.back());
    const std::string unit = high.substr(high.find(' '));
    const double unitHz = unit == " GHz" ? 1e9 : unit == " MHz" ? 1e6 : unit == " kHz" ? 1e3 : 1;
    return "(" + shortDoubleText(data.frequencyHz.front() / unitHz) + " to " + high + ")";
}

// The load of a design from a Touchstone file at the design frequency.
std::optional<FileLoad> fileLoad(const std::string& path, const std::string& freqText,
                                 double frequencyHz, std::string& error) {
    touchstone::ReadResult read = touchstone::readOnePortFile(path);
    if (!read.data) {
        error = read.error;
        return std::nullopt;
    }
    const touchstone::OnePort& data = *read.data;
    const auto point = touchstone::valueAt(data, frequencyHz);
    if (!point) {
        error = "--freq " + freqText + " is outside " + path + " " + rangeText(data);
        return std::nullopt;
    }
    FileLoad load{path, std::move(*read.data), *point, 0};
    load.reflection = std::abs(touchstone::reflectionOf(load.data, point->value));
    return load;
}

// The two numbers of a typed termination in double, for the formats whose numbers are a
// circuit's own values (R+jX, rpcp, rsls); none for the others.
std::optional<std::pair<double, double>> enteredValues(const std::string& text, bool formatGiven,
                                                       model::TerminationFormat format) {
    std::string ignored;
    if (!formatGiven && format == 5) {
        const auto z = parseImpedance(text);
        return z ? std::optional{std::pair{z->real(), z->imag()}} : std::nullopt;
    }
    if (format == 5 || format == 7 || format == 8) {
        return parsePair("", text, "", ignored);
    }
    return std::nullopt;
}

// The two numbers of a typed termination as read, in double, for the designs.
TypedValues typedValues(const std::string& text, bool formatGiven, const Termination& t) {
    std::string ignored;
    if (!formatGiven && t.format == 5) {
        if (const auto z = parseImpedance(text)) {
            return {5, z->real(), z->imag()};
        }
    } else if (const auto pair = parsePair("", text, "", ignored)) {
        return {t.format, pair->first, pair->second};
    }
    return {t.format, t.p, t.q};
}

// What the options over a band ask for, read before anything is computed.
struct BandRequest {
    std::optional<band::Sweep> sweep;  // --sweep
    double referenceOhm = 50;
};

std::optional<BandRequest> bandRequest(const CommonOptions& o, bool haveFrequency,
                                       std::string& error) {
    BandRequest request;
    const auto reference =
        parseOhm("--ref", o.ref, "the reference impedance in Ohm, e.g. 50", error);
    if (!reference) {
        return std::nullopt;
    }
    request.referenceOhm = *reference;
    const std::string* asked = o.bandOption();
    if (asked && !haveFrequency) {
        const std::string name = asked == &o.sweep        ? "--sweep"
                                 : asked == &o.touchstone ? "--touchstone"
                                 : asked == &o.spice      ? "--spice"
                                                          : "--plot";
        error = "--freq: needed with " + name +
                ", which works over a band around the design frequency, expected e.g. --freq "
                "2.4GHz";
        return std::nullopt;
    }
    if (!o.sweep.empty()) {
        request.sweep = parseSweep(o.sweep, error);
        if (!request.sweep) {
            return std::nullopt;
        }
    }
    if (!o.plot.empty() && o.plot != "-" && !plot::plotNameKnown(o.plot)) {
        error = "--plot: " + inQuotes(o.plot) +
                " is not a picture's name: expected FILE.svg, FILE.png, FILE.pdf or - for the "
                "terminal";
        return std::nullopt;
    }
    if (!plot::paperNamed(o.paper)) {
        error = "--paper: " + inQuotes(o.paper) + " is not a paper size: expected a4 or letter";
        return std::nullopt;
    }
    if (o.plot == "-") {
        if (o.json || o.csv) {
            error = std::string("--plot - and ") + (o.json ? "--json" : "--csv") +
                    ": the picture would be mixed with the data, expected --plot FILE.svg";
            return std::nullopt;
        }
        if (const std::string why = whyNoTerminalPicture(); !why.empty()) {
            error = "--plot -: " + why + ", expected --plot FILE.svg, FILE.png or FILE.pdf";
            return std::nullopt;
        }
    }
    return request;
}

// The files and pictures of the band, added to `result`; false with `error` set.
bool addBandOutputs(const CommonOptions& o, const BandReport& band, Result& result,
                    std::string& error) {
    const auto inFolder = [](const std::string& dir, const std::string& name) {
        return dir.back() == '/' ? dir + name : dir + "/" + name;
    };
    if (band.designs.empty()) {
        // Nothing to export or draw: said so, rather than an empty sheet or folder.
        for (const std::string* option : {&o.touchstone, &o.spice, &o.plot}) {
            if (!option->empty()) {
                const std::string name = option == &o.touchstone ? "--touchstone"
                                         : option == &o.spice    ? "--spice"
                                                                 : "--plot";
                result.notes += "mivok: warning: " + name + ": no design, nothing written\n";
            }
        }
        return true;
    }
    for (const BandDesign& d : band.designs) {
        if (!o.touchstone.empty()) {
            result.files.push_back(
                {o.touchstone, inFolder(o.touchstone, d.name + ".s2p"), twoPortFile(d, band)});
            result.files.push_back(
                {o.touchstone, inFolder(o.touchstone, d.name + ".s1p"), onePortFile(d, band)});
        }
        if (!o.spice.empty()) {
            const band::Netlist netlist =
                band::spiceNetlist(d.network, *band.sweep, "* MIVOK " + d.name);
            if (!netlist.ok()) {
                error = "--spice: " + d.name + ": " + netlist.error;
                return false;
            }
            result.files.push_back({o.spice, inFolder(o.spice, d.name + ".cir"), netlist.text});
        }
    }
    if (!o.plot.empty()) {
        std::vector<plot::PlotDesign> drawn;
        for (const BandDesign& d : band.designs) {
            drawn.push_back({d.name, d.network, d.sweep, d.bandwidth});
        }
        result.plotted = true;
        if (o.plot == "-") {
            result.terminalPlot = std::move(drawn);
            result.referenceOhm = band.referenceOhm;
        } else {
            std::string bytes =
                plot::sheetBytes(o.plot, drawn, band.referenceOhm, error,
                                 plot::paperNamed(o.paper).value_or(plot::Paper::a4));
            if (!error.empty()) {
                return false;
            }
            result.files.push_back({"", o.plot, std::move(bytes)});
        }
    }
    return true;
}

// The frequencies of the band: --sweep, a Touchstone load's own points, or 0.5 f0 to 1.5 f0.
std::optional<BandReport> bandFrequencies(const BandRequest& request, double f0Hz,
                                          const FileLoad* file, const CommonOptions& o,
                                          std::string& error) {
    BandReport band;
    band.referenceOhm = request.referenceOhm;
    band.threads = o.threads;
    band.shown = request.sweep.has_value();
    if (file && !request.sweep) {
        band.frequencies = file->data.frequencyHz;
    } else {
        band.sweep = request.sweep ? *request.sweep : band::defaultSweep(f0Hz);
        band.frequencies = band::frequencies(*band.sweep);
    }
    if (file && request.sweep &&
        (band.frequencies.front() < file->data.frequencyHz.front() ||
         band.frequencies.back() > file->data.frequencyHz.back())) {
        error = "--sweep " + o.sweep + " is outside " + file->name + " " + rangeText(file->data);
        return std::nullopt;
    }
    if (file && !o.spice.empty()) {
        error = "--spice: a Touchstone load has no netlist form, expected a typed load (--load)";
        return std::nullopt;
    }
    if (!band.sweep && !o.spice.empty()) {
        error = "--spice: needs evenly spaced points, expected --sweep START:STOP[:N]";
        return std::nullopt;
    }
    return band;
}

Result runDesignCommand(const DesignOptions& o) {
    std::string error;
    DesignCase c;
    DesignReport report;
    const auto frequency = frequencyOption(o.common, error);
    if (!error.empty()) {
        return failed(error);
    }
    c.frequencyHz = frequency;
    const auto request = bandRequest(o.common, frequency.has_value(), error);
    if (!request) {
        return failed(error);
    }

    const auto input = terminationOption("--input", o.input, "--input-format", o.inputFormat,
                                         frequency.has_value(), error);
    if (!input) {
        return failed(error);
    }
    c.input = *input;
    c.inputTyped = typedValues(o.input, !o.inputFormat.empty(), *input);

    const bool typed = !o.load.empty();
    const bool fromFile = !o.loadFile.empty();
    if (typed == fromFile) {
        return failed(typed ? "--load and --load-file: two loads, expected one of them"
                            : "design: no load, expected --load Z or --load-file FILE");
    }
    const model::real frequencyGHz = frequency ? toFloat(*frequency / 1e9) : model::real{0};
    if (typed) {
        const auto load = terminationOption("--load", o.load, "--load-format", o.loadFormat,
                                            frequency.has_value(), error);
        if (!load) {
            return failed(error);
        }
        report.typedLoad = *load;
        c.loadTyped = typedValues(o.load, !o.loadFormat.empty(), *load);
        model::toImmittance(load->p, load->q, load->format, frequencyGHz, c.loadImmittance);
        c.load = {c.loadImmittance.R, c.loadImmittance.X};
    } else {
        if (!o.loadFormat.empty()) {
            return failed(
                "--load-format: not used with --load-file, whose data say their "
                "format");
        }
        if (!frequency) {
            return failed(
                "--freq: needed with --load-file, expected the design frequency, "
                "e.g. --freq 2.4GHz");
        }
        auto file = fileLoad(o.loadFile, o.common.freq, *frequency, error);
        if (!file) {
            return failed(error);
        }
        c.load = touchstone::impedanceOf(file->data, file->point.value);
        c.loadTyped = {5, c.load.real(), c.load.imag()};
        model::toImmittance(toFloat(c.load.real()), toFloat(c.load.imag()), 5, frequencyGHz,
                            c.loadImmittance);
        const double r = file->reflection;
        const std::string magnitude = "|S11| = " + shortDoubleText(r);
        if (r > 1 + 1e-9) {
            c.unmatchable = "the load is active (" + magnitude +
                            ", above 1): no lossless transformer matches it";
        } else if (r >= 1 - 1e-9) {
            c.unmatchable =
                "the load is lossless (" + magnitude + "): no lossless transformer matches it";
        } else if (r > 0.99) {
            report.warnings.push_back("the load reflects nearly all the power (" + magnitude +
                                      ", above 0.99): its designs need extreme values");
        }
        report.file = std::move(file);
    }

    // The designs are computed in double: these are read as doubles too.
    const auto stubZo = parseOhm("--stub-zo", o.stubZo, "the stub's Zs in Ohm, e.g. 50", error);
    if (!stubZo) {
        return failed(error);
    }
    const auto lineZo = parseOhm("--line-zo", o.lineZo,
                                 "the line's Zo for circuits 31 and 32 in Ohm, e.g. 50", error);
    if (!lineZo) {
        return failed(error);
    }
    const auto limits =
        parseOhmPair("--zo-limits", o.zoLimits, "Zomin,Zomax in Ohm, e.g. 15,150", true, error);
    if (!limits) {
        return failed(error);
    }
    const auto circuits = circuitList(o.circuits, error);
    if (!circuits) {
        return failed(error);
    }
    const auto vf =
        parsePositive("--vf", o.vf, "a velocity factor above 0 and at most 1, e.g. 0.66", error);
    if (!vf) {
        return failed(error);
    }
    if (*vf > 1) {
        return failed("--vf: " + inQuotes(o.vf) +
                      " is above 1: expected a velocity factor above 0 and at most 1, e.g. 0.66");
    }
    c.stubZo = *stubZo;
    c.lineZo = *lineZo;
    c.zoMin = limits->first;
    c.zoMax = limits->second;
    c.circuits = *circuits;
    c.velocityFactor = *vf;

    report.outcome = runDesign(c);
    for (const Design& d : report.outcome.designs) {
        // A design whose full values do not give the typed input (a load within rounding of
        // lossless, values at the end of the range of numbers) is said to be so, with its miss.
        if (d.mismatch && *d.mismatch > mismatchWarning) {
            report.warnings.push_back(
                "circuit " + std::to_string(d.circuit) +
                (d.stub ? " with the " + std::string(stubKindName(d.stub->open)) + " stub" : "") +
                ": its values do not give the input (|Gamma| = " + shortDoubleText(*d.mismatch) +
                ")");
        }
    }
    Result result;
    if (frequency) {
        auto band = bandFrequencies(*request, *frequency, report.file ? &*report.file : nullptr,
                                    o.common, error);
        if (!band) {
            return failed(error);
        }
        const band::Load load = report.file
                                    ? fileLoadModel(report.file->data)
                                    : typedLoadModel(report.typedLoad->format,
                                                     enteredValues(o.load, !o.loadFormat.empty(),
                                                                   report.typedLoad->format),
                                                     c.loadImmittance, *frequency);
        for (const Design& d : report.outcome.designs) {
            band->designs.push_back({designName(d),
                                     {transformerOf(d, *frequency), load, report.outcome.desired},
                                     {},
                                     {},
                                     {}});
        }
        band->keepSweeps = formOf(o.common) != OutputForm::text || !o.common.plot.empty();
        sweepDesigns(*band);
        if (!addBandOutputs(o.common, *band, result, error)) {
            return failed(error);
        }
        report.band = std::move(band);
    }
    report.designCase = std::move(c);
    if (formOf(o.common) == OutputForm::csv) {
        for (const std::string& w : report.warnings) {
            result.notes += "mivok: warning: " + w + "\n";
        }
    }
    result.output = designOutput(report, formOf(o.common));
    return result;
}

std::optional<AnalysisMode> modeOption(const std::string& text, std::string& error) {
    const std::string low = lower(text);
    if (low == "input" || low == "1") {
        return AnalysisMode::input;
    }
    if (low == "load" || low == "2") {
        return AnalysisMode::load;
    }
    if (low == "source" || low == "3") {
        return AnalysisMode::source;
    }
    if (low == "sparams" || low == "4") {
        return AnalysisMode::sparams;
    }
    error = "--mode: " + inQuotes(text) +
            " is not a computation: expected input, load, source or "
            "sparams";
    return std::nullopt;
}

Result runAnalyzeCommand(const AnalyzeOptions& o) {
    std::string error;
    AnalysisCase c;
    const auto frequency = frequencyOption(o.common, error);
    if (!error.empty()) {
        return failed(error);
    }
    c.frequencyHz = frequency;
    const auto request = bandRequest(o.common, frequency.has_value(), error);
    if (!request) {
        return failed(error);
    }

    int circuit = 0;
    const auto [ptr, ec] =
        std::from_chars(o.circuit.data(), o.circuit.data() + o.circuit.size(), circuit);
    const std::set<int> catalogue{10, 20, 25, 30, 35};
    if (ec != std::errc{} || ptr != o.circuit.data() + o.circuit.size() ||
        catalogue.count(circuit) == 0) {
        return failed("--circuit: " + inQuotes(o.circuit) +
                      " is not a circuit of the analysis: expected 10, 20, 25, 30 or 35");
    }
    c.circuit = circuit;
    const auto line = realPair("--line", o.line, "Zo,bo in Ohm and degrees, e.g. 50,90", error);
    if (!line) {
        return failed(error);
    }
    c.zo = line->first;
    c.bo = line->second;
    if (circuit == 10) {
        if (!o.stub.empty() || !o.stubKind.empty()) {
            return failed(std::string(o.stub.empty() ? "--stub-kind" : "--stub") +
                          ": circuit 10 has no stub, expected circuit 20, 25, 30 or 35 for one");
        }
    } else {
        if (o.stub.empty()) {
            return failed("--stub: needed for circuit " + std::to_string(circuit) +
                          ", expected Zs,bs in Ohm and degrees, e.g. --stub 50,45");
        }
        const auto stub = realPair("--stub", o.stub, "Zs,bs in Ohm and degrees, e.g. 50,45", error);
        if (!stub) {
            return failed(error);
        }
        c.zs = stub->first;
        c.bs = stub->second;
        const bool open = circuit % 10 == 0;
        if (!o.stubKind.empty()) {
            const std::string kind = lower(o.stubKind);
            if (kind != "open" && kind != "shorted") {
                return failed("--stub-kind: " + inQuotes(o.stubKind) +
                              " is not a stub kind: expected open or shorted");
            }
            if ((kind == "open") != open) {
                return failed("--stub-kind " + o.stubKind + ": circuit " + std::to_string(circuit) +
                              " has " + (open ? "an open" : "a shorted") +
                              " stub, expected --circuit " +
                              std::to_string(open ? circuit + 5 : circuit - 5) + " for " +
                              (open ? "a shorted" : "an open") + " one");
            }
        }
    }
    const auto mode = modeOption(o.mode, error);
    if (!mode) {
        return failed(error);
    }
    c.mode = *mode;

    struct TerminationOption {
        AnalysisMode mode;
        const char* name;
        const std::string& value;
        const char* formatName;
        const std::string& format;
    };
    const TerminationOption terminations[] = {
        {AnalysisMode::input, "--load", o.load, "--load-format", o.loadFormat},
        {AnalysisMode::load, "--measured", o.measured, "--input-format", o.inputFormat},
        {AnalysisMode::source, "--generator", o.generator, "--generator-format", o.generatorFormat},
    };
    for (const TerminationOption& t : terminations) {
        if (t.mode != c.mode) {
            if (!t.value.empty() || !t.format.empty()) {
                return failed(
                    std::string(t.value.empty() ? t.formatName : t.name) + ": not used by --mode " +
                    std::string(modeName(c.mode)) +
                    (c.mode == AnalysisMode::sparams
                         ? ", which needs no termination"
                         : ", expected " +
                               std::string(terminations[static_cast<int>(c.mode) - 1].name)));
            }
            continue;
        }
        if (t.value.empty()) {
            return failed(std::string(t.name) + ": needed by --mode " +
                          std::string(modeName(c.mode)) + ", expected an impedance, e.g. " +
                          t.name + " 60-80j");
        }
        const auto termination = terminationOption(t.name, t.value, t.formatName, t.format,
                                                   frequency.has_value(), error);
        if (!termination) {
            return failed(error);
        }
        c.termination = *termination;
    }

    AnalysisReport report{c, runAnalysis(c), {}};
    Result result;
    const bool terminated = c.mode == AnalysisMode::input || c.mode == AnalysisMode::sparams;
    if (o.common.bandOption() && !terminated) {
        return failed("--mode " + std::string(modeName(c.mode)) +
                      ": a band needs --mode input or sparams, whose transformer ends in a known "
                      "load");
    }
    if (frequency && terminated) {
        auto band = bandFrequencies(*request, *frequency, nullptr, o.common, error);
        if (!band) {
            return failed(error);
        }
        Design transformer{c.circuit, c.zo, c.bo, {}, {}, {}, {}, {}};
        if (c.circuit != 10) {
            transformer.stub = StubDesign{c.circuit % 10 == 0, c.circuit / 10 == 3, c.zs, c.bs};
        }
        // S11 against the reference: for sparams the transformer ends in the reference itself.
        const double r0 = band->referenceOhm;
        const band::Load load =
            c.mode == AnalysisMode::input
                ? typedLoadModel(c.termination.format,
                                 enteredValues(o.load, !o.loadFormat.empty(), c.termination.format),
                                 report.outcome.entered, *frequency)
                : band::Load::seriesCircuit({r0, 0}, *frequency);
        band->designs.push_back({"c" + std::to_string(c.circuit),
                                 {transformerOf(transformer, *frequency), load, {r0, 0}},
                                 {},
                                 {},
                                 {}});
        band->keepSweeps = formOf(o.common) != OutputForm::text || !o.common.plot.empty();
        sweepDesigns(*band);
        if (!addBandOutputs(o.common, *band, result, error)) {
            return failed(error);
        }
        report.band = std::move(band);
    }
    result.output = analysisOutput(report, formOf(o.common));
    return result;
}

// Options that take a value: a value that begins with "-" (-j25, -10,45) is joined to its
// option, so that it is not taken for an option of its own.
std::vector<std::string> joinedArguments(int argc, char** argv, const CLI::App& app) {
    std::set<std::string> valueOptions;
    for (const CLI::App* command : app.get_subcommands({})) {
        for (const CLI::Option* option : command->get_options()) {
            if (option->get_expected_min() > 0 && !option->get_lnames().empty()) {
                valueOptions.insert("--" + option->get_lnames().front());
            }
        }
    }
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (valueOptions.count(arg) != 0 && i + 1 < argc && argv[i + 1][0] == '-' &&
            argv[i + 1][1] != '-' && argv[i + 1][1] != '\0') {
            args.push_back(arg + "=" + argv[i + 1]);
            ++i;
        } else {
            args.push_back(arg);
        }
    }
    return args;
}

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

int writeOut(const std::string& text) {
    if (!frontend::writeAll(STDOUT_FILENO, text)) {
        const std::string line =
            std::string("mivok: cannot write the output: ") + std::strerror(errno) + "\n";
        (void)frontend::writeAll(STDERR_FILENO, line);
        return exitOutputFailed;
    }
    return 0;
}

int usageError(const std::string& line) {
    (void)frontend::writeAll(STDERR_FILENO, "mivok: " + line + "\n");
    return exitUsage;
}

}  // namespace

bool isSubcommand(std::string_view word) {
    return word == "design" || word == "analyze" || word == "analyse";
}

int run(int argc, char** argv) {
    CLI::App app{"Design and analysis of simple transmission-line impedance transformers.",
                 "mivok"};
    app.require_subcommand(1);
    app.footer(
        "Without a subcommand mivok runs the dialogue. Values that begin with '-' may also be "
        "written --load=-j25.");

    DesignOptions design;
    CLI::App* designCommand = app.add_subcommand(
        "design",
        "Design the transformers of circuits 10, 21, 22, 31 and 32 for a load, as the dialogue's "
        "synthesis does, and print every design and the circuits without one.");
    designCommand
        ->add_option("--load", design.load,
                     "the load: R+jX in Ohm (60-80j, 60-j80, 50, -j25, 1e3+2e2j), or "
                     "P,Q in the format of --load-format")
        ->type_name("Z");
    designCommand
        ->add_option("--load-format", design.loadFormat,
                     "the format of --load: s11db, s11mag, zpolar, ypolar, rx, gb, rpcp, "
                     "rsls or 1 to 8 (S11 referred to 50 Ohm)")
        ->type_name("FORMAT");
    designCommand
        ->add_option("--load-file", design.loadFile,
                     "the load from a 1-port Touchstone file (1.1 or 2.0), taken at "
                     "--freq or interpolated between the two points around it")
        ->type_name("FILE");
    designCommand->add_option("--input", design.input, "the desired input impedance, as --load")
        ->capture_default_str()
        ->type_name("Z");
    designCommand
        ->add_option("--input-format", design.inputFormat,
                     "the format of --input, as --load-format")
        ->type_name("FORMAT");
    designCommand
        ->add_option("--stub-zo", design.stubZo, "Zs of the stub of circuits 21 and 22 (Ohm)")
        ->capture_default_str()
        ->type_name("OHM");
    designCommand
        ->add_option("--line-zo", design.lineZo, "Zo of the line of circuits 31 and 32 (Ohm)")
        ->capture_default_str()
        ->type_name("OHM");
    designCommand
        ->add_option("--zo-limits", design.zoLimits,
                     "Zomin,Zomax of the search of circuit 22 (Ohm)")
        ->capture_default_str()
        ->type_name("MIN,MAX");
    designCommand->add_option("--circuits", design.circuits, "the circuits to print")
        ->capture_default_str()
        ->type_name("LIST");
    designCommand
        ->add_option("--vf", design.vf,
                     "velocity factor of the lines; with --freq each length is also "
                     "given in mm")
        ->capture_default_str()
        ->type_name("VF");
    addCommon(*designCommand, design.common,
              "Cp, Ls and Touchstone loads, and with --sweep, --touchstone, --spice and --plot");
    designCommand->footer(frequencyModelText);

    AnalyzeOptions analyze;
    CLI::App* analyzeCommand = app.add_subcommand(
        "analyze",
        "Analyse one transformer of the catalogue: the input impedance for a load, the load from "
        "a measured input, the source seen by the load, or the S-parameters (50 Ohm).");
    analyzeCommand->alias("analyse");
    analyzeCommand
        ->add_option("--circuit", analyze.circuit,
                     "10 line only; 20 / 25 open / shorted stub at the load; 30 / 35 "
                     "open / shorted stub at the input")
        ->type_name("N")
        ->required();
    analyzeCommand->add_option("--line", analyze.line, "the line: Zo in Ohm, bo in degrees")
        ->type_name("ZO,BO")
        ->required();
    analyzeCommand->add_option("--stub", analyze.stub, "the stub: Zs in Ohm, bs in degrees")
        ->type_name("ZS,BS");
    analyzeCommand
        ->add_option("--stub-kind", analyze.stubKind, "open or shorted; must agree with --circuit")
        ->type_name("KIND");
    analyzeCommand
        ->add_option("--mode", analyze.mode,
                     "input (for --load), load (from --measured), source (seen by the "
                     "load for --generator) or sparams")
        ->type_name("MODE")
        ->required();
    analyzeCommand->add_option("--load", analyze.load, "the load for --mode input")->type_name("Z");
    analyzeCommand->add_option("--load-format", analyze.loadFormat, "the format of --load")
        ->type_name("FORMAT");
    analyzeCommand
        ->add_option("--measured", analyze.measured, "the measured input impedance for --mode load")
        ->type_name("Z");
    analyzeCommand->add_option("--input-format", analyze.inputFormat, "the format of --measured")
        ->type_name("FORMAT");
    analyzeCommand
        ->add_option("--generator", analyze.generator,
                     "the generator's source impedance for --mode source")
        ->type_name("Z");
    analyzeCommand
        ->add_option("--generator-format", analyze.generatorFormat, "the format of --generator")
        ->type_name("FORMAT");
    addCommon(*analyzeCommand, analyze.common,
              "the formats rpcp and rsls, and with --sweep, --touchstone, --spice and --plot "
              "(--mode input or sparams; S11 against --ref)");
    analyzeCommand->footer(frequencyModelText);

    std::vector<std::string> args = joinedArguments(argc, argv, app);
    std::reverse(args.begin(), args.end());
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        return writeOut(app.help());
    } catch (const CLI::CallForVersion& e) {
        return writeOut(e.what());
    } catch (const CLI::CallForAllHelp&) {
        return writeOut(app.help("", CLI::AppFormatMode::All));
    } catch (const CLI::ParseError& e) {
        return usageError(oneLine(e.what()));
    }
    const Result result =
        designCommand->parsed() ? runDesignCommand(design) : runAnalyzeCommand(analyze);
    if (result.failure) {
        return usageError(result.failure->line);
    }
    std::string error;
    if (!writeFiles(result.files, error)) {
        if (result.plotted) {
            plot::releaseFontCaches();
        }
        (void)frontend::writeAll(STDERR_FILENO, "mivok: " + error + "\n");
        return exitOutputFailed;
    }
    if (!result.notes.empty()) {
        (void)frontend::writeAll(STDERR_FILENO, result.notes);
    }
    int status = writeOut(result.output);
    if (status == 0 && !result.terminalPlot.empty()) {
        status = writeOut(terminalPicture(result.terminalPlot, result.referenceOhm));
    }
    if (result.plotted) {
        plot::releaseFontCaches();
    }
    return status;
}

}  // namespace mivok::commands
