#include "commands/report.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "commands/numbers.h"

namespace mivok::commands {

namespace {

using Json = nlohmann::ordered_json;

// JSON has no infinity and no NaN: such a value is null.
// JSON has no infinity and no use for -0: an infinite value is null, -0 is 0.
Json number(double value) { return std::isfinite(value) ? Json(value + 0.0) : Json(nullptr); }
Json number(float value) {
    return std::isfinite(value) ? Json(floatAsDecimal(value) + 0.0) : Json();
}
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
    if (!std::isfinite(r) || !std::isfinite(x)) {
        // Only an open end has no finite impedance here (S11 = 1, |Y| = 0, G = B = 0).
        return "open";
    }
    return text(r) + (std::signbit(x) ? "-" : "+") + text(std::fabs(x)) + "j";
}
std::string complexText(float r, float x) { return complexText(r, x, floatText); }
std::string complexText(double r, double x) { return complexText(r, x, doubleText); }

// An impedance with its unit, or the open circuit it is.
template <class T>
std::string ohms(T r, T x) {
    const std::string text = complexText(r, x);
    return text == "open" ? "open circuit" : text + " Ohm";
}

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

// --- over the band ---------------------------------------------------------------------------

Json bandJson(const std::optional<band::Band>& b) {
    if (!b) {
        return nullptr;
    }
    return Json{{"low_hz", number(b->lowHz)},
                {"high_hz", number(b->highHz)},
                {"fraction", number(b->fraction)},
                {"low_clipped", b->lowClipped},
                {"high_clipped", b->highClipped}};
}

Json bandwidthJson(const band::Bandwidth& b) {
    return Json{{"vswr_2", bandJson(b.vswr2)}, {"vswr_1_5", bandJson(b.vswr1_5)}};
}

// The sweeps of a JSON document are written as text of their own and put in the places that
// hold their markers: a sweep of a million points as JSON values would cost far more than
// everything else the command does.
using Sweeps = std::vector<const std::vector<band::Response>*>;

std::string sweepMarker(std::size_t k) { return "@mivok-sweep-" + std::to_string(k); }

// A number as the JSON writer writes it: the shortest decimal that reads back as the same
// double, with ".0" on a whole number; null where it is not finite.
void appendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    bool whole = true;
    for (const char* c = buffer; c != result.ptr; ++c) {
        whole = whole && *c != '.' && *c != 'e';
    }
    out.append(buffer, result.ptr);
    if (whole) {
        out += ".0";
    }
}

void appendNumber(std::string& out, const std::optional<double>& value) {
    if (value) {
        appendNumber(out, *value);
    } else {
        out += "null";
    }
}

// A sweep as a JSON array, one point to a line, its lines indented by `indent`.
void appendSweep(std::string& out, const std::vector<band::Response>& sweep, std::size_t indent) {
    if (sweep.empty()) {
        out += "[]";
        return;
    }
    const std::string inner(indent + 2, ' ');
    out += "[\n";
    for (std::size_t k = 0; k < sweep.size(); ++k) {
        const band::Response& r = sweep[k];
        out += inner;
        out += "{\"f_hz\": ";
        appendNumber(out, r.fHz);
        out += ", \"zin\": {\"r\": ";
        appendNumber(out, r.zin.real());
        out += ", \"x\": ";
        appendNumber(out, r.zin.imag());
        out += "}, \"return_loss_db\": ";
        appendNumber(out, r.returnLossDb);
        out += ", \"vswr\": ";
        appendNumber(out, r.vswr);
        out += k + 1 < sweep.size() ? "},\n" : "}\n";
    }
    out.append(indent, ' ');
    out += "]";
}

