// `mivok design`: its options, and the designs for the case they give.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <map>

#include "commands/band_designs.h"
#include "commands/design.h"
#include "commands/design_medium.h"
#include "commands/medium_band.h"
#include "commands/numbers.h"
#include "commands/subcommands.h"
#include "model/matchable.h"

namespace mivok::commands {

namespace {

// The circuits of --circuits, and the topologies named beyond them into `topologies`.
std::optional<std::vector<int>> circuitList(const std::string& text,
                                            std::vector<std::string>& topologies,
                                            std::string& error) {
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
        // By name: the stub at the input has its two solutions, circuits 31 and 32.
        static const std::map<std::string, std::vector<int>> names = {
            {"line", {10}},
            {"stub-at-load", {21}},
            {"shortest-line", {22}},
            {"stub-at-input", {31, 32}},
        };
        std::vector<int> circuits;
        if (const auto named = names.find(lower(item)); named != names.end()) {
            circuits = named->second;
        } else if (const auto more = topologiesNamed(item); !more.empty()) {
            for (const std::string& t : more) {
                if (std::find(topologies.begin(), topologies.end(), t) == topologies.end()) {
                    topologies.push_back(t);
                }
            }
        } else {
            int circuit = 0;
            const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), circuit);
            const bool known = std::find(std::begin(synthesisCircuits), std::end(synthesisCircuits),
                                         circuit) != std::end(synthesisCircuits);
            if (ec != std::errc{} || ptr != item.data() + item.size() || !known) {
                error = "--circuits: " + inQuotes(item) +
                        " is not a circuit or a topology: expected some of 10,21,22,31,32 or line, "
                        "stub-at-load, shortest-line, stub-at-input, double-stub, stepped-line, "
                        "binomial-N, chebyshev-N (N 2 to 4)";
                return std::nullopt;
            }
            circuits = {circuit};
        }
        for (const int circuit : circuits) {
            if (std::find(out.begin(), out.end(), circuit) == out.end()) {
                out.push_back(circuit);
            }
        }
        start = end + 1;
    }
    return out;
}

// The load of a design from a Touchstone file at the design frequency.
std::optional<FileLoad> fileLoad(const std::string& path, const std::string& freqText,
                                 double frequencyHz, std::string& error) {
    // "-" is standard input, read as a file is (with the same cap) and named so in messages.
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "standard input" : path;
    touchstone::ReadResult read = touchstone::readOnePortFile(standardInput ? "/dev/stdin" : path);
    if (!read.data) {
        error = read.error;
        if (standardInput && error.starts_with("/dev/stdin")) {
            error.replace(0, std::string_view("/dev/stdin").size(), name);
        }
        return std::nullopt;
    }
    const touchstone::OnePort& data = *read.data;
    const auto point = touchstone::valueAt(data, frequencyHz);
    if (!point) {
        error = "--freq " + freqText + " is outside " + name + " " + rangeText(data);
        return std::nullopt;
    }
    FileLoad load{name, std::move(*read.data), *point, 0};
    load.reflection = std::abs(touchstone::reflectionOf(load.data, point->value));
    return load;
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

}  // namespace

namespace {

// The options of the designs for the band.
void addBandOptions(CLI::App& command, DesignOptions& o) {
    command.add_flag("--optimise", o.optimise,
                     "choose each topology's design for the band: the widest band of VSWR <= 2 "
                     "(--vswr) around f0, or with --band the best worst return loss in it; "
                     "lists every topology unless --circuits names some");
    command
        .add_option("--band", o.band,
                    "the band the design is for, e.g. 2.40GHz:2.48GHz: with --optimise its worst "
                    "return loss is maximised; every design's worst return loss in it is listed")
        ->type_name("START:STOP");
    command.add_option("--vswr", o.vswr, "the VSWR threshold of the band around f0 (default 2)")
        ->type_name("VSWR");
    command
        .add_option("--resolution", o.resolution,
                    "the steps (Ohm, degrees) the designs for the band are printed to: the "
                    "design is its rounded values, in the table, the JSON and the files")
        ->capture_default_str()
        ->type_name("OHM,DEG");
    command
        .add_option("--tolerance", o.tolerance,
                    "also score each design at the 2^k corners of this tolerance (a heuristic, "
                    "not a bound) and rank by the worst corner, e.g. 1%,1deg")
        ->type_name("ZO%,DEG");
    command
        .add_option("--ripple", o.ripple,
                    "|Gamma| of the Chebyshev ripple (default 0.95 times the |Gamma| of the "
                    "VSWR threshold)")
        ->type_name("GAMMA");
    command
        .add_option("--max-length", o.maxLength,
                    "the longest line or stub of the designs for the band, in degrees at f0 "
                    "(default 180: lengths from 0 up to 180 deg)")
        ->type_name("DEG");
}

}  // namespace

