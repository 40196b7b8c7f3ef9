#include "commands/report_forms.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "commands/numbers.h"

namespace mivok::commands::forms {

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
    return text(r) + (x < 0 ? "-" : "+") + text(std::fabs(x)) + "j";  // a -0 reads +0
}
std::string complexText(float r, float x) { return complexText(r, x, floatText); }
std::string complexText(double r, double x) { return complexText(r, x, doubleText); }

// An impedance with its unit, or the open circuit it is.
template <class T>
std::string ohmsText(T r, T x) {
    const std::string text = complexText(r, x);
    return text == "open" ? "open circuit" : text + " Ohm";
}
std::string ohms(float r, float x) { return ohmsText(r, x); }
std::string ohms(double r, double x) { return ohmsText(r, x); }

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

std::string foldedTable(const std::vector<std::vector<std::string>>& rows, std::size_t keys,
                        const std::vector<std::size_t>& groups, std::size_t width) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    keys = std::min(keys, widths.size());
    const auto span = [&](std::size_t from, std::size_t to) {
        std::size_t used = 0;
        for (std::size_t i = from; i < to; ++i) {
            used += widths[i] + 2;
        }
        return used;
    };
    // The columns of each part: whole groups while they fit beside the keys, a group too wide
    // for a part of its own split column by column.
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    std::size_t from = keys;
    for (const std::size_t count : groups) {
        const std::size_t to = std::min(from + count, widths.size());
        if (!parts.empty() && span(0, keys) + span(parts.back().first, to) <= width + 2) {
            parts.back().second = to;
        } else if (span(0, keys) + span(from, to) <= width + 2) {
            parts.emplace_back(from, to);
        } else {
            for (std::size_t i = from; i < to; ++i) {
                if (parts.empty() || parts.back().second != i ||
                    span(0, keys) + span(parts.back().first, i + 1) > width + 2) {
                    parts.emplace_back(i, i + 1);
                } else {
                    parts.back().second = i + 1;
                }
            }
        }
        from = to;
    }
    if (parts.empty()) {
        return table(rows);
    }
    std::string out;
    for (const auto& [first, last] : parts) {
        std::vector<std::vector<std::string>> part;
        for (const auto& row : rows) {
            std::vector<std::string> cells(row.begin(),
                                           row.begin() + static_cast<std::ptrdiff_t>(keys));
            for (std::size_t i = first; i < last && i < row.size(); ++i) {
                cells.push_back(row[i]);
            }
            part.push_back(std::move(cells));
        }
        out += (first == parts.front().first ? "" : "\n") + table(part);
    }
    return out;
}

