// The physical lines against the oracle's numbers (scikit-rf's MLine and CPW, computed once and
// stored), against closed forms of the textbooks, and the synthesis of widths by the same
// formulas.

#include "media/physical.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "boards.h"
#include "media/medium.h"

namespace {

using namespace mivok::media;
using mivok::media::test::microstrip;

struct OracleRow {
    std::string substrate;
    double er, h, zo, f, width, eeff;
};

std::vector<OracleRow> oracleTable() {
    std::ifstream in(MIVOK_SOURCE_DIR "/tests/data/media/mline.csv");
    std::vector<OracleRow> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream row(line);
        OracleRow r;
        row >> r.substrate >> r.er >> r.h >> r.zo >> r.f >> r.width >> r.eeff;
        rows.push_back(r);
    }
    return rows;
}

// FR-4, RO4003C and alumina at 25, 50, 75 and 100 Ohm, 1 and 10 GHz: the width of the
// quasi-static Zo within 0.5 % and the effective permittivity at f within 0.2 % of scikit-rf's
// MLine (t = 0, Kirschning and Jansen's dispersion).
TEST(Microstrip, WidthsAndPermittivitiesAgreeWithTheOracle) {
    const auto rows = oracleTable();
    ASSERT_EQ(rows.size(), 24U);
    double worstWidth = 0;
    double worstEeff = 0;
    for (const OracleRow& r : rows) {
        SCOPED_TRACE(r.substrate + " " + std::to_string(r.zo) + " Ohm " + std::to_string(r.f));
        const Medium m = microstrip(r.er, r.h);
        const Synthesis s = synthesiseWidth(m, r.zo, r.f, ZoBasis::quasiStatic);
        ASSERT_TRUE(s.ok()) << s.refusal;
        const double dw = std::fabs(s.width / r.width - 1);
        const double de = std::fabs(s.eeffAtF0 / r.eeff - 1);
        EXPECT_LE(dw, 0.005);
        EXPECT_LE(de, 0.002);
        worstWidth = std::max(worstWidth, dw);
        worstEeff = std::max(worstEeff, de);
    }
    std::printf("oracle table: worst width %.2e, worst eeff %.2e (relative)\n", worstWidth,
                worstEeff);
}

// The numbers of the FR-4 board (4.4, 1.6 mm, t = 0): 50 Ohm is 3.06 mm wide, eeff 3.346 at
// 1 GHz and 3.630 at 10 GHz, so a quarter wave is 4.0 % shorter with the 10 GHz value; the open
// end of a 50 Ohm stub is 0.62 mm longer, 3.1 % of a quarter-wave stub at 2 GHz and 7.7 % at 5.
TEST(Microstrip, Fr4Figures) {
    const Medium m = microstrip(4.4, 1.6e-3);
    const Synthesis s = synthesiseWidth(m, 50, 1e9, ZoBasis::quasiStatic);
    ASSERT_TRUE(s.ok()) << s.refusal;
    EXPECT_NEAR(s.width, 3.059e-3, 0.005 * 3.059e-3);
    EXPECT_NEAR(s.eeffAtF0, 3.346, 0.001);
    const double e10 = atFrequency(m, s.width, 10e9).eeff;
    EXPECT_NEAR(e10, 3.630, 0.0005);
    const double shorter = 1 - physicalLength(90, e10, 10e9) / physicalLength(90, s.eeffAtF0, 10e9);
    EXPECT_NEAR(shorter, 0.040, 0.0005);
    const double extension = openEndExtension(m, s.width).value();
    EXPECT_NEAR(extension, 0.62e-3, 0.01e-3);
    EXPECT_NEAR(extension / physicalLength(90, atFrequency(m, s.width, 2e9).eeff, 2e9), 0.031,
                0.0005);
    EXPECT_NEAR(extension / physicalLength(90, atFrequency(m, s.width, 5e9).eeff, 5e9), 0.077,
                0.001);
    // 50 Ohm by Kirschning and Jansen's Zo at 10 GHz is a wider track whose quasi-static Zo is
    // lower; both are reported.
    const Synthesis d = synthesiseWidth(m, 50, 10e9, ZoBasis::atF0);
    ASSERT_TRUE(d.ok()) << d.refusal;
    EXPECT_NEAR(d.zoAtF0, 50, 50e-9);
    EXPECT_GT(d.width, s.width);
    EXPECT_LT(d.zoQuasiStatic, 50);
    std::printf("50 Ohm at 10 GHz by the dispersive Zo: %.4f mm (quasi-static Zo %.3f Ohm)\n",
                d.width * 1e3, d.zoQuasiStatic);
}