// The document as text, each sweep in the place of its marker. Long sweeps are formed at the
// same time on several threads, each into its own text: their numbers are most of the work.
std::string withSweeps(const Json& document, const Sweeps& sweeps) {
    std::string text = document.dump(2) + "\n";
    if (sweeps.empty()) {
        return text;
    }
    struct Place {
        std::size_t at = std::string::npos;  // where the marker stands in `text`
        std::size_t length = 0;
        std::string array;
    };
    std::vector<Place> places(sweeps.size());
    std::size_t from = 0;
    for (std::size_t k = 0; k < sweeps.size(); ++k) {
        const std::string marker = "\"" + sweepMarker(k) + "\"";
        places[k].at = text.find("\"sweep\": " + marker, from);
        if (places[k].at != std::string::npos) {
            places[k].at += 9;  // past "sweep":
            places[k].length = marker.size();
            from = places[k].at;
        }
    }
    const auto form = [&](std::size_t k) {
        if (places[k].at == std::string::npos) {
            return;
        }
        const std::size_t lineStart = text.rfind('\n', places[k].at) + 1;
        places[k].array.reserve(sweeps[k]->size() * 160);
        appendSweep(places[k].array, *sweeps[k], places[k].at - 9 - lineStart);
    };
    std::size_t points = 0;
    for (const auto* sweep : sweeps) {
        points += sweep->size();
    }
    const std::size_t threads =
        points < 20000 ? 1
                       : std::min<std::size_t>(sweeps.size(),
                                               std::max(1u, std::thread::hardware_concurrency()));
    if (threads <= 1) {
        for (std::size_t k = 0; k < sweeps.size(); ++k) {
            form(k);
        }
    } else {
        std::atomic<std::size_t> next{0};
        // A worker that runs out of memory hands its exception to this thread, which throws it
        // once all have ended (thrown in a worker, it would end the process); a thread that
        // cannot be started leaves its share to the others, or to this thread.
        std::mutex failedLock;
        std::exception_ptr failed;
        const auto work = [&] {
            try {
                for (std::size_t k = next++; k < sweeps.size(); k = next++) {
                    form(k);
                }
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failedLock);
                failed = std::current_exception();
                next = sweeps.size();
            }
        };
        std::vector<std::thread> workers;
        workers.reserve(threads);
        for (std::size_t t = 0; t < threads; ++t) {
            try {
                workers.emplace_back(work);
            } catch (const std::system_error&) {
                break;
            }
        }
        if (workers.empty()) {
            work();
        }
        for (std::thread& w : workers) {
            w.join();
        }
        if (failed) {
            std::rethrow_exception(failed);
        }
    }
    std::string out;
    out.reserve(text.size() + points * 160);
    from = 0;
    for (Place& p : places) {
        if (p.at == std::string::npos) {
            continue;
        }
        out.append(text, from, p.at - from);
        out += p.array;
        // Given back at once: the reserved output is only touched as it is filled, so the
        // document and its pieces are never all in memory twice.
        std::string().swap(p.array);
        from = p.at + p.length;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// What a design or an analysed transformer gains over the band: its rank, its bandwidth and,
// with --sweep, the sweep itself (a marker, see withSweeps).
void addBand(Json& out, const BandDesign* d, const BandReport* report, Sweeps& sweeps) {
    out["rank"] = d && d->rank ? Json(*d->rank) : Json(nullptr);
    out["bandwidth"] = d ? bandwidthJson(d->bandwidth) : Json(nullptr);
    if (d && report->shown) {
        out["sweep"] = sweepMarker(sweeps.size());
        sweeps.push_back(&d->sweep);
    }
}

Json bandRangeJson(const std::optional<BandReport>& band) {
    if (!band) {
        return nullptr;
    }
    return Json{{"start_hz", number(band->frequencies.front())},
                {"stop_hz", number(band->frequencies.back())},
                {"points", band->frequencies.size()},
                {"load_file_points", !band->sweep.has_value()},
                {"reference_ohm", number(band->referenceOhm)}};
}

// A band as a percentage of f0 for the table; ">" where it reaches an end of the sweep (it is
// then at least that wide).
std::string bandText(const std::optional<band::Band>& b) {
    if (!b) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", b->fraction * 100);
    return std::string(b->lowClipped || b->highClipped ? ">" : "") + text;
}

std::vector<std::string> bandCsvFields(const BandDesign* d) {
    std::vector<std::string> out{d && d->rank ? std::to_string(*d->rank) : ""};
    for (const auto* b : {d ? &d->bandwidth.vswr2 : nullptr, d ? &d->bandwidth.vswr1_5 : nullptr}) {
        if (b && *b) {
            const band::Band& x = **b;
            out.insert(out.end(),
                       {doubleText(x.lowHz), doubleText(x.highHz), doubleText(x.fraction),
                        x.lowClipped ? "true" : "false", x.highClipped ? "true" : "false"});
        } else {
            out.insert(out.end(), 5, "");
        }
    }
    return out;
}

const std::vector<std::string> bandCsvHead{"rank",
                                           "vswr2_low_hz",
                                           "vswr2_high_hz",
                                           "vswr2_fraction",
                                           "vswr2_low_clipped",
                                           "vswr2_high_clipped",
                                           "vswr1_5_low_hz",
                                           "vswr1_5_high_hz",
                                           "vswr1_5_fraction",
                                           "vswr1_5_low_clipped",
                                           "vswr1_5_high_clipped"};
const std::vector<std::string> sweepCsvHead{"f_hz", "sweep_zin_r_ohm", "sweep_zin_x_ohm",
                                            "return_loss_db", "vswr"};

std::vector<std::string> sweepCsvFields(const band::Response& r) {
    return {doubleText(r.fHz), doubleText(r.zin.real()), doubleText(r.zin.imag()),
            optionalText(r.returnLossDb), optionalText(r.vswr)};
}

// CSV rows of one design: one row, or with --sweep one row per point, each carrying the
// design's own fields.
std::string csvRows(std::vector<std::string> fields, const BandDesign* d,
                    const BandReport* report) {
    const std::vector<std::string> bandFields = bandCsvFields(d);
    fields.insert(fields.end() - 1, bandFields.begin(), bandFields.end());
    if (!report || !report->shown) {
        return csvRow(fields);
    }
    // The design's own fields once, then each point's between them and the last field.
    const std::vector<std::string> last{fields.back()};
    fields.back() = "";
    std::string head = csvRow(fields);
    head.pop_back();  // the row's line end: the head ends in the comma before the empty field
    const std::string tail = csvRow(last);
    std::string out;
    out.reserve(d->sweep.size() * (head.size() + tail.size() + 100));
    for (const band::Response& r : d->sweep) {
        out += head;
        for (const std::string& field : sweepCsvFields(r)) {
            out += csvField(field);
            out += ',';
        }
        out += tail;
    }
    return out;
}

std::vector<std::string> csvHead(std::vector<std::string> head, const BandReport* report) {
    head.insert(head.end() - 1, bandCsvHead.begin(), bandCsvHead.end());
    if (report && report->shown) {
        head.insert(head.end() - 1, sweepCsvHead.begin(), sweepCsvHead.end());
    }
    return head;
}

std::string bandLine(const BandReport& band) {
    return "band       " + frequencyText(band.frequencies.front()) + " to " +
           frequencyText(band.frequencies.back()) + ", " + std::to_string(band.frequencies.size()) +
           " points" + (band.sweep ? "" : " (the load file's own)") + "\n";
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
    return withSweeps(out, sweeps);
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

std::string designCsvText(const DesignReport& report) {
    const BandReport* band = report.band ? &*report.band : nullptr;
    std::string out = csvRow(
        csvHead({"circuit", "name", "zo_ohm", "bo_deg", "stub_kind", "stub_at", "zs_ohm", "bs_deg",
                 "zin_r_ohm", "zin_x_ohm", "mismatch", "line_mm", "stub_mm", "note"},
                band));
    for (std::size_t k = 0; k < report.outcome.designs.size(); ++k) {
        const Design& d = report.outcome.designs[k];
        out += csvRows(
            {std::to_string(d.circuit), designName(d), shortDoubleText(d.zo), shortDoubleText(d.bo),
             d.stub ? std::string(stubKindName(d.stub->open)) : "",
             d.stub ? (d.stub->atInput ? "input" : "load") : "",
             d.stub ? shortDoubleText(d.stub->zs) : "", d.stub ? shortDoubleText(d.stub->bs) : "",
             doubleText(d.zin.real()), doubleText(d.zin.imag()), optionalText(d.mismatch),
             optionalText(d.lineMm), optionalText(d.stubMm), ""},
            bandOf(report, k), band);
    }
    const std::size_t width = csvHead(std::vector<std::string>(14), band).size();
    for (const NoSolution& n : report.outcome.noSolution) {
        std::vector<std::string> row(width);
        row.front() = std::to_string(n.circuit);
        row.back() = "no solution: " + n.reason;
        out += csvRow(row);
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
    Sweeps sweeps;
    if (report.band) {
        // The transformer over the band, S11 against the reference.
        out["band"] = bandRangeJson(report.band);
        out["bandwidth"] = bandwidthJson(report.band->designs.front().bandwidth);
        if (report.band->shown) {
            out["sweep"] = sweepMarker(0);
            sweeps.push_back(&report.band->designs.front().sweep);
        }
    }
    return withSweeps(out, sweeps);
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

std::string analysisCsvText(const AnalysisReport& report) {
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
        return csvRow(head) + csvRow(fields);
    }
    // The band's columns go before a last, empty note column, as in the design's rows.
    head.push_back("note");
    fields.push_back("");
    const BandReport* band = &*report.band;
    return csvRow(csvHead(head, band)) + csvRows(fields, &band->designs.front(), band);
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
