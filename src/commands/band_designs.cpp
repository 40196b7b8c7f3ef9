#include "commands/band_designs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <thread>

#include "band/netlist.h"
#include "commands/command_options.h"
#include "commands/medium_band.h"
#include "commands/numbers.h"
#include "commands/report.h"
#include "commands/subcommands.h"
#include "touchstone/touchstone.h"

namespace mivok::commands {

namespace {

using optimise::Cascade;
using optimise::Element;
using optimise::ElementKind;
using optimise::Topology;

// A design as printed: its values rounded to the resolution (impedances outside the limits
// kept, and listed), scored over the band and at the tolerance corners.
BandRow scored(std::string name, const Cascade& cascade, const band::Load& load,
               const optimise::Options& options, std::string note) {
    optimise::Limits open = options.limits;
    open.zoMin = 0;
    open.zoMax = std::numeric_limits<double>::max();
    BandRow row;
    row.name = std::move(name);
    row.note = std::move(note);
    row.result.cascade = optimise::rounded(cascade, options.resolution, open);
    row.result.outsideZo = optimise::outsideLimits(row.result.cascade, options.limits);
    row.result.nominal = optimise::score(row.result.cascade, load, options.goal);
    if (options.tolerance) {
        row.result.corners =
            optimise::cornerScore(row.result.cascade, load, options.goal, *options.tolerance);
    }
    return row;
}

BandRow noDesign(std::string name, std::string why) {
    BandRow row;
    row.name = std::move(name);
    row.designed = false;
    row.note = std::move(why);
    return row;
}

const char* spacingName(double deg) {
    return deg == 45 ? "lambda/8" : deg == 90 ? "lambda/4" : "3 lambda/8";
}

// The classical double stubs at f0: open stubs of Zs = --stub-zo, lines of the desired input's
// resistance, both solutions for each spacing, or the spacing's forbidden region.
std::vector<BandRow> closedDoubleStubs(const band::Load& load, const optimise::Options& options) {
    std::vector<BandRow> rows;
    const double f0 = options.f0Hz;
    for (const double spacing : {45.0, 90.0, 135.0}) {
        optimise::DoubleStubLayout layout;
        layout.spacingDeg = spacing;
        // Lines of the desired input's resistance, or where only one Zo can be made (a cable's),
        // that one.
        layout.spacingZo = options.limits.zoMin == options.limits.zoMax ? options.limits.zoMin
                                                                        : options.goal.zd.real();
        layout.stubZo = options.stubZo;
        const auto r = optimise::doubleStub(load.impedance(f0), options.goal.zd, f0, layout);
        const std::string tag = "-s" + std::to_string(static_cast<int>(spacing));
        if (r.solutions.empty()) {
            rows.push_back(noDesign(
                "double-stub" + tag,
                std::string(spacingName(spacing)) + " spacing: " +
                    (r.maxConductance > 0 ? "the load's conductance at the load-side stub, " +
                                                roundedText(r.conductance, 4) +
                                                " S, lies in the forbidden region above " +
                                                roundedText(r.maxConductance, 4) + " S"
                                          : r.forbidden.value_or("no solution"))));
            continue;
        }
        for (std::size_t k = 0; k < r.solutions.size(); ++k) {
            rows.push_back(scored(
                "double-stub" + tag + "-" + std::to_string(k + 1), r.solutions[k], load, options,
                std::string(spacingName(spacing)) + " spacing, solution " + std::to_string(k + 1)));
        }
    }
    return rows;
}

// A multi-section closed form ("binomial-3"), rounded as the others.
std::vector<BandRow> closedSections(const std::string& name, const band::Load& load,
                                    const optimise::Options& options) {
    const bool chebyshev = name.starts_with("chebyshev");
    const int n = name.back() - '0';
    optimise::Result r = optimise::closedMultiSection(
        chebyshev ? optimise::Taper::chebyshev : optimise::Taper::binomial, n, load, options);
    if (r.cascade.elements.empty()) {
        return {noDesign(name, chebyshev ? "no closed form at f0: the ripple is not below the "
                                           "reflection to be matched, or a resistance is not "
                                           "positive"
                                         : "no closed form at f0: a resistance is not positive")};
    }
    BandRow row =
        scored(name, r.cascade, load, options,
               options.synthesis == optimise::Synthesis::exact ? "exact synthesis at f0"
                                                               : "small-reflection design at f0");
    return {row};
}

// The rows of one topology: its design chosen for the band, or its closed forms at f0.
std::vector<BandRow> topologyRows(const std::string& name, const band::Load& load,
                                  const optimise::Options& options, bool optimised) {
    if (name.starts_with("binomial") || name.starts_with("chebyshev")) {
        return closedSections(name, load, options);
    }
    if (!optimised) {
        if (name == "double-stub") {
            return closedDoubleStubs(load, options);
        }
        const auto c = optimise::eighthQuarterLine(load.impedance(options.f0Hz), options.goal.zd,
                                                   options.f0Hz);
        if (!c) {
            return {noDesign(name,
                             "no closed form at f0: the load or the desired input has no "
                             "resistance")};
        }
        return {scored(name, *c, load, options, "lambda/8 line of |ZL|, then lambda/4")};
    }
    const Topology t = name == "line"            ? Topology::line
                       : name == "stub-at-load"  ? Topology::stubAtLoad
                       : name == "stub-at-input" ? Topology::stubAtInput
                       : name == "double-stub"   ? Topology::doubleStub
                                                 : Topology::steppedLine;
    BandRow row;
    row.name = name;
    row.result = optimise::optimiseTopology(t, load, options);
    row.note = "chosen for the band";
    return {row};
}

// Runs `tasks` on up to `threads` threads; the results in the tasks' order.
std::vector<BandRow> runTasks(const std::vector<std::function<std::vector<BandRow>()>>& tasks,
                              unsigned threads) {
    std::vector<std::vector<BandRow>> results(tasks.size());
    const unsigned machine = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t workers =
        std::min<std::size_t>(threads == 0 ? machine : threads, tasks.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t k = next++; k < tasks.size(); k = next++) {
            results[k] = tasks[k]();
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t w = 1; w < workers; ++w) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
    std::vector<BandRow> rows;
    for (std::vector<BandRow>& r : results) {
        std::move(r.begin(), r.end(), std::back_inserter(rows));
    }
    return rows;
}

// The topology of one of the circuits (circuit 22 is a stub at the load, chosen freely).
std::string topologyOfCircuit(int circuit) {
    return circuit == 10 ? "line" : circuit < 31 ? "stub-at-load" : "stub-at-input";
}

}  // namespace

// The cascade of one of the circuits' designs, from the input to the load.
Cascade cascadeOf(const Design& d, double f0Hz) {
    Cascade c{f0Hz, {}};
    const Element line{ElementKind::line, d.zo, d.bo};
    if (!d.stub) {
        c.elements = {line};
        return c;
    }
    const Element stub{d.stub->open ? ElementKind::openStub : ElementKind::shortedStub, d.stub->zs,
                       d.stub->bs};
    c.elements =
        d.stub->atInput ? std::vector<Element>{stub, line} : std::vector<Element>{line, stub};
    return c;
}

band::Load designLoad(const DesignOptions& o, const DesignReport& report, double f0Hz) {
    return report.file ? fileLoadModel(report.file->data)
                       : typedLoadModel(
                             report.typedLoad->format,
                             enteredValues(o.load, !o.loadFormat.empty(), report.typedLoad->format),
                             report.medium ? report.medium->loadImmittanceAtEnd
                                           : report.designCase.loadImmittance,
                             f0Hz);
}

band::Load loadThroughFeed(const MediumSetting& s, const band::Load& load) {
    if (!s.feed) {
        return load;
    }
    const auto range = load.range();
    const Feed feed = *s.feed;
    const media::Medium medium = s.medium;
    return band::Load::tabulated(
        [feed, medium, load](double fHz) {
            const media::Propagation line = media::propagation(medium, feed.width, fHz);
            const media::Port in =
                media::throughLine(line, feed.lengthM, media::Port::impedance(load.impedance(fHz)));
            return in.v / in.i;
        },
        range ? range->first : 0, range ? range->second : std::numeric_limits<double>::max());
}

namespace {

optimise::Options optionsFor(const BandSettings& s, const DesignReport& report,
                             const band::Load& load, double f0Hz) {
    optimise::Options o;
    o.f0Hz = f0Hz;
    o.goal = optimise::defaultGoal(f0Hz, load);
    if (report.band && report.band->sweep && report.band->shown) {
        // A long sweep is searched on fewer points of its range: every score walks the grid.
        o.goal.sweep = *report.band->sweep;
        o.goal.sweep.points = std::min(o.goal.sweep.points, maxSearchPoints);
    }
    o.goal.zd = report.outcome.desired;
    o.goal.vswr = s.vswr;
    o.goal.bandHz = s.bandHz;
    o.limits = {report.designCase.zoMin, report.designCase.zoMax, s.maxDeg};
    o.resolution = s.resolution;
    o.tolerance = s.tolerance;
    o.ripple = s.ripple;
    o.stubZo = report.designCase.stubZo;
    return o;
}

// Each design's lines and stubs in the medium, and its band as built there (the feed before the
// load). A cable's design of another Zo is no design; a board's is ranked after those it makes.
void inMedium(const MediumSetting& s, const band::Load& atEnd, BandDesigns& out) {
    for (BandRow& row : out.rows) {
        if (!row.designed) {
            continue;
        }
        PhysicalDesign d;
        for (const band::Element& e : row.result.cascade.elements) {
            const PartKind kind = e.kind == band::ElementKind::openStub      ? PartKind::openStub
                                  : e.kind == band::ElementKind::shortedStub ? PartKind::shortedStub
                                                                             : PartKind::line;
            d.parts.push_back(physicalPart(s, kind, e.zo, e.deg));
        }
        row.physical = withFeed(s, std::move(d));
        if (!row.physical->made()) {
            if (s.medium.kind == media::MediumKind::cable) {
                row.designed = false;
                row.note = row.physical->refusal;
            }
            continue;
        }
        row.built = optimise::score(cascadeIn(s, *row.physical), atEnd, out.options.goal);
    }
}

// The Bode-Fano fraction and the worst return loss in --band of each row, then the rows best
// first (by their tolerance corners where there is a tolerance); rows without a design last.
void rankRows(BandDesigns& out) {
    for (BandRow& row : out.rows) {
        if (!row.designed) {
            continue;
        }
        if (out.fit) {
            row.result.bodeFanoFraction = optimise::bodeFanoFraction(
                *out.fit, row.result.nominal, out.options.goal, out.options.f0Hz);
        }
        if (row.result.nominal.worstMismatch) {
            row.worstReturnLossDb = -20 * std::log10(*row.result.nominal.worstMismatch);
        }
    }
    const bool byCorners = out.options.tolerance.has_value();
    // In a medium a design is ranked by its band as built there (its tolerance corners are those
    // of its ideal lines).
    const auto value = [&](const BandRow& r) {
        return byCorners && r.result.corners ? r.result.corners->value
               : r.built                     ? r.built->value
                                             : r.result.nominal.value;
    };
    // The designs the medium makes first, then those it cannot make, then the rows without one.
    const auto group = [](const BandRow& r) { return !r.designed ? 2 : r.made() ? 0 : 1; };
    std::stable_sort(out.rows.begin(), out.rows.end(), [&](const BandRow& a, const BandRow& b) {
        if (group(a) != group(b)) {
            return group(a) < group(b);
        }
        return group(a) < 2 && value(a) > value(b);
    });
}

}  // namespace

BandDesigns runBandDesigns(const BandSettings& settings, const DesignOptions& o,
                           const DesignReport& report, double f0Hz) {
    const band::Load atEnd = designLoad(o, report, f0Hz);
    const band::Load load = report.medium ? loadThroughFeed(*report.medium, atEnd) : atEnd;
    BandDesigns out;
    out.settings = settings;
    out.medium = report.medium;
    out.options = optionsFor(settings, report, load, f0Hz);
    // A cable makes lines and stubs of its own Zo only: the topologies of stubs keep it and
    // choose their lengths; the others are designed as on a board, and listed with the Zo they
    // need.
    optimise::Options cableOptions = out.options;
    const bool cable = report.medium && report.medium->medium.kind == media::MediumKind::cable;
    if (cable) {
        cableOptions.limits.zoMin = report.medium->medium.zo;
        cableOptions.limits.zoMax = report.medium->medium.zo;
    }
    const auto optionsOf = [&](const std::string& name) -> const optimise::Options& {
        const bool stubs =
            name == "stub-at-load" || name == "stub-at-input" || name == "double-stub";
        return cable && stubs ? cableOptions : out.options;
    };
    const optimise::Goal& goal = out.options.goal;
    const auto check =
        goal.bandHz ? *goal.bandHz : std::pair{goal.sweep.startHz, goal.sweep.stopHz};
    out.fit = optimise::fitResonance(load, f0Hz, goal.zd, check);
    if (out.fit && out.fit->close) {
        out.bound = optimise::bodeFanoBound(*out.fit, f0Hz, band::mismatchOfVswr(goal.vswr));
    }
    if (report.typedLoad) {
        out.loadModel = loadModelText(report);
    }
    const double loadR = report.outcome.load.real();
    out.unmatchable = !report.designCase.unmatchable.empty() ? report.designCase.unmatchable
                      : loadR == 0                           ? "the load is lossless (R = 0)"
                      : loadR < 0                            ? "the load is active (R < 0)"
                                                             : "";
    if (!out.unmatchable.empty()) {
        return out;
    }
    std::vector<std::string> names = settings.topologies;
    std::vector<std::function<std::vector<BandRow>()>> tasks;
    if (settings.optimise && !settings.allTopologies) {
        for (const int circuit : report.designCase.circuits) {
            const std::string t = topologyOfCircuit(circuit);
            if (std::find(names.begin(), names.end(), t) == names.end()) {
                names.insert(names.begin(), t);
            }
        }
    }
    if (!settings.optimise) {
        // The circuits' own designs, as printed at the resolution.
        for (const Design& d : report.outcome.designs) {
            tasks.emplace_back([&, d] {
                BandRow row = scored(designName(d), cascadeOf(d, f0Hz), load, out.options,
                                     "circuit " + std::to_string(d.circuit));
                row.result.topology =
                    d.circuit == 22 ? "shortest-line" : topologyOfCircuit(d.circuit);
                return std::vector<BandRow>{row};
            });
        }
        std::erase_if(names, [](const std::string& n) {
            return n == "line" || n == "stub-at-load" || n == "stub-at-input";
        });
    }
    for (const std::string& name : names) {
        tasks.emplace_back([&, name] {
            std::vector<BandRow> rows =
                topologyRows(name, load, optionsOf(name), settings.optimise);
            for (BandRow& r : rows) {
                r.result.topology = name;
            }
            return rows;
        });
    }
    out.rows = runTasks(tasks, o.common.threads);
    if (report.medium) {
        inMedium(*report.medium, atEnd, out);
    }
    rankRows(out);
    return out;
}

}  // namespace mivok::commands