// Zo(W(Zo)) is Zo to 1e-9 over 10 to 150 Ohm on each board, for both Zo; a Zo the formulas do
// not cover is refused with the range, and nothing is NaN.
TEST(Microstrip, RoundTripOrRefusal) {
    const Medium boards[] = {microstrip(4.4, 1.6e-3, 35e-6), microstrip(3.55, 0.508e-3),
                             microstrip(9.8, 0.635e-3, 5e-6)};
    int refused = 0;
    for (const Medium& m : boards) {
        for (double zo = 10; zo <= 150; zo += 0.5) {
            for (ZoBasis basis : {ZoBasis::quasiStatic, ZoBasis::atF0}) {
                SCOPED_TRACE(std::to_string(m.er) + " " + std::to_string(zo));
                const Synthesis s = synthesiseWidth(m, zo, 5e9, basis);
                if (!s.ok()) {
                    EXPECT_NE(s.refusal.find("is outside"), std::string::npos) << s.refusal;
                    ++refused;
                    continue;
                }
                const double back = basis == ZoBasis::quasiStatic ? s.zoQuasiStatic : s.zoAtF0;
                EXPECT_NEAR(back, zo, 1e-9 * zo);
                EXPECT_TRUE(std::isfinite(s.width) && s.width > 0);
                EXPECT_TRUE(std::isfinite(s.eeffAtF0) && s.eeffAtF0 > 1 && s.eeffAtF0 < m.er);
            }
        }
    }
    // 150 Ohm on alumina needs W/h below 0.1.
    EXPECT_GT(refused, 0);
}

TEST(Microstrip, RefusalsNameTheRange) {
    const Medium fr4 = microstrip(4.4, 1.6e-3);
    EXPECT_EQ(synthesiseWidth(fr4, 400, 1e9, ZoBasis::quasiStatic).refusal,
              "Zo = 400 Ohm is outside 1.74314 to 237.963 Ohm of Hammerstad and Jensen's "
              "0.01 <= W/h <= 100");
    EXPECT_EQ(synthesiseWidth(microstrip(9.8, 0.635e-3), 150, 1e9, ZoBasis::quasiStatic).refusal,
              "W/h = 0.01955 is outside 0.1 <= W/h <= 100 of Kirschning and Jansen's dispersion");
    EXPECT_EQ(synthesiseWidth(microstrip(25, 0.5e-3), 50, 1e9, ZoBasis::quasiStatic).refusal,
              "er = 25 is outside er <= 20 of Kirschning and Jansen's dispersion");
    EXPECT_EQ(synthesiseWidth(fr4, 50, 30e9, ZoBasis::quasiStatic).refusal,
              "h/lambda0 = 0.1601 is outside h/lambda0 <= 0.13 of Kirschning and Jansen's "
              "dispersion");
    // A board so thick for its frequency that the dispersion fails at every width is refused
    // as such, with no range of Zo made of NaN.
    for (double h : {1e3, 5.3e119}) {
        SCOPED_TRACE(h);
        const std::string refusal =
            synthesiseWidth(microstrip(5.55, h, 5), 10, 1e6, ZoBasis::atF0).refusal;
        EXPECT_NE(refusal.find("is outside h/lambda0 <= 0.13"), std::string::npos) << refusal;
        EXPECT_EQ(refusal.find("nan"), std::string::npos) << refusal;
    }
    // A strip so thick beside its substrate that t/h overflows has no Zo in the formulas, and
    // says so where it would have passed a NaN.
    const Medium thick = microstrip(3.55, 20 * 25.4e-6, 1.7976931348623157e308);
    EXPECT_EQ(checkValidity(thick, 2 * 25.4e-6, 1e6),
              "the formulas give no finite Zo for this line");
    EXPECT_EQ(synthesiseWidth(thick, 50, 1e6, ZoBasis::quasiStatic).refusal,
              "the formulas give no finite Zo for this line");
    EXPECT_FALSE(synthesiseWidth(fr4, std::nan(""), 1e9, ZoBasis::quasiStatic).ok());
    EXPECT_FALSE(synthesiseWidth(fr4, 0, 1e9, ZoBasis::quasiStatic).ok());
}

