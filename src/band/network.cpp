#include "band/network.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "band/cascade.h"
#include "band/steps.h"

namespace mivok::band {

namespace {

using namespace steps;
constexpr Complex j{0, 1};

double omega(double fHz) { return 2 * std::numbers::pi * fHz; }

// The electrical angle in radians at f of a length given in degrees at f0.
double angle(double degreesAtF0, double fHz, double f0Hz) {
    return degreesAtF0 * (fHz / f0Hz) * (std::numbers::pi / 180);
}

PortState fromImpedance(Complex z) {
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) {
        if (std::isnan(z.real()) || std::isnan(z.imag())) {
            return {Complex{nan, nan}, Complex{nan, nan}};
        }
        return {Complex{1, 0}, Complex{0, 0}};
    }
    return {z, Complex{1, 0}};
}

// A 2 x 2 chain matrix up to the factor k: the true matrix is m / k.
struct Chain {
    Complex a, b, c, d;
    Complex k{1, 0};
};

Chain operator*(const Chain& x, const Chain& y) {
    Chain r{x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
            x.c * y.b + x.d * y.d, x.k * y.k};
    const double m = std::max({std::abs(r.a), std::abs(r.b), std::abs(r.c), std::abs(r.d)});
    if (m > 0 && std::isfinite(m)) {
        r.a /= m;
        r.b /= m;
        r.c /= m;
        r.d /= m;
        r.k /= m;
    }
    return r;
}

Chain lineChain(const Line& line, double fHz, double f0Hz) {
    const double theta = angle(line.bo, fHz, f0Hz);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    return {c, j * line.zo * s, j * s / line.zo, c};
}

// A shunt admittance i / v as the chain matrix [[1, 0], [i / v, 1]] times v.
Chain shuntChain(const PortState& s) { return {s.v, 0, s.i, s.v, s.v}; }

// The design with every constant that does not depend on f worked out once, for sweeps.
class Evaluator {
public:
    explicit Evaluator(const Design& d)
        : design_(d),
          lumped_(d.load.lumped()),
          kind_(d.load.kind()),
          r_(d.load.resistance()),
          x_(d.load.element()) {
        const Transformer& t = d.transformer;
        lineRadPerHz_ = t.line.bo * (std::numbers::pi / 180) / t.f0Hz;
        zo_ = t.line.zo;
        yo_ = 1 / t.line.zo;
        if (t.stub) {
            stub_ = t.stub->at == StubAt::load ? 1 : 2;
            open_ = t.stub->kind == StubKind::open;
            stubRadPerHz_ = t.stub->bs * (std::numbers::pi / 180) / t.f0Hz;
            zs_ = t.stub->zs;
            ys_ = 1 / t.stub->zs;
        }
    }

    PortState at(double fHz) const {
        PortState s = lumped_ ? lumpedState(kind_, r_, x_, omega(fHz)) : design_.load.at(fHz);
        if (stub_ == 1) {
            s = parallelStep(s, stubAt(fHz));
        }
        const double theta = lineRadPerHz_ * fHz;
        s = lineStep(s, std::cos(theta), std::sin(theta), zo_, yo_);
        if (stub_ == 2) {
            s = parallelStep(s, stubAt(fHz));
        }
        return s;
    }

private:
    [[gnu::always_inline]] PortState stubAt(double fHz) const {
        const double theta = stubRadPerHz_ * fHz;
        return stubStep(open_, std::cos(theta), std::sin(theta), zs_, ys_);
    }

    const Design& design_;
    bool lumped_;
    Load::Kind kind_;
    double r_, x_;
    double lineRadPerHz_ = 0, zo_ = 0, yo_ = 0;
    int stub_ = 0;  // 0 none, 1 at the load, 2 at the input
    bool open_ = false;
    double stubRadPerHz_ = 0, zs_ = 0, ys_ = 0;
};

}  // namespace

PortState throughLine(const PortState& s, const Line& line, double fHz, double f0Hz) {
    const double theta = angle(line.bo, fHz, f0Hz);
    return lineStep(s, std::cos(theta), std::sin(theta), line.zo, 1 / line.zo);
}

PortState stubInput(const Stub& stub, double fHz, double f0Hz) {
    const double theta = angle(stub.bs, fHz, f0Hz);
    return stubStep(stub.kind == StubKind::open, std::cos(theta), std::sin(theta), stub.zs,
                    1 / stub.zs);
}

PortState inParallel(const PortState& a, const PortState& b) { return parallelStep(a, b); }

Load Load::seriesCircuit(Complex zAtF0, double f0Hz) {
    Load load;
    load.r_ = zAtF0.real();
    const double x = zAtF0.imag();
    const double w0 = omega(f0Hz);
    if (x > 0) {
        load.kind_ = Kind::seriesInductor;
        load.element_ = x / w0;
    } else if (x < 0) {
        load.kind_ = Kind::seriesCapacitor;
        load.element_ = -1 / (w0 * x);
    }
    return load;
}

Load Load::parallelRC(double rp, double cp) { return lumped(Kind::parallelCapacitor, rp, cp); }

Load Load::seriesRL(double rs, double ls) { return lumped(Kind::seriesInductor, rs, ls); }

