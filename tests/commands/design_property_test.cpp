// The designs of `mivok design` over a grid of random cases in all 64 pairs of formats, with
// loads from ordinary ones to some within 1e-6 of lossless (and a few beyond what double storage
// resolves, for the warnings): each case is typed as text (eight
// significant digits), and every design is rebuilt from that text by a model of this test's own
// (the formats' definitions in complex long double, as an outside checker would). Each design
// must give the typed input; its warning must be there exactly when its values miss by more than
// |Gamma| 1e-6; every "no solution" is checked against the circuit's own condition. Where the
// dialogue's single precision and the command disagree on whether a circuit has a design, the
// case is listed, with what the single-precision design gives.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "commands/design.h"
#include "model/design_state.h"
#include "synthesis/solvers.h"

namespace {

using namespace mivok::commands;
using mivok::model::real;
using Z = std::complex<long double>;
using ext = long double;

constexpr ext pi = std::numbers::pi_v<long double>;

// The termination (p, q) of `format` as an impedance, from the formats' definitions.
Z impedanceOf(int format, ext p, ext q, ext hertz) {
    const ext omega = 2 * pi * hertz;
    const Z j{0, 1};
    const auto fromReflection = [](Z gamma) {
        return ext{50} * (ext{1} + gamma) / (ext{1} - gamma);
    };
    switch (format) {
    case 1: return fromReflection(std::polar(std::pow(ext{10}, p / 20), q * pi / 180));
    case 2: return fromReflection(std::polar(p, q * pi / 180));
    case 3: return std::polar(p, q * pi / 180);
    case 4: return ext{1} / (std::polar(p, q * pi / 180) / ext{1000});
    case 6: return ext{1} / (Z{p, q} / ext{1000});
    case 7: return ext{1} / (Z{1 / p, omega * q * 1e-12L});
    case 8: return Z{p, omega * q * 1e-9L};
    default: return Z{p, q};
    }
}

// The two numbers of `format` for the impedance z.
std::pair<ext, ext> valuesOf(int format, Z z, ext hertz) {
    const ext omega = 2 * pi * hertz;
    const Z y = ext{1} / z;
    const Z gamma = (z - ext{50}) / (z + ext{50});
    const auto degrees = [](Z w) { return std::arg(w) * 180 / pi; };
    switch (format) {
    case 1: return {20 * std::log10(std::abs(gamma)), degrees(gamma)};
    case 2: return {std::abs(gamma), degrees(gamma)};
    case 3: return {std::abs(z), degrees(z)};
    case 4: return {1000 * std::abs(y), degrees(y)};
    case 6: return {1000 * y.real(), 1000 * y.imag()};
    case 7: return {1 / y.real(), y.imag() / omega * 1e12L};
    case 8: return {z.real(), z.imag() / omega * 1e9L};
    default: return {z.real(), z.imag()};
    }
}

// A number as typed: eight significant digits.
double typed(ext value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.8g", static_cast<double>(value));
    return std::strtod(text, nullptr);
}

// What a design gives at the input with the load zl, from its values.
Z inputOf(ext zo, ext bo, bool withStub, bool open, bool atInput, ext zs, ext bs, Z zl) {
    const Z j{0, 1};
    const auto stubY = [&] {
        const ext t = std::tan(bs * pi / 180);
        return open ? j * t / zs : -j / (zs * t);
    };
    Z z = zl;
    if (withStub && !atInput) {
        z = ext{1} / (ext{1} / z + stubY());
    }
    const ext t = std::tan(bo * pi / 180);
    z = zo * (z + j * zo * t) / (zo + j * z * t);
    if (withStub && atInput) {
        z = ext{1} / (ext{1} / z + stubY());
    }
    return z;
}

ext mismatchOf(Z zin, Z zd) { return std::abs(zin - zd) / std::abs(zin + std::conj(zd)); }

struct Counts {
    int cases = 0;
    int designs = 0;
    int warnings = 0;
    int exactRuleChecked = 0;
    int noSolution = 0;
    int noSolutionConfirmed = 0;
    int borderline = 0;
    int disagreements = 0;
    ext worstExact = 0;
};

struct GridCase {
    int inputFormat;
    int loadFormat;
    ext hertz;
    Z input;
    Z load;
};

// Circuit 22's condition, by a scan of B over the swept magnitudes: a line with Zo inside the
// limits, a length of 0..90 below the starting length, that gives the input.
bool shorterLineExists(Z zi, Z zl, ext startBo, ext zoMin, ext zoMax) {
    const ext GL = (ext{1} / zl).real();
    const ext Ri = zi.real();
    const ext Xi = zi.imag();
    const ext N = GL * std::norm(zi) - Ri;
    const int samples = 20000;
    const ext from = 0.001L;
    const ext to = 0.001L * std::pow(1.2L, 67);
    const ext ratio = std::pow(to / from, ext{1} / samples);
    for (const int sign : {-1, 1}) {
        ext magnitude = from;
        for (int n = 0; n <= samples; ++n, magnitude *= ratio) {
            const ext B = sign * magnitude;
            const ext D = (GL * GL + B * B) * Ri - GL;
            const ext T = N / D;
            if (!(T > 0)) {
                continue;
            }
            const ext zo = std::sqrt(T);
            // Inside the limits by a margin, shorter by a margin: a design beyond doubt.
            if (zo < zoMin * (1 + 1e-6L) || zo > zoMax * (1 - 1e-6L)) {
                continue;
            }
            const ext E = GL * Xi - B * Ri;
            const ext t = D / E * zo;
            if (!(t >= 0)) {
                continue;
            }
            const ext bo = std::atan(t) * 180 / pi;
            if (bo >= startBo - 1e-6L) {
                continue;
            }
            const Z yl{GL, B};
            if (mismatchOf(inputOf(zo, bo, false, true, false, 0, 0, ext{1} / yl), zi) < 1e-6L) {
                return true;
            }
        }
    }
    return false;
}

// Circuits 31 and 32: a length at which the line of Zo shows the input's conductance.
bool conductanceReachable(Z zi, Z zl, ext zo) {
    const ext Gi = (ext{1} / zi).real();
    ext previous = 0;
    const int samples = 36000;
    for (int n = 0; n <= samples; ++n) {
        const ext bo = 180 * ext(n) / samples;
        const ext difference = (ext{1} / inputOf(zo, bo, false, true, false, 0, 0, zl)).real() - Gi;
        if (std::fabs(difference) <= 1e-12L * Gi || (n > 0 && (difference > 0) != (previous > 0))) {
            return true;
        }
        previous = difference;
    }
    return false;
}

// The single-precision designs of the dialogue for the same typed numbers: whether each circuit
// has one, and the worst |Gamma| of its designs against the typed numbers.
struct FloatResult {
    bool has[5] = {};
    ext worst[5] = {};
};

FloatResult dialogueDesigns(const DesignCase& c, Z zd, Z zl) {
    FloatResult out;
    mivok::model::DesignState state;
    const real fGHz = static_cast<real>(c.frequencyHz.value_or(0) / 1e9);
    mivok::model::toImmittance(c.input.p, c.input.q, c.input.format, fGHz,
                               state.dialogue.inputImmittance);
    state.dialogue.loadImmittance = c.loadImmittance;
    auto& d = state.dialogue;
    auto& t = state.transformer;
    const auto record = [&](int k, bool stub, bool atInput, real B) {
        if (d.solutionCount == 0) {
            return;
        }
        out.has[k] = true;
        const auto lengths = mivok::synthesis::stubLengths(B, d.Zs, t.degPerRad);
        for (const bool open : {true, false}) {
            const ext g = mismatchOf(inputOf(t.Zo, t.bo, stub, open, atInput, d.Zs,
                                             open ? lengths.open : lengths.shorted, zl),
                                     zd);
            out.worst[k] = std::max(out.worst[k], std::isfinite(g) ? g : ext{1});
        }
    };
    mivok::synthesis::solveCascadeLine(state);
    record(0, false, false, 0);
    d.Zs = 50;
    record(1, true, false, mivok::synthesis::solveLoadStub(state).stubSusceptance);
    d.Zomin = 15;
    d.Zomax = 150;
    record(2, true, false, mivok::synthesis::searchShortestLine(state).stubSusceptance);
    t.Zo = 50;
    const auto first = mivok::synthesis::solveInputStub(state);
    const auto count = d.solutionCount;
    record(3, true, true, first.stubSusceptance);
    const auto larger = mivok::synthesis::showLargerBoSolution(state);
    if (count == 2) {
        record(4, true, true, larger.stubSusceptance);
    }
    return out;
}

int indexOf(int circuit) {
    switch (circuit) {
    case 10: return 0;
    case 21: return 1;
    case 22: return 2;
    case 31: return 3;
    default: return 4;
    }
}

void check(const GridCase& g, Counts& counts, std::vector<std::string>& listed) {
    DesignCase c;
    const auto [ip, iq] = valuesOf(g.inputFormat, g.input, g.hertz);
    const auto [lp, lq] = valuesOf(g.loadFormat, g.load, g.hertz);
    const double inP = typed(ip), inQ = typed(iq), loadP = typed(lp), loadQ = typed(lq);
    const auto fmtIn = static_cast<mivok::model::TerminationFormat>(g.inputFormat);
    const auto fmtLoad = static_cast<mivok::model::TerminationFormat>(g.loadFormat);
    c.input = {fmtIn, static_cast<real>(inP), static_cast<real>(inQ)};
    c.inputTyped = {fmtIn, inP, inQ};
    c.loadTyped = {fmtLoad, loadP, loadQ};
    c.frequencyHz = static_cast<double>(g.hertz);
    mivok::model::toImmittance(static_cast<real>(loadP), static_cast<real>(loadQ), fmtLoad,
                               static_cast<real>(*c.frequencyHz / 1e9), c.loadImmittance);
    // The typed numbers as an outside checker reads them.
    const ext hertz = *c.frequencyHz;  // the frequency as typed
    const Z zd = impedanceOf(g.inputFormat, inP, inQ, hertz);
    const Z zl = impedanceOf(g.loadFormat, loadP, loadQ, hertz);
    const ext reflection = std::abs((zl - ext{50}) / (zl + ext{50}));
    char text[200];
    std::snprintf(text, sizeof text, "formats %d,%d input %.8g,%.8g load %.8g,%.8g f %.8g Hz",
                  g.inputFormat, g.loadFormat, inP, inQ, loadP, loadQ, *c.frequencyHz);
    const std::string name = text;

    const DesignOutcome o = runDesign(c);
    ++counts.cases;
    bool has[5] = {};
    ext startBo = 0;  // what circuit 22 starts from: the length the circuits before it left
    for (const Design& d : o.designs) {
        has[indexOf(d.circuit)] = true;
        if (d.circuit == 10 || d.circuit == 21) {
            startBo = d.bo;
        }
        ++counts.designs;
        ASSERT_TRUE(d.mismatch) << name;
        const ext gamma = mismatchOf(inputOf(d.zo, d.bo, d.stub.has_value(), d.stub && d.stub->open,
                                             d.stub && d.stub->atInput, d.stub ? d.stub->zs : 0,
                                             d.stub ? d.stub->bs : 0, zl),
                                     zd);
        const bool warned = *d.mismatch > mismatchWarning;
        counts.warnings += warned ? 1 : 0;
        // The warning's honesty, one assertion per design: within 0.1 % of the threshold the two
        // models may round either way.
        if (std::fabs(gamma - 1e-6L) > 1e-9L) {
            EXPECT_EQ(warned, gamma > 1e-6L)
                << name << " circuit " << d.circuit << " |Gamma| " << static_cast<double>(gamma)
                << " the command's " << *d.mismatch;
        } else {
            ++counts.borderline;
        }
        const bool inRange = d.zo >= 1e-3 && d.zo <= 1e7 && (!d.stub || d.stub->zs >= 1e-3);
        if (reflection <= 1 - 1e-9L && inRange) {
            ++counts.exactRuleChecked;
            counts.worstExact = std::max(counts.worstExact, gamma);
            EXPECT_LE(gamma, 1e-9L) << name << " circuit " << d.circuit;
        }
    }
    // Every "no solution" against the circuit's own condition.
    for (const NoSolution& n : o.noSolution) {
        ++counts.noSolution;
        bool exists = false;
        const Z yl = ext{1} / zl;
        switch (n.circuit) {
        case 10: {
            const ext Ri = zd.real(), RL = zl.real();
            const ext T = (RL * std::norm(zd) - Ri * std::norm(zl)) / (Ri - RL);
            if (T > 0 && T <= 1e14L) {
                const ext zo = std::sqrt(T);
                for (const ext bo :
                     {std::atan((Ri - RL) / (Ri * zl.imag() + RL * zd.imag()) * zo) * 180 / pi,
                      ext{90}}) {
                    const ext folded = bo < 0 ? bo + 180 : bo;
                    exists = exists || mismatchOf(inputOf(zo, folded, false, true, false, 0, 0, zl),
                                                  zd) < 1e-6L;
                }
            }
            break;
        }
        case 21: {
            const ext Rp = 1 / yl.real();
            const ext Ri = zd.real();
            const ext T = (std::norm(zd) - Ri * Rp) / (Ri / Rp - 1);
            const Z tuned{Rp, 0};
            // A line within 1e-3 to 1e7 Ohm (a load within rounding of lossless asks for more).
            if (T > 0 && T <= 1e14L) {
                const ext zo = std::sqrt(T);
                for (const ext bo :
                     {std::atan((Ri - Rp) / Rp * zo / zd.imag()) * 180 / pi, ext{90}}) {
                    const ext folded = bo < 0 ? bo + 180 : bo;
                    exists = exists ||
                             mismatchOf(inputOf(zo, folded, false, true, false, 0, 0, tuned), zd) <
                                 1e-6L;
                }
            }
            exists = exists || mismatchOf(tuned, zd) < 1e-6L;
            break;
        }
        case 22: exists = shorterLineExists(zd, zl, startBo, 15, 150); break;
        default: exists = conductanceReachable(zd, zl, 50) && n.circuit == 31; break;
        }
        // A reachable conductance with a single root leaves circuit 32 without a second one.
        if (n.circuit == 32 && has[3]) {
            exists = false;
        }
        EXPECT_FALSE(exists) << name << " circuit " << n.circuit << ": " << n.reason;
        counts.noSolutionConfirmed += exists ? 0 : 1;
    }
    // The dialogue's single precision against the command's double.
    const FloatResult single = dialogueDesigns(c, zd, zl);
    for (int k = 0; k < 5; ++k) {
        if (single.has[k] == has[k]) {
            continue;
        }
        ++counts.disagreements;
        const char* circuits[] = {"10", "21", "22", "31", "32"};
        char line[400];
        std::snprintf(line, sizeof line, "%s circuit %s: command %s, dialogue %s (|Gamma| %.3g)",
                      name.c_str(), circuits[k], has[k] ? "design" : "no solution",
                      single.has[k] ? "design" : "no solution",
                      static_cast<double>(single.worst[k]));
        listed.emplace_back(line);
        if (single.has[k]) {
            // Where only the dialogue has a design, it misses.
            EXPECT_GT(single.worst[k], 1e-6L) << line;
        }
    }
}

TEST(DesignProperty, EveryDesignGivesTheTypedInputAndItsWarningIsHonest) {
    std::mt19937_64 random(20261225);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto logUniform = [&](ext low, ext high) {
        return low * std::pow(high / low, ext(unit(random)));
    };
    const auto ordinary = [&] { return Z{logUniform(1, 1000), ext(2000 * unit(random) - 1000)}; };
    const auto desired = [&] { return Z{logUniform(5, 300), ext(600 * unit(random) - 300)}; };
    std::vector<GridCase> grid;
    // 40 cases in each of the 64 pairs of formats, 1 kHz to 50 GHz.
    for (int in = 1; in <= 8; ++in) {
        for (int load = 1; load <= 8; ++load) {
            for (int n = 0; n < 40; ++n) {
                grid.push_back({in, load, logUniform(1e3, 50e9), desired(), ordinary()});
            }
        }
    }
    // 600 loads within 1e-3 to 1e-6 of lossless, in all eight formats on either side.
    for (int n = 0; n < 600; ++n) {
        const ext rho = 1 - logUniform(1e-6L, 1e-3L);
        // A quarter of them near an open (within a degree of 0), where |1 - S11| is small.
        const ext angle =
            n % 4 == 0 ? ext(pi / 90 * (unit(random) - 0.5)) : ext(2 * pi * unit(random) - pi);
        const Z gamma = std::polar(rho, angle);
        const Z load = ext{50} * (ext{1} + gamma) / (ext{1} - gamma);
        grid.push_back({1 + n % 8, 1 + (n / 8) % 8, logUniform(1e3, 50e9), desired(), load});
    }
    // And 64 beyond what double storage resolves (1e-10 to 1e-13 of lossless), where warnings
    // are due.
    for (int n = 0; n < 64; ++n) {
        const ext rho = 1 - logUniform(1e-13L, 1e-10L);
        const Z gamma = std::polar(rho, ext(2 * pi * unit(random) - pi));
        const Z load = ext{50} * (ext{1} + gamma) / (ext{1} - gamma);
        grid.push_back({1 + n % 8, 1 + n / 8, logUniform(1e3, 50e9), desired(), load});
    }
    Counts counts;
    std::vector<std::string> listed;
    for (const GridCase& g : grid) {
        check(g, counts, listed);
    }
    std::printf(
        "%d cases, %d designs, %d with a warning (%d within 0.1 %% of the threshold); the exact "
        "rule on %d designs, worst |Gamma| %.3g; %d \"no solution\", %d confirmed\n",
        counts.cases, counts.designs, counts.warnings, counts.borderline, counts.exactRuleChecked,
        static_cast<double>(counts.worstExact), counts.noSolution, counts.noSolutionConfirmed);
    std::printf("%d circuits where the dialogue and the command disagree:\n", counts.disagreements);
    for (const std::string& line : listed) {
        std::printf("  %s\n", line.c_str());
    }
    EXPECT_EQ(counts.cases, 64 * 40 + 600 + 64);
}

}  // namespace
