#include "model/display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/shown.h"

namespace mivok::model {
namespace {

using testing::shown;

// The documented admittances in each format, as the result fields would round them.
TEST(ToTermination, DocumentedResults) {
    struct Case {
        int line;
        real G, B;
        TerminationFormat format;
        int decimals;
        const char *p, *q;
    };
    const Case cases[] = {
        // 30 + j40 Ohm.
        {__LINE__, 0.012f, -0.016f, 5, 2, "30.00", "40.00"},
        {__LINE__, 0.012f, -0.016f, 6, 2, "12.00", "-16.00"},
        {__LINE__, 0.012f, -0.016f, 3, 2, "50.00", "53.13"},
        {__LINE__, 0.012f, -0.016f, 4, 2, "20.00", "-53.13"},
        {__LINE__, 0.012f, -0.016f, 2, 2, "0.50", "90.00"},
        {__LINE__, 0.012f, -0.016f, 1, 2, "-6.02", "90.00"},
        {__LINE__, 0.012f, -0.016f, 8, 2, "30.00", "6.37"},
        // 25 - j25 Ohm: Rp = 50 Ohm with Cp = 3.1831 pF at 1 GHz.
        {__LINE__, 0.02f, 0.02f, 7, 4, "50.0000", "3.1831"},
        // 25 Ohm reflects at 180 degrees, 100 Ohm at 0.
        {__LINE__, 0.04f, 0, 1, 2, "-9.54", "180.00"},
        {__LINE__, 0.01f, 0, 1, 2, "-9.54", "0.00"},
        {__LINE__, 0.04f, 0, 2, 3, "0.333", "180.000"},
        // Capacitive and inductive loads on either side of the real axis.
        // S11 = -j / (2 + j) and its mirror.
        {__LINE__, 0.02f, 0.02f, 1, 2, "-6.99", "-116.57"},
        {__LINE__, 0.02f, -0.02f, 1, 2, "-6.99", "116.57"},
        // Polar angles of a negative conductance are not folded into +-180.
        {__LINE__, -0.01f, 0.01f, 4, 2, "14.14", "135.00"},
        {__LINE__, -0.01f, 0.01f, 3, 2, "70.71", "-135.00"},
        // A format outside 1..8 is shown as G and B in mS.
        {__LINE__, 0.012f, -0.016f, 0, 2, "12.00", "-16.00"},
        {__LINE__, 0.012f, -0.016f, 9, 2, "12.00", "-16.00"},
        {__LINE__, 0.012f, -0.016f, -2, 2, "12.00", "-16.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        real p = 0;
        real q = 0;
        toTermination(c.G, c.B, c.format, 1, p, q);
        EXPECT_EQ(shown(p, c.decimals), c.p);
        EXPECT_EQ(shown(q, c.decimals), c.q);
    }
}

TEST(ToTermination, ReferenceAndStraightReflection) {
    real p = 1;
    real q = 1;
    // The reference itself: no reflection at all.
    toTermination(0.02f, 0, 1, 1, p, q);
    EXPECT_EQ(p, -99.0f);
    EXPECT_EQ(q, 0.0f);
    toTermination(0.02f, 0, 2, 1, p, q);
    EXPECT_EQ(p, 0.0f);
    EXPECT_EQ(q, 0.0f);
    // pi times the stored degrees per radian is 180 exactly: the angle stays at +180.
    toTermination(0.04f, 0, 1, 1, p, q);
    EXPECT_EQ(q, 180.0f);
    toTermination(0.04f, 0, 2, 1, p, q);
    EXPECT_EQ(q, 180.0f);
}

TEST(ToTermination, FrequencyEntersOnlyCpAndLs) {
    real p = 0;
    real q = 0;
    toTermination(0.02f, 0.02f, 7, 2, p, q);
    EXPECT_EQ(shown(q, 4), "1.5915");
    toTermination(0.012f, -0.016f, 8, 2, p, q);
    EXPECT_EQ(shown(q, 4), "3.1831");
    real p5 = 0;
    real q5 = 0;
    toTermination(0.012f, -0.016f, 5, 2, p5, q5);
    toTermination(0.012f, -0.016f, 5, 7, p, q);
    EXPECT_EQ(p, p5);
    EXPECT_EQ(q, q5);
}

// Zero denominators: the value that cannot be formed is an infinity (where that is the
// physical limit) or NaN, never a finite number the termination does not have.
TEST(ToTermination, ZeroDenominators) {
    struct Case {
        int line;
        real G, B;
        TerminationFormat format;
        real frequencyGHz;
        const char *p, *q;  // "inf" and "nan" as the exact value, else three decimals
    };
    const Case cases[] = {
        {__LINE__, 0, 0, 3, 1, "inf", "0.000"},  // |Z| of an open circuit
        {__LINE__, 0, 0, 5, 1, "nan", "nan"},
        {__LINE__, 0, 0, 8, 1, "nan", "nan"},
        {__LINE__, 0, 0.01f, 7, 1, "inf", "1.592"},  // a lossless Rp
        {__LINE__, 0.02f, 0.02f, 7, 0, "50.000", "inf"},
        {__LINE__, 0.02f, 0, 7, 0, "50.000", "nan"},
        {__LINE__, 0.012f, -0.016f, 8, 0, "30.000", "inf"},
        {__LINE__, -0.02f, 0, 1, 1, "inf", "nan"},  // S11 without bound: no angle either
        {__LINE__, -0.02f, 0, 2, 1, "inf", "nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        real p = 0;
        real q = 0;
        toTermination(c.G, c.B, c.format, c.frequencyGHz, p, q);
        const auto text = [](real v) { return std::isnan(v) ? std::string("nan") : shown(v, 3); };
        EXPECT_EQ(text(p), c.p);
        EXPECT_EQ(text(q), c.q);
    }
}

// An admittance that could not be formed stays unformed in every format.
TEST(ToTermination, NanAdmittanceGivesNanInEveryFormat) {
    const real nan = std::numeric_limits<real>::quiet_NaN();
    for (TerminationFormat format = 0; format <= 9; ++format) {
        SCOPED_TRACE(format);
        real p = 0;
        real q = 0;
        toTermination(nan, nan, format, 1, p, q);
        EXPECT_TRUE(std::isnan(p)) << p;
        EXPECT_TRUE(std::isnan(q)) << q;
    }
}

// A short circuit in each format: finite where Z = 0 or S11 = -1 is, not a number where the
// format's value has no bound.
TEST(ShortToTermination, EachFormat) {
    struct Case {
        int line;
        TerminationFormat format;
        const char *p, *q;
    };
    const Case cases[] = {
        {__LINE__, 1, "0.000", "180.000"}, {__LINE__, 2, "1.000", "180.000"},
        {__LINE__, 3, "0.000", "0.000"},   {__LINE__, 4, "nan", "nan"},
        {__LINE__, 5, "0.000", "0.000"},   {__LINE__, 6, "nan", "nan"},
        {__LINE__, 7, "0.000", "nan"},     {__LINE__, 8, "0.000", "0.000"},
        {__LINE__, 0, "nan", "nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        real p = 7;
        real q = 7;
        shortToTermination(c.format, p, q);
        const auto text = [](real v) { return std::isnan(v) ? std::string("nan") : shown(v, 3); };
        EXPECT_EQ(text(p), c.p);
        EXPECT_EQ(text(q), c.q);
    }
}

// A value that would show as the excluded end of its range shows as the other end; everything
// else as it is.
TEST(ShownInRange, ExcludedEndShowsAsTheOther) {
    struct Case {
        int line;
        real value, excluded, included;
        int decimals;
        real shown;
    };
    const Case cases[] = {
        {__LINE__, -359.99997f, -360, 0, 1, 0},  // S21
        {__LINE__, -360, -360, 0, 1, 0},         {__LINE__, -359.94f, -360, 0, 1, -359.94f},
        {__LINE__, -179.97f, -180, 180, 1, 180},  // S11 and formats 1, 2
        {__LINE__, -180, -180, 180, 1, 180},     {__LINE__, -179.96f, -180, 180, 2, -179.96f},
        {__LINE__, 179.97f, 180, 0, 1, 0},  // line and stub lengths
        {__LINE__, 179.9999997f, 180, 0, 1, 0},  {__LINE__, 179.94f, 180, 0, 1, 179.94f},
        {__LINE__, 90, 180, 0, 1, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(shownInRange(c.value, c.excluded, c.included, c.decimals), c.shown);
    }
}

TEST(PhaseAngle, Quadrants) {
    struct Case {
        int line;
        real y, x;
        const char* degrees;  // the angle times 57.29578, three decimals
    };
    const Case cases[] = {
        {__LINE__, 1, 1, "45.000"},
        {__LINE__, 1, -1, "135.000"},
        {__LINE__, -1, -1, "225.000"},
        {__LINE__, -1, 1, "-45.000"},
        {__LINE__, 0, -1, "180.000"},
        {__LINE__, 3, 0, "90.000"},
        {__LINE__, -3, 0, "-90.000"},
        {__LINE__, 1, -std::numeric_limits<real>::infinity(), "180.000"},
        // Only both parts above 1e8 take the special case.
        {__LINE__, 2e8f, 1, "90.000"},
        {__LINE__, 1, 2e8f, "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const real angle = phaseAngle(c.y, c.x);
        EXPECT_EQ(shown(static_cast<real>(static_cast<ext>(angle) * degPerRadR), 3), c.degrees);
    }
}

TEST(PhaseAngle, ExactValues) {
    EXPECT_EQ(phaseAngle(0, 0), 0.0f);
    EXPECT_EQ(phaseAngle(2e8f, 2e8f), 0.0f);
    EXPECT_EQ(phaseAngle(-2e8f, 2e8f), 0.0f);
    EXPECT_EQ(phaseAngle(5, 0), piR / 2);
    EXPECT_EQ(phaseAngle(-5, 0), -piR / 2);
    EXPECT_EQ(phaseAngle(0, -7), piR);
}

TEST(PhaseAngle, NanIsNoQuadrant) {
    const real nan = std::numeric_limits<real>::quiet_NaN();
    EXPECT_TRUE(std::isnan(phaseAngle(nan, 0)));
    EXPECT_TRUE(std::isnan(phaseAngle(1, nan)));
    EXPECT_TRUE(std::isnan(phaseAngle(nan, nan)));
    EXPECT_TRUE(std::isnan(phaseAngle(nan, -1)));
    EXPECT_TRUE(std::isnan(phaseAngle(nan, 1)));
}

// A Zo = 50 line between 50 Ohm ports passes everything, delayed by its length.
TEST(TransmissionS21, MatchedLineIsAPureDelay) {
    struct Case {
        int line;
        real bo;
        const char *dB, *degrees;
    };
    const Case cases[] = {
        {__LINE__, 0, "0.00", "0.0"},      {__LINE__, 45, "0.00", "-45.0"},
        {__LINE__, 90, "0.00", "-90.0"},   {__LINE__, 180, "0.00", "-180.0"},
        {__LINE__, 270, "0.00", "-270.0"}, {__LINE__, 359, "0.00", "-359.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        real dB = 1;
        real degrees = 1;
        transmissionS21(0.02f, 0, 0, 50, c.bo, dB, degrees);
        EXPECT_EQ(shown(dB, 2), c.dB);
        EXPECT_EQ(shown(degrees, 1), c.degrees);
        EXPECT_LE(degrees, 0.0f);
        EXPECT_GE(degrees, -360.0f);
    }
}

TEST(TransmissionS21, QuarterWaveTransformerAndStub) {
    real dB = 0;
    real degrees = 0;
    // 70.71 Ohm quarter wave between 50 Ohm ports: Y1 = 0.01 S (100 Ohm).
    transmissionS21(0.01f, 0, 0, 70.71f, 90, dB, degrees);
    EXPECT_EQ(shown(dB, 2), "-0.51");
    EXPECT_EQ(shown(degrees, 1), "-90.0");
    // A line of no length with 0.02 S across the output: S21 = 2 / (2 + j1).
    transmissionS21(0.02f, 0.02f, 0.02f, 50, 0, dB, degrees);
    EXPECT_EQ(shown(dB, 2), "-0.97");
    EXPECT_EQ(shown(degrees, 1), "-26.6");
}

// D = 0 needs 50 G1 = -1, which no single-precision G1 gives; what reaches it is an input
// that could not be formed, and that stays unformed rather than becoming a delay.
TEST(TransmissionS21, NanInputStaysNan) {
    const real nan = std::numeric_limits<real>::quiet_NaN();
    real dB = 0;
    real degrees = 0;
    transmissionS21(nan, nan, 0, 50, 30, dB, degrees);
    EXPECT_TRUE(std::isnan(dB)) << dB;
    EXPECT_TRUE(std::isnan(degrees)) << degrees;
}

}  // namespace
}  // namespace mivok::model
