#pragma once
// `mivok design`: the designs of the dialogue's synthesis for one case, from the same solvers in
// the same order, with the input impedance each printed design really gives and its mismatch.

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "commands/notation.h"
#include "model/immittance.h"
#include "synthesis/driver.h"

namespace mivok::commands {

using Complex = std::complex<double>;

// Every circuit of the synthesis, in the dialogue's order.
using synthesis::synthesisCircuits;

struct DesignCase {
    Termination input{5, 50, 0};
    // The load as the solvers see it (converted with the case's frequency) and in double: the
    // same values for a typed load, the measured value for a load from a file.
    model::Immittance loadImmittance;
    Complex load;
    std::optional<double> frequencyHz;
    double velocityFactor = 1;
    model::real stubZo = 50;  // Zs of circuits 21 and 22
    model::real lineZo = 50;  // Zo of circuits 31 and 32
    model::real zoMin = 15;   // the limits of circuit 22
    model::real zoMax = 150;
    std::vector<int> circuits{10, 21, 22, 31, 32};
    // A load that no lossless transformer can match (it reflects all the power or more):
    // every circuit is then without a solution, for this reason.
    std::string unmatchable;
};

struct StubDesign {
    bool open = true;
    bool atInput = false;  // false: across the load (21, 22); true: across the input (31, 32)
    model::real zs = 0;
    model::real bs = 0;  // degrees, 0..180
};

struct Design {
    int circuit = 0;
    model::real zo = 0;
    model::real bo = 0;
    std::optional<StubDesign> stub;
    Complex zin;                     // what the printed values give with the load
    std::optional<double> mismatch;  // |Zin - Zd| / |Zin + Zd*|; none where Re Zd <= 0
    std::optional<double> lineMm;    // with a frequency: the physical lengths
    std::optional<double> stubMm;
};

struct NoSolution {
    int circuit = 0;
    std::string reason;
};

struct DesignOutcome {
    model::Immittance inputImmittance;
    Complex desired;  // Zd
    std::vector<Design> designs;
    std::vector<NoSolution> noSolution;
};

// Runs circuits 10, 21, 22, 31 and 32 in the dialogue's order (circuit 22 starts from the length
// the ones before it left) and keeps those of `circuits`. Circuits 21 to 32 give one design per
// stub kind, open first.
DesignOutcome runDesign(const DesignCase& c);

// |Zin - Zd| / |Zin + Zd*| (an infinite Zin is an open circuit); none where Re Zd <= 0.
std::optional<double> mismatch(Complex zin, Complex zd);

// The physical length (mm) of `degrees` at `frequencyHz` with the velocity factor vf.
double lengthMm(double degrees, double frequencyHz, double vf);

}  // namespace mivok::commands