CLI::App* addDesignCommand(CLI::App& app, DesignOptions& o) {
    CLI::App* command = app.add_subcommand(
        "design",
        "Design the transformers of circuits 10, 21, 22, 31 and 32 for a load, as the dialogue's "
        "synthesis does, and print every design and the circuits without one.");
    command
        ->add_option("--load", o.load,
                     "the load: R+jX in Ohm (60-80j, 60-j80, 50, -j25, 1e3+2e2j), or "
                     "P,Q in the format of --load-format")
        ->type_name("Z");
    command
        ->add_option("--load-format", o.loadFormat,
                     "the format of --load: s11db, s11mag, zpolar, ypolar, rx, gb, rpcp, "
                     "rsls or 1 to 8 (S11 referred to 50 Ohm)")
        ->type_name("FORMAT");
    command
        ->add_option("--load-file", o.loadFile,
                     "the load from a 1-port Touchstone file (1.1 or 2.0; - for standard "
                     "input), taken at --freq or interpolated between the two points around it")
        ->type_name("FILE");
    command->add_option("--input", o.input, "the desired input impedance, as --load")
        ->capture_default_str()
        ->type_name("Z");
    command->add_option("--input-format", o.inputFormat, "the format of --input, as --load-format")
        ->type_name("FORMAT");
    command->add_option("--stub-zo", o.stubZo, "Zs of the stub of circuits 21 and 22 in Ohm")
        ->capture_default_str()
        ->type_name("OHM");
    command->add_option("--line-zo", o.lineZo, "Zo of the line of circuits 31 and 32 in Ohm")
        ->capture_default_str()
        ->type_name("OHM");
    command->add_option("--zo-limits", o.zoLimits, "Zomin,Zomax of the search of circuit 22 in Ohm")
        ->capture_default_str()
        ->type_name("MIN,MAX");
    command
        ->add_option("--circuits", o.circuits,
                     "the circuits to print, by number or name: 10 line, 21 stub-at-load, 22 "
                     "shortest-line, 31 and 32 stub-at-input")
        ->capture_default_str()
        ->type_name("LIST");
    command
        ->add_option("--vf", o.vf,
                     "velocity factor of the lines; with --freq each length is also "
                     "given in mm")
        ->capture_default_str()
        ->type_name("VF");
    command
        ->add_option("--digits", o.digits,
                     "significant digits of the table's Zo, bo, Zs and bs (3 to 17), its "
                     "other figures keeping pace; --json and --csv carry every digit")
        ->capture_default_str()
        ->type_name("N");
    addBandOptions(*command, o);
    addCommon(*command, o.common,
              "Cp, Ls and Touchstone loads, the designs for the band, and with --sweep, "
              "--touchstone, --spice and --plot");
    addMediumOptions(*command, o.medium);
    command->footer(frequencyModelText);
    return command;
}