namespace mivok::commands {

namespace {

std::vector<std::string> cascadeComments(const BandRow& row, const band::Cascade& cascade,
                                         const BandReport& band, const std::string& what) {
    std::string elements;
    for (const band::Element& e : cascade.elements) {
        elements += (elements.empty() ? "" : "; ") +
                    std::string(e.feed ? "feed" : band::kindName(e.kind)) + " Zo " +
                    shortDoubleText(e.zo) + " Ohm, " + shortDoubleText(e.deg) + " deg";
    }
    return {"MIVOK " + row.name + ": " + what,
            "from the input: " + elements + " at " + frequencyText(cascade.f0Hz) +
                (std::any_of(cascade.elements.begin(), cascade.elements.end(),
                             [](const band::Element& e) { return e.physical.has_value(); })
                     ? ", lines of the medium"
                     : ""),
            "referred to " + shortDoubleText(band.referenceOhm) + " Ohm"};
}

// NAME.s2p (the cascade alone) and NAME.s1p (its input with the load) over the band.
void touchstoneFiles(const BandRow& row, const band::Cascade& cascade, const band::Load& load,
                     band::Complex zd, const BandReport& band, const std::string& folder,
                     std::vector<OutputFile>& files) {
    const band::Design network{{}, load, zd, cascade};
    const std::size_t n = band.frequencies.size();
    std::vector<Complex> s11(n), s21(n), s12(n), s22(n), input(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double f = band.frequencies[k];
        const band::SParameters s = band::designS(network, f, band.referenceOhm);
        s11[k] = s.s11;
        s21[k] = s.s21;
        s12[k] = s.s12;
        s22[k] = s.s22;
        input[k] = band::inputReflection(network, f, band.referenceOhm);
    }
    const std::string base = folder.back() == '/' ? folder + row.name : folder + "/" + row.name;
    files.push_back(
        {folder, base + ".s2p",
         touchstone::twoPortText(band.frequencies, s11, s21, s12, s22, band.referenceOhm,
                                 cascadeComments(row, cascade, band,
                                                 "the cascade, port 1 the input side, "
                                                 "port 2 the load side"))});
    files.push_back({folder, base + ".s1p",
                     touchstone::onePortText(band.frequencies, input, band.referenceOhm,
                                             cascadeComments(row, cascade, band,
                                                             "the input reflection with the "
                                                             "load"))});
}

}  // namespace

bool exportBandDesigns(const CommonOptions& o, const BandDesigns& designs,
                       const DesignOptions& options, const DesignReport& report, Result& result,
                       std::string& error) {
    if ((o.touchstone.empty() && o.spice.empty() && o.plot.empty()) || !report.band) {
        return true;
    }
    const band::Load load = designLoad(options, report, designs.options.f0Hz);
    // In a medium the network is its lines as built, the feed before the load.
    const auto networkOf = [&](const BandRow& row) {
        return designs.medium && row.physical ? cascadeIn(*designs.medium, *row.physical)
                                              : row.result.cascade;
    };
    if (!o.plot.empty()) {
        // Drawn as the circuits' designs are: each swept over the band, its sweep kept.
        BandReport drawn = *report.band;
        drawn.designs.clear();
        drawn.keepSweeps = true;
        for (const BandRow& row : designs.rows) {
            if (row.designed) {
                drawn.designs.push_back(
                    {row.name, {{}, load, designs.options.goal.zd, networkOf(row)}, {}, {}, {}});
            }
        }
        sweepDesigns(drawn);
        CommonOptions plotOnly = o;
        plotOnly.touchstone.clear();
        plotOnly.spice.clear();
        if (!addBandOutputs(plotOnly, drawn, result, error)) {
            return false;
        }
    }
    for (const BandRow& row : designs.rows) {
        if (!row.designed) {
            continue;
        }
        const band::Cascade cascade = networkOf(row);
        if (!o.touchstone.empty()) {
            touchstoneFiles(row, cascade, load, designs.options.goal.zd, *report.band, o.touchstone,
                            result.files);
        }
        if (!o.spice.empty() && report.band->sweep) {
            const band::Design network{{}, load, designs.options.goal.zd, cascade};
            const band::Netlist netlist =
                band::spiceNetlist(network, *report.band->sweep, "* MIVOK " + row.name);
            if (!netlist.ok()) {
                error = "--spice: " + row.name + ": " + netlist.error;
                return false;
            }
            const std::string& dir = o.spice;
            result.files.push_back(
                {dir, (dir.back() == '/' ? dir : dir + "/") + row.name + ".cir", netlist.text});
        }
    }
    return true;
}

}  // namespace mivok::commands