// A thin strip is the strip without thickness (the correction's logarithm has no jump at 0),
// and a thick one is wider to the field: lower Zo, lower eeff.
TEST(Microstrip, ThicknessCorrection) {
    const double w = 3e-3;
    const LineProperties bare = quasiStatic(microstrip(4.4, 1.6e-3), w);
    const LineProperties thin = quasiStatic(microstrip(4.4, 1.6e-3, 1e-12), w);
    const LineProperties thick = quasiStatic(microstrip(4.4, 1.6e-3, 35e-6), w);
    EXPECT_NEAR(thin.zo, bare.zo, 1e-6 * bare.zo);
    EXPECT_NEAR(thin.eeff, bare.eeff, 1e-6 * bare.eeff);
    EXPECT_LT(thick.zo, bare.zo);
    EXPECT_LT(thick.eeff, bare.eeff);
}

// A strip far thicker than the substrate: the correction ln(1 + x / (t/h)) once rounded x / (t/h)
// to a step of the double's epsilon, so Zo went up and down with the width in steps and the
// synthesis stopped on one (50 Ohm on er = 3.4, h = 1.6 mm, t = 3.58e12 m gave 49.82 Ohm).
TEST(Microstrip, ThickStripSynthesisHolds) {
    const Medium m = microstrip(3.4, 1.6e-3, 3.5777777777777777e12);
    const Synthesis s = synthesiseWidth(m, 50, 1e6, ZoBasis::quasiStatic);
    ASSERT_TRUE(s.ok()) << s.refusal;
    EXPECT_NEAR(s.zoQuasiStatic, 50, 50e-9);
    double last = quasiStatic(m, 0.01 * m.h).zo;
    for (double u = 0.0105; u <= 100; u *= 1.05) {
        SCOPED_TRACE(u);
        const double zo = quasiStatic(m, u * m.h).zo;
        EXPECT_LT(zo, last);
        last = zo;
    }
}

// Stripline, Wheeler's formula, against Pozar's closed form (Microwave Engineering,
// eqs. 3.179 and 3.180, within about 1 %) and his Example 3.5: 50 Ohm on b = 0.32 cm,
// er = 2.20, is 0.266 cm wide.
TEST(Stripline, AgreesWithPozar) {
    Medium m;
    m.kind = MediumKind::stripline;
    m.er = 2.2;
    m.b = 3.2e-3;
    const Synthesis s = synthesiseWidth(m, 50, 1e9, ZoBasis::quasiStatic);
    ASSERT_TRUE(s.ok()) << s.refusal;
    EXPECT_NEAR(s.width, 2.66e-3, 0.01 * 2.66e-3);
    EXPECT_EQ(s.eeffAtF0, 2.2);
    for (double wb : {0.1, 0.2, 0.35, 0.5, 1.0, 2.0, 4.0}) {
        SCOPED_TRACE(wb);
        const double we = wb > 0.35 ? wb : wb - (0.35 - wb) * (0.35 - wb);
        const double pozar = 30 * std::numbers::pi / std::sqrt(m.er) / (we + 0.441);
        EXPECT_NEAR(quasiStatic(m, wb * m.b).zo, pozar, 0.015 * pozar);
    }
    // Thickness lowers Zo; the round trip holds with it.
    Medium thick = m;
    thick.t = 0.1e-3;
    EXPECT_LT(quasiStatic(thick, 2e-3).zo, quasiStatic(m, 2e-3).zo);
    const Synthesis t = synthesiseWidth(thick, 75, 1e9, ZoBasis::quasiStatic);
    ASSERT_TRUE(t.ok()) << t.refusal;
    EXPECT_NEAR(quasiStatic(thick, t.width).zo, 75, 75e-9);
}

