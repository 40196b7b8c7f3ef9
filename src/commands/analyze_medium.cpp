#include "commands/analyze_medium.h"

#include <cmath>
#include <numbers>

#include "commands/numbers.h"
#include "commands/report.h"
#include "commands/subcommands.h"

namespace mivok::commands {

namespace {

constexpr double sReferenceOhm = 50;

// -10 log10(P out / P in) of a two-port ending in `out` (v, i at its far port).
std::optional<double> powerLossDb(const media::Abcd& m, const media::Port& out) {
    const std::complex<double> v1 = m.a * out.v + m.b * out.i;
    const std::complex<double> i1 = m.c * out.v + m.d * out.i;
    const double in = (v1 * std::conj(i1)).real() / std::norm(m.scale);
    const double passed = (out.v * std::conj(out.i)).real();
    if (!(in > 0) || !(passed > 0) || !std::isfinite(in)) {
        return std::nullopt;
    }
    return -10 * std::log10(passed / in);
}

// The load of --mode input in double: R+jX as typed, or the converted termination.
std::complex<double> loadOf(const AnalyzeOptions& o, const AnalysisReport& report) {
    if (o.loadFormat.empty()) {
        if (const auto z = parseImpedance(o.load)) {
            return *z;
        }
    }
    return {report.outcome.entered.R, report.outcome.entered.X};
}

void runInput(const AnalyzeOptions& o, AnalysisReport& report, AnalysisInMedium& m) {
    m.seen = throughFeed(m.setting, loadOf(o, report));
    m.input = lossyInput(m.transformer, m.seen, false);
    m.dissipatedDb = powerLossDb(transformerAbcd(m.transformer), media::Port::impedance(m.seen));
    if (m.setting.feed) {
        const Feed& f = *m.setting.feed;
        m.feedDissipatedDb = powerLossDb(media::lineAbcd(f.line, f.lengthM),
                                         media::Port::impedance(loadOf(o, report)));
    }
    report.outcome.result.first = toFloat(m.input.real());
    report.outcome.result.second = toFloat(m.input.imag());
}

void runSParameters(AnalysisReport& report, AnalysisInMedium& m) {
    const media::SParameters s = media::sParameters(transformerAbcd(m.transformer), sReferenceOhm);
    m.s = s;
    m.dissipatedDb = media::dissipatedLossDb(s.s11, s.s21);
    const auto dB = [](std::complex<double> x) { return toFloat(20 * std::log10(std::abs(x))); };
    const auto deg = [](std::complex<double> x) {
        return toFloat(std::arg(x) * 180 / std::numbers::pi);
    };
    model::AnalysisResult& r = report.outcome.result;
    r.s11dB = dB(s.s11);
    r.s11deg = deg(s.s11);
    r.s21dB = dB(s.s21);
    r.s21deg = deg(s.s21);
    r.s22dB = dB(s.s22);
    r.s22deg = deg(s.s22);
}

}  // namespace

bool analyzeInMedium(const AnalyzeOptions& o, double feedOhm, AnalysisReport& report,
                     std::string& error) {
    std::optional<MediumSetting> setting;
    const AnalysisCase& c = report.analysisCase;
    if (!readMediumOptions(o.medium, c.frequencyHz, feedOhm, setting, error) || !setting) {
        return error.empty();
    }
    if (c.mode != AnalysisMode::input && c.mode != AnalysisMode::sparams) {
        error = "--medium: with --mode input or sparams, whose transformer ends in a known load";
        return false;
    }
    if (setting->feed && c.mode == AnalysisMode::sparams) {
        error = "--feed: not used by --mode sparams, whose transformer ends in 50 Ohm";
        return false;
    }
    // The typed lengths in double: the physical lines are found from them.
    std::string ignored;
    const auto line = parsePair("--line", o.line, "", ignored);
    const auto stubValues =
        c.circuit == 10 ? std::nullopt : parsePair("--stub", o.stub, "", ignored);
    std::optional<PartKind> stub;
    if (c.circuit != 10) {
        stub = c.circuit % 10 == 0 ? PartKind::openStub : PartKind::shortedStub;
    }
    AnalysisInMedium m{*setting, {}, {}, {}, {}, {}, {}};
    m.transformer = physicalDesign(m.setting, line ? line->first : c.zo, line ? line->second : c.bo,
                                   stub, stubValues ? stubValues->first : c.zs,
                                   stubValues ? stubValues->second : c.bs, c.circuit / 10 == 3);
    if (!m.transformer.made()) {
        error = "--medium: the transformer cannot be made in it: " + m.transformer.refusal;
        return false;
    }
    if (c.mode == AnalysisMode::input) {
        runInput(o, report, m);
    } else {
        runSParameters(report, m);
    }
    report.medium = std::move(m);
    return true;
}

std::string analysisMediumText(const AnalysisInMedium& m) {
    std::string out = "medium     " + mediumLine(m.setting) + "\n";
    if (m.setting.feed) {
        const std::string x = roundedText(m.seen.imag(), 6);
        out += "feed       the transformer sees " + roundedText(m.seen.real(), 6) +
               (x.starts_with("-") ? x : "+" + x) + "j Ohm through the feed\n";
    }
    const auto db = [](const std::optional<double>& x) {
        return x ? fixedText(*x, 3) + " dB" : std::string("none (no power accepted)");
    };
    out += "dissipated " + db(m.dissipatedDb) + " in the transformer" +
           (m.s ? " between 50 Ohm ports" : " with its load");
    if (m.setting.feed) {
        out += ", " + db(m.feedDissipatedDb) + " in the feed";
    }
    out += "\n";
    for (const PhysicalPart& p : m.transformer.parts) {
        out += std::string(p.kind == PartKind::feed ? "feed"
                           : p.shunt()              ? "stub"
                                                    : "line") +
               "       " + roundedText(p.zo, 6) + " Ohm, " + fixedText(p.builtM() * 1e3, 2) +
               " mm" + (p.width > 0 ? ", width " + fixedText(p.width * 1e3, 3) + " mm" : "") +
               ", eeff " + fixedText(p.eeff, 4) +
               (p.openEndM ? ", open end " + fixedText(*p.openEndM * 1e3, 2) + " mm" : "") + "\n";
    }
    return out;
}

}  // namespace mivok::commands
