#include "commands/report.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "commands/numbers.h"

namespace mivok::commands {

namespace {

using Json = nlohmann::ordered_json;

// JSON has no infinity and no NaN: such a value is null.
Json number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }
Json number(float value) { return std::isfinite(value) ? Json(floatAsDecimal(value)) : Json(); }
Json optionalNumber(const std::optional<double>& value) {
    return value ? number(*value) : Json(nullptr);
}

Json impedance(double r, double x) { return Json{{"r", number(r)}, {"x", number(x)}}; }
Json impedance(float r, float x) { return Json{{"r", number(r)}, {"x", number(x)}}; }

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

Json given(const Termination& t) {
    return Json{{"format", formatName(t.format)},
                {"values", Json::array({number(t.p), number(t.q)})}};
}

// R + jX for people: "60-80j".
template <class T, class Text>
std::string complexText(T r, T x, Text text) {
    if (std::isnan(x)) {
        return text(r) + "+nanj";
    }
    return text(r) + (std::signbit(x) ? "-" : "+") + text(std::fabs(x)) + "j";
}
std::string complexText(float r, float x) { return complexText(r, x, floatText); }
std::string complexText(double r, double x) { return complexText(r, x, doubleText); }

std::string csvField(std::string text) {
    if (text.find_first_of(",\"\n") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

std::string csvRow(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out += (i == 0 ? "" : ",") + csvField(fields[i]);
    }
    return out + "\n";
}

// Columns padded to their widest cell, two blanks apart.
std::string table(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) {
                line += std::string(widths[i] - row[i].size() + 2, ' ');
            }
        }
        out += line + "\n";
    }
    return out;
}

std::string optionalText(const std::optional<double>& value) {
    return value ? doubleText(*value) : "";
}

// --- design ---------------------------------------------------------------------------------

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

Json designJson(const Design& design) {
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
    return out;
}

std::string designJsonText(const DesignReport& report) {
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
        out["load"] = impedance(c.loadImmittance.R, c.loadImmittance.X);
    }
    out["load_given"] = report.typedLoad ? given(*report.typedLoad) : Json(nullptr);
    out["load_file"] = report.file ? fileJson(*report.file) : Json(nullptr);
    out["settings"] = Json{{"stub_zo", number(c.stubZo)},
                           {"line_zo", number(c.lineZo)},
                           {"zo_limits", Json::array({number(c.zoMin), number(c.zoMax)})},
                           {"velocity_factor", number(c.velocityFactor)},
                           {"circuits", c.circuits}};
    Json designs = Json::array();
    for (const Design& design : o.designs) {
        designs.push_back(designJson(design));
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
    return out.dump(2) + "\n";
}

std::string loadLine(const DesignReport& report) {
    const DesignCase& c = report.designCase;
    if (!report.file) {
        return complexText(c.loadImmittance.R, c.loadImmittance.X) + " Ohm";
    }
    const FileLoad& f = *report.file;
    const auto at = [&](std::size_t i) {
        return touchstone::frequencyInUnit(f.data, f.data.frequencyHz[i]) + " (line " +
               std::to_string(f.data.lines[i]) + ")";
    };
    std::string line = complexText(c.load.real(), c.load.imag()) + " Ohm from " + f.name + ", ";
    if (f.point.above == f.point.below) {
        line += "the point at " + at(f.point.below);
    } else {
        line += "interpolated between " + at(f.point.below) + " and " + at(f.point.above);
    }
    return line;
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
    out +=
        "input      " + complexText(o.inputImmittance.R, o.inputImmittance.X) + " Ohm (desired)\n";
    out += "frequency  " + (c.frequencyHz ? frequencyText(*c.frequencyHz) : "not given") + "\n\n";
    if (!o.designs.empty()) {
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> head{"circuit", "Zo/Ohm", "bo/deg",  "stub",
                                      "Zs/Ohm",  "bs/deg", "Zin/Ohm", "|Gamma|"};
        if (c.frequencyHz) {
            head.push_back("line/mm");
            head.push_back("stub/mm");
        }
        rows.push_back(head);
        for (const Design& d : o.designs) {
            std::vector<std::string> row{std::to_string(d.circuit),
                                         floatText(d.zo),
                                         floatText(d.bo),
                                         stubText(d),
                                         d.stub ? floatText(d.stub->zs) : "-",
                                         d.stub ? floatText(d.stub->bs) : "-",
                                         complexText(d.zin.real(), d.zin.imag()),
                                         d.mismatch ? doubleText(*d.mismatch) : "-"};
            if (c.frequencyHz) {
                row.push_back(d.lineMm ? doubleText(*d.lineMm) : "-");
                row.push_back(d.stubMm ? doubleText(*d.stubMm) : "-");
            }
            rows.push_back(row);
        }
        out += table(rows);
    }
    for (const NoSolution& n : o.noSolution) {
        out += "circuit " + std::to_string(n.circuit) + ": no solution: " + n.reason + "\n";
    }
    for (const std::string& w : report.warnings) {
        out += "warning: " + w + "\n";
    }
    return out;
}

