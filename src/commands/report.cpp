#include "commands/report.h"

#include <algorithm>
#include <cmath>

#include "commands/numbers.h"
#include "commands/report_forms.h"
#include "commands/report_physical.h"

namespace mivok::commands {

namespace {

using namespace forms;

std::string parameterName(touchstone::Parameter p) {
    switch (p) {
    case touchstone::Parameter::S: return "S";
    case touchstone::Parameter::Y: return "Y";
    case touchstone::Parameter::Z: return "Z";
    }
    return "S";
}

std::string formatOfFile(touchstone::DataFormat f) {
    switch (f) {
    case touchstone::DataFormat::DB: return "DB";
    case touchstone::DataFormat::MA: return "MA";
    case touchstone::DataFormat::RI: return "RI";
    }
    return "MA";
}

Json fileJson(const FileLoad& file) {
    Json points = Json::array();
    const auto point = [&](std::size_t i) {
        return Json{
            {"index", i}, {"line", file.data.lines[i]}, {"f_hz", number(file.data.frequencyHz[i])}};
    };
    points.push_back(point(file.point.below));
    if (file.point.above != file.point.below) {
        points.push_back(point(file.point.above));
    }
    return Json{{"name", file.name},
                {"version", file.data.version == 1 ? "1.1" : "2.0"},
                {"parameter", parameterName(file.data.parameter)},
                {"format", formatOfFile(file.data.format)},
                {"reference_ohm", number(file.data.reference)},
                {"points", file.data.frequencyHz.size()},
                {"interpolated", file.point.above != file.point.below},
                {"used", points},
                {"s11_magnitude", number(file.reflection)}};
}

Json designJson(const Design& design, const BandDesign* band, const BandReport* report,
                Sweeps& sweeps) {
    Json out{{"circuit", design.circuit},
             {"zo", number(design.zo)},
             {"bo", number(design.bo)},
             {"zin", impedance(design.zin.real(), design.zin.imag())},
             {"mismatch", optionalNumber(design.mismatch)}};
    if (design.stub) {
        out["stub"] = Json{{"kind", stubKindName(design.stub->open)},
                           {"at", design.stub->atInput ? "input" : "load"},
                           {"zs", number(design.stub->zs)},
                           {"bs", number(design.stub->bs)}};
    } else {
        out["stub"] = nullptr;
    }
    if (design.lineMm) {
        out["length_mm"] =
            Json{{"line", number(*design.lineMm)}, {"stub", optionalNumber(design.stubMm)}};
    } else {
        out["length_mm"] = nullptr;
    }
    out["topology"] = design.circuit == 10   ? "line"
                      : design.circuit == 21 ? "stub-at-load"
                      : design.circuit == 22 ? "shortest-line"
                                             : "stub-at-input";
    out["elements"] = elementsJson(cascadeOf(design, 0));
    addBand(out, band, report, sweeps);
    return out;
}

// The load at its own terminals: before a feed, which the solvers see it through.
Complex loadAtItsEnd(const DesignReport& report) {
    if (report.medium && report.medium->feed) {
        return report.medium->loadAtEnd;
    }
    return report.file ? report.designCase.load : report.outcome.load;
}

const BandDesign* bandOf(const DesignReport& report, std::size_t k) {
    return report.band ? &report.band->designs[k] : nullptr;
}

std::vector<Piece> designJsonText(const DesignReport& report) {
    const DesignCase& c = report.designCase;
    const DesignOutcome& o = report.outcome;
    Json out;
    out["mivok"] = schemaVersion;
    out["command"] = "design";
    out["frequency_hz"] = optionalNumber(c.frequencyHz);
    out["input"] = impedance(o.inputImmittance.R, o.inputImmittance.X);
    out["input_given"] = given(c.input);
    const Complex load = loadAtItsEnd(report);
    out["load"] = impedance(load.real(), load.imag());
    out["load_given"] = report.typedLoad ? given(*report.typedLoad) : Json(nullptr);
    out["load_file"] = report.file ? fileJson(*report.file) : Json(nullptr);
    out["settings"] = Json{{"stub_zo", number(c.stubZo)},
                           {"line_zo", number(c.lineZo)},
                           {"zo_limits", Json::array({number(c.zoMin), number(c.zoMax)})},
                           {"velocity_factor", number(c.velocityFactor)},
                           {"circuits", c.circuits}};
    if (report.medium) {
        out["medium"] = mediumJson(report);
    }
    out["band"] = bandRangeJson(report.band);
    Json designs = Json::array();
    const BandReport* band = report.band ? &*report.band : nullptr;
    Sweeps sweeps;
    for (std::size_t k = 0; k < o.designs.size(); ++k) {
        designs.push_back(designJson(o.designs[k], bandOf(report, k), band, sweeps));
        if (report.medium) {
            designs.back()["physical"] = physicalJson(report, k);
        }
    }
    out["designs"] = designs;
    Json none = Json::array();
    Json reasons = Json::array();
    for (const NoSolution& n : o.noSolution) {
        none.push_back(n.circuit);
        reasons.push_back(Json{{"circuit", n.circuit}, {"reason", n.reason}});
    }
    out["no_solution"] = none;
    out["no_solution_reasons"] = reasons;
    out["warnings"] = report.warnings;
    if (report.bandDesigns) {
        addBandDesignsJson(out, *report.bandDesigns);
    }
    return jsonPieces(out, sweeps);
}

std::string loadLine(const DesignReport& report) {
    const Complex load = loadAtItsEnd(report);
    if (!report.file) {
        return ohms(load.real(), load.imag());
    }
    const FileLoad& f = *report.file;
    const auto at = [&](std::size_t i) {
        return touchstone::frequencyInUnit(f.data, f.data.frequencyHz[i]) + " (line " +
               std::to_string(f.data.lines[i]) + ")";
    };
    // The file's load at f0 to the table's digits (the JSON gives it in full).
    const std::string x = roundedText(load.imag(), report.digits);
    const bool finite = std::isfinite(load.real()) && std::isfinite(load.imag());
    std::string line = (finite ? roundedText(load.real(), report.digits) +
                                     (x.starts_with("-") ? x : "+" + x) + "j Ohm"
                               : ohms(load.real(), load.imag())) +
                       " from " + f.name + ", ";
    if (f.point.above == f.point.below) {
        line += "the point at " + at(f.point.below);
    } else {
        line += "interpolated between " + at(f.point.below) + " and " + at(f.point.above);
    }
    return line;
}

// The figures of the table, each the JSON's value rounded: `digits` significant digits for the
// impedances and angles of the design, and places that keep pace with them for the rest.
struct TableDigits {
    int significant = defaultTableDigits;
    int mmPlaces() const { return std::max(significant - 4, 0); }
    int zinPlaces() const { return std::max(significant - 2, 0); }
    int gammaDigits() const { return std::max(significant - 4, 1); }
    int lossPlaces() const { return std::max(significant - 5, 1); }
    int bandPlaces() const { return std::max(significant - 5, 1); }
};

std::string zinText(const Complex& z, int places) {
    const std::string x = fixedText(z.imag(), places);
    return fixedText(z.real(), places) + (x.starts_with("-") ? "-j" + x.substr(1) : "+j" + x);
}

// The return loss of the design against the desired input, in dB: ">60" above 60 dB.
std::string returnLossText(double gamma, int places) {
    const double loss = -20 * std::log10(gamma);
    return gamma == 0 || loss > 60 ? ">60" : fixedText(loss, places);
}

std::string bandPercentText(const std::optional<band::Band>& b, int places) {
    if (!b) {
        return "-";
    }
    return std::string(b->lowClipped || b->highClipped ? ">" : "") +
           fixedText(b->fraction * 100, places);
}

}  // namespace

// The circuit the band figures take the typed load for, a typed impedance being one frequency's.
std::string loadModelText(const DesignReport& report) {
    if (!report.typedLoad) {
        return "";
    }
    switch (report.typedLoad->format) {
    case 7: return "parallel Rp-Cp model of the load";
    case 8: return "series Rs-Ls model of the load";
    default: break;
    }
    const double x = report.outcome.load.imag();
    return x > 0   ? "series R-L model of the load"
           : x < 0 ? "series R-C model of the load"
                   : "resistor model of the load";
}

namespace {

// The head of the design table: the columns that the run has figures for.
std::vector<std::string> tableHead(const DesignReport& report, bool ranked) {
    std::vector<std::string> head{"circuit", "stub", "Zo/Ohm", "bo/deg", "Zs/Ohm", "bs/deg"};
    if (ranked) {
        head.insert(head.begin(), "rank");
    }
    if (report.designCase.frequencyHz) {
        head.push_back("line/mm");
        head.push_back("stub/mm");
    }
    head.insert(head.end(), {"Zin/Ohm", "RL/dB", "|Gamma|"});
    if (report.band) {
        head.push_back("VSWR<=2/%");
        head.push_back("VSWR<=1.5/%");
    }
    return head;
}

// Design k's row of the table, under tableHead's columns.
std::vector<std::string> tableRow(const DesignReport& report, std::size_t k, bool ranked,
                                  const TableDigits& digits) {
    const int n = digits.significant;
    const Design& d = report.outcome.designs[k];
    const BandDesign* b = bandOf(report, k);
    std::vector<std::string> row{std::to_string(d.circuit),
                                 d.stub ? std::string(stubKindName(d.stub->open)) : "-",
                                 roundedText(d.zo, n),
                                 roundedText(d.bo, n),
                                 d.stub ? roundedText(d.stub->zs, n) : "-",
                                 d.stub ? roundedText(d.stub->bs, n) : "-"};
    if (ranked) {
        row.insert(row.begin(),
                   b->rank ? std::to_string(*b->rank) + (*b->rank == 1 ? " *" : "") : "-");
    }
    if (report.designCase.frequencyHz) {
        row.push_back(d.lineMm ? fixedText(*d.lineMm, digits.mmPlaces()) : "-");
        row.push_back(d.stubMm ? fixedText(*d.stubMm, digits.mmPlaces()) : "-");
    }
    row.push_back(zinText(d.zin, digits.zinPlaces()));
    row.push_back(d.mismatch ? returnLossText(*d.mismatch, digits.lossPlaces()) : "-");
    row.push_back(d.mismatch ? roundedText(*d.mismatch, digits.gammaDigits()) : "-");
    if (b) {
        row.push_back(bandPercentText(b->bandwidth.vswr2, digits.bandPlaces()));
        row.push_back(bandPercentText(b->bandwidth.vswr1_5, digits.bandPlaces()));
    }
    return row;
}

std::string designTextTable(const DesignReport& report) {
    const DesignCase& c = report.designCase;
    const DesignOutcome& o = report.outcome;
    const TableDigits digits{report.digits};
    std::string out;
    out += "load       " + loadLine(report) + "\n";
    out += "input      " + ohms(o.inputImmittance.R, o.inputImmittance.X) + " (desired)\n";
    out += "frequency  " + (c.frequencyHz ? frequencyText(*c.frequencyHz) : "not given") + "\n";
    out += mediumHeadText(report);
    if (report.band) {
        std::string line = bandLine(*report.band);
        const std::string model = loadModelText(report);
        if (!model.empty()) {
            line.insert(line.size() - 1, " (" + model + ")");
        }
        out += line;
    }
    out += "\n";
    if (report.bandDesigns) {
        return out + bandDesignsText(*report.bandDesigns);
    }
    // With a sweep the widest band of VSWR <= 2 comes first: the design to build is the first row.
    std::vector<std::size_t> order(o.designs.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        order[k] = k;
    }
    const bool ranked = report.band && report.band->shown;
    if (ranked) {
        const auto rankOf = [&](std::size_t k) {
            const auto& r = report.band->designs[k].rank;
            return r ? *r : static_cast<int>(order.size()) + 1;
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return rankOf(a) < rankOf(b); });
    }
    if (!o.designs.empty()) {
        std::vector<std::vector<std::string>> rows{tableHead(report, ranked)};
        for (const std::size_t k : order) {
            rows.push_back(tableRow(report, k, ranked, digits));
        }
        // The rank, the circuit and its stub begin every part of a table folded to the width.
        // The design's values, its match, its bands: each group stays together where it fits.
        std::vector<std::size_t> groups{c.frequencyHz ? 6u : 4u, 3};
        if (report.band) {
            groups.push_back(2);
        }
        out += foldedTable(rows, ranked ? 3 : 2, groups, tableWidth);
        if (std::any_of(o.designs.begin(), o.designs.end(),
                        [](const Design& d) { return d.stub.has_value(); })) {
            out += "the stub of circuits 21 and 22 is at the load, of 31 and 32 at the input\n";
        }
        if (ranked && std::any_of(report.band->designs.begin(), report.band->designs.end(),
                                  [](const BandDesign& b) { return b.rank == 1; })) {
            out += "* the widest band of VSWR <= 2\n";
        }
    }
    // Circuits without a design for one reason are told in one line.
    for (std::size_t k = 0; k < o.noSolution.size();) {
        std::size_t end = k + 1;
        while (end < o.noSolution.size() && o.noSolution[end].reason == o.noSolution[k].reason) {
            ++end;
        }
        std::string names = std::to_string(o.noSolution[k].circuit);
        for (std::size_t i = k + 1; i < end; ++i) {
            names += (i + 1 == end ? " and " : ", ") + std::to_string(o.noSolution[i].circuit);
        }
        out += (end - k == 1 ? "circuit " : "circuits ") + names +
               ": no solution: " + o.noSolution[k].reason + "\n";
        k = end;
    }
    return out + physicalTextSection(report);
}

std::vector<Piece> designCsvText(const DesignReport& report) {
    if (report.bandDesigns) {
        return {{bandDesignsCsv(*report.bandDesigns), {}}};
    }
    const BandReport* band = report.band ? &*report.band : nullptr;
    std::vector<Piece> pieces;
    std::vector<std::string> head{"circuit",  "name",    "zo_ohm", "bo_deg",    "stub_kind",
                                  "stub_at",  "zs_ohm",  "bs_deg", "zin_r_ohm", "zin_x_ohm",
                                  "mismatch", "line_mm", "stub_mm"};
    if (report.medium) {
        const std::vector<std::string> physical = physicalCsvHead();
        head.insert(head.end(), physical.begin(), physical.end());
    }
    head.push_back("note");
    const std::size_t columns = head.size();
    pieces.push_back({csvRow(csvHead(std::move(head), band)), {}});
    for (std::size_t k = 0; k < report.outcome.designs.size(); ++k) {
        const Design& d = report.outcome.designs[k];
        std::vector<std::string> fields{std::to_string(d.circuit),
                                        designName(d),
                                        shortDoubleText(d.zo),
                                        shortDoubleText(d.bo),
                                        d.stub ? std::string(stubKindName(d.stub->open)) : "",
                                        d.stub ? (d.stub->atInput ? "input" : "load") : "",
                                        d.stub ? shortDoubleText(d.stub->zs) : "",
                                        d.stub ? shortDoubleText(d.stub->bs) : "",
                                        shortDoubleText(d.zin.real()),
                                        shortDoubleText(d.zin.imag()),
                                        optionalText(d.mismatch),
                                        optionalText(d.lineMm),
                                        optionalText(d.stubMm)};
        std::string note;
        if (report.medium) {
            const std::vector<std::string> physical = physicalCsvFields(report, k);
            fields.insert(fields.end(), physical.begin(), physical.end());
            if (!report.physical[k].made()) {
                note = "cannot be made: " + report.physical[k].refusal;
            }
        }
        fields.push_back(note);
        addCsvRows(pieces, std::move(fields), bandOf(report, k), band);
    }
    const std::size_t width = csvHead(std::vector<std::string>(columns), band).size();
    std::string rest;
    for (const NoSolution& n : report.outcome.noSolution) {
        std::vector<std::string> row(width);
        row.front() = std::to_string(n.circuit);
        row.back() = "no solution: " + n.reason;
        rest += csvRow(row);
    }
    pieces.push_back({std::move(rest), {}});
    return pieces;
}

}  // namespace

std::string_view stubKindName(bool open) { return open ? "open" : "shorted"; }

std::string_view modeName(AnalysisMode mode) {
    switch (mode) {
    case AnalysisMode::input: return "input";
    case AnalysisMode::load: return "load";
    case AnalysisMode::source: return "source";
    case AnalysisMode::sparams: return "sparams";
    }
    return "sparams";
}

bool writeDesignOutput(const DesignReport& report, OutputForm form, OutputStream& out) {
    switch (form) {
    case OutputForm::json: return writeStreamed(designJsonText(report), report.band, out);
    case OutputForm::csv: return writeStreamed(designCsvText(report), report.band, out);
    case OutputForm::text: break;
    }
    return out.write(designTextTable(report)) && out.flush();
}

}  // namespace mivok::commands