namespace {

// The load from a Touchstone file at the design frequency, and whether it can be matched at all.
bool readFileLoad(const DesignOptions& o, double frequencyHz, DesignCase& c, DesignReport& report,
                  std::string& error) {
    auto file = fileLoad(o.loadFile, o.common.freq, frequencyHz, error);
    if (!file) {
        return false;
    }
    c.load = touchstone::impedanceOf(file->data, file->point.value);
    c.loadTyped = {5, c.load.real(), c.load.imag()};
    model::toImmittance(toFloat(c.load.real()), toFloat(c.load.imag()), 5,
                        toFloat(frequencyHz / 1e9), c.loadImmittance);
    const std::string magnitude = "|S11| = " + shortDoubleText(file->reflection);
    switch (model::loadMatch(file->reflection)) {
    case model::LoadMatch::active:
        c.unmatchable =
            "the load is active (" + magnitude + ", above 1): no lossless transformer matches it";
        break;
    case model::LoadMatch::lossless:
        c.unmatchable =
            "the load is lossless (" + magnitude + "): no lossless transformer matches it";
        break;
    case model::LoadMatch::nearlyLossless:
        report.warnings.push_back("the load reflects nearly all the power (" + magnitude +
                                  ", above 0.99): its designs need extreme values");
        break;
    case model::LoadMatch::matchable: break;
    }
    report.file = std::move(file);
    return true;
}

// The desired input and the load, typed or from a file.
bool readTerminations(const DesignOptions& o, const std::optional<double>& frequency, DesignCase& c,
                      DesignReport& report, std::string& error) {
    const auto input = terminationOption("--input", o.input, "--input-format", o.inputFormat,
                                         frequency.has_value(), error);
    if (!input) {
        return false;
    }
    c.input = *input;
    c.inputTyped = typedValues(o.input, !o.inputFormat.empty(), *input);
    const bool typed = !o.load.empty();
    const bool fromFile = !o.loadFile.empty();
    if (typed == fromFile) {
        error = typed ? "--load and --load-file: two loads, expected one of them"
                      : "no load, expected --load Z or --load-file FILE";
        return false;
    }
    if (fromFile) {
        if (!o.loadFormat.empty()) {
            error = "--load-format: not used with --load-file, whose data say their format";
            return false;
        }
        if (!frequency) {
            error =
                "--freq: needed with --load-file, expected the design frequency, e.g. --freq "
                "2.4GHz";
            return false;
        }
        return readFileLoad(o, *frequency, c, report, error);
    }
    const auto load = terminationOption("--load", o.load, "--load-format", o.loadFormat,
                                        frequency.has_value(), error);
    if (!load) {
        return false;
    }
    const model::real frequencyGHz = frequency ? toFloat(*frequency / 1e9) : model::real{0};
    report.typedLoad = *load;
    c.loadTyped = typedValues(o.load, !o.loadFormat.empty(), *load);
    model::toImmittance(load->p, load->q, load->format, frequencyGHz, c.loadImmittance);
    c.load = {c.loadImmittance.R, c.loadImmittance.X};
    return true;
}

// The stub's and the line's impedances, the limits of circuit 22, the circuits and the
// velocity factor.
bool readSettings(const DesignOptions& o, DesignCase& c, std::vector<std::string>& topologies,
                  std::string& error) {
    // The designs are computed in double: these are read as doubles too.
    const auto stubZo = parseOhm("--stub-zo", o.stubZo, "the stub's Zs in Ohm, e.g. 50", error);
    if (!stubZo) {
        return false;
    }
    const auto lineZo = parseOhm("--line-zo", o.lineZo,
                                 "the line's Zo for circuits 31 and 32 in Ohm, e.g. 50", error);
    if (!lineZo) {
        return false;
    }
    const auto limits =
        parseOhmPair("--zo-limits", o.zoLimits, "Zomin,Zomax in Ohm, e.g. 15,150", true, error);
    if (!limits) {
        return false;
    }
    const auto circuits = circuitList(o.circuits, topologies, error);
    if (!circuits) {
        return false;
    }
    const auto vf =
        parsePositive("--vf", o.vf, "a velocity factor above 0 and at most 1, e.g. 0.66", error);
    if (!vf) {
        return false;
    }
    if (*vf > 1) {
        error = "--vf: " + inQuotes(o.vf) +
                " is above 1: expected a velocity factor above 0 and at most 1, e.g. 0.66";
        return false;
    }
    c.stubZo = *stubZo;
    c.lineZo = *lineZo;
    c.zoMin = limits->first;
    c.zoMax = limits->second;
    c.circuits = *circuits;
    c.velocityFactor = *vf;
    return true;
}

// A design whose full values do not give the typed input (a load within rounding of lossless,
// values at the end of the range of numbers) is said to be so, with its miss.
void warnOfMismatches(DesignReport& report) {
    for (std::size_t k = 0; k < report.outcome.designs.size(); ++k) {
        const Design& d = report.outcome.designs[k];
        if (d.mismatch && *d.mismatch > mismatchWarning && designedWithLoss(report, k)) {
            report.warnings.push_back(
                "circuit " + std::to_string(d.circuit) +
                (d.stub ? " with the " + std::string(stubKindName(d.stub->open)) + " stub" : "") +
                ": its values do not give the input (|Gamma| = " + shortDoubleText(*d.mismatch) +
                ")");
        }
    }
}

// Every design over the band, its files and its pictures.
bool addDesignBand(const DesignOptions& o, const BandRequest& request, double f0Hz,
                   DesignReport& report, Result& result, bool exports, std::string& error) {
    auto band =
        bandFrequencies(request, f0Hz, report.file ? &*report.file : nullptr, o.common, error);
    if (!band) {
        return false;
    }
    const band::Load load =
        report.file
            ? fileLoadModel(report.file->data)
            : typedLoadModel(report.typedLoad->format,
                             enteredValues(o.load, !o.loadFormat.empty(), report.typedLoad->format),
                             report.medium ? report.medium->loadImmittanceAtEnd
                                           : report.designCase.loadImmittance,
                             f0Hz);
    for (const Design& d : report.outcome.designs) {
        band->designs.push_back(
            {designName(d), {transformerOf(d, f0Hz), load, report.outcome.desired}, {}, {}, {}});
    }
    putInMedium(report, *band);
    if (!exports) {
        band->keepSweeps = false;
        sweepDesigns(*band);
    } else if (!sweepAndExport(o.common, *band, result, error)) {
        return false;
    }
    if (report.medium) {
        rankUnmadeLast(report.physical, *band);
    }
    report.band = std::move(band);
    return true;
}

// --digits: a whole number from minTableDigits to maxTableDigits.
std::optional<int> tableDigits(const std::string& text, std::string& error) {
    int n = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, n);
    if (ec != std::errc{} || at != end || n < minTableDigits || n > maxTableDigits) {
        error = "--digits: " + inQuotes(text) + " is not a number of digits: expected a whole " +
                "number from " + std::to_string(minTableDigits) + " to " +
                std::to_string(maxTableDigits);
        return std::nullopt;
    }
    return n;
}

