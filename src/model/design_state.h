#pragma once
// The one state of a run, created in main with its initial values and handed down by
// reference. Every field starts at 0 except degPerRad, firstValueRow, secondValueRow and the
// label table. Nothing resets it as a whole: each station sets what it sets.

#include <array>

#include "model/immittance.h"
#include "model/real.h"

namespace mivok::model {

// The formats and the frequency with which a synthesis's input and load were typed and
// converted. A later start with other formats leaves them, so that a synthesis continued on the
// same terminations restates them as they were entered.
struct EnteredWith {
    TerminationFormat inputFormat = 0;
    TerminationFormat loadFormat = 0;
    real frequencyGHz = 0;
};

struct TerminationsBlock {
    TerminationFormat inputFormat = 0;  // desired input (synthesis), measured input (analysis 2)
    TerminationFormat loadFormat = 0;   // given load (synthesis, analysis 1)
    std::array<real, 2> inputValues{};  // as typed, in entered.inputFormat
    std::array<real, 2> loadValues{};   // as typed, in entered.loadFormat
    EnteredWith entered;
};

struct FrequencyBlock {
    real frequencyGHz = 0;
};

// The blocks that the solvers read and write are templates over the storage type S: the
// dialogue's state stores reals (DesignState); the commands compute their designs in a state that
// stores doubles, with the same solvers.
template <typename S>
struct BasicTransformerBlock {
    S degPerRad = Stored<S>::degPerRad;  // 57.29578 as stored (reals), never changed
    int16 firstValueRow = 17;  // synthesis drawing: rowFromBottom of the first value block
    int16 secondValueRow = 9;  // and of the second
    S Zo = 0;                  // cascade line, Ohm
    S bo = 0;                  // cascade line, degrees
    S bsShorted = 0;           // stub length if shorted, degrees
    S bsOpen = 0;              // stub length if open, degrees
};
using TransformerBlock = BasicTransformerBlock<real>;

// What circuit 31 computed, kept apart from the fields that the analysis reuses, so that its
// larger-bo screen shows circuit 31's second solution whatever ran in between.
template <typename S>
struct BasicInputStubSolution {
    int16 solutionCount = 0;  // 0 none, 1 unique, 2 two lengths
    S Zo = 0;                 // the line impedance the user gave
    S s = 0;                  // magnitude of the line's input susceptance at conductance Gi
    S Bi = 0;                 // the desired input susceptance the stubs complete
    S boPlus = 0;             // length of the root at which the line shows +s
    S boMinus = 0;            // length of the root at which the line shows -s
    S stubB = 0;              // the signed value shown on the first screen (stub = Bi + stubB)
    S bo = 0;                 // the length shown on the first screen
    S largerStubB = 0;        // the same for the larger-bo screen
};
using InputStubSolution = BasicInputStubSolution<real>;

template <typename S>
struct BasicDialogueVariables {
    int16 menuAnswer = 0;
    int16 synthCircuit = 0;  // 10, 21, 22, 31, 32, or the review answer as typed
    int16 solutionCount = 0;
    BasicImmittance<S> inputImmittance;
    BasicImmittance<S> loadImmittance;
    S Zs = 0;  // stub impedance, shared by synthesis and analysis
    S Zomin = 0;
    S Zomax = 0;
    S boPlus = 0;
    S boMinus = 0;
    S stubB = 0;
    int16 newParameters = 0;
    int16 analysisCircuit = 0;
    int16 stubKind = 0;
    int16 analysisMode = 0;
    int16 circuitClass = 0;
    int16 generatorFormat = 0;
    real bsInUse = 0;
    std::array<real, 2> analysisValues{};
    BasicInputStubSolution<S> circuit31;
};
using DialogueVariables = BasicDialogueVariables<real>;

template <typename S>
struct BasicDesignState {
    TerminationsBlock terminations;
    FrequencyBlock frequency;
    BasicTransformerBlock<S> transformer;
    FormatLabelTable formatLabels;
    BasicDialogueVariables<S> dialogue;
};
using DesignState = BasicDesignState<real>;

}  // namespace mivok::model
