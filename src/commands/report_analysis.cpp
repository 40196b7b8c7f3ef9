// What `mivok analyze` prints: the text lines, the JSON and the CSV of one analysis.

#include <cmath>

#include "commands/numbers.h"
#include "commands/report.h"
#include "commands/report_forms.h"
#include "commands/report_physical.h"

namespace mivok::commands {

namespace {

using namespace forms;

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

std::vector<Piece> analysisJsonText(const AnalysisReport& report) {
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
    if (report.medium) {
        out["medium"] = analysisMediumJson(*report.medium);
    }
    Sweeps sweeps;
    if (report.band) {
        // The transformer over the band, S11 against the reference.
        out["band"] = bandRangeJson(report.band);
        out["bandwidth"] = bandwidthJson(report.band->designs.front().bandwidth);
        if (report.band->shown) {
            out["sweep"] = sweepMarker(0);
            sweeps.push_back(sweepSource(*report.band, 0));
        }
    }
    return jsonPieces(out, sweeps);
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
    } else {
        out += table({{std::string(roleName(c.mode)), ohms(o.entered.R, o.entered.X)},
                      {std::string(resultName(c.mode)), ohms(r.first, r.second)}});
    }
    if (report.medium) {
        out += analysisMediumText(*report.medium);
    }
    if (report.band) {
        const band::Bandwidth& b = report.band->designs.front().bandwidth;
        out += bandLine(*report.band);
        const auto percent = [](const std::optional<band::Band>& band) {
            return band ? bandText(band) + " % of f0" : std::string("none");
        };
        out += "bandwidth  VSWR <= 2: " + percent(b.vswr2) +
               ", VSWR <= 1.5: " + percent(b.vswr1_5) + " (S11 against " +
               shortDoubleText(report.band->referenceOhm) + " Ohm)\n";
    }
    return out;
}

std::vector<Piece> analysisCsvText(const AnalysisReport& report) {
    const AnalysisCase& c = report.analysisCase;
    const model::AnalysisResult& r = report.outcome.result;
    std::vector<std::string> head;
    std::vector<std::string> fields;
    if (c.mode == AnalysisMode::sparams) {
        head = {"circuit", "mode", "s11_db", "s11_deg", "s21_db", "s21_deg", "s22_db", "s22_deg"};
        fields = {std::to_string(c.circuit), std::string(modeName(c.mode)),
                  floatText(r.s11dB),        floatText(r.s11deg),
                  floatText(r.s21dB),        floatText(r.s21deg),
                  floatText(r.s22dB),        floatText(r.s22deg)};
    } else {
        head = {"circuit", "mode", "r_ohm", "x_ohm"};
        fields = {std::to_string(c.circuit), std::string(modeName(c.mode)), floatText(r.first),
                  floatText(r.second)};
    }
    if (!report.band) {
        return {{csvRow(head) + csvRow(fields), {}}};
    }
    // The band's columns go before a last, empty note column, as in the design's rows.
    head.push_back("note");
    fields.push_back("");
    const BandReport* band = &*report.band;
    std::vector<Piece> pieces{{csvRow(csvHead(head, band)), {}}};
    addCsvRows(pieces, fields, &band->designs.front(), band);
    return pieces;
}

}  // namespace

bool writeAnalysisOutput(const AnalysisReport& report, OutputForm form, OutputStream& out) {
    switch (form) {
    case OutputForm::json: return writeStreamed(analysisJsonText(report), report.band, out);
    case OutputForm::csv: return writeStreamed(analysisCsvText(report), report.band, out);
    case OutputForm::text: break;
    }
    return out.write(analysisTextLines(report)) && out.flush();
}

}  // namespace mivok::commands
