// `mivok analyze`: its options, and the analysis of the transformer they give.

#include <CLI/CLI.hpp>
#include <charconv>
#include <map>
#include <set>
#include <tuple>

#include "commands/analyze.h"
#include "commands/design_file.h"
#include "commands/medium_band.h"
#include "commands/subcommands.h"

namespace mivok::commands {

namespace {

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

}  // namespace

CLI::App* addAnalyzeCommand(CLI::App& app, AnalyzeOptions& o) {
    CLI::App* command = app.add_subcommand(
        "analyze",
        "Analyse one transformer of the catalogue: the input impedance for a load, the load from "
        "a measured input, the source seen by the load, or the S-parameters (50 Ohm).");
    command->alias("analyse");
    command
        ->add_option("--circuit", o.circuit,
                     "by number or name: 10 line; 20 open-at-load, 25 shorted-at-load (a "
                     "stub at the load); 30 open-at-input, 35 shorted-at-input")
        ->type_name("N");
    command->add_option("--line", o.line, "the line: Zo in Ohm, bo in degrees")->type_name("ZO,BO");
    command->add_option("--stub", o.stub, "the stub: Zs in Ohm, bs in degrees")->type_name("ZS,BS");
    command->add_option("--stub-kind", o.stubKind, "open or shorted; must agree with --circuit")
        ->type_name("KIND");
    command
        ->add_option("--mode", o.mode,
                     "input (for --load), load (from --measured), source (seen by the "
                     "load for --generator) or sparams")
        ->type_name("MODE");
    command
        ->add_option("--design", o.design,
                     "the transformer, its load and its frequency from the JSON of mivok "
                     "design --json (- for standard input), in place of --circuit, --line and "
                     "--stub; --mode input unless another is given")
        ->type_name("FILE");
    command
        ->add_option("--pick", o.pick,
                     "the design of --design: its row in the table, from 1 (by rank when the "
                     "run had a sweep)")
        ->type_name("N");
    command->add_option("--load", o.load, "the load for --mode input")->type_name("Z");
    command->add_option("--load-format", o.loadFormat, "the format of --load")->type_name("FORMAT");
    command->add_option("--measured", o.measured, "the measured input impedance for --mode load")
        ->type_name("Z");
    command->add_option("--input-format", o.inputFormat, "the format of --measured")
        ->type_name("FORMAT");
    command
        ->add_option("--generator", o.generator,
                     "the generator's source impedance for --mode source")
        ->type_name("Z");
    command->add_option("--generator-format", o.generatorFormat, "the format of --generator")
        ->type_name("FORMAT");
    addCommon(*command, o.common,
              "the formats rpcp and rsls, and with --sweep, --touchstone, --spice and --plot "
              "(--mode input or sparams; S11 against --ref)");
    addMediumOptions(*command, o.medium);
    command->footer(frequencyModelText);
    return command;
}

namespace {

// The stub of a circuit with one: its Zs and bs, and a --stub-kind that agrees with the circuit.
bool readStub(const AnalyzeOptions& o, AnalysisCase& c, std::string& error) {
    const int circuit = c.circuit;
    if (o.stub.empty()) {
        error = "--stub: needed for circuit " + std::to_string(circuit) +
                ", expected Zs,bs in Ohm and degrees, e.g. --stub 50,45";
        return false;
    }
    const auto stub = realPair("--stub", o.stub, "Zs,bs in Ohm and degrees, e.g. 50,45", error);
    if (!stub) {
        return false;
    }
    c.zs = stub->first;
    c.bs = stub->second;
    const bool open = circuit % 10 == 0;
    if (o.stubKind.empty()) {
        return true;
    }
    const std::string kind = lower(o.stubKind);
    if (kind != "open" && kind != "shorted") {
        error = "--stub-kind: " + inQuotes(o.stubKind) +
                " is not a stub kind: expected open or shorted";
        return false;
    }
    if ((kind == "open") != open) {
        error = "--stub-kind " + o.stubKind + ": circuit " + std::to_string(circuit) + " has " +
                (open ? "an open" : "a shorted") + " stub, expected --circuit " +
                std::to_string(open ? circuit + 5 : circuit - 5) + " for " +
                (open ? "a shorted" : "an open") + " one";
        return false;
    }
    return true;
}

// The transformer: its circuit, line and stub.
bool readTransformer(const AnalyzeOptions& o, AnalysisCase& c, std::string& error) {
    static const std::map<std::string, int> names = {
        {"line", 10},          {"open-at-load", 20},     {"shorted-at-load", 25},
        {"open-at-input", 30}, {"shorted-at-input", 35},
    };
    int circuit = 0;
    const auto [ptr, ec] =
        std::from_chars(o.circuit.data(), o.circuit.data() + o.circuit.size(), circuit);
    const std::set<int> catalogue{10, 20, 25, 30, 35};
    if (const auto named = names.find(lower(o.circuit)); named != names.end()) {
        circuit = named->second;
    } else if (ec != std::errc{} || ptr != o.circuit.data() + o.circuit.size() ||
               catalogue.count(circuit) == 0) {
        error = "--circuit: " + inQuotes(o.circuit) +
                " is not a circuit of the analysis: expected 10, 20, 25, 30 or 35, or line, "
                "open-at-load, shorted-at-load, open-at-input, shorted-at-input";
        return false;
    }
    c.circuit = circuit;
    const auto line = realPair("--line", o.line, "Zo,bo in Ohm and degrees, e.g. 50,90", error);
    if (!line) {
        return false;
    }
    c.zo = line->first;
    c.bo = line->second;
    if (circuit != 10) {
        return readStub(o, c, error);
    }
    if (!o.stub.empty() || !o.stubKind.empty()) {
        error = std::string(o.stub.empty() ? "--stub-kind" : "--stub") +
                ": circuit 10 has no stub, expected circuit 20, 25, 30 or 35 for one";
        return false;
    }
    return true;
}

// The computation and the one termination it takes: the load, the measured input or the
// generator (none for the S-parameters); the others must not be given.
bool readComputation(const AnalyzeOptions& o, bool haveFrequency, AnalysisCase& c,
                     std::string& error) {
    const auto mode = modeOption(o.mode, error);
    if (!mode) {
        return false;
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
                error = std::string(t.value.empty() ? t.formatName : t.name) +
                        ": not used by --mode " + std::string(modeName(c.mode)) +
                        (c.mode == AnalysisMode::sparams
                             ? ", which needs no termination"
                             : ", expected " +
                                   std::string(terminations[static_cast<int>(c.mode) - 1].name));
                return false;
            }
            continue;
        }
        if (t.value.empty()) {
            error = std::string(t.name) + ": needed by --mode " + std::string(modeName(c.mode)) +
                    ", expected an impedance, e.g. " + t.name + " 60-80j";
            return false;
        }
        const auto termination =
            terminationOption(t.name, t.value, t.formatName, t.format, haveFrequency, error);
        if (!termination) {
            return false;
        }
        c.termination = *termination;
    }
    return true;
}

