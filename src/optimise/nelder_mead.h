#pragma once
// A small deterministic minimiser: the Nelder-Mead simplex, without randomness, so that the same
// start gives the same result on every run and thread.

#include <cstddef>
#include <functional>
#include <vector>

namespace mivok::optimise {

struct Minimum {
    std::vector<double> x;
    double value = 0;
    std::size_t evaluations = 0;
};

// Minimises f from x0 with an initial simplex of x0 and x0 + step along each axis; stops after
// maxEvaluations or when the values of the simplex agree to `tolerance`. A NaN value counts as
// worse than any number.
Minimum nelderMead(const std::function<double(const std::vector<double>&)>& f,
                   const std::vector<double>& x0, double step, std::size_t maxEvaluations,
                   double tolerance = 1e-9);

// A deterministic stream of uniform numbers in [0, 1) (splitmix64), the same on every platform.
class Random {
public:
    explicit Random(unsigned long long seed) : state_(seed) {}
    double uniform();

private:
    unsigned long long state_;
};

}  // namespace mivok::optimise
