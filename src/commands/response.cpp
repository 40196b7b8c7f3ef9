#include "commands/response.h"

#include <algorithm>
#include <limits>

#include "band/sweep_plan.h"
#include "commands/numbers.h"

namespace mivok::commands {

band::Transformer transformerOf(const Design& design, double f0Hz) {
    band::Transformer t;
    t.f0Hz = f0Hz;
    t.line = {design.zo, design.bo};
    if (design.stub) {
        t.stub = band::Stub{design.stub->open ? band::StubKind::open : band::StubKind::shorted,
                            design.stub->atInput ? band::StubAt::input : band::StubAt::load,
                            design.stub->zs, design.stub->bs};
    }
    return t;
}

std::string designName(const Design& design) {
    std::string name = "c" + std::to_string(design.circuit);
    if (design.stub) {
        name += design.stub->open ? "-open" : "-shorted";
    }
    return name;
}

band::Load typedLoadModel(model::TerminationFormat format,
                          const std::optional<std::pair<double, double>>& entered,
                          const model::Immittance& atF0, double f0Hz) {
    if (entered && format == 7) {
        return band::Load::parallelRC(entered->first, entered->second * 1e-12);  // Ohm, pF
    }
    if (entered && format == 8) {
        return band::Load::seriesRL(entered->first, entered->second * 1e-9);  // Ohm, nH
    }
    if (entered && format == 5) {
        return band::Load::seriesCircuit({entered->first, entered->second}, f0Hz);
    }
    return band::Load::seriesCircuit({atF0.R, atF0.X}, f0Hz);
}

band::Load fileLoadModel(const touchstone::OnePort& data) {
    auto at = [data](double f) {
        const auto point = touchstone::valueAt(data, f);
        return point ? touchstone::impedanceOf(data, point->value)
                     : Complex{std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::quiet_NaN()};
    };
    return band::Load::tabulated(std::move(at), data.frequencyHz.front(), data.frequencyHz.back());
}

void sweepDesigns(BandReport& report) {
    band::respondAndRank(report.designs, report.frequencies, report.sweep, report.keepSweeps,
                         report.threads);
}

namespace {

std::vector<std::string> comments(const BandDesign& design, const BandReport& report,
                                  const std::string& what) {
    const band::Transformer& t = design.network.transformer;
    std::string circuit = "line Zo " + shortDoubleText(t.line.zo) + " Ohm, " +
                          shortDoubleText(t.line.bo) + " deg at " + frequencyText(t.f0Hz);
    if (t.stub) {
        circuit += "; " + std::string(t.stub->kind == band::StubKind::open ? "open" : "shorted") +
                   " stub at the " + (t.stub->at == band::StubAt::load ? "load" : "input") +
                   ", Zs " + shortDoubleText(t.stub->zs) + " Ohm, " + shortDoubleText(t.stub->bs) +
                   " deg";
    }
    return {"MIVOK " + design.name + ": " + what, circuit,
            "referred to " + shortDoubleText(report.referenceOhm) + " Ohm"};
}

}  // namespace

std::string twoPortFile(const BandDesign& design, const BandReport& report) {
    const std::size_t n = report.frequencies.size();
    std::vector<Complex> s11(n), s21(n), s12(n), s22(n);
    for (std::size_t k = 0; k < n; ++k) {
        const band::SParameters s =
            band::designS(design.network, report.frequencies[k], report.referenceOhm);
        s11[k] = s.s11;
        s21[k] = s.s21;
        s12[k] = s.s12;
        s22[k] = s.s22;
    }
    const auto notes =
        comments(design, report, "the transformer, port 1 the input side, port 2 the load side");
    return touchstone::twoPortText(report.frequencies, s11, s21, s12, s22, report.referenceOhm,
                                   notes);
}

std::string onePortFile(const BandDesign& design, const BandReport& report) {
    const std::size_t n = report.frequencies.size();
    std::vector<Complex> s11(n);
    for (std::size_t k = 0; k < n; ++k) {
        s11[k] = band::inputReflection(design.network, report.frequencies[k], report.referenceOhm);
    }
    const auto notes = comments(design, report, "the input reflection with the load");
    return touchstone::onePortText(report.frequencies, s11, report.referenceOhm, notes);
}

}  // namespace mivok::commands
