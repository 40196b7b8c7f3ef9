#include "commands/report.h"

#include <algorithm>
#include <cmath>

#include "commands/numbers.h"
#include "commands/report_forms.h"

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
    addBand(out, band, report, sweeps);
    return out;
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
    if (report.file) {
        out["load"] = impedance(c.load.real(), c.load.imag());
    } else {
        out["load"] = impedance(report.outcome.load.real(), report.outcome.load.imag());
    }
    out["load_given"] = report.typedLoad ? given(*report.typedLoad) : Json(nullptr);
    out["load_file"] = report.file ? fileJson(*report.file) : Json(nullptr);
    out["settings"] = Json{{"stub_zo", number(c.stubZo)},
                           {"line_zo", number(c.lineZo)},
                           {"zo_limits", Json::array({number(c.zoMin), number(c.zoMax)})},
                           {"velocity_factor", number(c.velocityFactor)},
                           {"circuits", c.circuits}};
    out["band"] = bandRangeJson(report.band);
    Json designs = Json::array();
    const BandReport* band = report.band ? &*report.band : nullptr;
    Sweeps sweeps;
    for (std::size_t k = 0; k < o.designs.size(); ++k) {
        designs.push_back(designJson(o.designs[k], bandOf(report, k), band, sweeps));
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
    return jsonPieces(out, sweeps);
}

std::string loadLine(const DesignReport& report) {
    const DesignCase& c = report.designCase;
    if (!report.file) {
        return ohms(report.outcome.load.real(), report.outcome.load.imag());
    }
    const FileLoad& f = *report.file;
    const auto at = [&](std::size_t i) {
        return touchstone::frequencyInUnit(f.data, f.data.frequencyHz[i]) + " (line " +
               std::to_string(f.data.lines[i]) + ")";
    };
    std::string line = ohms(c.load.real(), c.load.imag()) + " from " + f.name + ", ";
    if (f.point.above == f.point.below) {
        line += "the point at " + at(f.point.below);
    } else {
        line += "interpolated between " + at(f.point.below) + " and " + at(f.point.above);
    }
    return line;
}

// A design's value in the table: to single precision (the JSON and the CSV give it in full),
// or in full where single precision cannot hold it.
std::string shortText(double value) {
    const float shown = toFloat(value);
    return std::isfinite(shown) || !std::isfinite(value) ? floatText(shown)
                                                         : shortDoubleText(value);
}

std::string stubText(const Design& d) {
    if (!d.stub) {
        return "-";
    }
    return std::string(stubKindName(d.stub->open)) + " at " + (d.stub->atInput ? "input" : "load");
}

std::string designTextTable(const DesignReport& report) {
    const DesignCase& c = report.designCase;
    const DesignOutcome& o = report.outcome;
    std::string out;
    out += "load       " + loadLine(report) + "\n";
    out += "input      " + ohms(o.inputImmittance.R, o.inputImmittance.X) + " (desired)\n";
    out += "frequency  " + (c.frequencyHz ? frequencyText(*c.frequencyHz) : "not given") + "\n";
    if (report.band) {
        out += bandLine(*report.band);
    }
    out += "\n";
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
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> head{"circuit", "Zo/Ohm", "bo/deg",  "stub",
                                      "Zs/Ohm",  "bs/deg", "Zin/Ohm", "|Gamma|"};
        if (ranked) {
            head.insert(head.begin(), "rank");
        }
        if (c.frequencyHz) {
            head.push_back("line/mm");
            head.push_back("stub/mm");
        }
        if (report.band) {
            head.push_back("VSWR<=2/%");
            head.push_back("VSWR<=1.5/%");
        }
        rows.push_back(head);
        for (const std::size_t k : order) {
            const Design& d = o.designs[k];
            const BandDesign* b = bandOf(report, k);
            std::vector<std::string> row{std::to_string(d.circuit),
                                         shortText(d.zo),
                                         shortText(d.bo),
                                         stubText(d),
                                         d.stub ? shortText(d.stub->zs) : "-",
                                         d.stub ? shortText(d.stub->bs) : "-",
                                         complexText(d.zin.real(), d.zin.imag()),
                                         d.mismatch ? doubleText(*d.mismatch) : "-"};
            if (ranked) {
                row.insert(row.begin(),
                           b->rank ? std::to_string(*b->rank) + (*b->rank == 1 ? " *" : "") : "-");
            }
            if (c.frequencyHz) {
                row.push_back(d.lineMm ? doubleText(*d.lineMm) : "-");
                row.push_back(d.stubMm ? doubleText(*d.stubMm) : "-");
            }
            if (b) {
                row.push_back(bandText(b->bandwidth.vswr2));
                row.push_back(bandText(b->bandwidth.vswr1_5));
            }
            rows.push_back(row);
        }
        out += table(rows);
        if (ranked && std::any_of(report.band->designs.begin(), report.band->designs.end(),
                                  [](const BandDesign& b) { return b.rank == 1; })) {
            out += "* the widest band of VSWR <= 2\n";
        }
    }
    for (const NoSolution& n : o.noSolution) {
        out += "circuit " + std::to_string(n.circuit) + ": no solution: " + n.reason + "\n";
    }
    for (const std::string& w : report.warnings) {
        out += "warning: " + w + "\n";
    }
    return out;
}

std::vector<Piece> designCsvText(const DesignReport& report) {
    const BandReport* band = report.band ? &*report.band : nullptr;
    std::vector<Piece> pieces;
    pieces.push_back({csvRow(csvHead({"circuit", "name", "zo_ohm", "bo_deg", "stub_kind", "stub_at",
                                      "zs_ohm", "bs_deg", "zin_r_ohm", "zin_x_ohm", "mismatch",
                                      "line_mm", "stub_mm", "note"},
                                     band)),
                      {}});
    for (std::size_t k = 0; k < report.outcome.designs.size(); ++k) {
        const Design& d = report.outcome.designs[k];
        addCsvRows(
            pieces,
            {std::to_string(d.circuit), designName(d), shortDoubleText(d.zo), shortDoubleText(d.bo),
             d.stub ? std::string(stubKindName(d.stub->open)) : "",
             d.stub ? (d.stub->atInput ? "input" : "load") : "",
             d.stub ? shortDoubleText(d.stub->zs) : "", d.stub ? shortDoubleText(d.stub->bs) : "",
             shortDoubleText(d.zin.real()), shortDoubleText(d.zin.imag()), optionalText(d.mismatch),
             optionalText(d.lineMm), optionalText(d.stubMm), ""},
            bandOf(report, k), band);
    }
    const std::size_t width = csvHead(std::vector<std::string>(14), band).size();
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
