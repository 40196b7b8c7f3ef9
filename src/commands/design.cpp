#include "commands/design.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "band/network.h"
#include "commands/numbers.h"
#include "commands/response.h"
#include "model/design_state.h"
#include "synthesis/solvers.h"

namespace mivok::commands {

namespace {

using model::real;

// The commands' designs are computed with double storage.
using State = model::BasicDesignState<double>;

// A value for people: as short as a single-precision value prints, or in full beyond its range.
std::string shownText(double value) {
    const float shown = toFloat(value);
    return std::isfinite(shown) ? floatText(shown) : shortDoubleText(value);
}

constexpr double speedOfLight = 299792458.0;  // m/s

bool wanted(const DesignCase& c, int circuit) {
    return std::find(c.circuits.begin(), c.circuits.end(), circuit) != c.circuits.end();
}

// The terminations as typed, converted in the evaluation type (long double): what a design's
// mismatch is measured against. Double storage resolves a load to some 1e-16 of its size, and
// one within 1e-10 of lossless is then not the typed load.
struct Typed {
    std::complex<model::ext> input;
    std::complex<model::ext> load;
};

Typed typedTerminations(const DesignCase& c) {
    using model::ext;
    const ext frequencyGHz = c.frequencyHz ? ext(*c.frequencyHz) / 1e9L : 0;
    model::BasicImmittance<ext> input;
    model::BasicImmittance<ext> load;
    model::toImmittance(ext(c.inputTyped.p), ext(c.inputTyped.q), c.inputTyped.format, frequencyGHz,
                        input);
    model::toImmittance(ext(c.loadTyped.p), ext(c.loadTyped.q), c.loadTyped.format, frequencyGHz,
                        load);
    return {{input.R, input.X}, {load.R, load.X}};
}

// The input impedance of the design's values with the typed load, in long double.
std::complex<model::ext> typedInput(const Design& d, const Typed& typed) {
    using model::ext;
    using C = std::complex<ext>;
    constexpr ext toRadians = std::numbers::pi_v<ext> / 180;
    const C j{0, 1};
    const auto stubAdmittance = [&] {
        const ext t = std::tan(ext(d.stub->bs) * toRadians);
        return d.stub->open ? j * t / ext(d.stub->zs) : -j / (ext(d.stub->zs) * t);
    };
    C z = typed.load;
    if (d.stub && !d.stub->atInput) {
        z = ext{1} / (ext{1} / z + stubAdmittance());
    }
    const ext zo = d.zo;
    const ext t = std::tan(ext(d.bo) * toRadians);
    z = zo * (z + j * zo * t) / (zo + j * z * t);
    if (d.stub && d.stub->atInput) {
        z = ext{1} / (ext{1} / z + stubAdmittance());
    }
    return z;
}

Design finish(const DesignCase& c, const DesignOutcome& outcome, Design design) {
    // The network of the band model at f0 itself, where every length is as given (so that any
    // f0 serves without a frequency), ending in the load as the solvers saw it.
    const double f0 = c.frequencyHz.value_or(1);
    const band::Design network{
        transformerOf(design, f0),
        band::Load::tabulated([z = outcome.load](double) { return z; }, f0, f0), outcome.desired};
    const band::PortState input = band::inputState(network, f0);
    design.zin = band::inputImpedance(network, f0);
    design.mismatch = band::mismatchOf(input, outcome.desired);
    if (design.mismatch) {
        // Measured against the typed numbers at the evaluation's precision, where it can be
        // formed (not for an open end, which the band model takes as a limit).
        const Typed typed = typedTerminations(c);
        const std::complex<model::ext> zin = typedInput(design, typed);
        const model::ext exact =
            std::abs(zin - typed.input) / std::abs(zin + std::conj(typed.input));
        if (std::isfinite(exact)) {
            design.zin = {static_cast<double>(zin.real()), static_cast<double>(zin.imag())};
            design.mismatch = static_cast<double>(exact);
        }
    }
    if (c.frequencyHz) {
        design.lineMm = lengthMm(design.bo, *c.frequencyHz, c.velocityFactor);
        if (design.stub) {
            design.stubMm = lengthMm(design.stub->bs, *c.frequencyHz, c.velocityFactor);
        }
    }
    return design;
}

// A value can run out of range (a line of 1e308 Ohm): a design with a value that could not be
// formed is no design, and is never printed as one.
bool formed(const Design& design) {
    return std::isfinite(design.zo) && std::isfinite(design.bo) &&
           (!design.stub || std::isfinite(design.stub->bs));
}

constexpr const char* notFormed = "a value of this design is beyond the range of numbers";

// The two designs of a circuit with a stub: open, then shorted. Returns false, adding nothing,
// where a value of either could not be formed.
bool addStubDesigns(const DesignCase& c, DesignOutcome& outcome, int circuit, double Zo, double bo,
                    double B, double Zs, bool atInput) {
    // The lengths the dialogue's result screen shows for the same stub susceptance; a length of
    // 180 degrees is a stub of 0, as the screen shows it.
    const auto lengths = synthesis::stubLengths(B, Zs, model::Stored<double>::degPerRad);
    std::vector<Design> both;
    for (const bool open : {true, false}) {
        const double bs = open ? lengths.open : lengths.shorted;
        both.push_back(finish(c, outcome,
                              Design{circuit,
                                     Zo,
                                     bo,
                                     StubDesign{open, atInput, Zs, bs >= 180 ? 0 : bs},
                                     {},
                                     {},
                                     {},
                                     {}}));
        if (!formed(both.back())) {
            return false;
        }
    }
    outcome.designs.insert(outcome.designs.end(), both.begin(), both.end());
    return true;
}

}  // namespace

std::optional<double> mismatch(Complex zin, Complex zd) {
    const bool open = std::isinf(zin.real()) || std::isinf(zin.imag());
    return band::mismatchOf(open ? band::PortState{} : band::PortState{zin, {1, 0}}, zd);
}

double lengthMm(double degrees, double frequencyHz, double vf) {
    return degrees / 360 * speedOfLight / frequencyHz * vf * 1000;
}

DesignOutcome runDesign(const DesignCase& c) {
    DesignOutcome outcome;
    State state;
    // The terminations from their typed numbers, converted in double.
    const double frequencyGHz = c.frequencyHz ? *c.frequencyHz / 1e9 : 0;
    model::toImmittance(c.inputTyped.p, c.inputTyped.q, c.inputTyped.format, frequencyGHz,
                        state.dialogue.inputImmittance);
    model::toImmittance(c.loadTyped.p, c.loadTyped.q, c.loadTyped.format, frequencyGHz,
                        state.dialogue.loadImmittance);
    outcome.inputImmittance = state.dialogue.inputImmittance;
    outcome.desired = {state.dialogue.inputImmittance.R, state.dialogue.inputImmittance.X};
    outcome.load = {state.dialogue.loadImmittance.R, state.dialogue.loadImmittance.X};

    auto& d = state.dialogue;
    auto& t = state.transformer;
    const auto none = [&](int circuit, const std::string& reason) {
        if (wanted(c, circuit)) {
            outcome.noSolution.push_back({circuit, c.unmatchable.empty() ? reason : c.unmatchable});
        }
    };
    if (!c.unmatchable.empty()) {
        for (const int circuit : synthesisCircuits) {
            none(circuit, {});
        }
        return outcome;
    }

    // Circuit 10.
    synthesis::solveCascadeLine(state);
    if (d.solutionCount != 0 && wanted(c, 10)) {
        const Design line = finish(c, outcome, Design{10, t.Zo, t.bo, {}, {}, {}, {}, {}});
        if (formed(line)) {
            outcome.designs.push_back(line);
        } else {
            none(10, notFormed);
        }
    } else if (d.solutionCount == 0) {
        none(10,
             "no single line turns the load into the input (equal resistances or conductances, or "
             "no "
             "positive Zo^2)");
    }

    // Circuit 21, with the stub impedance the dialogue asks for first.
    d.Zs = c.stubZo;
    const auto loadStub = synthesis::solveLoadStub(state);
    if (d.solutionCount != 0) {
        if (wanted(c, 21)) {
            if (!addStubDesigns(c, outcome, 21, t.Zo, t.bo, loadStub.stubSusceptance, d.Zs,
                                false)) {
                none(21, notFormed);
            }
        }
    } else {
        none(21,
             "with the load's susceptance tuned out, no line turns its resistance into the "
             "input");
    }

    // Circuit 22 searches from the length the circuits before it left.
    const double startBo = t.bo;
    d.Zomin = c.zoMin;
    d.Zomax = c.zoMax;
    synthesis::applyZoLimitDefaults(state);
    const auto shortest = synthesis::searchShortestLine(state);
    if (d.solutionCount != 0) {
        if (wanted(c, 22)) {
            if (!addStubDesigns(c, outcome, 22, t.Zo, t.bo, shortest.stubSusceptance, d.Zs,
                                false)) {
                none(22, notFormed);
            }
        }
    } else {
        none(22, "no stub leaves a line with Zo in " + shortDoubleText(d.Zomin) + "..." +
                     shortDoubleText(d.Zomax) + " Ohm shorter than bo = " + shownText(startBo) +
                     " deg, the length of the circuit before");
    }

    // Circuits 31 and 32, with the line impedance the dialogue asks for first.
    t.Zo = c.lineZo;
    const auto inputStub = synthesis::solveInputStub(state);
    const model::int16 count31 = d.solutionCount;
    const std::string noConductance = "a line of Zo = " + shortDoubleText(c.lineZo) +
                                      " Ohm cannot bring the load's conductance to the input's";
    if (count31 != 0) {
        if (wanted(c, 31)) {
            if (!addStubDesigns(c, outcome, 31, t.Zo, t.bo, inputStub.stubSusceptance, d.Zs,
                                true)) {
                none(31, notFormed);
            }
        }
    } else {
        none(31, noConductance);
    }
    const auto larger = synthesis::showLargerBoSolution(state);
    if (count31 == 2) {
        if (wanted(c, 32)) {
            if (!addStubDesigns(c, outcome, 32, t.Zo, t.bo, larger.stubSusceptance, d.Zs, true)) {
                none(32, notFormed);
            }
        }
    } else if (count31 == 1) {
        none(32, "circuit 31 has a single solution, shown as circuit 31");
    } else {
        none(32, noConductance);
    }
    return outcome;
}

}  // namespace mivok::commands
