// `mivok analyze`: its options, and the analysis of the transformer they give.

#include <CLI/CLI.hpp>
#include <charconv>
#include <set>

#include "commands/analyze.h"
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
                     "10 line only; 20 / 25 open / shorted stub at the load; 30 / 35 "
                     "open / shorted stub at the input")
        ->type_name("N")
        ->required();
    command->add_option("--line", o.line, "the line: Zo in Ohm, bo in degrees")
        ->type_name("ZO,BO")
        ->required();
    command->add_option("--stub", o.stub, "the stub: Zs in Ohm, bs in degrees")->type_name("ZS,BS");
    command->add_option("--stub-kind", o.stubKind, "open or shorted; must agree with --circuit")
        ->type_name("KIND");
    command
        ->add_option("--mode", o.mode,
                     "input (for --load), load (from --measured), source (seen by the "
                     "load for --generator) or sparams")
        ->type_name("MODE")
        ->required();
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
    command->footer(frequencyModelText);
    return command;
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
        band->keepSweeps = !o.common.plot.empty();
        sweepDesigns(*band);
        if (!addBandOutputs(o.common, *band, result, error)) {
            return failed(error);
        }
        report.band = std::move(band);
    }
    result.form = formOf(o.common);
    result.analysis = std::move(report);
    return result;
}

}  // namespace mivok::commands
