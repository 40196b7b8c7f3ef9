#include "band/network.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace mivok::band {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr Complex j{0, 1};

double omega(double fHz) { return 2 * std::numbers::pi * fHz; }

// The electrical angle in radians at f of a length given in degrees at f0.
double angle(double degreesAtF0, double fHz, double f0Hz) {
    return degreesAtF0 * (fHz / f0Hz) * (std::numbers::pi / 180);
}

// Brings a port state to a size where neither part overflows nor underflows.
PortState scaled(PortState s) {
    const double m = std::max(std::abs(s.v), std::abs(s.i));
    if (m > 0 && std::isfinite(m)) {
        s.v /= m;
        s.i /= m;
    }
    return s;
}

PortState fromImpedance(Complex z) {
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) {
        if (std::isnan(z.real()) || std::isnan(z.imag())) return {Complex{nan, nan}, Complex{nan, nan}};
        return {Complex{1, 0}, Complex{0, 0}};
    }
    return {z, Complex{1, 0}};
}

Complex impedanceOf(const PortState& s) {
    if (s.i == Complex{0, 0}) return s.v == Complex{0, 0} ? Complex{nan, nan} : Complex{inf, 0};
    return s.v / s.i;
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

}  // namespace

// The state at the input of a line terminated in `s`.
PortState throughLine(const PortState& s, const Line& line, double fHz, double f0Hz) {
    const double theta = angle(line.bo, fHz, f0Hz);
    const double c = std::cos(theta);
    const double sn = std::sin(theta);
    return scaled({c * s.v + j * line.zo * sn * s.i, j * sn / line.zo * s.v + c * s.i});
}

// The input of the stub itself, open or shorted at its far end.
PortState stubInput(const Stub& stub, double fHz, double f0Hz) {
    const double theta = angle(stub.bs, fHz, f0Hz);
    const double c = std::cos(theta);
    const double sn = std::sin(theta);
    if (stub.kind == StubKind::open) return scaled({c, j * sn / stub.zs});
    return scaled({j * stub.zs * sn, c});
}

// Two port states in parallel: the admittances i / v add.
PortState inParallel(const PortState& a, const PortState& b) {
    return scaled({a.v * b.v, a.i * b.v + b.i * a.v});
}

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
    if (points.empty()) return tabulated([](double) { return Complex{nan, nan}; }, nan, nan);
    const double low = points.front().fHz;
    const double high = points.back().fHz;
    auto at = [points = std::move(points)](double f) {
        auto above = std::lower_bound(points.begin(), points.end(), f,
                                      [](const LoadPoint& p, double g) { return p.fHz < g; });
        if (above == points.end()) return Complex{nan, nan};
        if (above->fHz == f) return above->z;
        if (above == points.begin()) return Complex{nan, nan};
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
    if (lumped()) return std::nullopt;
    return std::pair{low_, high_};
}

PortState Load::at(double fHz) const {
    const double w = omega(fHz);
    const bool openR = std::isinf(r_) && r_ > 0;
    switch (kind_) {
    case Kind::resistor:
        if (openR) return {Complex{1, 0}, Complex{0, 0}};
        return {Complex{r_, 0}, Complex{1, 0}};
    case Kind::seriesInductor:
        if (openR) return {Complex{1, 0}, Complex{0, 0}};
        return {Complex{r_, w * element_}, Complex{1, 0}};
    case Kind::seriesCapacitor:
        // Z = R + 1 / (j w C), times j w C.
        if (openR) return {Complex{1, 0}, Complex{0, 0}};
        return scaled({Complex{1, w * element_ * r_}, Complex{0, w * element_}});
    case Kind::parallelCapacitor:
        // Y = 1 / Rp + j w Cp, times Rp.
        if (openR) return scaled({Complex{1, 0}, Complex{0, w * element_}});
        return scaled({Complex{r_, 0}, Complex{1, w * element_ * r_}});
    case Kind::tabulated:
        if (!(fHz >= low_ && fHz <= high_)) return {Complex{nan, nan}, Complex{nan, nan}};
        return fromImpedance(table_(fHz));
    }
    return {Complex{nan, nan}, Complex{nan, nan}};
}

Complex Load::impedance(double fHz) const { return impedanceOf(at(fHz)); }

PortState inputState(const Design& design, double fHz) {
    const Transformer& t = design.transformer;
    PortState s = design.load.at(fHz);
    if (t.stub && t.stub->at == StubAt::load) s = inParallel(s, stubInput(*t.stub, fHz, t.f0Hz));
    s = throughLine(s, t.line, fHz, t.f0Hz);
    if (t.stub && t.stub->at == StubAt::input) s = inParallel(s, stubInput(*t.stub, fHz, t.f0Hz));
    return s;
}

Complex inputImpedance(const Design& design, double fHz) {
    return impedanceOf(inputState(design, fHz));
}

std::optional<double> mismatchOf(const PortState& state, Complex zd) {
    if (!(zd.real() > 0)) return std::nullopt;
    return std::abs(state.v - zd * state.i) / std::abs(state.v + std::conj(zd) * state.i);
}

Response respond(const Design& design, double fHz) {
    const PortState s = inputState(design, fHz);
    Response r;
    r.fHz = fHz;
    r.zin = impedanceOf(s);
    r.mismatch = mismatchOf(s, design.desiredInput);
    if (r.mismatch) {
        const double g = *r.mismatch;
        r.returnLossDb = -20 * std::log10(g);
        r.vswr = g < 1 ? (1 + g) / (1 - g) : inf;
        if (std::isnan(g)) r.vswr = nan;
    }
    return r;
}

std::vector<Response> respond(const Design& design, const std::vector<double>& frequencies) {
    std::vector<Response> out;
    out.reserve(frequencies.size());
    for (double f : frequencies) out.push_back(respond(design, f));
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

Complex inputReflection(const Design& design, double fHz, double referenceOhm) {
    const PortState s = inputState(design, fHz);
    return (s.v - referenceOhm * s.i) / (s.v + referenceOhm * s.i);
}

}  // namespace mivok::band
