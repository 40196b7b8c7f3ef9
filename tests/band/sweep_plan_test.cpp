// The block sweep against the point-by-point response, and its independence of the blocks and
// the threads it runs in.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "band/sweep_plan.h"
#include "media/physical.h"

namespace {

using namespace mivok::band;

constexpr double f0 = 2e9;

double inf() { return std::numeric_limits<double>::infinity(); }

struct Case {
    const char* what;
    Design design;
};

// Two stubs with a line between them and a line to the load.
Cascade lossless() {
    return {f0,
            {{ElementKind::openStub, 40, 60},
             {ElementKind::line, 50, 45},
             {ElementKind::shortedStub, 60, 100},
             {ElementKind::line, 75, 30}}};
}

// The same on lossy FR-4 microstrip, with a feed of it before the load.
Cascade lossy() {
    mivok::media::Medium m;
    m.er = 4.4;
    m.h = 1.6e-3;
    m.t = 35e-6;
    m.tand = 0.02;
    m.sigma = 5.8e7;
    Cascade c = lossless();
    c.elements.push_back({ElementKind::line, 50, 200, std::nullopt, true});
    for (Element& e : c.elements) {
        const auto s =
            mivok::media::synthesiseWidth(m, e.zo, f0, mivok::media::ZoBasis::quasiStatic);
        e.physical = PhysicalLine{m, s.width, mivok::media::physicalLength(e.deg, s.eeffAtF0, f0)};
    }
    return c;
}

Design cascaded(Cascade c, Load load) {
    Design d{Transformer{}, std::move(load), {50, 0}};
    d.cascade = std::move(c);
    return d;
}

// One design of each topology and load kind, and designs whose port states leave the range of
// the inner loop (computed again by the rescaling steps).
std::vector<Case> cases() {
    const Load rc = Load::seriesCircuit({60, -80}, f0);
    auto with = [](Line line, std::optional<Stub> stub, Load load, Complex zd = {50, 0}) {
        return Design{Transformer{f0, line, stub}, std::move(load), zd};
    };
    using K = StubKind;
    using A = StubAt;
    return {
        {"line alone, R + C", with({187.08286933869707, 25.0658292249947}, {}, rc)},
        {"open stub at the load", with({91.3, 90}, Stub{K::open, A::load, 50, 158.2}, rc)},
        {"shorted stub at the load", with({123.8, 42.4}, Stub{K::shorted, A::load, 50, 84.8}, rc)},
        {"open stub at the input", with({50, 39.75}, Stub{K::open, A::input, 50, 124.2}, rc)},
        {"shorted stub at the input", with({50, 93.4}, Stub{K::shorted, A::input, 50, 145.8}, rc)},
        {"R + L", with({70, 60}, {}, Load::seriesCircuit({30, 40}, f0))},
        {"R alone", with({61.2, 90}, {}, Load::seriesCircuit({75, 0}, f0))},
        {"Rp || Cp", with({40, 30}, Stub{K::open, A::load, 60, 20}, Load::parallelRC(200, 2e-12))},
        {"open circuit", with({50, 45}, {}, Load::seriesCircuit({inf(), 0}, f0))},
        {"Cp of an open R", with({50, 45}, {}, Load::parallelRC(inf(), 1e-12))},
        {"a complex Zd", with({70, 60}, {}, rc, {30, 20})},
        {"Re Zd = 0: no mismatch", with({70, 60}, {}, rc, {0, 20})},
        {"tabulated", with({50, 30}, {}, Load::tabulated({{0.5e9, {20, -5}}, {4e9, {90, 60}}}))},
        {"Zo far out of range", with({1e120, 30}, Stub{K::open, A::input, 1e-110, 10}, rc)},
        {"a cascade", cascaded(lossless(), rc)},
        {"a lossy cascade with a feed", cascaded(lossy(), rc)},
        {"a lossy cascade, tabulated",
         cascaded(lossy(), Load::tabulated({{0.5e9, {20, -5}}, {4e9, {90, 60}}}))},
    };
}

bool same(double a, double b, double tol) {
    if (!std::isfinite(a) || !std::isfinite(b)) {
        return (std::isnan(a) && std::isnan(b)) || a == b;
    }
    return std::abs(a - b) <= tol * std::max(1.0, std::abs(b));
}

// The VSWR's relative error is |G|'s over 1 - |G|: near a total reflection it grows.
double vswrTolerance(double g) { return g < 1 ? 1e-12 / (1 - g) : 0; }

// Every point of the sweep (0 Hz included, where the series capacitor is open) as the
// point-by-point response gives it: the frequencies exactly, |G| to 1e-12, Zin to 1e-9
// relative, the return loss and VSWR as |G| allows.
TEST(SweepPlan, AgreesWithThePointByPointResponse) {
    const Sweep sweeps[] = {{0, 6e9, 100001}, {1e9, 3e9, 4097}, {1.9e9, 2.1e9, 2}};
    for (const Case& c : cases()) {
        for (const Sweep& sweep : sweeps) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(sweep.points) + " points");
            const std::vector<double> f = frequencies(sweep);
            const std::vector<Response> want = respond(c.design, f);
            const std::vector<Response> got = respond(c.design, sweep, 3);
            ASSERT_EQ(got.size(), want.size());
            std::size_t bad = 0;
            for (std::size_t k = 0; k < f.size() && bad < 5; ++k) {
                const Response& g = got[k];
                const Response& w = want[k];
                const bool ok =
                    g.fHz == w.fHz && same(g.zin.real(), w.zin.real(), 1e-9) &&
                    same(g.zin.imag(), w.zin.imag(), 1e-9) &&
                    g.mismatch.has_value() == w.mismatch.has_value() &&
                    (!w.mismatch || (same(*g.mismatch, *w.mismatch, 1e-12) &&
                                     same(*g.vswr, *w.vswr, vswrTolerance(*w.mismatch)) &&
                                     same(*g.returnLossDb, *w.returnLossDb, 1e-8)));
                if (!ok) {
                    ++bad;
                    ADD_FAILURE() << "point " << k << " f " << w.fHz << ": Zin " << g.zin
                                  << " against " << w.zin << ", |G| " << g.mismatch.value_or(-1)
                                  << " against " << w.mismatch.value_or(-1);
                }
            }
        }
    }
}

