#pragma once
// The input-stub transformer designed with its loss: a line from the load, then a stub in
// parallel at its input, both lines with loss, whose two lengths make the input the desired
// impedance. With a lossy stub the stub brings conductance too, so the two lengths are found
// together (a two-dimensional root find), started from the lossless design.

#include <vector>

#include "media/lossy.h"

namespace mivok::media {

struct InputStubProblem {
    Complex zLoad;     // what the transformer sees (a feed already included)
    Complex zDesired;  // the desired input impedance
    Propagation line;  // the cascade line at f0
    Propagation stub;  // the stub at f0
    StubEnd stubEnd = StubEnd::shorted;
};

struct InputStubSolution {
    double lineLength = 0;  // m
    double stubLength = 0;  // m
    Complex zin;            // the input reached
    double gamma = 0;       // |Zin - Zd| / |Zin + conj(Zd)|
};

// Up to two solutions with lengths in [0, half a wavelength) of each lossless line, the shorter
// line first (circuit 31, then 32). Empty when the line cannot bring the conductance to the
// desired one.
std::vector<InputStubSolution> solveInputStub(const InputStubProblem& q);

// The input of that transformer with the given lengths.
Complex inputStubInput(const InputStubProblem& q, double lineLength, double stubLength);

}  // namespace mivok::media
