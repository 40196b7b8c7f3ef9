#include "commands/design.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "band/network.h"
#include "commands/numbers.h"
#include "commands/response.h"
#include "model/design_state.h"
#include "synthesis/driver.h"
#include "synthesis/solvers.h"

namespace mivok::commands {

namespace {

using model::real;

constexpr double speedOfLight = 299792458.0;  // m/s

bool wanted(const DesignCase& c, int circuit) {
    return std::find(c.circuits.begin(), c.circuits.end(), circuit) != c.circuits.end();
}

Design finish(const DesignCase& c, const DesignOutcome& outcome, Design design) {
    // The network of the band model at f0 itself, where every length is as given (so that any
    // f0 serves without a frequency), ending in the load as the solvers saw it.
    const double f0 = c.frequencyHz.value_or(1);
    const band::Design network{transformerOf(design, f0),
                               band::Load::tabulated([z = c.load](double) { return z; }, f0, f0),
                               outcome.desired};
    const band::PortState input = band::inputState(network, f0);
    design.zin = band::inputImpedance(network, f0);
    design.mismatch = band::mismatchOf(input, outcome.desired);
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
    // The lengths the dialogue's result screen shows for the same stub susceptance.
    const synthesis::StubLengths lengths = synthesis::stubLengths(B, Zs, model::degPerRadR);
    std::vector<Design> both;
    for (const bool open : {true, false}) {
        const real bs = open ? lengths.open : lengths.shorted;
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

void noSolution(const DesignCase& c, DesignOutcome& outcome, int circuit,
                const std::string& reason) {
    if (wanted(c, circuit)) {
        outcome.noSolution.push_back({circuit, c.unmatchable.empty() ? reason : c.unmatchable});
    }
}

// Why a circuit has no solution, in the words of its solver's conditions.
std::string noSolutionReason(const synthesis::CircuitOutcome<real>& r, const DesignCase& c,
                             real zoMin, real zoMax) {
    std::string noConductance = "a line of Zo = " + floatText(c.lineZo) +
                                " Ohm cannot bring the load's conductance to the input's";
    switch (r.circuit) {
    case 10:
        return "no single line turns the load into the input (equal resistances, or no positive "
               "Zo^2)";
    case 21:
        return "with the load's susceptance tuned out, no line turns its resistance into the "
               "input";
    case 22:
        return "no stub leaves a line with Zo in " + floatText(zoMin) + "..." + floatText(zoMax) +
               " Ohm shorter than bo = " + floatText(r.startBo) +
               " deg, the length of the "
               "circuit before";
    case 32:
        if (r.solutionCount == 1) {
            return "circuit 31 has a single solution, shown as circuit 31";
        }
        return noConductance;
    default: return noConductance;
    }
}

// A circuit's designs, or why it has none. Circuit 32 is the second solution of circuit 31.
void addCircuit(const DesignCase& c, DesignOutcome& outcome,
                const synthesis::CircuitOutcome<real>& r, real zoMin, real zoMax) {
    const bool solved = r.circuit == 32 ? r.solutionCount == 2 : r.solutionCount != 0;
    if (!solved) {
        noSolution(c, outcome, r.circuit, noSolutionReason(r, c, zoMin, zoMax));
        return;
    }
    if (!wanted(c, r.circuit)) {
        return;
    }
    if (!r.stubSusceptance) {
        const Design line = finish(c, outcome, Design{r.circuit, r.Zo, r.bo, {}, {}, {}, {}, {}});
        if (formed(line)) {
            outcome.designs.push_back(line);
        } else {
            noSolution(c, outcome, r.circuit, notFormed);
        }
        return;
    }
    if (!addStubDesigns(c, outcome, r.circuit, r.Zo, r.bo, *r.stubSusceptance, r.Zs,
                        r.circuit >= 31)) {
        noSolution(c, outcome, r.circuit, notFormed);
    }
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

    if (!c.unmatchable.empty()) {
        for (const int circuit : synthesisCircuits) {
            noSolution(c, outcome, circuit, {});
        }
        return outcome;
    }

    const synthesis::SynthesisAnswers<real> answers{c.stubZo, c.lineZo, c.zoMin, c.zoMax};
    for (const auto& r : synthesis::solveInOrder(state, answers)) {
        addCircuit(c, outcome, r, state.dialogue.Zomin, state.dialogue.Zomax);
    }
    return outcome;
}

}  // namespace mivok::commands