// The transformer over the band, S11 against the reference, its files and its pictures.
bool addAnalysisBand(const AnalyzeOptions& o, const BandRequest& request, double f0Hz,
                     AnalysisReport& report, Result& result, std::string& error) {
    const AnalysisCase& c = report.analysisCase;
    auto band = bandFrequencies(request, f0Hz, nullptr, o.common, error);
    if (!band) {
        return false;
    }
    Design transformer{c.circuit, c.zo, c.bo, {}, {}, {}, {}, {}};
    if (c.circuit != 10) {
        transformer.stub = StubDesign{c.circuit % 10 == 0, c.circuit / 10 == 3, c.zs, c.bs};
    }
    // For sparams the transformer ends in the reference itself.
    const double r0 = band->referenceOhm;
    const band::Load load =
        c.mode == AnalysisMode::input
            ? typedLoadModel(c.termination.format,
                             enteredValues(o.load, !o.loadFormat.empty(), c.termination.format),
                             report.outcome.entered, f0Hz)
            : band::Load::seriesCircuit({r0, 0}, f0Hz);
    band->designs.push_back({"c" + std::to_string(c.circuit),
                             {transformerOf(transformer, f0Hz), load, {r0, 0}},
                             {},
                             {},
                             {}});
    if (report.medium) {
        band->designs.back().network.cascade =
            cascadeIn(report.medium->setting, report.medium->transformer);
    }
    if (!sweepAndExport(o.common, *band, result, error)) {
        return false;
    }
    report.band = std::move(band);
    return true;
}

}  // namespace

Result runAnalyzeCommand(const AnalyzeOptions& given) {
    std::string error;
    AnalyzeOptions o = given;
    if (!o.design.empty()) {
        if (!readDesignFile(o, error)) {
            return failed(error);
        }
    } else if (!o.pick.empty()) {
        return failed("--pick: a design of --design, expected --design FILE.json");
    }
    for (const auto& [value, name, example] : {std::tuple{&o.circuit, "--circuit", "10"},
                                               {&o.line, "--line", "50,90"},
                                               {&o.mode, "--mode", "input"}}) {
        if (value->empty()) {
            return failed(std::string(name) + ": missing, expected e.g. " + name + " " + example +
                          " (or --design FILE.json)");
        }
    }
    const auto start = commandStart(o.common, error);
    if (!start) {
        return failed(error);
    }
    AnalysisCase c;
    c.frequencyHz = start->frequency;
    if (!readTransformer(o, c, error) ||
        !readComputation(o, start->frequency.has_value(), c, error)) {
        return failed(error);
    }
    AnalysisReport report{c, runAnalysis(c), {}, {}};
    if (!analyzeInMedium(o, start->request.referenceOhm, report, error)) {
        return failed(error);
    }
    Result result;
    const bool terminated = c.mode == AnalysisMode::input || c.mode == AnalysisMode::sparams;
    if (o.common.bandOption() && !terminated) {
        return failed("--mode " + std::string(modeName(c.mode)) +
                      ": a band needs --mode input or sparams, whose transformer ends in a known "
                      "load");
    }
    if (start->frequency && terminated &&
        !addAnalysisBand(o, start->request, *start->frequency, report, result, error)) {
        return failed(error);
    }
    result.form = formOf(o.common);
    result.analysis = std::move(report);
    return result;
}

}  // namespace mivok::commands
