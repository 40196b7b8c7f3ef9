#include "commands/design.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "commands/numbers.h"
#include "model/design_state.h"
#include "synthesis/solvers.h"

namespace mivok::commands {

namespace {

using model::ext;
using model::real;

constexpr double speedOfLight = 299792458.0;  // m/s

bool wanted(const DesignCase& c, int circuit) {
    return std::find(c.circuits.begin(), c.circuits.end(), circuit) != c.circuits.end();
}

Design finish(const DesignCase& c, const DesignOutcome& outcome, Design design) {
    design.zin = designInput(design, c.load);
    design.mismatch = mismatch(design.zin, outcome.desired);
    if (c.frequencyHz) {
        design.lineMm = lengthMm(design.bo, *c.frequencyHz, c.velocityFactor);
        if (design.stub) {
            design.stubMm = lengthMm(design.stub->bs, *c.frequencyHz, c.velocityFactor);
        }
    }
    return design;
}

// Single precision can run out (a line of 3e38 Ohm): a design with a value that could not be
// formed is no design, and is never printed as one.
bool formed(const Design& design) {
    return std::isfinite(design.zo) && std::isfinite(design.bo) &&
           (!design.stub || std::isfinite(design.stub->bs));
}

constexpr const char* notFormed = "single precision cannot hold this design's values";

// The two designs of a circuit with a stub: open, then shorted. Returns false, adding nothing,
// where a value of either could not be formed.
bool addStubDesigns(const DesignCase& c, DesignOutcome& outcome, int circuit, real Zo, real bo,
                    real B, real Zs, bool atInput) {
    std::vector<Design> both;
    for (const bool open : {true, false}) {
        real bs = open ? openStubLength(B, Zs) : shortedStubLength(B, Zs);
        if (bs == 0) {
            bs = 0;  // a length of -0 is 0
        }
        both.push_back(
            finish(c, outcome,
                   Design{circuit, Zo, bo, StubDesign{open, atInput, Zs, bs}, {}, {}, {}, {}}));
        if (!formed(both.back())) {
            return false;
        }
    }
    outcome.designs.insert(outcome.designs.end(), both.begin(), both.end());
    return true;
}

real inRange(real length) {
    return length < 0 ? static_cast<real>(static_cast<ext>(length) + 180) : length;
}

}  // namespace

real shortedStubLength(real B, real Zs) {
    // A shorted stub of admittance 1/Zs shows -(1/Zs)/tan(bs).
    if (B == 0) {
        return 90;
    }
    return inRange(
        static_cast<real>(static_cast<ext>(model::degPerRadR) *
                          model::atanR(static_cast<real>(-(1 / static_cast<ext>(Zs)) / B))));
}

real openStubLength(real B, real Zs) {
    // An open stub shows tan(bs)/Zs.
    return inRange(static_cast<real>(static_cast<ext>(model::degPerRadR) *
                                     model::atanR(static_cast<real>(static_cast<ext>(Zs) * B))));
}

Complex lineInput(Complex load, double Zo, double boDegrees) {
    const double t = std::tan(boDegrees * std::numbers::pi / 180);
    const Complex j{0, 1};
    if (std::isinf(load.real()) || std::isinf(load.imag())) {
        // An open end: the line alone, Zo / (j t); a line of no length leaves it open.
        if (t == 0) {
            return {HUGE_VAL, HUGE_VAL};
        }
        return Zo / (j * t);
    }
    return Zo * (load + j * Zo * t) / (Zo + j * load * t);
}

double stubSusceptance(double Zs, double bsDegrees, bool open) {
    const double t = std::tan(bsDegrees * std::numbers::pi / 180);
    return open ? t / Zs : -1 / (Zs * t);
}

Complex designInput(const Design& design, Complex load) {
    const Complex j{0, 1};
    if (!design.stub) {
        return lineInput(load, design.zo, design.bo);
    }
    const double Bs = stubSusceptance(design.stub->zs, design.stub->bs, design.stub->open);
    // A shunt susceptance across an impedance z: 1 / (1/z + jBs).
    const auto withStub = [&](Complex z) {
        if (std::isinf(z.real()) || std::isinf(z.imag())) {
            return 1.0 / (j * Bs);
        }
        return z / (1.0 + j * Bs * z);
    };
    if (design.stub->atInput) {
        return withStub(lineInput(load, design.zo, design.bo));
    }
    return lineInput(withStub(load), design.zo, design.bo);
}

std::optional<double> mismatch(Complex zin, Complex zd) {
    if (!(zd.real() > 0) || !std::isfinite(zin.real()) || !std::isfinite(zin.imag())) {
        return std::nullopt;
    }
    return std::abs(zin - zd) / std::abs(zin + std::conj(zd));
}

double lengthMm(double degrees, double frequencyHz, double vf) {
    return degrees / 360 * speedOfLight / frequencyHz * vf * 1000;
}

DesignOutcome runDesign(const DesignCase& c) {
    DesignOutcome outcome;
    model::DesignState state;
    const real frequencyGHz = c.frequencyHz ? toFloat(*c.frequencyHz / 1e9) : real{0};
    state.frequency.frequencyGHz = frequencyGHz;
    state.terminations.inputFormat = c.input.format;
    state.terminations.inputValues = {c.input.p, c.input.q};
    model::toImmittance(c.input.p, c.input.q, c.input.format, frequencyGHz,
                        state.dialogue.inputImmittance);
    state.dialogue.loadImmittance = c.loadImmittance;
    outcome.inputImmittance = state.dialogue.inputImmittance;
    outcome.desired = {state.dialogue.inputImmittance.R, state.dialogue.inputImmittance.X};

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
             "no single line turns the load into the input (equal resistances, or no "
             "positive Zo^2)");
    }

    // Circuit 21, with the stub impedance the dialogue asks for first.
    d.Zs = c.stubZo;
    const synthesis::StubScreen loadStub = synthesis::solveLoadStub(state);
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
    const real startBo = t.bo;
    d.Zomin = c.zoMin;
    d.Zomax = c.zoMax;
    synthesis::applyZoLimitDefaults(state);
    const synthesis::StubScreen shortest = synthesis::searchShortestLine(state);
    if (d.solutionCount != 0) {
        if (wanted(c, 22)) {
            if (!addStubDesigns(c, outcome, 22, t.Zo, t.bo, shortest.stubSusceptance, d.Zs,
                                false)) {
                none(22, notFormed);
            }
        }
    } else {
        none(22, "no stub leaves a line with Zo in " + floatText(d.Zomin) + "..." +
                     floatText(d.Zomax) + " Ohm shorter than bo = " + floatText(startBo) +
                     " deg, the length of the circuit before");
    }

    // Circuits 31 and 32, with the line impedance the dialogue asks for first.
    t.Zo = c.lineZo;
    const synthesis::StubScreen inputStub = synthesis::solveInputStub(state);
    const model::int16 count31 = d.solutionCount;
    const std::string noConductance = "a line of Zo = " + floatText(c.lineZo) +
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
    const synthesis::StubScreen larger = synthesis::showLargerBoSolution(state);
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