std::string designCsvText(const DesignReport& report) {
    std::string out =
        csvRow({"circuit", "zo_ohm", "bo_deg", "stub_kind", "stub_at", "zs_ohm", "bs_deg",
                "zin_r_ohm", "zin_x_ohm", "mismatch", "line_mm", "stub_mm", "note"});
    for (const Design& d : report.outcome.designs) {
        out += csvRow({std::to_string(d.circuit), floatText(d.zo), floatText(d.bo),
                       d.stub ? std::string(stubKindName(d.stub->open)) : "",
                       d.stub ? (d.stub->atInput ? "input" : "load") : "",
                       d.stub ? floatText(d.stub->zs) : "", d.stub ? floatText(d.stub->bs) : "",
                       doubleText(d.zin.real()), doubleText(d.zin.imag()), optionalText(d.mismatch),
                       optionalText(d.lineMm), optionalText(d.stubMm), ""});
    }
    for (const NoSolution& n : report.outcome.noSolution) {
        out += csvRow({std::to_string(n.circuit), "", "", "", "", "", "", "", "", "", "", "",
                       "no solution: " + n.reason});
    }
    return out;
}

// --- analysis -------------------------------------------------------------------------------

bool hasStub(const AnalysisCase& c) { return c.circuit != 10; }
bool stubOpen(const AnalysisCase& c) { return c.circuit % 10 == 0; }
bool stubAtInput(const AnalysisCase& c) { return c.circuit / 10 == 3; }

std::string_view roleName(AnalysisMode mode) {
    switch (mode) {
    case AnalysisMode::input: return "load";
    case AnalysisMode::load: return "measured";
    case AnalysisMode::source: return "generator";
    case AnalysisMode::sparams: break;
    }
    return "";
}

std::string_view resultName(AnalysisMode mode) {
    switch (mode) {
    case AnalysisMode::input: return "input";
    case AnalysisMode::load: return "load";
    case AnalysisMode::source: return "source";
    case AnalysisMode::sparams: break;
    }
    return "";
}

