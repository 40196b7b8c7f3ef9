// The bits of the program's numbers over a grid of cases: every conversion, line and stub
// operation, analysis and solver result, folded into one digest per family. The digests were
// taken from the code as it stood when each rounding point was still written as a cast, so
// that a change in how the precision rule is written (not in what it computes) keeps every bit.
// A digest that differs names its family; the test prints the digests it computed.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "model/analysis.h"
#include "model/design_state.h"
#include "model/display.h"
#include "model/immittance.h"
#include "model/line.h"
#include "synthesis/solvers.h"

namespace mivok::synthesis {
namespace {

using model::int16;
using model::real;

// FNV-1a over the bit patterns of the values, in order.
struct Digest {
    std::uint64_t hash = 14695981039346656037ULL;
    long count = 0;

    void add(std::uint32_t bits) {
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (bits >> (8 * byte)) & 0xFFU;
            hash *= 1099511628211ULL;
        }
        ++count;
    }
    void add(real value) { add(std::bit_cast<std::uint32_t>(value)); }
    void add(int16 value) { add(static_cast<std::uint32_t>(static_cast<std::uint16_t>(value))); }
    void add(bool value) { add(std::uint32_t{value ? 1U : 0U}); }
};

// The grid values come through a volatile, so that no compiler folds a case at build time.
std::vector<real> values(std::initializer_list<real> list) {
    std::vector<real> out;
    for (const real v : list) {
        volatile real through = v;
        const real read = through;
        out.push_back(read);
    }
    return out;
}

const std::vector<real>& typedValues() {
    static const std::vector<real> v =
        values({-20, -6.0206f, -0.04f, 0, 0.5f, 1, 3.1831f, 25, 50, 53.1301f, 100, 1e-30f, 1e6f});
    return v;
}

const std::vector<real>& angles() {
    static const std::vector<real> v =
        values({-180, -90, -53.1301f, -0.03f, 0, 30, 40, 45, 90, 135, 179.97f, 180, 270, 359});
    return v;
}

const std::vector<real>& admittances() {
    static const std::vector<real> v =
        values({-0.04f, -0.02f, -0.016f, 0, 1e-7f, 0.001f, 0.012f, 0.02f, 0.04f, 1e6f});
    return v;
}

Digest conversions() {
    Digest digest;
    for (const real f : values({0, 1, 2.45f})) {
        for (int16 format = 0; format <= 9; ++format) {
            for (const real p : typedValues()) {
                for (const real q : angles()) {
                    model::Immittance z;
                    model::toImmittance(p, q, format, f, z);
                    digest.add(z.R);
                    digest.add(z.X);
                    digest.add(z.M);
                    digest.add(z.G);
                    digest.add(z.B);
                    const model::Admittance y = model::toAdmittance(p, q, format, f);
                    digest.add(y.G);
                    digest.add(y.B);
                    digest.add(y.shorted);
                }
            }
            for (const real G : admittances()) {
                for (const real B : admittances()) {
                    real p = 0;
                    real q = 0;
                    model::toTermination(G, B, format, f, p, q);
                    digest.add(p);
                    digest.add(q);
                }
            }
            real p = 0;
            real q = 0;
            model::shortToTermination(format, p, q);
            digest.add(p);
            digest.add(q);
        }
    }
    for (const real y : typedValues()) {
        for (const real x : typedValues()) {
            digest.add(model::phaseAngle(y, x));
            digest.add(model::phaseAngle(-y, -x));
        }
    }
    for (const real a : angles()) {
        for (const int decimals : {1, 2}) {
            digest.add(model::shownInRange(a, -180, 180, decimals));
            digest.add(model::shownInRange(a, 180, 0, decimals));
            digest.add(model::shownInRange(-a - 180, -360, 0, decimals));
        }
    }
    return digest;
}

Digest lineAndStub() {
    Digest digest;
    for (const real Zo : values({0, 35, 50, 70.71f})) {
        for (const real bo : angles()) {
            for (const int16 direction : {int16{1}, int16{-1}}) {
                for (const real G : admittances()) {
                    for (const real B : admittances()) {
                        real G2 = 0;
                        real B2 = 0;
                        model::transformLine(G, B, G2, B2, direction, Zo, bo);
                        digest.add(G2);
                        digest.add(B2);
                        for (const bool shorted : {false, true}) {
                            const model::Admittance out =
                                model::carryThroughLine({G, B, shorted}, direction, Zo, bo);
                            digest.add(out.G);
                            digest.add(out.B);
                            digest.add(out.shorted);
                        }
                    }
                }
            }
            for (const real G1 : admittances()) {
                for (const real BL : values({-0.02f, 0, 0.02f})) {
                    real dB = 0;
                    real degrees = 0;
                    model::transmissionS21(G1, -G1, BL, Zo, bo, dB, degrees);
                    digest.add(dB);
                    digest.add(degrees);
                }
            }
        }
        for (const real bs : angles()) {
            for (const int16 kind : {int16{0}, int16{5}, int16{-3}}) {
                digest.add(model::stubSusceptance(Zo, bs, kind));
            }
        }
    }
    for (const real B : admittances()) {
        for (const real Zs : values({0, 50, 75})) {
            const StubLengths lengths = stubLengths(B, Zs, model::degPerRadR);
            digest.add(lengths.shorted);
            digest.add(lengths.open);
        }
    }
    return digest;
}

Digest analyses() {
    Digest digest;
    for (const int16 circuit : {int16{10}, int16{20}, int16{25}, int16{30}, int16{35}}) {
        for (const int16 mode : {int16{1}, int16{2}, int16{3}, int16{4}}) {
            for (const real bo : values({0, 45, 90, 135})) {
                for (const real p : values({0, 25, 50, 100})) {
                    for (const real q : values({-40, 0, 30})) {
                        model::DesignState state;
                        state.frequency.frequencyGHz = 1;
                        state.terminations.inputFormat = 3;
                        state.terminations.loadFormat = 5;
                        state.dialogue.generatorFormat = 1;
                        state.dialogue.analysisMode = mode;
                        state.dialogue.circuitClass = static_cast<int16>(circuit / 10);
                        state.dialogue.stubB =
                            model::stubSusceptance(50, 45, static_cast<int16>(circuit % 10));
                        state.transformer.Zo = 50;
                        state.transformer.bo = bo;
                        state.dialogue.analysisValues = {p, q};
                        const model::AnalysisResult r = model::computeAnalysis(state);
                        for (const real v : {r.first, r.second, r.s11dB, r.s11deg, r.s21dB,
                                             r.s21deg, r.s22dB, r.s22deg}) {
                            digest.add(v);
                        }
                    }
                }
            }
        }
    }
    return digest;
}

void addState(Digest& digest, const model::DesignState& state, const StubScreen& screen) {
    const auto& d = state.dialogue;
    digest.add(d.solutionCount);
    digest.add(state.transformer.Zo);
    digest.add(state.transformer.bo);
    digest.add(d.stubB);
    digest.add(d.boPlus);
    digest.add(d.boMinus);
    digest.add(screen.stubSusceptance);
    digest.add(screen.messageIndex);
}

Digest solvers() {
    Digest digest;
    std::vector<std::pair<real, real>> terminations;
    for (const real R : values({0, 25, 30, 50, 64, 100})) {
        for (const real X : values({-40, -32, 0, 30, 32, 40})) {
            terminations.emplace_back(R, X);
        }
    }
    for (const auto& [Ri, Xi] : terminations) {
        for (const auto& [RL, XL] : terminations) {
            model::DesignState state;
            model::toImmittance(Ri, Xi, 5, 1, state.dialogue.inputImmittance);
            model::toImmittance(RL, XL, 5, 1, state.dialogue.loadImmittance);
            solveCascadeLine(state);
            addState(digest, state, {});
            state.dialogue.Zs = 50;
            addState(digest, state, solveLoadStub(state));
            applyZoLimitDefaults(state);
            std::vector<ShortestLineTrial> trials;
            addState(digest, state, searchShortestLine(state, trials));
            for (const ShortestLineTrial& trial : trials) {
                digest.add(trial.B);
                digest.add(trial.Zo);
                digest.add(trial.bo);
            }
            for (const real Zo : values({0, 25, 50, 64, 100})) {
                state.transformer.Zo = Zo;
                addState(digest, state, solveInputStub(state));
                addState(digest, state, showLargerBoSolution(state));
            }
        }
    }
    return digest;
}

TEST(PrecisionGrid, EveryBitAsBefore) {
    struct Family {
        const char* name;
        Digest digest;
        std::uint64_t expected;
    };
    const Family families[] = {
        {"conversions", conversions(), 0x102092fb616ae1fcULL},
        {"line and stub", lineAndStub(), 0xb10903ebf44ba130ULL},
        {"analyses", analyses(), 0xedcf78a9ccb56419ULL},
        // Taken again when circuit 10 learnt that a numerator of rounding noise is no line, and
        // circuit 22 to search between its trials when none is accepted.
        {"solvers", solvers(), 0x4601205464519671ULL},
    };
    for (const Family& family : families) {
        SCOPED_TRACE(family.name);
        std::printf("%s: %ld values, digest 0x%016llx\n", family.name, family.digest.count,
                    static_cast<unsigned long long>(family.digest.hash));
        EXPECT_EQ(family.digest.hash, family.expected);
    }
}

}  // namespace
}  // namespace mivok::synthesis
