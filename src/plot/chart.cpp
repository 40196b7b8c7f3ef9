#include "plot/chart.h"

#include <cmath>
#include <cstddef>
#include <numbers>

#include "band/cascade.h"

namespace mivok::plot {

namespace {

constexpr Complex j{0, 1};

// The move of a shunt susceptance from 0 to the stub's: the susceptance B = tan(phi) R0 / R0 is
// walked in equal steps of phi, so that a stub of very large susceptance still reaches the short
// circuit in even steps.
std::vector<Complex> shuntStep(band::PortState& s, const band::Stub& stub, double r0, int n) {
    const double f0 = 1;  // lengths are taken at f0
    const band::PortState st = band::stubInput(stub, f0, f0);
    const double bEnd = st.v == Complex{0, 0} ? INFINITY : (st.i / st.v).imag();
    const double phiEnd = std::atan(bEnd * r0);
    std::vector<Complex> points;
    for (int k = 0; k <= n; ++k) {
        const double phi = phiEnd * k / n;
        // Add the admittance j tan(phi) / R0 as the port state (cos phi, j sin phi / R0).
        const band::PortState add{std::cos(phi), j * std::sin(phi) / r0};
        points.push_back(reflection(band::inParallel(s, add), r0));
    }
    s = band::inParallel(s, st);
    return points;
}

std::vector<Complex> lineStep(band::PortState& s, const band::Line& line, double r0, int n) {
    std::vector<Complex> points;
    const double f0 = 1;
    for (int k = 0; k <= n; ++k) {
        points.push_back(reflection(band::throughLine(s, {line.zo, line.bo * k / n}, f0, f0), r0));
    }
    s = band::throughLine(s, line, f0, f0);
    return points;
}

// The state at f0 at the input of the elements from `first` to the load.
band::PortState stateFrom(const band::Cascade& c, std::size_t first, const band::Load& load) {
    band::Cascade rest{c.f0Hz, {}};
    rest.elements.assign(c.elements.begin() + static_cast<std::ptrdiff_t>(first), c.elements.end());
    return band::cascadeState(rest, load, c.f0Hz);
}

// The path of a cascade, element by element from the load. A lossless element moves as the
// transformer's line and stub do; a line of a medium is walked along its own length (its loss
// draws the arc inward); a stub of a medium moves as the lossless stub of its nominal values,
// and the step then ends at the state the medium gives.
std::vector<std::vector<Complex>> cascadePath(const band::Cascade& c, const band::Load& load,
                                              double r0, int n) {
    band::PortState s = load.at(c.f0Hz);
    std::vector<std::vector<Complex>> runs;
    for (std::size_t k = c.elements.size(); k-- > 0;) {
        const band::Element& e = c.elements[k];
        if (e.kind != band::ElementKind::line) {
            const band::Stub stub{e.kind == band::ElementKind::openStub ? band::StubKind::open
                                                                        : band::StubKind::shorted,
                                  band::StubAt::load, e.zo, e.deg};
            runs.push_back(shuntStep(s, stub, r0, n));
        } else if (!e.physical) {
            runs.push_back(lineStep(s, {e.zo, e.deg}, r0, n));
        } else {
            band::Cascade part{c.f0Hz, {}};
            part.elements.assign(c.elements.begin() + static_cast<std::ptrdiff_t>(k),
                                 c.elements.end());
            std::vector<Complex> points;
            for (int step = 0; step <= n; ++step) {
                part.elements.front().physical->lengthM = e.physical->lengthM * step / n;
                points.push_back(reflection(band::cascadeState(part, load, c.f0Hz), r0));
            }
            runs.push_back(std::move(points));
        }
        if (e.physical) {
            s = stateFrom(c, k, load);
        }
    }
    return runs;
}

}  // namespace

Complex reflection(Complex z, double referenceOhm) {
    if (std::isinf(z.real()) || std::isinf(z.imag())) {
        return {1, 0};
    }
    return (z - referenceOhm) / (z + referenceOhm);
}

Complex reflection(const band::PortState& state, double referenceOhm) {
    return (state.v - referenceOhm * state.i) / (state.v + referenceOhm * state.i);
}

std::optional<Circle> mismatchCircle(Complex zd, double mismatch, double referenceOhm) {
    if (!(zd.real() > 0) || !(mismatch < 1) || !(mismatch >= 0)) {
        return std::nullopt;
    }
    // With Z = R0 (1 + G) / (1 - G) the mismatch is |a G + b| / |c G + d|; |.| = rho is the circle
    // A |G|^2 + 2 Re(G q) + C = 0.
    const double r0 = referenceOhm, rho2 = mismatch * mismatch;
    const Complex a = r0 + zd, b = r0 - zd, c = r0 - std::conj(zd), d = r0 + std::conj(zd);
    const double A = std::norm(a) - rho2 * std::norm(c);
    const Complex q = a * std::conj(b) - rho2 * c * std::conj(d);
    const double C = std::norm(b) - rho2 * std::norm(d);
    const Complex centre = -std::conj(q) / A;
    const double r2 = std::norm(q) / (A * A) - C / A;
    if (!(A > 0) || !(r2 >= 0)) {
        return std::nullopt;
    }
    return Circle{centre, std::sqrt(r2)};
}

std::vector<std::vector<Complex>> transformationPath(const band::Design& design,
                                                     double referenceOhm, int pointsPerStep) {
    if (design.cascade) {
        return cascadePath(*design.cascade, design.load, referenceOhm, pointsPerStep);
    }
    const band::Transformer& t = design.transformer;
    band::PortState s = design.load.at(t.f0Hz);
    std::vector<std::vector<Complex>> runs;
    const bool stubAtLoad = t.stub && t.stub->at == band::StubAt::load;
    if (stubAtLoad) {
        runs.push_back(shuntStep(s, *t.stub, referenceOhm, pointsPerStep));
    }
    runs.push_back(lineStep(s, t.line, referenceOhm, pointsPerStep));
    if (t.stub && !stubAtLoad) {
        runs.push_back(shuntStep(s, *t.stub, referenceOhm, pointsPerStep));
    }
    return runs;
}

}  // namespace mivok::plot
