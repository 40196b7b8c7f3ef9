#pragma once
// `mivok design`: the designs of the dialogue's synthesis for one case, from the same solvers in
// the same order, with the input impedance each printed design really gives and its mismatch.
// The dialogue stores its numbers in single precision; the command runs the same solvers with
// double storage (long double evaluation) from the typed numbers read as doubles, so that its
// designs are exact also for loads that reflect nearly all the power.

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "commands/notation.h"
#include "model/immittance.h"

namespace mivok::commands {

using Complex = std::complex<double>;

// Every circuit of the synthesis, in the dialogue's order.
inline constexpr int synthesisCircuits[] = {10, 21, 22, 31, 32};

// A termination's two numbers as typed, read as doubles, in its format (1..8).
struct TypedValues {
    model::TerminationFormat format = 5;
    double p = 0;
    double q = 0;
};

struct DesignCase {
    Termination input{5, 50, 0};
    TypedValues inputTyped{5, 50, 0};  // the same numbers as read, for the solvers
    // The load as typed (a load from a file: its R and X, format 5), which the solvers convert.
    TypedValues loadTyped{5, 50, 0};
    // The load in single precision (converted with the case's frequency), as the band model and
    // the report take it.
    model::Immittance loadImmittance;
    Complex load;  // in double: for a load from a file, its measured value
    std::optional<double> frequencyHz;
    double velocityFactor = 1;
    double stubZo = 50;  // Zs of circuits 21 and 22
    double lineZo = 50;  // Zo of circuits 31 and 32
    double zoMin = 15;   // the limits of circuit 22
    double zoMax = 150;
    std::vector<int> circuits{10, 21, 22, 31, 32};
    // A load that no lossless transformer can match (it reflects all the power or more):
    // every circuit is then without a solution, for this reason.
    std::string unmatchable;
};

struct StubDesign {
    bool open = true;
    bool atInput = false;  // false: across the load (21, 22); true: across the input (31, 32)
    double zs = 0;
    double bs = 0;  // degrees, 0..180 (180 itself is 0)
};

struct Design {
    int circuit = 0;
    double zo = 0;
    double bo = 0;
    std::optional<StubDesign> stub;
    Complex zin;                     // what the full values give with the load
    std::optional<double> mismatch;  // |Zin - Zd| / |Zin + Zd*|; none where Re Zd <= 0
    std::optional<double> lineMm;    // with a frequency: the physical lengths
    std::optional<double> stubMm;
};

struct NoSolution {
    int circuit = 0;
    std::string reason;
};

// A design whose full values miss the typed input by more than this |Gamma| carries a warning.
inline constexpr double mismatchWarning = 1e-6;

struct DesignOutcome {
    model::BasicImmittance<double> inputImmittance;  // the desired input as the solvers saw it
    Complex desired;                                 // Zd, from the typed numbers in double
    Complex load;                                    // the load as the solvers saw it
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
