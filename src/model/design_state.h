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

struct TransformerBlock {
    real degPerRad = degPerRadR;  // 57.29578 as stored, never changed
    int16 firstValueRow = 17;     // synthesis drawing: rowFromBottom of the first value block
    int16 secondValueRow = 9;     // and of the second
    real Zo = 0;                  // cascade line, Ohm
    real bo = 0;                  // cascade line, degrees
    real bsShorted = 0;           // stub length if shorted, degrees
    real bsOpen = 0;              // stub length if open, degrees
};

// What circuit 31 computed, kept apart from the fields that the analysis reuses, so that its
// larger-bo screen shows circuit 31's second solution whatever ran in between.
struct InputStubSolution {
    int16 solutionCount = 0;  // 0 none, 1 unique, 2 two lengths
    real Zo = 0;              // the line impedance the user gave
    real s = 0;               // magnitude of the line's input susceptance at conductance Gi
    real Bi = 0;              // the desired input susceptance the stubs complete
    real boPlus = 0;          // length of the root at which the line shows +s
    real boMinus = 0;         // length of the root at which the line shows -s
    real stubB = 0;           // the signed value shown on the first screen (stub = Bi + stubB)
    real bo = 0;              // the length shown on the first screen
    real largerStubB = 0;     // the same for the larger-bo screen
};

struct DialogueVariables {
    int16 menuAnswer = 0;
    int16 synthCircuit = 0;  // 10, 21, 22, 31, 32, or the review answer as typed
    int16 solutionCount = 0;
    Immittance inputImmittance;
    Immittance loadImmittance;
    real Zs = 0;  // stub impedance, shared by synthesis and analysis
    real Zomin = 0;
    real Zomax = 0;
    real boPlus = 0;
    real boMinus = 0;
    real stubB = 0;
    int16 newParameters = 0;
    int16 analysisCircuit = 0;
    int16 stubKind = 0;
    int16 analysisMode = 0;
    int16 circuitClass = 0;
    int16 generatorFormat = 0;
    real bsInUse = 0;
    std::array<real, 2> analysisValues{};
    InputStubSolution circuit31;
};

struct DesignState {
    TerminationsBlock terminations;
    FrequencyBlock frequency;
    TransformerBlock transformer;
    FormatLabelTable formatLabels;
    DialogueVariables dialogue;
};

}  // namespace mivok::model