// Lossless lines and stubs keep the sign of the resistance: a load and a desired input on
// different sides of R = 0 have no design in any circuit, for one reason, given to each of them
// in place of what each circuit's own search would say.
void giveOneReason(DesignOutcome& outcome) {
    const auto side = [](double r) { return r > 0 ? 1 : r < 0 ? -1 : 0; };
    const int load = side(outcome.load.real());
    const int input = side(outcome.inputImmittance.R);
    if (load == input || !outcome.designs.empty()) {
        return;
    }
    const auto reasonOf = [](const char* what, int s) {
        return std::string(what) + (s == 0 ? " is lossless (R = 0)" : " is active (R < 0)");
    };
    const std::string reason =
        load != 1 ? reasonOf("the load", load) : reasonOf("the desired input", input);
    for (NoSolution& n : outcome.noSolution) {
        n.reason = reason;
    }
}

}  // namespace

Result runDesignCommand(const DesignOptions& o) {
    std::string error;
    const auto start = commandStart(o.common, error);
    if (!start) {
        return failed(error);
    }
    DesignReport report;
    const auto digits = tableDigits(o.digits, error);
    if (!digits) {
        return failed(error);
    }
    report.digits = *digits;
    DesignCase& c = report.designCase;
    c.frequencyHz = start->frequency;
    std::vector<std::string> topologies;
    if (!readTerminations(o, start->frequency, c, report, error) ||
        !readSettings(o, c, topologies, error) ||
        !readDesignMedium(o, start->request.referenceOhm, report, error)) {
        return failed(error);
    }
    const auto bandSettings = readBandSettings(o, topologies, start->frequency.has_value(), error);
    if (!error.empty()) {
        return failed(error);
    }
    report.outcome = runDesign(c);
    if (bandSettings && !bandDesignsAsked(*bandSettings, report, error)) {
        return failed(error);
    }
    if (c.unmatchable.empty()) {  // a file's load that cannot be matched has its reason
        giveOneReason(report.outcome);
    }
    designInMedium(report);
    warnOfMismatches(report);
    Result result;
    if (start->frequency && !addDesignBand(o, start->request, *start->frequency, report, result,
                                           !bandSettings, error)) {
        return failed(error);
    }
    if (bandSettings) {
        report.bandDesigns = runBandDesigns(*bandSettings, o, report, *start->frequency);
        if (!exportBandDesigns(o.common, *report.bandDesigns, o, report, result, error)) {
            return failed(error);
        }
    }
    // Warnings go to standard error in every form (the JSON also keeps them in its document).
    for (const std::string& w : report.warnings) {
        result.notes += "mivok: warning: " + w + "\n";
    }
    result.form = formOf(o.common);
    result.design = std::move(report);
    return result;
}

}  // namespace mivok::commands
