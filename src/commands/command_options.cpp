/*
 * Registers the command-line options shared by the subcommands, checks them, and turns a finished
 * band into files, a picture or warnings. addCommon binds the options to a CommonOptions, mostly
 * as plain text, and commandStart then reads the frequency and the band options before anything is
 * computed. bandFrequencies builds a BandReport from that request, and sweepAndExport sweeps its
 * designs and adds the outputs to a Result. Failures travel as an empty optional or false, with a
 * one-line message in the caller's error string. Some steps detect failure by that string alone,
 * so it has to be empty on entry.
 */
#include "commands/command_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>

#include "band/netlist.h"
#include "commands/numbers.h"
#include "commands/terminal_plot.h"
#include "frontend/options.h"
#include "frontend/terminal_picture.h"

namespace mivok::commands {

namespace {}  // namespace

// Sets only the failure; design, analysis and files keep their empty defaults, so a failed command
// carries nothing to print.
Result failed(std::string line) {
    Result result;
    result.failure = Failure{std::move(line)};
    return result;
}

// The options hold references into `o`, so it must outlive the parsing of `command`. `neededWith`
// only completes the help text of --freq; the need itself is enforced in terminationOption and
// bandRequest.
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
    // With the two flags exclusive, a parse that gives both fails, so formOf never has to choose
    // between them for parsed options.
    json->excludes(csv);
    command
        .add_option("--sweep", o.sweep,
                    "the band: START:STOP[:N], N points from START to STOP (default N 201), e.g. "
                    "1.8GHz:2.2GHz:401; the table then lists the widest band of VSWR <= 2 first "
                    "and --json / --csv carry the whole sweep. Without it the bands and the files "
                    "cover 0.5 f0 to 1.5 f0 in 201 points, or a Touchstone load's own points")
        ->type_name("START:STOP[:N]");
    // The value stays text here and is read as a number in bandRequest. The default shown in the
    // help is captured from `o.ref` as it stands at this moment, so a caller that wants another
    // default must set it before addCommon.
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
                // from_chars for an unsigned type takes no sign, space or prefix, and the test for
                // the end rejects trailing text: "8" passes, while "", "-1", "+4", "8x" and "2.5"
                // fail, as does a value too large for unsigned. 0 is refused when typed, which
                // leaves the field's initial 0 to mean that the option was not given.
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

// JSON is tested first, so it would win if a caller set both flags by hand.
OutputForm formOf(const CommonOptions& o) {
    return o.json ? OutputForm::json : o.csv ? OutputForm::csv : OutputForm::text;
}

// In these two formats the reactive part is typed as a Cp or an Ls, which becomes a reactance only
// at a known frequency. The other formats can be converted without one.
bool usesFrequency(model::TerminationFormat format) { return format == 7 || format == 8; }

// The format named by a --...-format option; 0 (the R+jX notation) when it is not given.
std::optional<model::TerminationFormat> formatOption(std::string_view option,
                                                     const std::string& text, std::string& error) {
    // An option left out is not an error: format 0 is returned and `error` stays untouched. An
    // empty optional therefore always means that parseFormat refused the text.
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
    // The test looks at the format the parsed termination carries, not at the one requested. The
    // value is parsed first, so a malformed value is reported before a missing frequency.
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
    // The option's name does more than label messages: it switches the last argument of
    // parseOhmPair on for --zo-limits alone. Renaming that option means changing this comparison
    // too.
    const auto pair = parseOhmPair(option, text, form, option == "--zo-limits", error);
    if (!pair) {
        return std::nullopt;
    }
    const auto a = toFloat(pair->first);
    const auto b = toFloat(pair->second);
    // The pair is read in double but stored in single precision. A value such as 1e39 is a finite
    // double, yet lies beyond the largest float, about 3.4e38, so finiteness is tested after the
    // conversion.
    if (!std::isfinite(a) || !std::isfinite(b)) {
        error = std::string(option) + ": " + inQuotes(text) + " is too large: expected " +
                std::string(form);
        return std::nullopt;
    }
    return std::pair{a, b};
}

// An empty optional has two meanings here: --freq was not given, or it could not be read. Only
// `error` tells them apart, so a caller must check it, as commandStart does.
std::optional<double> frequencyOption(const CommonOptions& o, std::string& error) {
    if (o.freq.empty()) {
        return std::nullopt;
    }
    return parseFrequency("--freq", o.freq, error);
}

// The range of a Touchstone file for messages, in the unit of its upper end: "(0.1 to 3 GHz)".
std::string rangeText(const touchstone::OnePort& data) {
    // The upper end picks the unit for both numbers, so 100 MHz to 3 GHz has its lower end divided
    // by 1e9 and shown as 0.1. The data must hold at least one point, since front() and back() are
    // undefined on an empty vector.
    const text::FrequencyUnit unit = text::frequencyUnit(data.frequencyHz.back());
    return "(" + shortDoubleText(data.frequencyHz.front() / unit.hertz) + " to " +
           frequencyText(data.frequencyHz.back()) + ")";
}

// The two numbers of a typed termination in double, for the formats whose numbers are a
// circuit's own values (R+jX, rpcp, rsls); none for the others.
std::optional<std::pair<double, double>> enteredValues(const std::string& text, bool formatGiven,
                                                       model::TerminationFormat format) {
    std::string ignored;
    // Format 5 without a format option means the text was typed in the R+jX notation, so it is
    // read as one complex number. With the option given, the same format is typed as two separate
    // numbers and goes through parsePair below.
    if (!formatGiven && format == 5) {
        const auto z = parseImpedance(text);
        return z ? std::optional{std::pair{z->real(), z->imag()}} : std::nullopt;
    }
    if (format == 5 || format == 7 || format == 8) {
        // The message is dropped on purpose: text that does not parse simply gives no values, and
        // the caller gets an empty optional without an error to report.
        return parsePair("", text, "", ignored);
    }
    return std::nullopt;
}

std::optional<BandRequest> bandRequest(const CommonOptions& o, bool haveFrequency,
                                       std::string& error) {
    BandRequest request;
    // Read even when --ref was not typed, since the default is text as well and passes through the
    // same parser.
    const auto reference =
        parseOhm("--ref", o.ref, "the reference impedance in Ohm, e.g. 50", error);
    if (!reference) {
        return std::nullopt;
    }
    request.referenceOhm = *reference;
    const std::string* asked = o.bandOption();
    if (asked && !haveFrequency) {
        // bandOption returns a pointer to a member of this same `o`, so comparing addresses
        // identifies the option. It takes the first one given in the order sweep, touchstone,
        // spice, plot: with both --sweep and --plot but no frequency, the message names --sweep.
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
    // An unsuitable picture name is refused here, before any sweep is computed, rather than when
    // the sheet is drawn. "-" is let through because it stands for the terminal.
    if (!o.plot.empty() && o.plot != "-" && !plot::plotNameKnown(o.plot)) {
        error = "--plot: " + inQuotes(o.plot) +
                " is not a picture's name: expected FILE.svg, FILE.png, FILE.pdf or - for the "
                "terminal";
        return std::nullopt;
    }
    // Checked whether or not a plot was asked for, so a misspelt size is reported instead of being
    // ignored.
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
        // An empty answer means that the terminal can show a picture; any other text is the reason
        // it cannot and goes into the message.
        if (const std::string why = frontend::whyNoTerminalPicture(); !why.empty()) {
            error = "--plot -: " + why + ", expected --plot FILE.svg, FILE.png or FILE.pdf";
            return std::nullopt;
        }
    }
    return request;
}

std::optional<CommandStart> commandStart(const CommonOptions& o, std::string& error) {
    CommandStart start;
    start.frequency = frequencyOption(o, error);
    // The frequency may rightly be absent, so the error string decides. A leftover message from an
    // earlier step would make this fail even with good options.
    if (!error.empty()) {
        return std::nullopt;
    }
    auto request = bandRequest(o, start.frequency.has_value(), error);
    if (!request) {
        return std::nullopt;
    }
    start.request = *request;
    return start;
}

// The files and pictures of the band, added to `result`; false with `error` set.
bool addBandOutputs(const CommonOptions& o, const BandReport& band, Result& result,
                    std::string& error) {
    // back() needs a non-empty folder name; the calls below are made only after the option was
    // found non-empty. "exports" and "exports/" both give "exports/c10.s2p".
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
            // Dereferencing band.sweep relies on bandFrequencies, which refuses --spice for a
            // Touchstone load, the one case where it may leave the sweep unset.
            const band::Netlist netlist =
                band::spiceNetlist(d.network, *band.sweep, "* MIVOK " + d.name);
            if (!netlist.ok()) {
                // Files added for earlier designs stay in `result` after this return, so a caller
                // that gets false must not write them.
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
        // The terminal picture is drawn later, from the Result alone, so the designs and the
        // reference impedance are handed over with it. A file is rendered to bytes at once and
        // joins the others, with no folder of its own.
        if (o.plot == "-") {
            result.terminalPlot = std::move(drawn);
            result.referenceOhm = band.referenceOhm;
        } else {
            std::string bytes =
                plot::sheetBytes(o.plot, drawn, band.referenceOhm, error,
                                 plot::paperNamed(o.paper).value_or(plot::Paper::a4));
            // sheetBytes reports failure through `error`, not through its return value, so a
            // message already there on entry would be taken for a failed drawing.
            if (!error.empty()) {
                return false;
            }
            result.files.push_back({"", o.plot, std::move(bytes)});
        }
    }
    return true;
}

bool sweepAndExport(const CommonOptions& o, BandReport& band, Result& result, std::string& error) {
    // Must be set before sweepDesigns runs, because the plot later takes each design's stored
    // sweep.
    band.keepSweeps = !o.plot.empty();
    sweepDesigns(band);
    return addBandOutputs(o, band, result, error);
}

// The frequencies of the band: --sweep, a Touchstone load's own points, or 0.5 f0 to 1.5 f0.
std::optional<BandReport> bandFrequencies(const BandRequest& request, double f0Hz,
                                          const FileLoad* file, const CommonOptions& o,
                                          std::string& error) {
    BandReport band;
    band.referenceOhm = request.referenceOhm;
    band.threads = o.threads;
    band.shown = request.sweep.has_value();
    // A file's own points are used as they are and band.sweep stays empty, since they need not be
    // evenly spaced. An explicit --sweep takes precedence over them.
    if (file && !request.sweep) {
        band.frequencies = file->data.frequencyHz;
    } else {
        band.sweep = request.sweep ? *request.sweep : band::defaultSweep(f0Hz);
        band.frequencies = band::frequencies(*band.sweep);
    }
    // Only the ends are compared, which counts on both lists rising in frequency. For a file from
    // 0.1 to 3 GHz, a sweep from 1.8 to 3.5 GHz is refused because 3.5 exceeds 3; ends that
    // coincide with the file's are accepted.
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

}  // namespace mivok::commands
