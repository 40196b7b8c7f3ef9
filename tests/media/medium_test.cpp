// The notation of a medium: what each form gives, and the one-line error of each bad text.

#include "media/medium.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using mivok::media::Medium;
using mivok::media::MediumKind;
using mivok::media::parseMedium;

TEST(MediumNotation, EachFormGivesItsMedium) {
    auto ms = parseMedium("microstrip:er=4.4,h=1.6mm,t=35um,tand=0.02,sigma=5.8e7");
    ASSERT_TRUE(ms.medium) << ms.error;
    EXPECT_EQ(ms.medium->kind, MediumKind::microstrip);
    EXPECT_DOUBLE_EQ(ms.medium->er, 4.4);
    EXPECT_DOUBLE_EQ(ms.medium->h, 1.6e-3);
    EXPECT_DOUBLE_EQ(ms.medium->t, 35e-6);
    EXPECT_DOUBLE_EQ(ms.medium->tand, 0.02);
    EXPECT_DOUBLE_EQ(ms.medium->sigma, 5.8e7);
    EXPECT_TRUE(ms.medium->lossy());

    auto plain = parseMedium("microstrip:t=0m,h=20mil,er=3.55");
    ASSERT_TRUE(plain.medium) << plain.error;
    EXPECT_DOUBLE_EQ(plain.medium->h, 20 * 25.4e-6);
    EXPECT_FALSE(plain.medium->lossy());

    auto sl = parseMedium("stripline:er=2.2,b=3.2mm,t=17um");
    ASSERT_TRUE(sl.medium) << sl.error;
    EXPECT_EQ(sl.medium->kind, MediumKind::stripline);
    EXPECT_DOUBLE_EQ(sl.medium->b, 3.2e-3);

    auto cpw = parseMedium("cpw:er=9.8,h=0.635mm,s=0.2mm,grounded");
    ASSERT_TRUE(cpw.medium) << cpw.error;
    EXPECT_TRUE(cpw.medium->grounded);
    EXPECT_DOUBLE_EQ(cpw.medium->s, 0.2e-3);
    EXPECT_FALSE(parseMedium("cpw:er=9.8,h=0.635mm,s=0.2mm").medium->grounded);

    auto coax = parseMedium("coax:vf=0.66,D=2.95mm");
    ASSERT_TRUE(coax.medium) << coax.error;
    EXPECT_DOUBLE_EQ(coax.medium->er, 1 / (0.66 * 0.66));
    EXPECT_DOUBLE_EQ(coax.medium->outerD, 2.95e-3);
    EXPECT_DOUBLE_EQ(parseMedium("coax:er=2.25,D=0.1in").medium->outerD, 2.54e-3);

    // The cable's two points: alpha = k1 sqrt(f) + k2 f passes through both, in Np/m.
    auto cable = parseMedium("cable:zo=50,vf=0.66,loss=14.6dB/100m@100MHz,4.3dB/100m@10MHz");
    ASSERT_TRUE(cable.medium) << cable.error;
    const Medium& c = *cable.medium;
    const double np = 1 / (20 / std::log(10.0)) / 100;
    EXPECT_NEAR(c.k1 * std::sqrt(1e7) + c.k2 * 1e7, 4.3 * np, 1e-15);
    EXPECT_NEAR(c.k1 * std::sqrt(1e8) + c.k2 * 1e8, 14.6 * np, 1e-15);
    EXPECT_GT(c.k1, 0);
    EXPECT_GT(c.k2, 0);
    auto feet = parseMedium("cable:zo=75,vf=0.82,loss=1.1dB/100ft@50MHz,6dB/100ft@1GHz");
    ASSERT_TRUE(feet.medium) << feet.error;
    EXPECT_NEAR(feet.medium->k1 * std::sqrt(5e7) + feet.medium->k2 * 5e7, 1.1 * np / 0.3048, 1e-15);
    EXPECT_FALSE(parseMedium("cable:zo=50,vf=0.66").medium->lossy());
}

