// The stored results of the five synthesis circuits for random terminations, one line a case
// with the bits of every stored value. Built natively and for the web, the two must print the
// same lines: the web build's long double is not the x87's 80-bit type, and this shows whether
// the results stored as float are the same all the same.
//
//   core_results [COUNT]     (default 100000)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/design_state.h"
#include "model/immittance.h"
#include "synthesis/solvers.h"

namespace {

using namespace mivok;

// splitmix64: the same numbers on every platform.
std::uint64_t nextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
}

// A float in [low, high) from 24 random bits, formed in float arithmetic alone.
float uniform(std::uint64_t& state, float low, float high) {
    const auto bits = static_cast<std::uint32_t>(nextRandom(state) >> 40U);
    const float unit = static_cast<float>(bits) / 16777216.0f;
    return low + (high - low) * unit;
}

void print(const float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::printf(" %08x", static_cast<unsigned>(bits));
}

// A result screen: the stub's susceptance, the foot message and the stub lengths shown.
void printScreen(const model::DesignState& state, const synthesis::StubScreen& screen) {
    print(screen.stubSusceptance);
    std::printf(" %d", static_cast<int>(screen.messageIndex));
    const synthesis::StubLengths lengths = synthesis::stubLengths(
        screen.stubSusceptance, state.dialogue.Zs, state.transformer.degPerRad);
    print(lengths.shorted);
    print(lengths.open);
}

void printTransformer(const model::DesignState& state) {
    print(state.transformer.Zo);
    print(state.transformer.bo);
    print(state.transformer.bsShorted);
    print(state.transformer.bsOpen);
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    std::uint64_t random = 25;
    for (long i = 0; i < count; ++i) {
        model::DesignState state;
        // Input and load as R and X (format 5), frequency 1 GHz.
        const float frequency = 1.0f;
        const model::TerminationFormat rx = 5;
        const float inputR = uniform(random, 1.0f, 200.0f);
        const float inputX = uniform(random, -200.0f, 200.0f);
        const float loadR = uniform(random, 1.0f, 200.0f);
        const float loadX = uniform(random, -200.0f, 200.0f);
        model::toImmittance(inputR, inputX, rx, frequency, state.dialogue.inputImmittance);
        model::toImmittance(loadR, loadX, rx, frequency, state.dialogue.loadImmittance);
        state.dialogue.Zs = uniform(random, 10.0f, 150.0f);
        const float lineZo = uniform(random, 10.0f, 150.0f);
        std::printf("%ld", i);

        synthesis::solveCascadeLine(state);
        printTransformer(state);
        printScreen(state, synthesis::solveLoadStub(state));
        printTransformer(state);
        synthesis::applyZoLimitDefaults(state);
        printScreen(state, synthesis::searchShortestLine(state));
        printTransformer(state);
        print(state.dialogue.stubB);
        state.transformer.Zo = lineZo;
        printScreen(state, synthesis::solveInputStub(state));
        printTransformer(state);
        printScreen(state, synthesis::showLargerBoSolution(state));
        printTransformer(state);
        std::printf(" %d\n", static_cast<int>(state.dialogue.circuit31.solutionCount));
    }
    return 0;
}
