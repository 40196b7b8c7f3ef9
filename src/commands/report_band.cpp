// The designs for the band as the output forms show them: the table for people (best first,
// with the goal, the load's Bode-Fano limit and what the tolerance corners are), the JSON and
// the CSV. The values are the printed ones: a design is its values at the resolution.

#include <cmath>

#include "commands/band_designs.h"
#include "commands/help.h"
#include "commands/numbers.h"
#include "commands/report.h"
#include "commands/report_physical.h"

namespace mivok::commands {

namespace {

using forms::Json;
using forms::number;
using forms::optionalNumber;
using optimise::ElementKind;

std::string kindWord(ElementKind kind) {
    switch (kind) {
    case ElementKind::line: return "line";
    case ElementKind::openStub: return "open";
    case ElementKind::shortedStub: return "shorted";
    }
    return "line";
}

struct Places {
    int ohm = 1;
    int deg = 1;
};

Places placesFor(const BandDesigns& d) {
    return {placesOf(d.options.resolution.ohm), placesOf(d.options.resolution.deg)};
}

std::string percentText(const std::optional<band::CascadeBand>& b) {
    if (!b) {
        return "-";
    }
    return std::string(b->lowClipped || b->highClipped ? ">" : "") +
           fixedText(100 * b->fraction, 2);
}

std::string zoList(const std::vector<double>& zo, int places) {
    std::string out;
    for (const double z : zo) {
        out += (out.empty() ? "" : ", ") + fixedText(z, places);
    }
    return out + " Ohm";
}

std::string fitText(const optimise::ResonanceFit& f) {
    std::string out = std::string(f.kind == optimise::FitKind::series ? "series" : "parallel") +
                      " R" + (f.l ? "-L" : "") + (f.c ? "-C" : "") +
                      " fitted at f0 from Z and dZ/df: R " + roundedText(f.r, 4) + " Ohm";
    if (f.l) {
        out += ", L " + roundedText(*f.l * 1e9, 4) + " nH";
    }
    if (f.c) {
        out += ", C " + roundedText(*f.c * 1e12, 4) + " pF";
    }
    if (f.resonanceHz) {
        out += ", resonance " + frequencyText(std::stod(roundedText(*f.resonanceHz, 4)));
    }
    return out + ", Q " + roundedText(f.q, 4);
}

std::string boundText(const BandDesigns& d) {
    if (!d.fit || !d.fit->close) {
        return optimise::notSingleResonance;
    }
    if (!d.bound) {
        return fitText(*d.fit) + "; no bound (a resistance alone)";
    }
    const bool centred =
        !d.fit->resonanceHz &&
        !(d.fit->kind == optimise::FitKind::series ? d.fit->l.has_value() : d.fit->c.has_value());
    return fitText(*d.fit) + "; bound for VSWR <= " + shortDoubleText(d.options.goal.vswr) + ": " +
           fixedText(100 * *d.bound, 2) + " % of f0" +
           (centred ? " (for a band centred on f0)" : "");
}

std::string goalText(const BandDesigns& d) {
    const optimise::Goal& g = d.options.goal;
    std::string sweep = frequencyText(g.sweep.startHz) + " to " + frequencyText(g.sweep.stopHz) +
                        (g.sweep.points == maxSearchPoints
                             ? " (" + std::to_string(maxSearchPoints) + " points at most)"
                             : "");
    if (g.bandHz) {
        return "the best worst return loss in " + frequencyText(g.bandHz->first) + " to " +
               frequencyText(g.bandHz->second) + "; bands of VSWR <= " + shortDoubleText(g.vswr) +
               " around f0 within " + sweep;
    }
    return "the widest band of VSWR <= " + shortDoubleText(g.vswr) + " around f0, within " + sweep;
}

// A labelled line of the head, wrapped to the table's width under its text.
std::string labelled(const std::string& label, const std::string& text) {
    constexpr std::size_t indent = 11;
    return label + std::string(indent - std::min(label.size(), indent - 1), ' ') +
           wrapped(text, indent, tableWidth);
}

// The elements of each design, below the figures: the cells of a design wrapped under its
// first cell where they pass the table's width.
std::string elementsPart(const BandDesigns& d) {
    std::size_t nameWidth = std::string("design").size();
    for (const BandRow& r : d.rows) {
        nameWidth = std::max(nameWidth, r.name.size());
    }
    const std::size_t indent = 6 + nameWidth + 2;
    const auto line = [&](const std::string& rank, const std::string& name) {
        return rank + std::string(6 - std::min<std::size_t>(rank.size(), 4), ' ') + name +
               std::string(nameWidth + 2 - name.size(), ' ');
    };
    std::string out = line("rank", "design") + "elements from the input: kind Zo,deg\n";
    const Places p = placesFor(d);
    for (std::size_t k = 0; k < d.rows.size(); ++k) {
        const BandRow& r = d.rows[k];
        out += line(r.designed ? std::to_string(k + 1) : "-", r.name);
        if (!r.designed) {
            out += "-\n";
            continue;
        }
        std::size_t column = indent;
        bool first = true;
        for (const band::Element& e : r.result.cascade.elements) {
            const std::string cell =
                kindWord(e.kind) + " " + fixedText(e.zo, p.ohm) + "," + fixedText(e.deg, p.deg);
            if (!first && column + 2 + cell.size() > tableWidth) {
                out += "\n" + std::string(indent, ' ');
                column = indent;
            } else if (!first) {
                out += "  ";
                column += 2;
            }
            out += cell;
            column += cell.size();
            first = false;
        }
        out += first ? "none (no element)\n" : "\n";
    }
    return out;
}

std::vector<std::string> headOf(const BandDesigns& d) {
    std::vector<std::string> head{"rank", "design",
                                  "VSWR<=" + shortDoubleText(d.options.goal.vswr) + "/%"};
    if (d.options.tolerance) {
        head.push_back("corners/%");
    }
    if (d.options.goal.bandHz) {
        head.push_back("worst RL/dB");
    }
    if (d.bound) {
        head.push_back("Bode-Fano/%");
    }
    if (d.medium) {
        head.push_back("built/%");
    }
    return head;
}

std::vector<std::string> rowOf(const BandDesigns& d, const BandRow& r, std::size_t rank) {
    std::vector<std::string> row{r.designed ? std::to_string(rank) : "-", r.name,
                                 r.designed ? percentText(r.result.nominal.band) : "-"};
    if (d.options.tolerance) {
        row.push_back(r.result.corners ? percentText(r.result.corners->band) : "-");
    }
    if (d.options.goal.bandHz) {
        row.push_back(r.worstReturnLossDb ? fixedText(*r.worstReturnLossDb, 2) : "-");
    }
    if (d.bound) {
        row.push_back(r.result.bodeFanoFraction ? fixedText(100 * *r.result.bodeFanoFraction, 1)
                                                : "-");
    }
    if (d.medium) {
        row.push_back(r.built ? percentText(r.built->band) : "-");
    }
    return row;
}

// The designs' lines and stubs in the medium (the feed is in the head), what it cannot make,
// and how the band as built is found.
std::string physicalSection(const BandDesigns& d) {
    const MediumSetting& s = *d.medium;
    const bool coax = s.medium.kind == media::MediumKind::coax;
    std::string out = "\nphysical lines at " + frequencyText(s.f0Hz) + ", input to load\n";
    out += physicalBasisText(s);
    std::vector<std::vector<std::string>> rows{{"design", "part", "Zo/Ohm", coax ? "d/mm" : "W/mm",
                                                "eeff", "length/mm", "end/mm", "Zoqs/Ohm"}};
    std::string refusals;
    const int places = placesFor(d).ohm;
    for (const BandRow& r : d.rows) {
        if (!r.designed || !r.physical) {
            continue;
        }
        for (const PhysicalPart& p : r.physical->parts) {
            if (p.kind == PartKind::feed) {
                continue;
            }
            std::vector<std::string> row{r.name, std::string(partName(p.kind)),
                                         fixedText(p.zo, places)};
            const std::vector<std::string> cells = physicalPartCells(p, 6);
            row.insert(row.end(), cells.begin(), cells.end());
            rows.push_back(row);
        }
        if (!r.physical->made()) {
            refusals += wrapped(r.name + ": cannot be made: " + r.physical->refusal +
                                    " (ranked after the designs the medium makes)",
                                0, tableWidth);
        }
    }
    if (rows.size() > 1) {
        out += forms::foldedTable(rows, 3, {1, 2, 1}, tableWidth);
    }
    out += refusals;
    out += wrapped(std::string("built/%: the band of each design as built, its lines the "
                               "medium's with its dispersion") +
                       (s.medium.lossy() ? " and loss" : "") +
                       (s.feed ? ", the feed before the load" : "") +
                       "; the designs are chosen on ideal lines" +
                       (s.feed ? " for the load seen through the feed" : "") +
                       (d.options.tolerance ? "" : ", and ranked by their band as built"),
                   0, tableWidth);
    out += "T-junction and via not modelled\n";
    return out;
}

}  // namespace

std::string bandDesignsText(const BandDesigns& d) {
    std::string out = labelled("goal", goalText(d));
    if (!d.loadModel.empty()) {
        out += labelled("load model", "the " + d.loadModel +
                                          " over the band: a typed load is one frequency only");
    }
    out += labelled("Bode-Fano", boundText(d));
    if (d.options.tolerance) {
        out += labelled("tolerance",
                        "Zo " + shortDoubleText(100 * d.options.tolerance->zoFraction) +
                            " %, lengths " + shortDoubleText(d.options.tolerance->deg) +
                            " deg: the worst of the 2^k corners (a heuristic, not a bound); "
                            "ranked by it");
    }
    out += "\n";
    if (!d.unmatchable.empty()) {
        return out + wrapped("no design for the band: " + d.unmatchable, 0, tableWidth);
    }
    std::vector<std::vector<std::string>> rows{headOf(d)};
    for (std::size_t k = 0; k < d.rows.size(); ++k) {
        rows.push_back(rowOf(d, d.rows[k], k + 1));
    }
    out +=
        forms::foldedTable(rows, 2, {rows.front().size() - 2}, tableWidth) + "\n" + elementsPart(d);
    const Places p = placesFor(d);
    out += wrapped("each design is its printed values (" +
                       fixedText(d.options.resolution.ohm, p.ohm) + " Ohm, " +
                       fixedText(d.options.resolution.deg, p.deg) + " deg); a stub is in parallel",
                   0, tableWidth);
    for (const BandRow& r : d.rows) {
        if (!r.designed) {
            out += wrapped(r.name + ": no design: " + r.note, 0, tableWidth);
        } else if (!r.result.outsideZo.empty()) {
            out += wrapped(r.name + ": outside --zo-limits: " + zoList(r.result.outsideZo, p.ohm),
                           0, tableWidth);
        }
    }
    if (d.medium) {
        out += physicalSection(d);
    }
    return out;
}

forms::Json elementsJson(const band::Cascade& cascade) {
    Json out = Json::array();
    for (const band::Element& e : cascade.elements) {
        out.push_back(Json{{"kind", std::string(band::kindName(e.kind))},
                           {"zo", number(e.zo)},
                           {"deg", number(e.deg)}});
    }
    return out;
}

namespace {

Json cascadeBandJson(const std::optional<band::CascadeBand>& b) {
    return forms::bandJson(b ? std::optional<band::Band>(band::Band{
                                   b->lowHz, b->highHz, b->fraction, b->lowClipped, b->highClipped})
                             : std::nullopt);
}

Json scoreJson(const optimise::Score& s) {
    return Json{{"band", cascadeBandJson(s.band)},
                {"worst_mismatch", optionalNumber(s.worstMismatch)}};
}

Json fitJson(const BandDesigns& d) {
    if (!d.fit) {
        return nullptr;
    }
    const optimise::ResonanceFit& f = *d.fit;
    return Json{{"kind", f.kind == optimise::FitKind::series ? "series" : "parallel"},
                {"r_ohm", number(f.r)},
                {"l_h", optionalNumber(f.l)},
                {"c_f", optionalNumber(f.c)},
                {"resonance_hz", optionalNumber(f.resonanceHz)},
                {"q", number(f.q)},
                {"difference", number(f.difference)},
                {"close", f.close}};
}

Json rowJson(const BandRow& r, std::size_t rank) {
    Json out{{"rank", r.designed ? Json(rank) : Json(nullptr)},
             {"name", r.name},
             {"topology", r.result.topology},
             {"optimised", r.result.optimised},
             {"note", r.note}};
    out["elements"] = r.designed ? elementsJson(r.result.cascade) : Json(nullptr);
    Json outside = Json::array();
    for (const double z : r.result.outsideZo) {
        outside.push_back(number(z));
    }
    out["outside_zo_limits"] = outside;
    out["nominal"] = r.designed ? scoreJson(r.result.nominal) : Json(nullptr);
    out["corners"] = r.result.corners ? scoreJson(*r.result.corners) : Json(nullptr);
    out["worst_return_loss_db"] = optionalNumber(r.worstReturnLossDb);
    out["bode_fano_fraction"] = optionalNumber(r.result.bodeFanoFraction);
    if (r.physical) {
        Json parts = Json::array();
        for (const PhysicalPart& p : r.physical->parts) {
            parts.push_back(physicalPartJson(p));
        }
        out["physical"] = parts;
        out["made"] = r.physical->made();
        out["refusal"] = r.physical->made() ? Json(nullptr) : Json(r.physical->refusal);
        out["built"] = r.built ? scoreJson(*r.built) : Json(nullptr);
    }
    return out;
}

}  // namespace

void addBandDesignsJson(forms::Json& out, const BandDesigns& d) {
    const optimise::Options& o = d.options;
    Json goal{
        {"optimise", d.settings.optimise},
        {"vswr", number(o.goal.vswr)},
        {"band_hz", o.goal.bandHz
                        ? Json::array({number(o.goal.bandHz->first), number(o.goal.bandHz->second)})
                        : Json(nullptr)},
        {"search_hz", Json::array({number(o.goal.sweep.startHz), number(o.goal.sweep.stopHz)})},
        {"search_points", o.goal.sweep.points},
        {"resolution", Json{{"ohm", number(o.resolution.ohm)}, {"deg", number(o.resolution.deg)}}},
        {"tolerance", o.tolerance ? Json{{"zo_fraction", number(o.tolerance->zoFraction)},
                                         {"deg", number(o.tolerance->deg)}}
                                  : Json(nullptr)},
        {"ripple", number(o.ripple ? *o.ripple : 0.95 * band::mismatchOfVswr(o.goal.vswr))},
        {"max_length_deg", number(o.limits.maxDeg)},
        {"load_model", d.loadModel.empty() ? Json(nullptr) : Json(d.loadModel)}};
    out["band_goal"] = goal;
    out["bode_fano"] =
        Json{{"fit", fitJson(d)},
             {"bound_fraction", optionalNumber(d.bound)},
             {"note", d.fit && d.fit->close ? Json(nullptr) : Json(optimise::notSingleResonance)}};
    Json rows = Json::array();
    for (std::size_t k = 0; k < d.rows.size(); ++k) {
        rows.push_back(rowJson(d.rows[k], k + 1));
    }
    out["band_designs"] = rows;
    out["no_band_design"] = d.unmatchable.empty() ? Json(nullptr) : Json(d.unmatchable);
}

std::string bandDesignsCsv(const BandDesigns& d) {
    std::vector<std::string> head{"rank",
                                  "name",
                                  "topology",
                                  "elements",
                                  "band_low_hz",
                                  "band_high_hz",
                                  "band_fraction",
                                  "band_clipped",
                                  "corners_fraction",
                                  "worst_mismatch",
                                  "worst_return_loss_db",
                                  "bode_fano_fraction",
                                  "outside_zo_limits",
                                  "note"};
    if (d.medium) {
        // In a medium: the band as built, and why the medium cannot make a design.
        head.insert(head.end(), {"built_fraction", "built_worst_mismatch", "refusal"});
    }
    std::string out = forms::csvRow(head);
    for (std::size_t k = 0; k < d.rows.size(); ++k) {
        const BandRow& r = d.rows[k];
        const auto& b = r.result.nominal.band;
        std::string elements;
        for (const band::Element& e : r.result.cascade.elements) {
            elements += (elements.empty() ? "" : " ") + std::string(band::kindName(e.kind)) + ":" +
                        shortDoubleText(e.zo) + ":" + shortDoubleText(e.deg);
        }
        std::string outside;
        for (const double z : r.result.outsideZo) {
            outside += (outside.empty() ? "" : " ") + shortDoubleText(z);
        }
        const auto& corners = r.result.corners;
        std::vector<std::string> fields{
            r.designed ? std::to_string(k + 1) : "",
            r.name,
            r.result.topology,
            elements,
            b ? shortDoubleText(b->lowHz) : "",
            b ? shortDoubleText(b->highHz) : "",
            b ? shortDoubleText(b->fraction) : "",
            b ? (b->lowClipped || b->highClipped ? "true" : "false") : "",
            corners && corners->band ? shortDoubleText(corners->band->fraction) : "",
            forms::optionalText(r.result.nominal.worstMismatch),
            forms::optionalText(r.worstReturnLossDb),
            forms::optionalText(r.result.bodeFanoFraction),
            outside,
            r.designed ? r.note : "no design: " + r.note};
        if (d.medium) {
            const auto& built = r.built;
            fields.push_back(built && built->band ? shortDoubleText(built->band->fraction) : "");
            fields.push_back(built ? forms::optionalText(built->worstMismatch) : "");
            fields.push_back(r.physical && !r.physical->made() ? r.physical->refusal : "");
        }
        out += forms::csvRow(fields);
    }
    return out;
}

}  // namespace mivok::commands