Load Load::lumped(Kind kind, double r, double element) {
    Load load;
    load.kind_ = kind;
    load.r_ = r;
    load.element_ = element;
    return load;
}

Load Load::tabulated(std::vector<LoadPoint> points) {
    if (points.empty()) {
        return tabulated([](double) { return Complex{nan, nan}; }, nan, nan);
    }
    const double low = points.front().fHz;
    const double high = points.back().fHz;
    auto at = [points = std::move(points)](double f) {
        auto above = std::lower_bound(points.begin(), points.end(), f,
                                      [](const LoadPoint& p, double g) { return p.fHz < g; });
        if (above == points.end()) {
            return Complex{nan, nan};
        }
        if (above->fHz == f) {
            return above->z;
        }
        if (above == points.begin()) {
            return Complex{nan, nan};
        }
        const LoadPoint& below = *(above - 1);
        const double t = (f - below.fHz) / (above->fHz - below.fHz);
        return below.z + t * (above->z - below.z);
    };
    return tabulated(std::move(at), low, high);
}

Load Load::tabulated(std::function<Complex(double)> impedanceAt, double lowHz, double highHz) {
    Load load;
    load.kind_ = Kind::tabulated;
    load.table_ = std::move(impedanceAt);
    load.low_ = lowHz;
    load.high_ = highHz;
    return load;
}

std::optional<std::pair<double, double>> Load::range() const {
    if (lumped()) {
        return std::nullopt;
    }
    return std::pair{low_, high_};
}

PortState Load::at(double fHz) const {
    if (kind_ != Kind::tabulated) {
        return lumpedState(kind_, r_, element_, omega(fHz));
    }
    if (!(fHz >= low_ && fHz <= high_)) {
        return {Complex{nan, nan}, Complex{nan, nan}};
    }
    return fromImpedance(table_(fHz));
}

Complex Load::impedance(double fHz) const { return impedanceOf(at(fHz)); }

double designF0Hz(const Design& design) {
    return design.cascade ? design.cascade->f0Hz : design.transformer.f0Hz;
}

Cascade cascadeOf(const Transformer& t) {
    Cascade c{t.f0Hz, {Element{ElementKind::line, t.line.zo, t.line.bo}}};
    if (t.stub) {
        const ElementKind kind =
            t.stub->kind == StubKind::open ? ElementKind::openStub : ElementKind::shortedStub;
        const Element stub{kind, t.stub->zs, t.stub->bs};
        if (t.stub->at == StubAt::input) {
            c.elements.insert(c.elements.begin(), stub);
        } else {
            c.elements.push_back(stub);
        }
    }
    return c;
}

PortState inputState(const Design& design, double fHz) {
    if (design.cascade) {
        return cascadeState(*design.cascade, design.load, fHz);
    }
    return Evaluator(design).at(fHz);
}

Complex inputImpedance(const Design& design, double fHz) {
    return impedanceOf(inputState(design, fHz));
}

std::optional<double> mismatchOf(const PortState& state, Complex zd) {
    return mismatchAgainst(state, zd);
}

Response respond(const Design& design, double fHz) {
    Response r;
    fillResponse(r, inputState(design, fHz), fHz, design.desiredInput);
    return r;
}

std::vector<Response> respond(const Design& design, const std::vector<double>& frequencies) {
    std::vector<Response> out(frequencies.size());
    if (design.cascade) {
        for (std::size_t k = 0; k < frequencies.size(); ++k) {
            fillResponse(out[k], cascadeState(*design.cascade, design.load, frequencies[k]),
                         frequencies[k], design.desiredInput);
        }
        return out;
    }
    const Evaluator e(design);
    for (std::size_t k = 0; k < frequencies.size(); ++k) {
        fillResponse(out[k], e.at(frequencies[k]), frequencies[k], design.desiredInput);
    }
    return out;
}

SParameters transformerS(const Transformer& transformer, double fHz, double referenceOhm) {
    Chain m = lineChain(transformer.line, fHz, transformer.f0Hz);
    if (transformer.stub) {
        const Chain shunt = shuntChain(stubInput(*transformer.stub, fHz, transformer.f0Hz));
        m = transformer.stub->at == StubAt::load ? m * shunt : shunt * m;
    }
    const double r0 = referenceOhm;
    const Complex delta = m.a + m.b / r0 + m.c * r0 + m.d;
    SParameters s;
    s.s11 = (m.a + m.b / r0 - m.c * r0 - m.d) / delta;
    s.s22 = (-m.a + m.b / r0 - m.c * r0 + m.d) / delta;
    s.s21 = 2.0 * m.k / delta;
    s.s12 = s.s21;
    return s;
}

SParameters designS(const Design& design, double fHz, double referenceOhm) {
    if (design.cascade) {
        return cascadeS(*design.cascade, fHz, referenceOhm);
    }
    return transformerS(design.transformer, fHz, referenceOhm);
}

Complex inputReflection(const Design& design, double fHz, double referenceOhm) {
    const PortState s = inputState(design, fHz);
    return (s.v - referenceOhm * s.i) / (s.v + referenceOhm * s.i);
}

}  // namespace mivok::band
