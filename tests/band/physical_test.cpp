// Designs whose network is a cascade: the same responses as the transformer they equal, and lines
// of a physical medium with their loss (against the medium's own two-port and a hand-computed
// stub) and their dispersion.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "band/cascade.h"
#include "band/designs.h"
#include "band/sweep.h"
#include "media/lossy.h"
#include "media/physical.h"

namespace mivok::band {
namespace {

constexpr double f0 = 2e9;

Design withCascade(Design d, Cascade c) {
    d.cascade = std::move(c);
    return d;
}

// A 50 Ohm cable with alpha = k1 sqrt(f) + k2 f.
media::Medium cable() {
    media::Medium m;
    m.kind = media::MediumKind::cable;
    m.zo = 50;
    m.vf = 0.66;
    m.k1 = 1.2e-6;
    m.k2 = 4.0e-11;
    return m;
}

media::Medium fr4(double tand, double sigma) {
    media::Medium m;
    m.er = 4.4;
    m.h = 1.6e-3;
    m.tand = tand;
    m.sigma = sigma;
    return m;
}

Element physicalLine(ElementKind kind, const media::Medium& m, double width, double lengthM) {
    return {kind, 50, 0, PhysicalLine{m, width, lengthM}};
}

TEST(CascadeDesign, GivesTheResponsesOfTheTransformerItEquals) {
    const std::vector<Transformer> transformers = {
        {f0, {187.08, 25.066}, std::nullopt},
        {f0, {91.3, 90}, Stub{StubKind::open, StubAt::load, 50, 158.2}},
        {f0, {50, 39.75}, Stub{StubKind::shorted, StubAt::input, 35, 34.2}},
    };
    const std::vector<Load> loads = {
        Load::seriesCircuit({60, -80}, f0), Load::parallelRC(100, 1.2e-12),
        Load::tabulated({{1e9, {20, -5}}, {2e9, {60, -80}}, {3e9, {90, 60}}})};
    const Sweep sweep{1e9, 3e9, 2001};
    for (const Transformer& t : transformers) {
        for (const Load& load : loads) {
            const Design plain{t, load, {50, 0}};
            const Design c = withCascade(plain, cascadeOf(t));
            EXPECT_EQ(designF0Hz(c), f0);
            const std::vector<Response> a = respond(plain, sweep, 2);
            const std::vector<Response> b = respond(c, sweep, 2);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t k = 0; k < a.size(); k += 97) {
                EXPECT_NEAR(*a[k].mismatch, *b[k].mismatch, 1e-12) << a[k].fHz;
                EXPECT_LT(std::abs(a[k].zin - b[k].zin), 1e-9 * std::abs(a[k].zin)) << a[k].fHz;
                const SParameters sa = transformerS(t, a[k].fHz);
                const SParameters sb = designS(c, a[k].fHz);
                EXPECT_LT(std::abs(sa.s11 - sb.s11) + std::abs(sa.s21 - sb.s21), 1e-12);
            }
            EXPECT_NEAR(std::abs(inputReflection(plain, 2.2e9) - inputReflection(c, 2.2e9)), 0,
                        1e-12);
            // The bands, ranked as a set: the same edges and ranks.
            std::vector<BandDesign> set = {{"t", plain, {}, {}, {}}, {"c", c, {}, {}, {}}};
            respondAndRank(set, {}, sweep, false, 2);
            const std::optional<Band>& x = set[0].bandwidth.vswr2;
            const std::optional<Band>& y = set[1].bandwidth.vswr2;
            ASSERT_EQ(x.has_value(), y.has_value());
            if (x) {
                EXPECT_NEAR(x->lowHz, y->lowHz, 1e-6 * f0);
                EXPECT_NEAR(x->highHz, y->highHz, 1e-6 * f0);
            }
        }
    }
}

// A matched lossy line passes |S21| = exp(-alpha l): 8.686 alpha l dB.
TEST(PhysicalLine, AMatchedLossyLineLosesItsAttenuation) {
    const double length = 20;
    const Design d = withCascade(Design{Transformer{}, Load::seriesCircuit({50, 0}, 14.2e6)},
                                 {14.2e6, {physicalLine(ElementKind::line, cable(), 0, length)}});
    for (const double f : {1e6, 14.2e6, 100e6, 1e9}) {
        const SParameters s = designS(d, f);
        const double alpha = 1.2e-6 * std::sqrt(f) + 4.0e-11 * f;
        EXPECT_NEAR(-20 * std::log10(std::abs(s.s21)), 20 / std::numbers::ln10 * alpha * length,
                    1e-9)
            << f;
        EXPECT_LT(std::abs(s.s11), 1e-12);
        // The phase: beta l with v = 0.66 c.
        const double beta = 2 * std::numbers::pi * f / (0.66 * media::speedOfLight);
        EXPECT_LT(std::abs(s.s21 / std::abs(s.s21) - std::polar(1.0, -beta * length)), 1e-9);
    }
    // Loss beyond what cosh can hold: no transmission, and no NaN.
    const Design far = withCascade(d, {14.2e6, {physicalLine(ElementKind::line, cable(), 0, 1e8)}});
    const SParameters s = designS(far, 1e9);
    EXPECT_EQ(std::abs(s.s21), 0);
    EXPECT_LT(std::abs(s.s11), 1e-12);
    EXPECT_NEAR(std::abs(inputImpedance(far, 1e9) - Complex{50, 0}), 0, 1e-9);
}

// A lossy board line (complex Zo) as the medium's own two-port gives it, and stubs as computed
// by hand: a shunt admittance Y between two 50 Ohm ports passes 2 / (2 + Y 50).
TEST(PhysicalLine, LossyBoardLinesAndStubsAgreeWithTheirTwoPorts) {
    const media::Medium m = fr4(0.02, 5.8e7);
    const double w = media::synthesiseWidth(m, 35, f0, media::ZoBasis::quasiStatic).width;
    for (const double f : {0.0, 0.4e9, 2e9, 5.5e9}) {
        const media::Propagation p = media::propagation(m, w, f);
        const Design line = withCascade({}, {f0, {physicalLine(ElementKind::line, m, w, 0.031)}});
        const SParameters s = designS(line, f, 50);
        if (f == 0) {
            EXPECT_LT(std::abs(s.s11) + std::abs(s.s21 - 1.0), 1e-15);
            continue;
        }
        const media::SParameters want = media::sParameters(media::lineAbcd(p, 0.031), 50);
        EXPECT_LT(std::abs(s.s11 - want.s11), 1e-12) << f;
        EXPECT_LT(std::abs(s.s21 - want.s21), 1e-12) << f;
        EXPECT_LT(std::abs(s.s22 - want.s22), 1e-12) << f;
        // Dissipated: less passed on than accepted.
        EXPECT_GT(media::dissipatedLossDb(s.s11, s.s21).value(), 0.01) << f;

        for (const ElementKind kind : {ElementKind::openStub, ElementKind::shortedStub}) {
            const Design stub = withCascade({}, {f0, {physicalLine(kind, m, w, 0.013)}});
            const Complex th = std::tanh(p.gamma * 0.013);
            const Complex y = kind == ElementKind::openStub ? th / p.zo : 1.0 / (p.zo * th);
            const SParameters t = designS(stub, f, 50);
            EXPECT_LT(std::abs(t.s21 - 2.0 / (2.0 + y * 50.0)), 1e-12) << f;
            EXPECT_LT(std::abs(t.s11 - (-y * 50.0) / (2.0 + y * 50.0)), 1e-12) << f;
            EXPECT_GT(media::dissipatedLossDb(t.s11, t.s21).value(), 0) << f;
        }
    }
}

// The frequency where an open line is a quarter wave (Zin = 0) falls as the microstrip's
// effective permittivity rises with frequency: the quarter wave made with 1 GHz's value for
// 10 GHz resonates about 4 % lower, where f sqrt(eeff(f)) is that of the length.
TEST(PhysicalLine, DispersionShiftsAQuarterWave) {
    const media::Medium m = fr4(0, 0);
    const double w = media::synthesiseWidth(m, 50, 1e9, media::ZoBasis::quasiStatic).width;
    const double eeff1 = media::atFrequency(m, w, 1e9).eeff;
    const double length = media::physicalLength(90, eeff1, 10e9);
    const Design d = withCascade(
        Design{Transformer{}, Load::parallelRC(std::numeric_limits<double>::infinity(), 0)},
        {1e9, {physicalLine(ElementKind::line, m, w, length)}});
    // -j Zo cot(beta l): the imaginary part rises through 0 at the quarter wave.
    double lo = 8e9, hi = 10.5e9;
    ASSERT_LT(inputImpedance(d, lo).imag(), 0);
    ASSERT_GT(inputImpedance(d, hi).imag(), 0);
    for (int k = 0; k < 100; ++k) {
        const double mid = 0.5 * (lo + hi);
        (inputImpedance(d, mid).imag() < 0 ? lo : hi) = mid;
    }
    const double fq = 0.5 * (lo + hi);
    EXPECT_NEAR(fq * std::sqrt(media::atFrequency(m, w, fq).eeff), 10e9 * std::sqrt(eeff1),
                1e-6 * 10e9);
    EXPECT_LT(fq, 0.97 * 10e9);
    EXPECT_GT(fq, 0.94 * 10e9);
}

}  // namespace
}  // namespace mivok::band
