// Writes the designs chosen for the band on three loads (the resonant Touchstone fixture, the
// typed load 60 - j80 Ohm at 2 GHz, the real load 10 Ohm) into DIR, one NAME.design file each,
// for the scikit-rf and ngspice re-checks; and prints each load's table of designs.
// `designs_for_band DIR FIXTURE [--tolerance]`.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "commands/response.h"
#include "optimise/optimiser.h"
#include "touchstone/touchstone.h"

namespace {

using namespace mivok::optimise;
namespace band = mivok::band;

struct Case {
    std::string name;
    double f0Hz;
    Load load;
    std::string loadLine;  // how the script builds the load
    Options options;
};

Load fileLoad(const std::string& path) {
    const auto read = mivok::touchstone::readOnePortFile(path);
    if (!read.data) {
        std::fprintf(stderr, "%s\n", read.error.c_str());
        return Load::tabulated(std::vector<mivok::band::LoadPoint>{});
    }
    return mivok::commands::fileLoadModel(*read.data);
}

std::string percent(const std::optional<mivok::band::CascadeBand>& band) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %%", band ? 100 * band->fraction : 0.0);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: designs_for_band DIR FIXTURE [--tolerance]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool tolerance = argc > 3 && std::string(argv[3]) == "--tolerance";
    std::vector<Case> cases;
    {
        const double f0 = 1e9;
        Case c{"resonant", f0, fileLoad(argv[2]), std::string("touchstone ") + argv[2], {}};
        cases.push_back(std::move(c));
    }
    {
        const double f0 = 2e9;
        const double cap = 1 / (2 * 3.14159265358979323846 * f0 * 80);
        char line[96];
        std::snprintf(line, sizeof line, "series_c 60 %.17g", cap);
        cases.push_back({"typed", f0, Load::seriesCircuit({60, -80}, f0), line, {}});
    }
    {
        const double f0 = 1e9;
        Case c{"real", f0, Load::seriesCircuit({10, 0}, f0), "resistor 10 0", {}};
        c.options.goal.vswr = 1.5;
        c.options.limits.zoMin = 5;
        cases.push_back(std::move(c));
    }
    for (Case& c : cases) {
        const double vswr = c.options.goal.vswr;
        const Limits limits = c.options.limits;
        c.options.f0Hz = c.f0Hz;
        c.options.goal = defaultGoal(c.f0Hz, c.load);
        c.options.goal.vswr = vswr;
        c.options.limits = limits;
        if (tolerance) {
            c.options.tolerance = Tolerance{};
        }
        const band::Sweep& s = c.options.goal.sweep;
        const auto fit = fitResonance(c.load, c.f0Hz, c.options.goal.zd, {s.startHz, s.stopHz});
        const std::vector<Result> results = designsForBand(c.load, c.options, fit);
        std::printf("%s load, f0 %.4g GHz, VSWR <= %.2g", c.name.c_str(), c.f0Hz / 1e9, vswr);
        if (fit && fit->close) {
            const auto bound = bodeFanoBound(*fit, c.f0Hz, band::mismatchOfVswr(vswr));
            std::printf(", %s R-L-C fit Q %.3f, Bode-Fano bound %s\n",
                        fit->kind == FitKind::series ? "series" : "parallel", fit->q,
                        bound ? (std::to_string(100 * *bound) + " % of f0").c_str() : "none");
        } else {
            std::printf(", Bode-Fano: %s\n", notSingleResonance);
        }
        for (const Result& r : results) {
            std::printf("  %-13s band %9s", r.topology.c_str(), percent(r.nominal.band).c_str());
            if (r.corners) {
                std::printf("  corners %9s", percent(r.corners->band).c_str());
            }
            if (r.bodeFanoFraction) {
                std::printf("  %5.1f %% of Bode-Fano", 100 * *r.bodeFanoFraction);
            }
            std::printf(" :");
            for (const Element& e : r.cascade.elements) {
                std::printf(" %s %.1f/%.1f", std::string(band::kindName(e.kind)).c_str(), e.zo,
                            e.deg);
            }
            std::printf("%s\n", r.outsideZo.empty() ? "" : "  (outside --zo-limits)");
            if (!r.nominal.band) {
                continue;
            }
            std::ofstream out(dir + "/" + c.name + "-" + r.topology + ".design");
            out.precision(17);
            out << "f0 = " << c.f0Hz << "\nvswr = " << vswr << "\nload = " << c.loadLine
                << "\nstart = " << s.startHz << "\nstop = " << s.stopHz
                << "\nstep = " << (s.stopHz - s.startHz) / static_cast<double>(s.points - 1)
                << "\nlow = " << r.nominal.band->lowHz << "\nhigh = " << r.nominal.band->highHz
                << "\nclipped = " << (r.nominal.band->lowClipped ? 1 : 0)
                << (r.nominal.band->highClipped ? 1 : 0) << "\n";
            for (const Element& e : r.cascade.elements) {
                out << "element = " << band::kindName(e.kind) << " " << e.zo << " " << e.deg
                    << "\n";
            }
            // Zin at a few frequencies, for the netlist check.
            for (const double f : {0.6 * c.f0Hz, 0.93 * c.f0Hz, c.f0Hz, 1.21 * c.f0Hz}) {
                const band::PortState st = band::cascadeState(r.cascade, c.load, f);
                const Complex z = st.v / st.i;
                out << "zin = " << f << " " << z.real() << " " << z.imag() << "\n";
            }
        }
    }
    return 0;
}