// Coplanar waveguide on a thick substrate without ground (h = 1 m) against scikit-rf's CPW
// (which has no height) and against the exact ratio of elliptic integrals (scipy's ellipk, for
// er = 9.8; the Zo for 4.4 is sqrt 2 times as high). scikit-rf's Hilberg approximation takes the
// branch meant for k above 1/sqrt 2 below it too, and is 0.6 % low at k = 0.11.
TEST(Cpw, ThickSubstrateAgreesWithTheOracle) {
    struct Case {
        int line;
        double w, skrf98, skrf44, exact98;
    };
    const Case cases[] = {
        {__LINE__, 0.05e-3, 91.91124808, 129.9821336, 92.4459674945277},
        {__LINE__, 0.2e-3, 63.38775339, 89.64382053, 63.408121800470326},
        {__LINE__, 0.6e-3, 46.22243813, 65.36839889, 46.222983747263875},
        {__LINE__, 2.0e-3, 33.68984105, 47.64463013, 33.689084758448104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Medium m;
        m.kind = MediumKind::cpw;
        m.h = 1;
        m.s = 0.2e-3;
        for (double er : {9.8, 4.4}) {
            m.er = er;
            m.grounded = false;
            const double skrf = er == 9.8 ? c.skrf98 : c.skrf44;
            const double exact = er == 9.8 ? c.exact98 : c.exact98 * std::sqrt(2.0);
            const LineProperties p = quasiStatic(m, c.w);
            EXPECT_NEAR(p.zo, exact, 1e-6 * exact);
            EXPECT_NEAR(p.zo, skrf, 0.007 * skrf);
            EXPECT_NEAR(p.eeff, (er + 1) / 2, 1e-5);
            // A ground plane far below changes nothing.
            m.grounded = true;
            EXPECT_NEAR(quasiStatic(m, c.w).zo, exact, 1e-6 * exact);
        }
    }
}

// A thinner substrate holds less of the field (eeff falls towards 1); a ground plane under a
// thin substrate draws field into it (eeff rises, Zo falls).
TEST(Cpw, FiniteHeightAndGround) {
    Medium m;
    m.kind = MediumKind::cpw;
    m.er = 9.8;
    m.s = 0.2e-3;
    m.h = 0.2e-3;
    const LineProperties thin = quasiStatic(m, 0.6e-3);
    m.grounded = true;
    const LineProperties grounded = quasiStatic(m, 0.6e-3);
    EXPECT_LT(thin.eeff, 5.4);
    EXPECT_GT(thin.eeff, 1);
    EXPECT_GT(grounded.eeff, thin.eeff);
    EXPECT_LT(grounded.zo, thin.zo);
    const Synthesis s = synthesiseWidth(m, 50, 1e9, ZoBasis::quasiStatic);
    ASSERT_TRUE(s.ok()) << s.refusal;
    EXPECT_NEAR(quasiStatic(m, s.width).zo, 50, 50e-9);
}

// A wide strip on a thin conductor-backed substrate: tanh(pi W / 4h) rounds to 1 in double from
// W/h of about 24 on, where the ground's K(k3) / K(k3') once jumped to the AGM's cut-off and Zo
// to nearly 0 (a synthesis of 10 Ohm on er = 1.8, h = 0.368 mm, s = 0.2 mm gave a width of
// 10.3 Ohm). Zo now falls smoothly and agrees with the same formula evaluated once with mpmath
// at 40 to 1500 digits (ellipk, tanh), and the synthesis holds.
TEST(Cpw, GroundedWideStripOnAThinSubstrate) {
    const Medium m = mivok::media::test::cpw(1.8, 0.368e-3, 0.2e-3, true);
    double last = quasiStatic(m, m.h).zo;
    for (double wh = 1.05; wh <= 1000; wh *= 1.05) {
        SCOPED_TRACE(wh);
        const LineProperties p = quasiStatic(m, wh * m.h);
        ASSERT_TRUE(std::isfinite(p.zo) && std::isfinite(p.eeff));
        EXPECT_LT(p.zo, last);
        EXPECT_GT(p.zo, 0.5 * last);
        EXPECT_LT(p.eeff, m.er);
        last = p.zo;
    }
    const std::pair<double, double> exact[] = {
        {5, 35.897972663757419},  {20, 11.965247602649952},  {24, 10.190821431339743},
        {26, 9.4890497801671619}, {100, 2.6946745884136069}, {1000, 0.27947834398463576}};
    for (const auto& [wh, zo] : exact) {
        SCOPED_TRACE(wh);
        EXPECT_NEAR(quasiStatic(m, wh * m.h).zo, zo, 1e-12 * zo);
    }
    const Synthesis s = synthesiseWidth(m, 10, 1e6, ZoBasis::quasiStatic);
    ASSERT_TRUE(s.ok()) << s.refusal;
    EXPECT_NEAR(s.zoQuasiStatic, 10, 10e-9);
}

// A substrate thin beside the gaps, without the ground below: k1 = sinh(pi W / 4h) /
// sinh(pi (W + 2s) / 4h) is then tiny, and its k1' = sqrt(1 - k1^2) rounds to 1. K(k1') once
// came from that rounded k1', so eeff fell to 1 or jumped back at random widths (er = 404,
// h = 1 m, s = 22 m: Zo 321 Ohm at 0.8461 m, 42.7 Ohm at 0.8462 m); beyond sinh's range the
// ratio was taken as exp(a - b), which holds only for a wide strip. Zo and eeff now agree with
// the same formula evaluated once with mpmath (60 and 800 digits), and the synthesis holds.
TEST(Cpw, ThinSubstrateWithoutGround) {
    using mivok::media::test::cpw;
    struct Case {
        int line;
        Medium m;
        double w, zo, eeff;
    };
    const Case cases[] = {
        {__LINE__, cpw(404, 1, 22, false), 0.0022, 90.789803342148799, 55.667703061844482},
        {__LINE__, cpw(404, 1, 22, false), 0.8875, 57.656096733041712, 30.531802221415008},
        {__LINE__, cpw(404, 1, 22, false), 3.978, 48.772240976439818, 22.719360200234992},
        {__LINE__, cpw(404, 1, 22, false), 1000, 22.587431827395093, 6.294966435809667},
        {__LINE__, cpw(4.4, 1e-3, 0.5, false), 0.1e-3, 628.66516347014228, 1.0228403103169148},
        {__LINE__, cpw(4.4, 1e-3, 0.5, false), 1e-3, 493.30311364285366, 1.0179177503951637},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const LineProperties p = quasiStatic(c.m, c.w);
        EXPECT_NEAR(p.zo, c.zo, 1e-12 * c.zo);
        EXPECT_NEAR(p.eeff, c.eeff, 1e-12 * c.eeff);
    }
    const Medium m = cpw(404, 1, 22, false);
    double last = quasiStatic(m, 2.2e-3).zo;
    for (double w = 2.2e-3 * 1.02; w < 2.2e4; w *= 1.02) {
        SCOPED_TRACE(w);
        const double zo = quasiStatic(m, w).zo;
        EXPECT_LT(zo, last);
        EXPECT_GT(zo, 0.99 * last);
        last = zo;
    }
    const Synthesis s = synthesiseWidth(m, 50, 1e6, ZoBasis::quasiStatic);
    ASSERT_TRUE(s.ok()) << s.refusal;
    EXPECT_NEAR(s.zoQuasiStatic, 50, 50e-9);
}

// Zo(W(Zo)) is Zo to 1e-9 over 10 to 150 Ohm for the stripline (with and without thickness) and
// the coplanar line (on a thin and a thick board, with and without the ground below) on each
// board of the oracle table; a Zo the formulas do not cover is refused with the range, and
// nothing is NaN.
TEST(Synthesis, StriplineAndCpwRoundTripOrRefusal) {
    using mivok::media::test::cpw;
    using mivok::media::test::stripline;
    const Medium media[] = {
        stripline(4.4, 1.6e-3),
        stripline(4.4, 1.6e-3, 35e-6),
        stripline(3.55, 0.508e-3, 17e-6),
        stripline(9.8, 0.635e-3, 5e-6),
        cpw(4.4, 1.6e-3, 0.3e-3, false),
        cpw(4.4, 1.6e-3, 0.3e-3, true),
        cpw(3.55, 0.508e-3, 0.2e-3, false),
        cpw(3.55, 0.508e-3, 0.2e-3, true),
        cpw(9.8, 0.635e-3, 0.1e-3, false),
        cpw(9.8, 0.635e-3, 0.1e-3, true),
    };
    int made = 0;
    int refused = 0;
    for (const Medium& m : media) {
        for (double zo = 10; zo <= 150; zo += 0.5) {
            SCOPED_TRACE(std::to_string(static_cast<int>(m.kind)) + " " + std::to_string(m.er) +
                         (m.grounded ? " grounded " : " ") + std::to_string(zo));
            const Synthesis s = synthesiseWidth(m, zo, 5e9, ZoBasis::quasiStatic);
            if (!s.ok()) {
                EXPECT_NE(s.refusal.find("is outside"), std::string::npos) << s.refusal;
                ++refused;
                continue;
            }
            ++made;
            EXPECT_NEAR(s.zoQuasiStatic, zo, 1e-9 * zo);
            EXPECT_EQ(s.zoAtF0, s.zoQuasiStatic);
            EXPECT_TRUE(std::isfinite(s.width) && s.width > 0);
            EXPECT_TRUE(std::isfinite(s.eeffAtF0) && s.eeffAtF0 >= 1 && s.eeffAtF0 <= m.er);
        }
    }
    std::printf("stripline and cpw: %d widths made, %d Zo refused\n", made, refused);
    // Most of the range is made on every board.
    EXPECT_GT(made, 9 * refused);
}

TEST(EllipticK, KnownValues) {
    EXPECT_NEAR(ellipticK(0), std::numbers::pi / 2, 1e-15);
    // K(1/sqrt 2) = Gamma(1/4)^2 / (4 sqrt(pi)).
    const double g = std::tgamma(0.25);
    EXPECT_NEAR(ellipticK(1 / std::sqrt(2.0)), g * g / (4 * std::sqrt(std::numbers::pi)), 1e-14);
}

// Coax: d from Zo = 60 / sqrt(er) ln(D / d); 50 Ohm in polyethylene (2.25) with D = 2.95 mm.
TEST(Coax, InnerDiameterFromZo) {
    auto parsed = parseMedium("coax:er=2.25,D=2.95mm");
    ASSERT_TRUE(parsed.medium) << parsed.error;
    const Synthesis s = synthesiseWidth(*parsed.medium, 50, 1e8, ZoBasis::quasiStatic);
    ASSERT_TRUE(s.ok()) << s.refusal;
    EXPECT_NEAR(s.width, 2.95e-3 * std::exp(-50 * 1.5 / 60), 1e-15);
    EXPECT_NEAR(s.zoAtF0, 50, 1e-12);
    EXPECT_EQ(s.eeffAtF0, 2.25);
    EXPECT_FALSE(openEndExtension(*parsed.medium, s.width));
}

// A cable makes its own Zo only.
TEST(Cable, OnlyItsOwnZo) {
    auto parsed = parseMedium("cable:zo=50,vf=0.66");
    ASSERT_TRUE(parsed.medium) << parsed.error;
    const Synthesis own = synthesiseWidth(*parsed.medium, 50, 1e7, ZoBasis::quasiStatic);
    EXPECT_TRUE(own.ok());
    EXPECT_NEAR(own.eeffAtF0, 1 / (0.66 * 0.66), 1e-12);
    EXPECT_NEAR(physicalLength(360, own.eeffAtF0, 1e7), 0.66 * 29.9792458, 1e-12);
    EXPECT_EQ(synthesiseWidth(*parsed.medium, 70.7, 1e7, ZoBasis::quasiStatic).refusal,
              "needs Zo = 70.7 Ohm: not this cable");
}

}  // namespace
