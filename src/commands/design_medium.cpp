#include "commands/design_medium.h"

#include <algorithm>

#include "commands/numbers.h"
#include "media/design.h"
#include "model/immittance.h"

namespace mivok::commands {

namespace {

// A cable's lines and stubs have its Zo: a different one asked for cannot be built.
bool cableZo(const DesignOptions& o, DesignCase& c, double zo, std::string& error) {
    const DesignOptions defaults;
    for (const auto& [given, fallback, value, name] :
         {std::tuple{&o.lineZo, &defaults.lineZo, c.lineZo, "--line-zo"},
          std::tuple{&o.stubZo, &defaults.stubZo, c.stubZo, "--stub-zo"}}) {
        if (*given != *fallback && value != zo) {
            error = std::string(name) + ": " + inQuotes(*given) +
                    " is not the cable's Zo: expected " + shortDoubleText(zo) + " Ohm or no " +
                    name + " with --medium cable:";
            return false;
        }
    }
    c.lineZo = zo;
    c.stubZo = zo;
    return true;
}

// The transformer sees the load through the feed: the solvers take what it sees.
void loadBehindFeed(DesignReport& report) {
    MediumSetting& s = *report.medium;
    DesignCase& c = report.designCase;
    model::BasicImmittance<double> load;
    model::toImmittance(c.loadTyped.p, c.loadTyped.q, c.loadTyped.format, s.f0Hz / 1e9, load);
    s.loadAtEnd = {load.R, load.X};
    s.loadImmittanceAtEnd = c.loadImmittance;
    if (!s.feed) {
        return;
    }
    const std::complex<double> seen = throughFeed(s, s.loadAtEnd);
    c.loadTyped = {5, seen.real(), seen.imag()};
    c.load = seen;
    model::toImmittance(toFloat(seen.real()), toFloat(seen.imag()), 5, toFloat(s.f0Hz / 1e9),
                        c.loadImmittance);
}

PhysicalDesign physicalOf(const MediumSetting& s, const Design& d) {
    std::optional<PartKind> stub;
    if (d.stub) {
        stub = d.stub->open ? PartKind::openStub : PartKind::shortedStub;
    }
    return physicalDesign(s, d.zo, d.bo, stub, d.stub ? d.stub->zs : 0, d.stub ? d.stub->bs : 0,
                          d.stub && d.stub->atInput);
}

// Circuits 31 and 32 again, with the loss of the line and the stub: a two-dimensional root find
// from the lossless design, for each kind of stub.
void designInputStubsWithLoss(DesignReport& report) {
    const MediumSetting& s = *report.medium;
    DesignCase& c = report.designCase;
    DesignOutcome& o = report.outcome;
    const auto is3x = [](int circuit) { return circuit == 31 || circuit == 32; };
    const bool wanted31 = std::find(c.circuits.begin(), c.circuits.end(), 31) != c.circuits.end();
    const bool wanted32 = std::find(c.circuits.begin(), c.circuits.end(), 32) != c.circuits.end();
    if ((!wanted31 && !wanted32) || !c.unmatchable.empty()) {
        return;
    }
    std::erase_if(o.designs, [&](const Design& d) { return is3x(d.circuit); });
    std::erase_if(o.noSolution, [&](const NoSolution& n) { return is3x(n.circuit); });
    const PhysicalPart line = physicalPartOfLength(s, PartKind::line, c.lineZo, 0);
    std::vector<Design> found[2];
    for (const bool open : {true, false}) {
        const PartKind kind = open ? PartKind::openStub : PartKind::shortedStub;
        // The stub's line (its kind's own checks come with its length).
        const PhysicalPart stub = physicalPartOfLength(s, PartKind::line, c.stubZo, 0);
        if (!line.refusal.empty() || !stub.refusal.empty()) {
            continue;
        }
        const media::InputStubProblem q{o.load, o.desired, line.line, stub.line,
                                        open ? media::StubEnd::open : media::StubEnd::shorted};
        const auto solutions = media::solveInputStub(q);
        for (std::size_t k = 0; k < solutions.size() && k < 2; ++k) {
            const media::InputStubSolution& x = solutions[k];
            const double bo = physicalPartOfLength(s, PartKind::line, c.lineZo, x.lineLength).deg;
            const double bs = physicalPartOfLength(s, kind, c.stubZo, x.stubLength).deg;
            found[k].push_back(Design{31 + static_cast<int>(k),
                                      c.lineZo,
                                      bo,
                                      StubDesign{open, true, c.stubZo, bs},
                                      x.zin,
                                      mismatch(x.zin, o.desired),
                                      {},
                                      {}});
        }
    }
    for (const int circuit : {31, 32}) {
        if (circuit == 31 ? !wanted31 : !wanted32) {
            continue;
        }
        const std::vector<Design>& designs = found[circuit - 31];
        if (designs.empty()) {
            o.noSolution.push_back({circuit, "a line of Zo = " + shortDoubleText(c.lineZo) +
                                                 " Ohm with its loss cannot bring the load's "
                                                 "conductance to the input's"});
        } else if (designs.size() == 1) {
            o.noSolution.push_back(
                {circuit, "with the " + std::string(stubKindName(!designs.front().stub->open)) +
                              " stub and the loss, the line and stub reach no input"});
        }
        o.designs.insert(o.designs.end(), designs.begin(), designs.end());
    }
}

// A design a cable cannot make has no solution in it, for the reason the cable gives.
void dropWhatCableCannotMake(DesignReport& report) {
    DesignOutcome& o = report.outcome;
    std::vector<Design> kept;
    std::vector<PhysicalDesign> physical;
    for (std::size_t k = 0; k < o.designs.size(); ++k) {
        const PhysicalDesign& p = report.physical[k];
        if (p.made()) {
            kept.push_back(o.designs[k]);
            physical.push_back(p);
            continue;
        }
        const int circuit = o.designs[k].circuit;
        if (std::none_of(o.noSolution.begin(), o.noSolution.end(),
                         [&](const NoSolution& n) { return n.circuit == circuit; })) {
            o.noSolution.push_back({circuit, p.refusal});
        }
    }
    o.designs = std::move(kept);
    report.physical = std::move(physical);
    std::stable_sort(
        o.noSolution.begin(), o.noSolution.end(),
        [](const NoSolution& a, const NoSolution& b) { return a.circuit < b.circuit; });
}

}  // namespace

bool readDesignMedium(const DesignOptions& o, double feedOhm, DesignReport& report,
                      std::string& error) {
    DesignCase& c = report.designCase;
    if (!readMediumOptions(o.medium, c.frequencyHz, feedOhm, report.medium, error)) {
        return false;
    }
    if (!report.medium) {
        return true;
    }
    if (o.vf != DesignOptions{}.vf) {
        error = "--vf: not used with --medium, whose lines have their own velocity";
        return false;
    }
    const media::Medium& m = report.medium->medium;
    if (m.kind == media::MediumKind::cable && !cableZo(o, c, m.zo, error)) {
        return false;
    }
    loadBehindFeed(report);
    return true;
}

void designInMedium(DesignReport& report) {
    if (!report.medium) {
        return;
    }
    const MediumSetting& s = *report.medium;
    DesignOutcome& o = report.outcome;
    if (s.medium.lossy()) {
        designInputStubsWithLoss(report);
    }
    report.physical.clear();
    for (Design& d : o.designs) {
        report.physical.push_back(physicalOf(s, d));
        const PhysicalDesign& p = report.physical.back();
        if (s.medium.lossy() && p.made() && d.circuit < 31) {
            // Designed without the loss: what the lossy lines really give.
            d.zin = lossyInput(p, o.load, false);
            d.mismatch = mismatch(d.zin, o.desired);
        }
        d.lineMm.reset();
        d.stubMm.reset();
        for (const PhysicalPart& part : p.parts) {
            if (!part.refusal.empty() || part.kind == PartKind::feed) {
                continue;
            }
            (part.shunt() ? d.stubMm : d.lineMm) = part.builtM() * 1e3;
        }
    }
    if (s.medium.kind == media::MediumKind::cable) {
        dropWhatCableCannotMake(report);
    }
}

bool designedWithLoss(const DesignReport& report, std::size_t k) {
    return !report.medium || !report.medium->medium.lossy() ||
           report.outcome.designs[k].circuit >= 31;
}

}  // namespace mivok::commands
