#include "commands/report_physical.h"

#include <algorithm>

#include "commands/numbers.h"

namespace mivok::commands {

namespace {

using namespace forms;

std::string impedanceText(std::complex<double> z, int digits) {
    const std::string x = roundedText(z.imag(), digits);
    return roundedText(z.real(), digits) + (x.starts_with("-") ? x : "+" + x) + "j Ohm";
}

bool disperses(const media::Medium& m) { return m.kind == media::MediumKind::microstrip; }
bool isCoax(const media::Medium& m) { return m.kind == media::MediumKind::coax; }
bool hasWidth(const media::Medium& m) { return m.kind != media::MediumKind::cable; }

}  // namespace

// What the width of each line is made for, and how the figures are found.
std::string physicalBasisText(const MediumSetting& s) {
    const media::Medium& m = s.medium;
    std::string out;
    if (disperses(m)) {
        out += "           widths for Zo at " + frequencyText(s.f0Hz) +
               " with Kirschning and Jansen's dispersion;\n"
               "           Zoqs: each width's quasi-static Zo (Hammerstad and Jensen)\n"
               "           open stubs cut shorter by Hammerstad's open-end extension, end/mm\n";
    } else if (isCoax(m)) {
        out += "           inner diameters d for Zo = 60/sqrt(er) ln(D/d), D = " +
               fixedText(m.outerD * 1e3, 3) + " mm\n";
    } else if (hasWidth(m)) {
        out += "           widths for Zo (the medium does not disperse)\n";
    }
    return out;
}

std::vector<std::string> physicalPartCells(const PhysicalPart& p, int digits) {
    if (!p.refusal.empty()) {
        return {"-", "-", "-", "-", "-"};
    }
    return {p.width > 0 ? fixedText(p.width * 1e3, 3) : "-", fixedText(p.eeff, 4),
            fixedText(p.builtM() * 1e3, 2), p.openEndM ? fixedText(*p.openEndM * 1e3, 2) : "-",
            p.width > 0 ? roundedText(p.zoQuasiStatic, digits) : "-"};
}

Json physicalPartJson(const PhysicalPart& p) {
    Json out{{"kind", partName(p.kind)}, {"zo", number(p.zo)}, {"deg", number(p.deg)}};
    if (!p.refusal.empty()) {
        out["refusal"] = p.refusal;
        return out;
    }
    out["width_mm"] = p.width > 0 ? number(p.width * 1e3) : Json(nullptr);
    out["zo_quasi_static"] = number(p.zoQuasiStatic);
    out["eeff"] = number(p.eeff);
    out["length_mm"] = number(p.builtM() * 1e3);
    if (p.openEndM) {
        out["open_end_mm"] = number(*p.openEndM * 1e3);
    }
    if (p.line.gamma.real() > 0) {
        out["loss_db_per_m"] = number(p.line.gamma.real() * 8.685889638065037);
        out["zo_complex"] = impedance(p.line.zo.real(), p.line.zo.imag());
    }
    return out;
}

namespace {

std::vector<std::string> partRow(const Design& d, const PhysicalPart& p, int digits) {
    std::vector<std::string> row{std::to_string(d.circuit),
                                 d.stub ? std::string(stubKindName(d.stub->open)) : "-",
                                 p.shunt() ? "stub" : "line", roundedText(p.zo, digits)};
    const std::vector<std::string> cells = physicalPartCells(p, digits);
    row.insert(row.end(), cells.begin(), cells.end());
    return row;
}

const PhysicalPart* partOf(const PhysicalDesign& d, bool shunt) {
    const auto at = std::find_if(d.parts.begin(), d.parts.end(), [&](const PhysicalPart& p) {
        return p.shunt() == shunt && p.kind != PartKind::feed;
    });
    return at == d.parts.end() ? nullptr : &*at;
}

}  // namespace

std::string mediumHeadText(const DesignReport& report) {
    if (!report.medium) {
        return "";
    }
    const MediumSetting& s = *report.medium;
    std::string out = "medium     " + mediumLine(s) + "\n";
    if (s.feed) {
        const std::complex<double> seen = report.outcome.load;
        out += "feed       the transformer sees " + impedanceText(seen, report.digits) +
               " through the feed\n";
    }
    return out;
}

std::string physicalTextSection(const DesignReport& report) {
    if (!report.medium || report.outcome.designs.empty()) {
        return "";
    }
    const MediumSetting& s = *report.medium;
    std::string out = "\nphysical lines at " + frequencyText(s.f0Hz) + ", input to load\n";
    out += physicalBasisText(s);
    std::vector<std::vector<std::string>> rows{{"circuit", "stub", "part", "Zo/Ohm",
                                                isCoax(s.medium) ? "d/mm" : "W/mm", "eeff",
                                                "length/mm", "end/mm", "Zoqs/Ohm"}};
    std::string refusals;
    for (std::size_t k = 0; k < report.physical.size(); ++k) {
        const Design& d = report.outcome.designs[k];
        for (const PhysicalPart& p : report.physical[k].parts) {
            if (p.kind != PartKind::feed) {
                rows.push_back(partRow(d, p, report.digits));
            }
        }
        if (!report.physical[k].made()) {
            refusals +=
                "circuit " + std::to_string(d.circuit) +
                (d.stub ? " with the " + std::string(stubKindName(d.stub->open)) + " stub" : "") +
                ": cannot be made: " + report.physical[k].refusal + "\n";
        }
    }
    out += foldedTable(rows, 3, {2, 3, 1}, tableWidth);
    out += refusals;
    if (s.medium.lossy() &&
        std::any_of(report.outcome.designs.begin(), report.outcome.designs.end(),
                    [](const Design& d) { return d.circuit < 31; })) {
        out += "circuits 10, 21 and 22 are designed without the loss; their Zin includes it\n";
    }
    if (report.band) {
        out += "over the band the lines are the medium's, with its dispersion and loss";
        const bool unmade = std::any_of(report.physical.begin(), report.physical.end(),
                                        [](const PhysicalDesign& d) { return !d.made(); });
        out += unmade ? ";\na design it cannot make is swept as lossless lines and not ranked\n"
                      : "\n";
    }
    out += "T-junction and via not modelled\n";
    return out;
}

Json mediumJson(const DesignReport& report) {
    const MediumSetting& s = *report.medium;
    Json out{{"given", s.text},
             {"lossy", s.medium.lossy()},
             {"width_for", disperses(s.medium) ? "zo_at_f0" : "zo"},
             {"open_end", disperses(s.medium) ? Json("hammerstad") : Json(nullptr)}};
    if (s.feed) {
        out["feed"] =
            Json{{"length_m", number(s.feed->lengthM)},
                 {"zo", number(s.feed->zo)},
                 {"load_seen", impedance(report.outcome.load.real(), report.outcome.load.imag())}};
    } else {
        out["feed"] = nullptr;
    }
    out["not_modelled"] = Json::array({"T-junction", "via"});
    return out;
}

Json physicalJson(const DesignReport& report, std::size_t k) {
    const PhysicalDesign& d = report.physical[k];
    Json parts = Json::array();
    for (const PhysicalPart& p : d.parts) {
        parts.push_back(physicalPartJson(p));
    }
    return parts;
}

Json analysisMediumJson(const AnalysisInMedium& m) {
    Json out{{"given", m.setting.text}, {"lossy", m.setting.medium.lossy()}};
    Json parts = Json::array();
    for (const PhysicalPart& p : m.transformer.parts) {
        parts.push_back(physicalPartJson(p));
    }
    out["physical"] = parts;
    if (m.s) {
        const auto complex = [](std::complex<double> x) {
            return Json{{"re", number(x.real())}, {"im", number(x.imag())}};
        };
        out["s_reference_ohm"] = 50;
        out["s11"] = complex(m.s->s11);
        out["s21"] = complex(m.s->s21);
        out["s22"] = complex(m.s->s22);
    } else {
        out["load_seen"] = impedance(m.seen.real(), m.seen.imag());
        out["input"] = impedance(m.input.real(), m.input.imag());
    }
    out["dissipated_db"] = optionalNumber(m.dissipatedDb);
    out["feed_dissipated_db"] = optionalNumber(m.feedDissipatedDb);
    return out;
}

std::vector<std::string> physicalCsvHead() {
    return {"line_width_mm", "line_eeff", "stub_width_mm", "stub_eeff", "stub_open_end_mm"};
}

std::vector<std::string> physicalCsvFields(const DesignReport& report, std::size_t k) {
    std::vector<std::string> out;
    for (const bool shunt : {false, true}) {
        const PhysicalPart* p = partOf(report.physical[k], shunt);
        const bool made = p && p->refusal.empty();
        out.push_back(made && p->width > 0 ? shortDoubleText(p->width * 1e3) : "");
        out.push_back(made ? shortDoubleText(p->eeff) : "");
    }
    const PhysicalPart* stub = partOf(report.physical[k], true);
    out.push_back(stub && stub->openEndM ? shortDoubleText(*stub->openEndM * 1e3) : "");
    return out;
}

}  // namespace mivok::commands