TEST(MediumNotation, ErrorsAreOneLineWithTheExpectedForm) {
    struct Case {
        int line;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {__LINE__, "",
         R"(--medium: "" is not a medium: expected microstrip:, stripline:, cpw:, coax: or cable: followed by its settings)"},
        {__LINE__, "waveguide:a=22mm",
         R"(--medium: "waveguide:a=22mm" is not a medium: expected microstrip:, stripline:, cpw:, coax: or cable: followed by its settings)"},
        {__LINE__, "microstrip:er=4.4,h=1.6mm",
         R"(--medium: "microstrip:er=4.4,h=1.6mm" is not a whole microstrip: expected t=.. in microstrip:er=4.4,h=1.6mm,t=35um[,tand=0.02][,sigma=5.8e7])"},
        {__LINE__, "microstrip:er=4.4,h=1.6,t=35um",
         R"(--medium: "h=1.6" is not a length: expected h > 0 with its unit: m, mm, um, mil or in (h=1.6mm))"},
        {__LINE__, "microstrip:er=nan,h=1.6mm,t=35um",
         R"(--medium: "er=nan" is not a number in range: expected er from 1 to 1000)"},
        {__LINE__, "microstrip:er=0.5,h=1.6mm,t=35um",
         R"(--medium: "er=0.5" is not a number in range: expected er from 1 to 1000)"},
        {__LINE__, "microstrip:er=4.4,h=1.6mm,t=35um,tand=1",
         R"(--medium: "tand=1" is not a number in range: expected tand from 0 up to 1)"},
        {__LINE__, "microstrip:er=4.4,h=1.6mm,h=1mm,t=35um",
         R"(--medium: "h=1mm" is not a new setting: expected h given once in microstrip:er=4.4,h=1.6mm,t=35um[,tand=0.02][,sigma=5.8e7])"},
        // A key given twice is escaped where the expected form names it.
        {__LINE__, "cpw:er=9.8,\x1b[2J\n=1,\x1b[2J\n=2",
         R"(--medium: "\x1B[2J\x0A=2" is not a new setting: expected \x1B[2J\x0A given once in cpw:er=9.8,h=0.635mm,s=0.2mm[,grounded][,tand=..])"},
        {__LINE__, "coax:er=2.25,D=2.951e-300mm,sigma=57",
         R"(--medium: "D=2.951e-300mm" is not a length: expected D of at least 1 nm (0.001um))"},
        {__LINE__, "microstrip:er=4.4,h=1.6mm,t=35um,grounded",
         R"(--medium: "grounded" is not a setting of a microstrip: expected microstrip:er=4.4,h=1.6mm,t=35um[,tand=0.02][,sigma=5.8e7])"},
        {__LINE__, "stripline:er=2.2,b=1mm,t=0.6mm",
         R"(--medium: "t=0.6mm" is not a strip's thickness: expected t below half of b)"},
        {__LINE__, "coax:er=2.25,vf=0.66,D=3mm",
         R"(--medium: "coax:er=2.25,vf=0.66,D=3mm" is not a whole coaxial line: expected one of er=.. or vf=.. with D=..)"},
        {__LINE__, "cable:zo=50,vf=0.66,loss=4.3dB/100m@10MHz",
         R"(--medium: "loss=4.3dB/100m@10MHz" is not two loss points: expected loss=4.3dB/100m@10MHz,14.6dB/100m@100MHz)"},
        {__LINE__, "cable:zo=50,vf=0.66,loss=4.3dB@10MHz,14.6dB/100m@100MHz",
         R"(--medium: "loss=4.3dB@10MHz,14.6dB/100m@100MHz" is not two loss points: expected loss=4.3dB/100m@10MHz,14.6dB/100m@100MHz (dB/m, dB/100m, dB/ft or dB/100ft at Hz, kHz, MHz or GHz))"},
        // Loss points beyond the frequencies of a design, where the ratio of the two overflows.
        {__LINE__, "cable:zo=50,vf=0.66,loss=4.3dB/100m@1e-300Hz,14.6dB/100m@100MHz",
         R"(--medium: "loss=4.3dB/100m@1e-300Hz,14.6dB/100m@100..." is not two loss points: expected loss points at 1 Hz to 1e15 Hz)"},
        {__LINE__, "cable:zo=50,vf=0.66,loss=4.3dB/100m@68MHz,14.6dB/100m@1004.9e300MHz",
         R"(--medium: "loss=4.3dB/100m@68MHz,14.6dB/100m@1004.9..." is not two loss points: expected loss points at 1 Hz to 1e15 Hz)"},
        // A loss that rises faster than f would need a negative k1.
        {__LINE__, "cable:zo=50,vf=0.66,loss=1dB/m@10MHz,20dB/m@100MHz",
         R"(--medium: "loss=1dB/m@10MHz,20dB/m@100MHz" is not a cable's loss: expected a loss that rises from the first point to the second by a factor from 3.162 (as sqrt f) to 10 (as f))"},
        // "loss" without its value is no loss point to join the next piece to.
        {__LINE__, "cable:zo=50,vf=0.66,loss,14.6dB/100m@100MHz",
         R"(--medium: "loss" is not a setting of a cable: expected cable:zo=50,vf=0.66,loss=4.3dB/100m@10MHz,14.6dB/100m@100MHz)"},
        {__LINE__, "coax:e=4.4,loss,sm",
         R"(--medium: "e=4.4" is not a setting of a coaxial line: expected coax:er=2.25,D=2.95mm or coax:vf=0.66,D=2.95mm[,tand=..][,sigma=..])"},
        {__LINE__, "cable:zo=50,vf=1.5",
         R"(--medium: "vf=1.5" is not a number in range: expected vf from 0.03 to 1)"},
        // Control characters are escaped, a long text is cut.
        {__LINE__, "microstrip:er=4\x1b[2J,h=1mm,t=0m",
         R"(--medium: "er=4\x1B[2J" is not a number in range: expected er from 1 to 1000)"},
        {__LINE__,
         "microstrip:er=4.4,h=1.6mm,t=35um,tand=0."
         "0000000000000000000000000000000000000000000000002x",
         R"(--medium: "tand=0.000000000000000000000000000000000..." is not a number in range: expected tand from 0 up to 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto parsed = parseMedium(c.text);
        EXPECT_FALSE(parsed.medium);
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

// Texts made of the notation's own pieces and stray bytes: each gives a medium with finite,
// positive dimensions or one error line, never both.
TEST(MediumNotation, PiecesInAnyOrder) {
    const char* pieces[] = {"microstrip:", "stripline:", "cpw:",    "coax:", "cable:",   "er=",
                            "h=",          "t=",         "b=",      "s=",    "D=",       "vf=",
                            "zo=",         "tand=",      "sigma=",  "loss=", "grounded", ",",
                            "4.4",         "0",          "-1",      "1e308", "1e-320",   "mm",
                            "um",          "m",          "dB/100m", "@",     "MHz",      "0.66",
                            "50",          "=",          ":",       "\x01",  "\xff",     "inf"};
    std::mt19937 rng(24);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(1, 14);
    int parsed = 0;
    for (int n = 0; n < 20000; ++n) {
        // Half of them whole media with a piece put in or a character taken out.
        static const char* whole[] = {
            "microstrip:er=4.4,h=1.6mm,t=35um,tand=0.02,sigma=5.8e7",
            "stripline:er=2.2,b=3.2mm,t=17um", "cpw:er=9.8,h=0.635mm,s=0.2mm,grounded",
            "coax:vf=0.66,D=2.95mm",
            "cable:zo=50,vf=0.66,loss=4.3dB/100m@10MHz,14.6dB/100m@100MHz"};
        std::string text;
        if (n % 2 == 0) {
            text = whole[pick(rng) % std::size(whole)];
            for (int k = count(rng) % 3; k > 0; --k) {
                const std::size_t at = pick(rng) * 7 % (text.size() + 1);
                if (pick(rng) % 2 == 0) {
                    text.insert(at, pieces[pick(rng)]);
                } else if (at < text.size()) {
                    text.erase(at, 1);
                }
            }
        } else {
            for (int k = count(rng); k > 0; --k) {
                text += pieces[pick(rng)];
            }
        }
        const auto result = parseMedium(text);
        SCOPED_TRACE(text);
        if (result.medium) {
            ++parsed;
            const Medium& m = *result.medium;
            EXPECT_TRUE(result.error.empty());
            for (double v :
                 {m.er, m.h, m.t, m.b, m.s, m.outerD, m.tand, m.sigma, m.zo, m.vf, m.k1, m.k2}) {
                EXPECT_TRUE(std::isfinite(v) && v >= 0);
            }
            EXPECT_GE(m.er, 1);
        } else {
            EXPECT_EQ(result.error.rfind("--medium: \"", 0), 0U);
            EXPECT_EQ(result.error.find('\n'), std::string::npos);
            EXPECT_LT(result.error.size(), 400U);
        }
    }
    EXPECT_GT(parsed, 0);
}

}  // namespace
