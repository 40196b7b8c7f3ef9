#include "media/design.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mivok::media {

namespace {

constexpr double pi = std::numbers::pi;
constexpr int scanSteps = 720;

Complex admittance(const Port& p) { return p.i / p.v; }

Complex lineAdmittance(const InputStubProblem& q, const Propagation& line, double l) {
    return admittance(throughLine(line, l, Port::impedance(q.zLoad)));
}

Complex stubAdmittance(const Propagation& stub, StubEnd end, double l) {
    return admittance(stubInput(stub, l, end));
}

double mismatch(Complex zin, Complex zd) {
    return std::abs(zin - zd) / std::abs(zin + std::conj(zd));
}

// The stub length of the lossless stub whose susceptance is b.
double losslessStubLength(const Propagation& stub, StubEnd end, double b) {
    const double beta = stub.gamma.imag();
    const double zs = stub.zo.real();
    double x = std::atan(b * zs);
    if (end == StubEnd::shorted) {
        x += pi / 2;
    }
    x = std::fmod(x, pi);
    if (x < 0) {
        x += pi;
    }
    return x / beta;
}

// Newton's method on Yin(l1, l2) = Yd. Each admittance of a line's input follows
// dY/dl = gamma (1/Zo - Zo Y^2), which gives the Jacobian exactly.
bool refine(const InputStubProblem& q, double& l1, double& l2) {
    const Complex yd = 1.0 / q.zDesired;
    const double halfWave = pi / q.line.gamma.imag();
    for (int i = 0; i < 100; ++i) {
        const Complex yl = lineAdmittance(q, q.line, l1);
        const Complex ys = stubAdmittance(q.stub, q.stubEnd, l2);
        const Complex r = yl + ys - yd;
        if (!std::isfinite(r.real()) || !std::isfinite(r.imag())) {
            return false;
        }
        if (std::abs(r) <= 1e-15 * std::abs(yd)) {
            return true;
        }
        const Complex j1 = q.line.gamma * (1.0 / q.line.zo - q.line.zo * yl * yl);
        const Complex j2 = q.stub.gamma * (1.0 / q.stub.zo - q.stub.zo * ys * ys);
        const double det = j1.real() * j2.imag() - j2.real() * j1.imag();
        if (det == 0 || !std::isfinite(det)) {
            return false;
        }
        double d1 = (r.real() * j2.imag() - j2.real() * r.imag()) / det;
        double d2 = (j1.real() * r.imag() - r.real() * j1.imag()) / det;
        // A step longer than an eighth of a wavelength leaves the root's neighbourhood.
        const double limit = halfWave / 4;
        const double longest = std::max(std::fabs(d1), std::fabs(d2));
        if (longest > limit) {
            d1 *= limit / longest;
            d2 *= limit / longest;
        }
        l1 -= d1;
        l2 -= d2;
    }
    const Complex r = lineAdmittance(q, q.line, l1) + stubAdmittance(q.stub, q.stubEnd, l2) - yd;
    return std::abs(r) <= 1e-12 * std::abs(yd);
}

}  // namespace

Complex inputStubInput(const InputStubProblem& q, double lineLength, double stubLength) {
    const Port line = throughLine(q.line, lineLength, Port::impedance(q.zLoad));
    const Port all = inParallel(line, stubInput(q.stub, stubLength, q.stubEnd));
    return all.v / all.i;
}

std::vector<InputStubSolution> solveInputStub(const InputStubProblem& q) {
    std::vector<InputStubSolution> out;
    const Propagation line = lossless(q.line);
    const Propagation stub = lossless(q.stub);
    if (!(line.gamma.imag() > 0) || !(stub.gamma.imag() > 0)) {
        return out;
    }
    const double gd = (1.0 / q.zDesired).real();
    const double bd = (1.0 / q.zDesired).imag();
    const double halfWave = pi / line.gamma.imag();
    // The lossless line's conductance as it is lengthened: each crossing of Gd is a start.
    const auto excess = [&](double l) { return lineAdmittance(q, line, l).real() - gd; };
    double previous = excess(0);
    for (int k = 1; k <= scanSteps; ++k) {
        const double at = halfWave * k / scanSteps;
        const double here = excess(at);
        if ((previous < 0) != (here < 0) || here == 0) {
            double lo = halfWave * (k - 1) / scanSteps;
            double hi = at;
            for (int i = 0; i < 80; ++i) {
                const double mid = (lo + hi) / 2;
                if ((excess(mid) < 0) == (excess(lo) < 0)) {
                    lo = mid;
                } else {
                    hi = mid;
                }
            }
            double l1 = (lo + hi) / 2;
            const double bl = lineAdmittance(q, line, l1).imag();
            double l2 = losslessStubLength(stub, q.stubEnd, bd - bl);
            if (refine(q, l1, l2) && l1 >= 0 && l2 >= 0) {
                const Complex zin = inputStubInput(q, l1, l2);
                out.push_back({l1, l2, zin, mismatch(zin, q.zDesired)});
            }
        }
        previous = here;
    }
    std::sort(out.begin(), out.end(), [](const InputStubSolution& a, const InputStubSolution& b) {
        return a.lineLength < b.lineLength;
    });
    // Two starts that met at one root.
    out.erase(std::unique(out.begin(), out.end(),
                          [&](const InputStubSolution& a, const InputStubSolution& b) {
                              return std::fabs(a.lineLength - b.lineLength) < 1e-9 * halfWave &&
                                     std::fabs(a.stubLength - b.stubLength) < 1e-9 * halfWave;
                          }),
              out.end());
    return out;
}

}  // namespace mivok::media
