#include "optimise/design.h"

#include <cmath>

namespace mivok::optimise {

std::string topologyName(Topology topology, int sections) {
    switch (topology) {
    case Topology::line: return "line";
    case Topology::stubAtLoad: return "stub-at-load";
    case Topology::shortestLine: return "shortest-line";
    case Topology::stubAtInput: return "stub-at-input";
    case Topology::doubleStub: return "double-stub";
    case Topology::steppedLine: return "stepped-line";
    case Topology::binomial: return "binomial-" + std::to_string(sections);
    case Topology::chebyshev: return "chebyshev-" + std::to_string(sections);
    }
    return "line";
}

std::vector<double> outsideLimits(const Cascade& cascade, const Limits& limits) {
    std::vector<double> out;
    for (const Element& e : cascade.elements) {
        if (!(e.zo >= limits.zoMin && e.zo <= limits.zoMax)) {
            out.push_back(e.zo);
        }
    }
    return out;
}

namespace {

// A step of a power of ten below 1 (0.1, 0.01) gives the double nearest the printed decimal
// (57.4, not 57.400000000000006): the whole number of steps divided by the steps per unit.
double toStep(double x, double step) {
    if (!(step > 0)) {
        return x;
    }
    const double perUnit = std::round(1 / step);
    if (step < 1 && std::abs(perUnit * step - 1) < 1e-12) {
        return std::round(x * perUnit) / perUnit;
    }
    return std::round(x / step) * step;
}

}  // namespace

Cascade rounded(const Cascade& cascade, const Resolution& resolution, const Limits& limits) {
    Cascade out{cascade.f0Hz, {}};
    for (const Element& e : cascade.elements) {
        Element r = e;
        r.zo = toStep(e.zo, resolution.ohm);
        // Rounding may take a value on a limit just past it: the nearest step inside instead.
        if (e.zo >= limits.zoMin && r.zo < limits.zoMin) {
            r.zo += resolution.ohm;
        }
        if (e.zo <= limits.zoMax && r.zo > limits.zoMax) {
            r.zo -= resolution.ohm;
        }
        // A length that rounds up onto the limit takes the last step below it (180 degrees is
        // not 0 away from f0).
        r.deg = std::max(0.0, toStep(e.deg, resolution.deg));
        if (r.deg >= limits.maxDeg) {
            r.deg = toStep(limits.maxDeg - resolution.deg, resolution.deg);
        }
        // A line or an open stub of no length is nothing.
        if (r.kind != ElementKind::shortedStub && r.deg == 0) {
            continue;
        }
        out.elements.push_back(r);
    }
    return out;
}

}  // namespace mivok::optimise
