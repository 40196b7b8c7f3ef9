#include "band/sweep_plan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <system_error>
#include <thread>

#include "band/cascade.h"
#include "band/steps.h"

namespace mivok::band {

namespace {

using namespace steps;

constexpr std::size_t inner = SweepPlan::innerPoints;

// The bounds within which a port state's parts may be squared and multiplied (as steps::inRange),
// and within which a sum of squares may be divided by.
constexpr double partLow = 0x1p-300;
constexpr double partHigh = 0x1p300;
constexpr double squareLow = 0x1p-1000;
constexpr double squareHigh = 0x1p1000;

// A lumped load's port state is linear in w x (L or C): v = (v0, vw w x), i = (i0, iw w x).
struct LumpedForm {
    double v0 = 1, vw = 0, i0 = 0, iw = 0;
};

// The constants of the inner loop.
struct Kernel {
    Load::Kind kind = Load::Kind::resistor;
    double r = 0, x = 0;
    LumpedForm form;
    int stub = 0;  // 0 none, 1 at the load, 2 at the input
    bool open = false;
    double zs = 0, ys = 0;
    double zo = 0, yo = 0;
    bool mismatch = false;
    double zdR = 0, zdX = 0;
};

// One inner block of points in flight: the inputs, the port state, the smallest and the largest
// of the largest parts of the states along the way, and the outputs not asked for.
struct Scratch {
    double f[inner], lc[inner], ls[inner], sc[inner], ss[inner];
    double vr[inner], vi[inner], ir[inner], ii[inner];
    double lo[inner], hi[inner];
    double zr[inner], zx[inner], g[inner], vswr[inner];
    // outOfRange: computed again by the steps; notBelowOne: |G| >= 1, the VSWR infinite.
    unsigned char flags[inner];
};

constexpr unsigned char outOfRange = 1;
constexpr unsigned char notBelowOne = 2;

[[gnu::always_inline]] inline double largest(double a, double b, double c, double e) {
    const double p = std::abs(a) > std::abs(b) ? std::abs(a) : std::abs(b);
    const double q = std::abs(c) > std::abs(e) ? std::abs(c) : std::abs(e);
    return p > q ? p : q;
}

[[gnu::always_inline]] inline void track(Scratch& s, std::size_t k) {
    const double m = largest(s.vr[k], s.vi[k], s.ir[k], s.ii[k]);
    s.lo[k] = m < s.lo[k] ? m : s.lo[k];
    s.hi[k] = m > s.hi[k] ? m : s.hi[k];
}

LumpedForm lumpedForm(Load::Kind kind, double r, bool openLoad) {
    switch (kind) {
    case Load::Kind::resistor: return openLoad ? LumpedForm{} : LumpedForm{r, 0, 1, 0};
    case Load::Kind::seriesInductor: return openLoad ? LumpedForm{} : LumpedForm{r, 1, 1, 0};
    // Z = R + 1 / (j w C), times j w C.
    case Load::Kind::seriesCapacitor: return openLoad ? LumpedForm{} : LumpedForm{1, r, 0, 1};
    // Y = 1 / Rp + j w Cp, times Rp.
    case Load::Kind::parallelCapacitor:
        return openLoad ? LumpedForm{1, 0, 0, 1} : LumpedForm{r, 0, 1, r};
    case Load::Kind::tabulated: break;
    }
    return {};
}

// The load's port state at every point (a tabulated load's is filled in beforehand).
[[gnu::always_inline]] inline void loadStates(const Kernel& p, std::size_t n, Scratch& s) {
    if (p.kind != Load::Kind::tabulated) {
        const LumpedForm l = p.form;
        const double twoPi = 2 * std::numbers::pi;
        for (std::size_t k = 0; k < n; ++k) {
            const double wx = twoPi * s.f[k] * p.x;
            s.vr[k] = l.v0;
            s.vi[k] = wx * l.vw;
            s.ir[k] = l.i0;
            s.ii[k] = wx * l.iw;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const double m = largest(s.vr[k], s.vi[k], s.ir[k], s.ii[k]);
        s.lo[k] = m;
        s.hi[k] = m;
    }
}

// The stub in parallel with the state: an open stub is (cos, j sin / Zs), a shorted one
// (j Zs sin, cos); the admittances i / v add.
[[gnu::always_inline]] inline void stubStep(const Kernel& p, std::size_t n, Scratch& s) {
    if (p.open) {
        for (std::size_t k = 0; k < n; ++k) {
            const double c = s.sc[k], t = s.ss[k] * p.ys;
            const double vr = s.vr[k], vi = s.vi[k], ir = s.ir[k], ii = s.ii[k];
            s.vr[k] = vr * c;
            s.vi[k] = vi * c;
            s.ir[k] = ir * c - t * vi;
            s.ii[k] = ii * c + t * vr;
            track(s, k);
        }
        return;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const double c = s.sc[k], u = s.ss[k] * p.zs;
        const double vr = s.vr[k], vi = s.vi[k], ir = s.ir[k], ii = s.ii[k];
        s.vr[k] = -(vi * u);
        s.vi[k] = vr * u;
        s.ir[k] = c * vr - ii * u;
        s.ii[k] = c * vi + ir * u;
        track(s, k);
    }
}

// |G| against Zd and the VSWR, and the flags of the points out of range.
[[gnu::always_inline]] inline void mismatchStep(const Kernel& p, std::size_t n, Scratch& s,
                                                double* __restrict g, double* __restrict vswr) {
    for (std::size_t k = 0; k < n; ++k) {
        const double vr = s.vr[k], vi = s.vi[k], ir = s.ir[k], ii = s.ii[k];
        // v - Zd i and v + Zd* i.
        const double ar = vr - (p.zdR * ir - p.zdX * ii);
        const double ai = vi - (p.zdR * ii + p.zdX * ir);
        const double br = vr + (p.zdR * ir + p.zdX * ii);
        const double bi = vi + (p.zdR * ii - p.zdX * ir);
        const double na = ar * ar + ai * ai;
        const double nb = br * br + bi * bi;
        const double gk = std::sqrt(na / nb);
        g[k] = gk;
        // Finite only below |G| = 1: the caller makes the rest infinite (a choice of values here
        // would keep g++ from vectorising the loop).
        vswr[k] = (1 + gk) / (1 - gk);
        const bool in = (nb > squareLow) & (nb < squareHigh) & (na < squareHigh);
        s.flags[k] = static_cast<unsigned char>(s.flags[k] | (in ? 0 : outOfRange) |
                                                (gk < 1 ? 0 : notBelowOne));
    }
}

// The whole state through the stub and the line, then Zin, |G| and the VSWR for the points whose
// states stayed in range; the others are flagged, and the flags of all points or-ed returned.
[[gnu::target_clones("avx2", "default")]] unsigned kernel(const Kernel& p, std::size_t n,
                                                          Scratch& s, double* __restrict zr,
                                                          double* __restrict zx,
                                                          double* __restrict g,
                                                          double* __restrict vswr) {
    loadStates(p, n, s);
    if (p.stub == 1) {
        stubStep(p, n, s);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const double c = s.lc[k], a = s.ls[k] * p.zo, b = s.ls[k] * p.yo;
        const double vr = s.vr[k], vi = s.vi[k], ir = s.ir[k], ii = s.ii[k];
        s.vr[k] = c * vr - a * ii;
        s.vi[k] = c * vi + a * ir;
        s.ir[k] = c * ir - b * vi;
        s.ii[k] = c * ii + b * vr;
        track(s, k);
    }
    if (p.stub == 2) {
        stubStep(p, n, s);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const double vr = s.vr[k], vi = s.vi[k], ir = s.ir[k], ii = s.ii[k];
        const double d = ir * ir + ii * ii;
        const double q = 1 / d;
        zr[k] = (vr * ir + vi * ii) * q;
        zx[k] = (vi * ir - vr * ii) * q;
        // Every comparison made (no && or ||), so that the flags are a vector's masks.
        const bool in =
            (s.lo[k] > partLow) & (s.hi[k] < partHigh) & (d > squareLow) & (d < squareHigh);
        s.flags[k] = in ? 0 : outOfRange;
    }
    if (p.mismatch) {
        mismatchStep(p, n, s, g, vswr);
    }
    unsigned any = 0;
    for (std::size_t k = 0; k < n; ++k) {
        any |= s.flags[k];
    }
    return any;
}

// A point out of the inner loop's range, by the steps that rescale as they go.
PortState stepState(const Design& design, const Kernel& p, const Scratch& s, std::size_t k) {
    PortState st = design.load.lumped()
                       ? lumpedState(p.kind, p.r, p.x, 2 * std::numbers::pi * s.f[k])
                       : design.load.at(s.f[k]);
    if (p.stub == 1) {
        st = parallelStep(st, steps::stubStep(p.open, s.sc[k], s.ss[k], p.zs, p.ys));
    }
    st = lineStep(st, s.lc[k], s.ls[k], p.zo, p.yo);
    if (p.stub == 2) {
        st = parallelStep(st, steps::stubStep(p.open, s.sc[k], s.ss[k], p.zs, p.ys));
    }
    return st;
}

Kernel kernelOf(const Design& d) {
    Kernel p;
    p.kind = d.load.kind();
    p.r = d.load.resistance();
    p.x = d.load.element();
    p.form = lumpedForm(p.kind, p.r, std::isinf(p.r) && p.r > 0);
    const Transformer& t = d.transformer;
    p.zo = t.line.zo;
    p.yo = 1 / t.line.zo;
    if (t.stub) {
        p.stub = t.stub->at == StubAt::load ? 1 : 2;
        p.open = t.stub->kind == StubKind::open;
        p.zs = t.stub->zs;
        p.ys = 1 / t.stub->zs;
    }
    p.mismatch = d.desiredInput.real() > 0;
    p.zdR = d.desiredInput.real();
    p.zdX = d.desiredInput.imag();
    return p;
}

double radiansPerHz(double degreesAtF0, double f0Hz) {
    return degreesAtF0 * (std::numbers::pi / 180) / f0Hz;
}

// cos(m d) and sin(m d) for m in [0, seedPoints), one after the other.
std::vector<double> turns(double d) {
    std::vector<double> t(2 * SweepPlan::seedPoints);
    for (std::size_t m = 0; m < SweepPlan::seedPoints; ++m) {
        const double a = static_cast<double>(m) * d;
        t[m] = std::cos(a);
        t[SweepPlan::seedPoints + m] = std::sin(a);
    }
    return t;
}

// 0, 1, 2, ... as doubles.
struct Offsets {
    double k[inner];
    Offsets() {
        for (std::size_t j = 0; j < inner; ++j) {
            k[j] = static_cast<double>(j);
        }
    }
};

// The uniform grid at the points [begin, begin + n) of one run of seedPoints: the frequencies as
// sweepPoint's first form gives them (no product i span overflows), and the cosine and sine of
// each angle from the exact values at the run's first point and the table of turns.
struct Grid {
    double start = 0, span = 0, last = 0;
    double base = 0;  // begin, in double
    const double* lineTurn = nullptr;
    const double* stubTurn = nullptr;  // none without a stub
    double lc0 = 0, ls0 = 0, sc0 = 0, ss0 = 0;
};

[[gnu::always_inline]] inline void rotated(const double* turn, double c0, double s0, std::size_t n,
                                           double* __restrict c, double* __restrict s) {
    const double* tc = turn;
    const double* ts = turn + SweepPlan::seedPoints;
    for (std::size_t k = 0; k < n; ++k) {
        c[k] = c0 * tc[k] - s0 * ts[k];
        s[k] = s0 * tc[k] + c0 * ts[k];
    }
}

[[gnu::target_clones("avx2", "default")]] void gridInputs(const Grid& grid, std::size_t n,
                                                          Scratch& s) {
    // The index is formed in double (exact below 2^53), which vectorises where size_t does not.
    static const Offsets offsets;
    for (std::size_t k = 0; k < n; ++k) {
        s.f[k] = grid.start + (grid.base + offsets.k[k]) * grid.span / grid.last;
    }
    rotated(grid.lineTurn, grid.lc0, grid.ls0, n, s.lc, s.ls);
    if (grid.stubTurn != nullptr) {
        rotated(grid.stubTurn, grid.sc0, grid.ss0, n, s.sc, s.ss);
    }
}

}  // namespace

SweepPlan::SweepPlan(const Design& design, const Sweep& sweep) : design_(&design), sweep_(sweep) {
    if (sweepError(sweep)) {
        return;
    }
    points_ = sweep.points;
    stepHz_ = (sweep.stopHz - sweep.startHz) / static_cast<double>(sweep.points - 1);
    if (design.cascade) {
        return;  // point by point: no tables
    }
    const Transformer& t = design.transformer;
    lineRadPerHz_ = radiansPerHz(t.line.bo, t.f0Hz);
    lineTurn_ = turns(lineRadPerHz_ * stepHz_);
    if (t.stub) {
        stubRadPerHz_ = radiansPerHz(t.stub->bs, t.f0Hz);
        stubTurn_ = turns(stubRadPerHz_ * stepHz_);
    }
}

SweepPlan::SweepPlan(const Design& design, const std::vector<double>& frequencies)
    : design_(&design), given_(&frequencies), points_(frequencies.size()) {
    if (design.cascade) {
        return;
    }
    const Transformer& t = design.transformer;
    lineRadPerHz_ = radiansPerHz(t.line.bo, t.f0Hz);
    if (t.stub) {
        stubRadPerHz_ = radiansPerHz(t.stub->bs, t.f0Hz);
    }
}

bool SweepPlan::mismatchDefined() const { return design_->desiredInput.real() > 0; }

void SweepPlan::cascadeBlock(std::size_t begin, std::size_t n, const ResponseArrays& out) const {
    const Design& design = *design_;
    const double span = sweep_.stopHz - sweep_.startHz;
    const double last = static_cast<double>(sweep_.points - 1);
    for (std::size_t k = 0; k < n; ++k) {
        const double f = given_ != nullptr ? (*given_)[begin + k]
                                           : sweepPoint(sweep_.startHz, span, last, begin + k);
        Response r;
        fillResponse(r, cascadeState(*design.cascade, design.load, f), f, design.desiredInput);
        const double g = r.mismatch.value_or(nan);
        for (auto [q, v] : {std::pair{out.fHz, f},
                            {out.zinR, r.zin.real()},
                            {out.zinX, r.zin.imag()},
                            {out.mismatch, g},
                            {out.returnLossDb, -20 * std::log10(g)},
                            {out.vswr, r.vswr.value_or(nan)}}) {
            if (q != nullptr) {
                q[k] = v;
            }
        }
    }
}

void SweepPlan::innerBlock(std::size_t begin, std::size_t n, const ResponseArrays& out) const {
    if (design_->cascade) {
        cascadeBlock(begin, n, out);
        return;
    }
    Scratch s;
    const Design& design = *design_;
    const Kernel p = kernelOf(design);
    if (given_ != nullptr) {
        for (std::size_t k = 0; k < n; ++k) {
            const double f = (*given_)[begin + k];
            s.f[k] = f;
            s.lc[k] = std::cos(lineRadPerHz_ * f);
            s.ls[k] = std::sin(lineRadPerHz_ * f);
            s.sc[k] = p.stub != 0 ? std::cos(stubRadPerHz_ * f) : 0;
            s.ss[k] = p.stub != 0 ? std::sin(stubRadPerHz_ * f) : 0;
        }
    } else {
        const double span = sweep_.stopHz - sweep_.startHz;
        const double last = static_cast<double>(sweep_.points - 1);
        const std::size_t seed = begin / seedPoints * seedPoints;
        const double fSeed = sweepPoint(sweep_.startHz, span, last, seed);
        Grid grid{sweep_.startHz, span, last, static_cast<double>(begin)};
        grid.lineTurn = lineTurn_.data() + (begin - seed);
        grid.lc0 = std::cos(lineRadPerHz_ * fSeed);
        grid.ls0 = std::sin(lineRadPerHz_ * fSeed);
        if (p.stub != 0) {
            grid.stubTurn = stubTurn_.data() + (begin - seed);
            grid.sc0 = std::cos(stubRadPerHz_ * fSeed);
            grid.ss0 = std::sin(stubRadPerHz_ * fSeed);
        }
        gridInputs(grid, n, s);
        if (!std::isfinite(last * span)) {
            for (std::size_t k = 0; k < n; ++k) {
                s.f[k] = sweepPoint(sweep_.startHz, span, last, begin + k);
            }
        }
    }
    if (!design.load.lumped()) {
        for (std::size_t k = 0; k < n; ++k) {
            const PortState st = design.load.at(s.f[k]);
            s.vr[k] = st.v.real();
            s.vi[k] = st.v.imag();
            s.ir[k] = st.i.real();
            s.ii[k] = st.i.imag();
        }
    }
    double* zr = out.zinR != nullptr ? out.zinR : s.zr;
    double* zx = out.zinX != nullptr ? out.zinX : s.zx;
    double* g = out.mismatch != nullptr ? out.mismatch : s.g;
    double* vswr = out.vswr != nullptr ? out.vswr : s.vswr;
    const unsigned flagged = kernel(p, n, s, zr, zx, g, vswr);
    if (!p.mismatch) {
        std::fill(g, g + n, nan);
        std::fill(vswr, vswr + n, nan);
    }
    for (std::size_t k = 0; k < n && flagged != 0; ++k) {
        if ((s.flags[k] & outOfRange) == 0) {
            if ((s.flags[k] & notBelowOne) != 0) {
                vswr[k] = inf;
            }
            continue;
        }
        Response r;
        fillResponse(r, stepState(design, p, s, k), s.f[k], design.desiredInput);
        zr[k] = r.zin.real();
        zx[k] = r.zin.imag();
        g[k] = r.mismatch.value_or(nan);
        vswr[k] = r.vswr.value_or(nan);
    }
    if (out.fHz != nullptr) {
        std::copy(s.f, s.f + n, out.fHz);
    }
    if (out.returnLossDb != nullptr) {
        for (std::size_t k = 0; k < n; ++k) {
            out.returnLossDb[k] = -20 * std::log10(g[k]);
        }
    }
}

void SweepPlan::respond(std::size_t begin, std::size_t end, const ResponseArrays& out) const {
    end = std::min(end, points_);
    ResponseArrays at = out;
    auto advance = [](double*& q, std::size_t n) {
        if (q != nullptr) {
            q += n;
        }
    };
    for (std::size_t k = begin; k < end;) {
        // Inner blocks end at multiples of innerPoints, so that none crosses a reseeding.
        const std::size_t n = std::min(end, (k / inner + 1) * inner) - k;
        innerBlock(k, n, at);
        for (double** q : {&at.fHz, &at.zinR, &at.zinX, &at.mismatch, &at.returnLossDb, &at.vswr}) {
            advance(*q, n);
        }
        k += n;
    }
}

void SweepPlan::respond(std::size_t begin, std::size_t end, Response* out) const {
    end = std::min(end, points_);
    const bool defined = mismatchDefined();
    double f[inner], zr[inner], zx[inner], g[inner], rl[inner], vswr[inner];
    for (std::size_t k = begin; k < end;) {
        const std::size_t n = std::min(end, (k / inner + 1) * inner) - k;
        respond(k, k + n, ResponseArrays{f, zr, zx, g, rl, vswr});
        for (std::size_t j = 0; j < n; ++j) {
            Response& r = out[k - begin + j];
            r.fHz = f[j];
            r.zin = {zr[j], zx[j]};
            if (defined) {
                r.mismatch = g[j];
                r.returnLossDb = rl[j];
                r.vswr = vswr[j];
            } else {
                r.mismatch.reset();
                r.returnLossDb.reset();
                r.vswr.reset();
            }
        }
        k += n;
    }
}

unsigned sweepThreads(unsigned asked) {
    if (asked > 0) {
        return asked;
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

void runTasks(std::size_t tasks, unsigned threads, const std::function<void(std::size_t)>& work) {
    const std::size_t helpers =
        std::min<std::size_t>(sweepThreads(threads), std::max<std::size_t>(tasks, 1)) - 1;
    std::atomic<std::size_t> next{0};
    auto take = [&] {
        for (std::size_t t = next++; t < tasks; t = next++) {
            work(t);
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(helpers);
    for (std::size_t h = 0; h < helpers; ++h) {
        try {
            workers.emplace_back(take);
        } catch (const std::system_error&) {
            break;  // the threads already started, and this one, share the rest
        }
    }
    take();
    for (std::thread& w : workers) {
        w.join();
    }
}

namespace {

// The tasks of several plans: each plan's points in runs of taskPoints, plan after plan.
struct TaskList {
    std::vector<std::size_t> first;  // the first task of each plan, then the total

    explicit TaskList(const std::vector<SweepPlan>& plans) {
        first.push_back(0);
        for (const SweepPlan& p : plans) {
            first.push_back(first.back() + (p.points() + taskPoints - 1) / taskPoints);
        }
    }
    std::size_t tasks() const { return first.back(); }
    // The plan of a task and the first point of its run.
    std::pair<std::size_t, std::size_t> operator[](std::size_t task) const {
        const auto above = std::upper_bound(first.begin(), first.end(), task);
        const auto plan = static_cast<std::size_t>(above - first.begin() - 1);
        return {plan, (task - first[plan]) * taskPoints};
    }
};

}  // namespace

namespace {

// out[d] sized for plans[d], then fill(plan, begin, first value) for every task.
template <typename T, typename Fill>
void runPlans(const std::vector<SweepPlan>& plans, std::vector<std::vector<T>>& out,
              unsigned threads, Fill fill) {
    out.resize(plans.size());
    for (std::size_t d = 0; d < plans.size(); ++d) {
        out[d].resize(plans[d].points());
    }
    const TaskList list(plans);
    // A thread is worth starting for a few tasks' points; short sweeps stay on the caller's.
    std::size_t total = 0;
    for (const SweepPlan& p : plans) {
        total += p.points();
    }
    const auto useful = static_cast<unsigned>(
        std::clamp<std::size_t>(total / threadPoints, 1, sweepThreads(threads)));
    runTasks(list.tasks(), useful, [&](std::size_t task) {
        const auto [d, begin] = list[task];
        fill(plans[d], begin, out[d].data() + begin);
    });
}

}  // namespace

void respondAll(const std::vector<SweepPlan>& plans, std::vector<std::vector<Response>>& out,
                unsigned threads) {
    runPlans(plans, out, threads, [](const SweepPlan& plan, std::size_t begin, Response* at) {
        plan.respond(begin, begin + taskPoints, at);
    });
}

void mismatchAll(const std::vector<SweepPlan>& plans, std::vector<std::vector<double>>& out,
                 unsigned threads) {
    runPlans(plans, out, threads, [](const SweepPlan& plan, std::size_t begin, double* at) {
        ResponseArrays a;
        a.mismatch = at;
        plan.respond(begin, begin + taskPoints, a);
    });
}

std::vector<Response> respond(const Design& design, const Sweep& sweep, unsigned threads) {
    std::vector<SweepPlan> plans;
    plans.emplace_back(design, sweep);
    std::vector<std::vector<Response>> out;
    respondAll(plans, out, threads);
    return std::move(out.front());
}

}  // namespace mivok::band