std::string analysisJsonText(const AnalysisReport& report) {
    const AnalysisCase& c = report.analysisCase;
    const AnalysisOutcome& o = report.outcome;
    const model::AnalysisResult& r = o.result;
    Json out;
    out["mivok"] = schemaVersion;
    out["command"] = "analyze";
    out["circuit"] = c.circuit;
    out["mode"] = modeName(c.mode);
    out["frequency_hz"] = optionalNumber(c.frequencyHz);
    out["line"] = Json{{"zo", number(c.zo)}, {"bo", number(c.bo)}};
    if (hasStub(c)) {
        out["stub"] = Json{{"kind", stubKindName(stubOpen(c))},
                           {"at", stubAtInput(c) ? "input" : "load"},
                           {"zs", number(c.zs)},
                           {"bs", number(c.bs)},
                           {"susceptance_s", number(o.stubB)}};
    } else {
        out["stub"] = nullptr;
    }
    if (c.mode == AnalysisMode::sparams) {
        const auto pair = [](float dB, float deg) {
            return Json{{"db", number(dB)}, {"deg", number(deg)}};
        };
        out["result"] = Json{{"s11", pair(r.s11dB, r.s11deg)},
                             {"s21", pair(r.s21dB, r.s21deg)},
                             {"s22", pair(r.s22dB, r.s22deg)}};
    } else {
        out[std::string(roleName(c.mode))] = impedance(o.entered.R, o.entered.X);
        out[std::string(roleName(c.mode)) + "_given"] = given(c.termination);
        out["result"] = impedance(r.first, r.second);
    }
    return out.dump(2) + "\n";
}

std::string circuitLine(const AnalysisCase& c) {
    std::string line = "circuit " + std::to_string(c.circuit) + ": line Zo " + floatText(c.zo) +
                       " Ohm, bo " + floatText(c.bo) + " deg";
    if (hasStub(c)) {
        line += "; " + std::string(stubKindName(stubOpen(c))) + " stub at the " +
                (stubAtInput(c) ? "input" : "load") + ", Zs " + floatText(c.zs) + " Ohm, bs " +
                floatText(c.bs) + " deg";
    }
    return line + "\n";
}

std::string analysisTextLines(const AnalysisReport& report) {
    const AnalysisCase& c = report.analysisCase;
    const AnalysisOutcome& o = report.outcome;
    const model::AnalysisResult& r = o.result;
    std::string out = circuitLine(c);
    if (c.mode == AnalysisMode::sparams) {
        out += "S-parameters referred to 50 Ohm\n";
        out += table({{"S11", floatText(r.s11dB) + " dB", floatText(r.s11deg) + " deg"},
                      {"S21", floatText(r.s21dB) + " dB", floatText(r.s21deg) + " deg"},
                      {"S22", floatText(r.s22dB) + " dB", floatText(r.s22deg) + " deg"},
                      {"S12", "= S21"}});
        return out;
    }
    out += table({{std::string(roleName(c.mode)), complexText(o.entered.R, o.entered.X) + " Ohm"},
                  {std::string(resultName(c.mode)), complexText(r.first, r.second) + " Ohm"}});
    return out;
}

std::string analysisCsvText(const AnalysisReport& report) {
    const AnalysisCase& c = report.analysisCase;
    const model::AnalysisResult& r = report.outcome.result;
    if (c.mode == AnalysisMode::sparams) {
        return csvRow({"circuit", "mode", "s11_db", "s11_deg", "s21_db", "s21_deg", "s22_db",
                       "s22_deg"}) +
               csvRow({std::to_string(c.circuit), std::string(modeName(c.mode)), floatText(r.s11dB),
                       floatText(r.s11deg), floatText(r.s21dB), floatText(r.s21deg),
                       floatText(r.s22dB), floatText(r.s22deg)});
    }
    return csvRow({"circuit", "mode", "r_ohm", "x_ohm"}) +
           csvRow({std::to_string(c.circuit), std::string(modeName(c.mode)), floatText(r.first),
                   floatText(r.second)});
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

std::string designOutput(const DesignReport& report, OutputForm form) {
    switch (form) {
    case OutputForm::json: return designJsonText(report);
    case OutputForm::csv: return designCsvText(report);
    case OutputForm::text: break;
    }
    return designTextTable(report);
}

std::string analysisOutput(const AnalysisReport& report, OutputForm form) {
    switch (form) {
    case OutputForm::json: return analysisJsonText(report);
    case OutputForm::csv: return analysisCsvText(report);
    case OutputForm::text: break;
    }
    return analysisTextLines(report);
}

}  // namespace mivok::commands