std::string optionalText(const std::optional<double>& value) {
    return value ? shortDoubleText(*value) : "";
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

// The sweeps of a JSON document are written as text of their own in the places that hold their
// markers, block by block as they are formed: a sweep of a million points as JSON values would
// cost far more than everything else the command does, and the whole of it need never be held.
std::string sweepMarker(std::size_t k) { return "@mivok-sweep-" + std::to_string(k); }

SweepSource sweepSource(const BandReport& band, std::size_t k) {
    const BandDesign& d = band.designs[k];
    if (!d.sweep.empty()) {
        return {&d, nullptr};
    }
    return {&d, std::make_shared<const band::SweepPlan>(
                    band::planOver(d, band.frequencies, band.sweep))};
}

std::size_t pointsOf(const SweepSource& source) {
    return source.plan ? source.plan->points() : source.design->sweep.size();
}

// The responses at points [first, first + count) of a sweep, kept or formed now, handed to `use`.
template <class Use>
void withResponses(const SweepSource& source, std::size_t first, std::size_t count, Use use) {
    if (!source.plan) {
        use(std::span<const band::Response>(source.design->sweep).subspan(first, count));
        return;
    }
    const std::vector<band::Response> formed = band::respondAt(*source.plan, first, count);
    use(std::span<const band::Response>(formed));
}

// One piece per block of a sweep's points, the first after `firstText`; `form` appends the
// points of [first, first + count).
template <class Form>
void addBlocks(std::vector<Piece>& pieces, std::string firstText, std::size_t points, Form form) {
    for (std::size_t first = 0; first < points; first += band::blockPoints) {
        const std::size_t count = std::min(band::blockPoints, points - first);
        Piece piece{{}, [form, first, count](std::string& out) { form(out, first, count); }};
        piece.text.swap(firstText);  // the first piece takes it, the others find it empty
        pieces.push_back(std::move(piece));
    }
}

void appendNumber(std::string& out, double value) { appendJsonNumber(out, value); }

void appendNumber(std::string& out, const std::optional<double>& value) {
    if (value) {
        appendNumber(out, *value);
    } else {
        out += "null";
    }
}

// One point of a sweep as a JSON object on one line, without its closing brace.
void appendSweepPoint(std::string& out, const band::Response& r) {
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
}

// The document as pieces, each sweep (an array, one point to a line, its lines indented as its
// key) in the place of its marker.
std::vector<Piece> jsonPieces(const Json& document, const Sweeps& sweeps) {
    const std::string text = document.dump(2) + "\n";
    std::vector<Piece> pieces;
    std::size_t from = 0;
    for (std::size_t k = 0; k < sweeps.size(); ++k) {
        const std::string key = "\"sweep\": ";
        const std::string marker = "\"" + sweepMarker(k) + "\"";
        const std::size_t at = text.find(key + marker, from);
        if (at == std::string::npos) {
            continue;
        }
        const std::size_t valueAt = at + key.size();
        const std::size_t indent = at - (text.rfind('\n', at) + 1);
        const std::size_t points = pointsOf(sweeps[k]);
        std::string head = text.substr(from, valueAt - from) + (points == 0 ? "[]" : "[\n");
        from = valueAt + marker.size();
        if (points == 0) {
            pieces.push_back({std::move(head), {}});
            continue;
        }
        const SweepSource& source = sweeps[k];
        addBlocks(pieces, std::move(head), points,
                  [source, indent, points](std::string& out, std::size_t first, std::size_t count) {
                      withResponses(source, first, count, [&](std::span<const band::Response> rs) {
                          for (std::size_t i = 0; i < rs.size(); ++i) {
                              out.append(indent + 2, ' ');
                              appendSweepPoint(out, rs[i]);
                              out += first + i + 1 < points ? "},\n" : "}\n";
                          }
                      });
                      if (first + count == points) {
                          out.append(indent, ' ');
                          out += "]";
                      }
                  });
    }
    pieces.push_back({text.substr(from), {}});
    return pieces;
}

// What a design or an analysed transformer gains over the band: its rank, its bandwidth and,
// with --sweep, the sweep itself (a marker, see jsonPieces).
void addBand(Json& out, const BandDesign* d, const BandReport* report, Sweeps& sweeps) {
    out["rank"] = d && d->rank ? Json(*d->rank) : Json(nullptr);
    out["bandwidth"] = d ? bandwidthJson(d->bandwidth) : Json(nullptr);
    if (d && report->shown) {
        out["sweep"] = sweepMarker(sweeps.size());
        sweeps.push_back(
            sweepSource(*report, static_cast<std::size_t>(d - report->designs.data())));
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
    return std::string(b->lowClipped || b->highClipped ? ">" : "") +
           fixedText(b->fraction * 100, 3);
}

std::vector<std::string> bandCsvFields(const BandDesign* d) {
    std::vector<std::string> out{d && d->rank ? std::to_string(*d->rank) : ""};
    for (const auto* b : {d ? &d->bandwidth.vswr2 : nullptr, d ? &d->bandwidth.vswr1_5 : nullptr}) {
        if (b && *b) {
            const band::Band& x = **b;
            out.insert(out.end(), {shortDoubleText(x.lowHz), shortDoubleText(x.highHz),
                                   shortDoubleText(x.fraction), x.lowClipped ? "true" : "false",
                                   x.highClipped ? "true" : "false"});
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

void appendOptional(std::string& out, const std::optional<double>& value) {
    if (value) {
        appendShortDoubleText(out, *value);
    }
}

// CSV rows of one design: one row, or with --sweep one row per point, each carrying the
// design's own fields.
void addCsvRows(std::vector<Piece>& pieces, std::vector<std::string> fields, const BandDesign* d,
                const BandReport* report) {
    const std::vector<std::string> bandFields = bandCsvFields(d);
    fields.insert(fields.end() - 1, bandFields.begin(), bandFields.end());
    if (!report || !report->shown) {
        pieces.push_back({csvRow(fields), {}});
        return;
    }
    // The design's own fields once, then each point's between them and the last field.
    const std::vector<std::string> last{fields.back()};
    fields.back() = "";
    std::string head = csvRow(fields);
    head.pop_back();  // the row's line end: the head ends in the comma before the empty field
    const std::string tail = csvRow(last);
    const SweepSource source =
        sweepSource(*report, static_cast<std::size_t>(d - report->designs.data()));
    addBlocks(pieces, "", pointsOf(source),
              [source, head, tail](std::string& out, std::size_t first, std::size_t count) {
                  withResponses(source, first, count, [&](std::span<const band::Response> rs) {
                      out.reserve(out.size() + rs.size() * (head.size() + tail.size() + 100));
                      for (const band::Response& r : rs) {
                          out += head;
                          appendShortDoubleText(out, r.fHz);
                          out += ',';
                          appendShortDoubleText(out, r.zin.real());
                          out += ',';
                          appendShortDoubleText(out, r.zin.imag());
                          out += ',';
                          appendOptional(out, r.returnLossDb);
                          out += ',';
                          appendOptional(out, r.vswr);
                          out += ',';
                          out += tail;
                      }
                  });
              });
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

// The pieces written in order; their sweeps are formed on several threads when they are long.
bool writeStreamed(const std::vector<Piece>& pieces, const std::optional<BandReport>& band,
                   OutputStream& out) {
    const std::size_t points =
        band && band->shown ? band->frequencies.size() * band->designs.size() : 0;
    return writePieces(pieces, formingThreads(points, band ? band->threads : 0), out);
}

}  // namespace mivok::commands::forms
