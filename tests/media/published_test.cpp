// The media against cases printed in the textbooks and against the published closed forms of
// other authors. Each printed value is held to the digits it is printed with; where the source
// computes with another model than ours, the tolerance is the two models' stated accuracies.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "boards.h"
#include "media/lossy.h"
#include "media/medium.h"
#include "media/physical.h"

namespace {

using namespace mivok::media;
using mivok::media::test::microstrip;
using mivok::media::test::stripline;

constexpr double pi = std::numbers::pi;

// Half a unit of the last printed digit.
void expectPrinted(double ours, double printed, double lastDigit, const char* what) {
    EXPECT_NEAR(ours, printed, lastDigit / 2) << what;
    std::printf("%-44s ours %.6g, printed %.6g\n", what, ours, printed);
}

// The exact Zo of a stripline without thickness (S. B. Cohn, "Characteristic impedance of the
// shielded-strip transmission line", IRE Trans. MTT-2, 1954): Zo = 30 pi / sqrt(er) K(k) / K(k')
// with k = sech(pi W / 2b).
double cohnExactZo(double er, double b, double w) {
    const double k = 1 / std::cosh(pi * w / (2 * b));
    const double kp = std::tanh(pi * w / (2 * b));
    return 30 * pi / std::sqrt(er) * ellipticK(k) / ellipticK(kp);
}

// The width of Cohn's exact line for a Zo, by bisection (Zo falls as W grows).
double cohnExactWidth(double er, double b, double zo) {
    double lo = 1e-6 * b;
    double hi = 100 * b;
    for (int i = 0; i < 200; ++i) {
        const double mid = std::sqrt(lo * hi);
        (cohnExactZo(er, b, mid) > zo ? lo : hi) = mid;
    }
    return lo;
}

// D. M. Pozar, Microwave Engineering, 4th ed. (Wiley, 2012), Section 3.7, Example 3.5
// "Stripline design": a 50 Ohm copper stripline with b = 0.32 cm, er = 2.20, is W = 0.266 cm
// wide; with t = 0.01 mm and tan delta = 0.001 at 10 GHz the dielectric loss is 0.155 Np/m, the
// conductor loss 0.122 Np/m, and the whole 0.277 Np/m = 2.41 dB/m.
//
// Pozar finds W with his curve fit (eq. 3.180) of the exact zero-thickness line, which he gives
// as within about 1 % of it; we use Wheeler's formula, within 0.5 % of it (the next test). So
// each is held to its own accuracy against the exact width, and the printed width to 1.5 % of
// ours. The losses take the printed width and Zo = 50 Ohm as Pozar does, and hold to their
// printed digits (Pozar's k = 310.6 1/m is with c = 3e8 m/s, 0.08 % below ours: well inside
// the last digit of the losses).
TEST(Published, PozarStriplineExample) {
    const Medium bare = stripline(2.2, 3.2e-3, 0);
    const Synthesis s = synthesiseWidth(bare, 50, 10e9, ZoBasis::quasiStatic);
    ASSERT_TRUE(s.ok()) << s.refusal;
    const double exact = cohnExactWidth(2.2, 3.2e-3, 50);
    std::printf("Pozar Ex. 3.5: W %.4f cm (printed 0.266 cm, exact %.4f cm)\n", s.width * 100,
                exact * 100);
    EXPECT_NEAR(s.width, exact, 0.005 * exact);
    EXPECT_NEAR(2.66e-3, exact, 0.01 * exact);
    EXPECT_NEAR(s.width, 2.66e-3, 0.015 * 2.66e-3);

    Medium lossy = stripline(2.2, 3.2e-3, 0.01e-3);
    lossy.tand = 0.001;
    lossy.sigma = 5.813e7;
    const double f = 10e9;
    Medium dielectricOnly = lossy;
    dielectricOnly.sigma = 0;
    const double alphaD = propagation(dielectricOnly, 2.66e-3, f).gamma.real();
    expectPrinted(alphaD, 0.155, 0.001, "Pozar Ex. 3.5: alpha_d (Np/m)");
    Medium conductorOnly = lossy;
    conductorOnly.tand = 0;
    // Pozar puts Zo = 50 Ohm into the conductor loss; ours takes the Zo of this width and
    // thickness. The loss is in proportion to Zo, so it is compared at 50 Ohm.
    const double zoHere = quasiStatic(conductorOnly, 2.66e-3).zo;
    const double alphaC = propagation(conductorOnly, 2.66e-3, f).gamma.real() * 50 / zoHere;
    expectPrinted(alphaC, 0.122, 0.001, "Pozar Ex. 3.5: alpha_c (Np/m)");
    const double total = alphaD + alphaC;
    expectPrinted(total, 0.277, 0.001, "Pozar Ex. 3.5: alpha (Np/m)");
    expectPrinted(total * 8.685889638065035, 2.41, 0.01, "Pozar Ex. 3.5: alpha (dB/m)");
}

// Wheeler's formula for the stripline without thickness against Cohn's exact Zo: H. A. Wheeler
// ("Transmission-line properties of a strip line between parallel planes", IEEE Trans. MTT-26,
// 1978) gives his formula as within 0.5 % of it for W/(b - t) < 10.
TEST(Published, StriplineAgainstCohnsExactForm) {
    const Medium m = stripline(2.2, 3.2e-3, 0);
    double worst = 0;
    for (double wb : {0.05, 0.1, 0.2, 0.35, 0.5, 0.83, 1.0, 2.0, 4.0, 9.0}) {
        SCOPED_TRACE(wb);
        const double exact = cohnExactZo(m.er, m.b, wb * m.b);
        const double ours = quasiStatic(m, wb * m.b).zo;
        EXPECT_NEAR(ours, exact, 0.005 * exact);
        worst = std::max(worst, std::fabs(ours / exact - 1));
    }
    std::printf("stripline t = 0 against Cohn's exact Zo: worst %.3f %%\n", worst * 100);
}

// Wheeler's thickness correction against Cohn's thick-strip formula (S. B. Cohn, "Problems in
// strip transmission lines", IRE Trans. MTT-3, 1955), for W/(b - t) >= 0.35:
//   sqrt(er) Zo = 30 pi / (W/b / (1 - t/b) + Cf'/(e0 er)),
//   Cf'/(e0 er) = (2 / (1 - x) ln(1 / (1 - x) + 1) - (1 / (1 - x) - 1) ln(1 / (1 - x)^2 - 1)) / pi,
// x = t/b. Cohn states about 1.24 % for it, Wheeler 0.5 % for his: 1.8 % together.
TEST(Published, StriplineThicknessAgainstCohn) {
    double worst = 0;
    for (double tb : {0.01, 0.05, 0.1, 0.2}) {
        for (double wbt : {0.35, 0.5, 1.0, 2.0, 5.0}) {
            SCOPED_TRACE(std::to_string(tb) + " " + std::to_string(wbt));
            const Medium m = stripline(1, 1e-3, tb * 1e-3);
            const double w = wbt * (m.b - m.t);
            const double x = tb;
            const double fringe = (2 / (1 - x) * std::log(1 / (1 - x) + 1) -
                                   (1 / (1 - x) - 1) * std::log(1 / ((1 - x) * (1 - x)) - 1)) /
                                  pi;
            const double cohn = 30 * pi / (w / m.b / (1 - x) + fringe);
            const double ours = quasiStatic(m, w).zo;
            EXPECT_NEAR(ours, cohn, 0.018 * cohn);
            worst = std::max(worst, std::fabs(ours / cohn - 1));
        }
    }
    std::printf("stripline with thickness against Cohn 1955: worst %.3f %%\n", worst * 100);
}

// D. M. Pozar, Microwave Engineering, 4th ed., Section 3.8, Example 3.7 "Microstrip line
// design": 50 Ohm and 90 degrees at 2.5 GHz on d = 0.127 cm, er = 2.20, is W = 0.391 cm
// (W/d = 3.081) with eeff = 1.87, and l = 2.19 cm. Pozar's synthesis and permittivity are
// Hammerstad's simpler forms of 1975 (within about 1 % of the exact line), ours Hammerstad and
// Jensen's of 1980 (0.2 %), so the values are held to 1 % beside their printed digits.
TEST(Published, PozarMicrostripExample) {
    const Medium m = microstrip(2.2, 1.27e-3, 0);
    const Synthesis s = synthesiseWidth(m, 50, 2.5e9, ZoBasis::quasiStatic);
    ASSERT_TRUE(s.ok()) << s.refusal;
    const double eeff = quasiStatic(m, s.width).eeff;
    const double length = physicalLength(90, eeff, 2.5e9);
    std::printf(
        "Pozar Ex. 3.7: W %.4f cm (0.391), W/d %.4f (3.081), eeff %.4f (1.87), "
        "l %.4f cm (2.19)\n",
        s.width * 100, s.width / m.h, eeff, length * 100);
    EXPECT_NEAR(s.width, 3.91e-3, 0.01 * 3.91e-3);
    EXPECT_NEAR(s.width / m.h, 3.081, 0.01 * 3.081);
    EXPECT_NEAR(eeff, 1.87, 0.01 * 1.87);
    EXPECT_NEAR(length, 2.19e-2, 0.005 * 2.19e-2);
}

// Hammerstad and Jensen's thickness correction ("Accurate models for microstrip computer-aided
// design", IEEE MTT-S Digest, 1980) against Wheeler's own thick-strip form (H. A. Wheeler,
// "Transmission-line properties of a strip on a dielectric sheet on a plane", IEEE Trans.
// MTT-25, 1977), whose effective width is
//   W' = W + t (1 + 1/er) / (2 pi) ln(4e / sqrt((t/h)^2 + (1/pi / (W/t + 1.1))^2))
// and Zo = 42.4 / sqrt(er + 1) ln(1 + 4h/W' (a 4h/W' + sqrt((a 4h/W')^2 + pi^2 (1 + 1/er) / 2))),
// a = (14 + 8/er) / 11. Wheeler gives about 1 % for it, Hammerstad and Jensen 0.2 % (with 0.01
// <= W/h): 1.2 % together, over copper from 17 to 70 um on the boards of the oracle table and
// on a thin film.
TEST(Published, MicrostripThicknessAgainstWheeler) {
    struct Board {
        double er, h;
    };
    const Board boards[] = {{4.4, 1.6e-3}, {3.55, 0.508e-3}, {9.8, 0.635e-3}};
    double worst = 0;
    double worstStep = 0;
    for (const Board& b : boards) {
        for (double t : {17e-6, 35e-6, 70e-6}) {
            for (double u : {0.2, 0.5, 1.0, 2.0, 5.0}) {
                SCOPED_TRACE(std::to_string(b.er) + " " + std::to_string(t) + " " +
                             std::to_string(u));
                const double w = u * b.h;
                const double wp = w + t * (1 + 1 / b.er) / (2 * pi) *
                                          std::log(4 * std::numbers::e /
                                                   std::sqrt(t / b.h * t / b.h +
                                                             std::pow(1 / pi / (w / t + 1.1), 2)));
                const double a = (14 + 8 / b.er) / 11;
                const double r = 4 * b.h / wp;
                const double wheeler =
                    42.4 / std::sqrt(b.er + 1) *
                    std::log(1 +
                             r * (a * r + std::sqrt(a * r * a * r + pi * pi * (1 + 1 / b.er) / 2)));
                const double ours = quasiStatic(microstrip(b.er, b.h, t), w).zo;
                EXPECT_NEAR(ours, wheeler, 0.012 * wheeler);
                worst = std::max(worst, std::fabs(ours / wheeler - 1));
                const double oursBare = quasiStatic(microstrip(b.er, b.h, 0), w).zo;
                worstStep = std::max(worstStep, std::fabs(oursBare - ours));
            }
        }
    }
    std::printf(
        "microstrip with thickness against Wheeler 1977: worst %.3f %% "
        "(the thickness moves Zo by up to %.2f Ohm)\n",
        worst * 100, worstStep);
}

}  // namespace