// Blocks that start anywhere and any number of threads give the same bytes; a block asked past
// the end stops at it.
TEST(SweepPlan, SameBytesForAnyBlocksAndThreads) {
    const std::vector<Case> all = cases();
    const Sweep sweep{1e9, 3e9, 100003};
    std::vector<SweepPlan> plans;
    plans.reserve(all.size());
    for (const Case& c : all) {
        plans.emplace_back(c.design, sweep);
    }
    std::vector<std::vector<Response>> one, many;
    respondAll(plans, one, 1);
    respondAll(plans, many, 7);
    std::vector<std::vector<double>> g1, g9;
    mismatchAll(plans, g1, 1);
    mismatchAll(plans, g9, 9);
    const std::size_t n = sweep.points;
    // Responses hold padding: their values are compared, each as its bits.
    auto bitsOf = [n](const std::vector<Response>& r) {
        std::vector<std::uint64_t> out;
        out.reserve(6 * n);
        for (const Response& x : r) {
            for (double v : {x.fHz, x.zin.real(), x.zin.imag(), x.mismatch.value_or(-1),
                             x.returnLossDb.value_or(-1), x.vswr.value_or(-1)}) {
                out.push_back(std::bit_cast<std::uint64_t>(v));
            }
        }
        return out;
    };
    auto bits = [](const std::vector<double>& v) {
        std::vector<std::uint64_t> out(v.size());
        std::transform(v.begin(), v.end(), out.begin(),
                       [](double x) { return std::bit_cast<std::uint64_t>(x); });
        return out;
    };
    for (std::size_t d = 0; d < plans.size(); ++d) {
        SCOPED_TRACE(all[d].what);
        ASSERT_EQ(one[d].size(), n);
        const std::vector<std::uint64_t> want = bitsOf(one[d]);
        EXPECT_TRUE(bitsOf(many[d]) == want);
        // Blocks of odd sizes at odd starts, the last one asked past the end.
        std::vector<Response> odd(n);
        for (std::size_t k = 0; k < n; k += 777) {
            plans[d].respond(k, k + 777, odd.data() + k);
        }
        EXPECT_TRUE(bitsOf(odd) == want);
        // |G| alone: the same bits on any threads, and the same as in the Responses.
        EXPECT_TRUE(bits(g1[d]) == bits(g9[d]));
        std::vector<double> g(n);
        std::transform(one[d].begin(), one[d].end(), g.begin(), [](const Response& r) {
            return r.mismatch.value_or(std::numeric_limits<double>::quiet_NaN());
        });
        EXPECT_TRUE(bits(g1[d]) == bits(g));
    }
}

// A sweep that sweepError rejects has no points.
TEST(SweepPlan, ARejectedSweepHasNoPoints) {
    const Design d{Transformer{f0, {50, 90}, {}}, Load::seriesCircuit({60, -80}, f0), {50, 0}};
    EXPECT_EQ(SweepPlan(d, Sweep{3e9, 1e9, 11}).points(), 0u);
    EXPECT_TRUE(respond(d, Sweep{1e9, 3e9, 1}, 2).empty());
}

}  // namespace
