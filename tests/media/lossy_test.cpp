// Lines with loss: the lossless line and the open and the short as limits, a line terminated in
// its own complex Zo, the dissipated loss of a two-port, and the loss of the media.

#include "media/lossy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "media/medium.h"
#include "media/physical.h"

namespace {

using namespace mivok::media;

constexpr double nepersToDb = 8.685889638065035;

Complex impedance(const Port& p) { return p.v / p.i; }

// Without loss the line is the textbook's Zo (ZL + j Zo tan bl) / (Zo + j ZL tan bl), and a
// load that grows without bound (or shrinks to 0) gives the open (or the shorted) stub.
TEST(LossyLine, LosslessLimitAndTerminations) {
    const double beta = 2 * std::numbers::pi * 1e9 / speedOfLight;
    const Propagation p{{0, beta}, {75, 0}};
    const Complex j{0, 1};
    for (double length : {0.0, 0.01, 0.037, 0.1, 0.2}) {
        SCOPED_TRACE(length);
        const Complex zl{30, -20};
        const double t = std::tan(beta * length);
        const Complex expected = 75.0 * (zl + j * 75.0 * t) / (75.0 + j * zl * t);
        EXPECT_LT(std::abs(impedance(throughLine(p, length, Port::impedance(zl))) - expected),
                  1e-12 * std::abs(expected));
    }
    const Propagation lossy = rlgcLine(3, 400e-9, 1e-4, 70e-12, 1e9);
    for (double length : {0.03, 0.11}) {
        SCOPED_TRACE(length);
        const Complex open = impedance(stubInput(lossy, length, StubEnd::open));
        const Complex shorted = impedance(stubInput(lossy, length, StubEnd::shorted));
        EXPECT_LT(std::abs(impedance(throughLine(lossy, length, Port::impedance(1e14))) - open),
                  1e-9 * std::abs(open));
        EXPECT_LT(std::abs(impedance(throughLine(lossy, length, Port::impedance(1e-14))) - shorted),
                  1e-9 * std::abs(shorted));
        // Zo coth(gamma l) and Zo tanh(gamma l).
        EXPECT_LT(std::abs(open - lossy.zo / std::tanh(lossy.gamma * length)),
                  1e-9 * std::abs(open));
        EXPECT_LT(std::abs(shorted - lossy.zo * std::tanh(lossy.gamma * length)),
                  1e-9 * std::abs(shorted));
        // A line terminated in its own (complex) Zo shows it at every length.
        EXPECT_LT(
            std::abs(impedance(throughLine(lossy, length, Port::impedance(lossy.zo))) - lossy.zo),
            1e-12 * std::abs(lossy.zo));
    }
    EXPECT_NE(lossy.zo.imag(), 0);
    EXPECT_GT(lossy.gamma.real(), 0);
}

// The dissipated loss: 0 for lossless hardware however mismatched, alpha l (in dB) for a
// matched lossy line, and no value where the two-port accepts nothing (a shorted stub of zero
// length across the input).
TEST(LossyLine, DissipatedLoss) {
    const double beta = 2 * std::numbers::pi * 1e9 / speedOfLight;
    const Propagation ideal{{0, beta}, {25, 0}};
    const Abcd mismatched =
        lineAbcd(ideal, 0.03) * shuntAbcd(stubInput(ideal, 0.02, StubEnd::open));
    const SParameters s = sParameters(mismatched, 50);
    EXPECT_GT(std::abs(s.s11), 0.3);
    EXPECT_NEAR(dissipatedLossDb(s.s11, s.s21).value(), 0, 1e-12);

    const Propagation matched{{0.05, beta}, {50, 0}};
    const SParameters m = sParameters(lineAbcd(matched, 2), 50);
    EXPECT_LT(std::abs(m.s11), 1e-15);
    EXPECT_NEAR(dissipatedLossDb(m.s11, m.s21).value(), 0.05 * 2 * nepersToDb, 1e-12);
    EXPECT_LT(std::abs(m.s12 - m.s21), 1e-15);

    const SParameters shorted =
        sParameters(shuntAbcd(stubInput(ideal, 0, StubEnd::shorted)) * lineAbcd(ideal, 0.03), 50);
    EXPECT_LT(std::abs(shorted.s11 + 1.0), 1e-15);
    EXPECT_EQ(std::abs(shorted.s21), 0);
    EXPECT_FALSE(dissipatedLossDb(shorted.s11, shorted.s21));
}

// FR-4 with tand 0.02: the dielectric loss of the 50 Ohm track at 1 GHz is within 0.5 % of
// scikit-rf's MLine.alpha_dielectric, 0.346436 Np/m (its filling factor takes the quasi-static
// eeff, this one the eeff at f, 0.4 % higher); copper adds its conductor loss Rs / (Zo W).
TEST(LossyLine, MicrostripLoss) {
    Medium m = parseMedium("microstrip:er=4.4,h=1.6mm,t=0m,tand=0.02").medium.value();
    const double w = 0.00306210931323;
    const Propagation dielectric = propagation(m, w, 1e9);
    EXPECT_NEAR(dielectric.gamma.real(), 0.34643562878045353, 5e-3 * 0.346);
    EXPECT_NEAR(dielectric.gamma.imag(),
                2 * std::numbers::pi * 1e9 * std::sqrt(atFrequency(m, w, 1e9).eeff) / speedOfLight,
                1e-4 * dielectric.gamma.imag());
    m.sigma = 5.8e7;
    const Propagation both = propagation(m, w, 1e9);
    const double rs = std::sqrt(std::numbers::pi * 1e9 * 1.25663706212e-6 / 5.8e7);
    const double zo = atFrequency(m, w, 1e9).zo;
    EXPECT_NEAR(both.gamma.real() - dielectric.gamma.real(), rs / (zo * w), 1e-3 * rs / (zo * w));
    m.tand = 0;
    m.sigma = 0;
    EXPECT_EQ(propagation(m, w, 1e9).gamma.real(), 0);
    EXPECT_EQ(propagation(m, w, 1e9).zo.imag(), 0);
}

// The cable: alpha(f) = k1 sqrt(f) + k2 f, real Zo, beta from the velocity factor; 20 m of the
// RG-58-class cable at 14.2 MHz lose about 1.03 dB.
TEST(LossyLine, CableLoss) {
    const Medium c =
        parseMedium("cable:zo=50,vf=0.66,loss=4.3dB/100m@10MHz,14.6dB/100m@100MHz").medium.value();
    const Propagation at10 = propagation(c, 0, 10e6);
    EXPECT_NEAR(at10.gamma.real() * 100 * nepersToDb, 4.3, 1e-12);
    EXPECT_EQ(at10.zo, Complex(50, 0));
    EXPECT_NEAR(at10.gamma.imag(), 2 * std::numbers::pi * 10e6 / (0.66 * speedOfLight), 1e-15);
    const double db = propagation(c, 0, 14.2e6).gamma.real() * 20 * nepersToDb;
    EXPECT_NEAR(db, 1.03, 0.01);
}

// Coax with copper conductors: Rs / (2 pi) (1/a + 1/b) per metre, so alpha = R / (2 Zo).
TEST(LossyLine, CoaxConductorLoss) {
    const Medium m = parseMedium("coax:er=2.25,D=2.95mm,sigma=5.8e7").medium.value();
    const Synthesis s = synthesiseWidth(m, 50, 100e6, ZoBasis::quasiStatic);
    ASSERT_TRUE(s.ok());
    const double rs = std::sqrt(std::numbers::pi * 100e6 * 1.25663706212e-6 / 5.8e7);
    const double r = rs / (2 * std::numbers::pi) * (2 / s.width + 2 / 2.95e-3);
    EXPECT_NEAR(propagation(m, s.width, 100e6).gamma.real(), r / 100, 1e-3 * r / 100);
}

}  // namespace
