#include "model/line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/shown.h"

namespace mivok::model {
namespace {

using testing::shown;

std::string milli(real value) {
    return shown(static_cast<real>(1000 * static_cast<ext>(value)), 4);
}

TEST(TransformLine, DocumentedSteps) {
    struct Case {
        int line;
        real G, B;
        int16 direction;
        real Zo, bo;
        const char *GmS, *BmS;
    };
    const Case cases[] = {
        // 100 Ohm through 45 degrees of 50 Ohm line is 40 - j30 Ohm, and back.
        {__LINE__, 0.01f, 0, 1, 50, 45, "16.0000", "12.0000"},
        {__LINE__, 0.016f, 0.012f, -1, 50, 45, "10.0000", "0.0000"},
        // The quarter-wave line inverts, in either direction.
        {__LINE__, 0.01f, 0, 1, 50, 90, "40.0000", "0.0000"},
        {__LINE__, 0.01f, 0, -1, 50, 90, "40.0000", "0.0000"},
        {__LINE__, 0.012f, -0.016f, 1, 50, 90, "12.0000", "16.0000"},
        // -90 and 270 go through the finite tangent and still invert.
        {__LINE__, 0.01f, 0, 1, 50, -90, "40.0000", "0.0000"},
        {__LINE__, 0.01f, 0, 1, 50, 270, "40.0000", "0.0000"},
        // Half a wave returns the admittance.
        {__LINE__, 0.012f, -0.016f, 1, 70, 180, "12.0000", "-16.0000"},
        // A shorted line of 45 degrees (Y = 1e6 S stands for the short) looks like an
        // inductance of j50 Ohm.
        {__LINE__, 0, 1e6f, 1, 50, 45, "0.0000", "-20.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        real G2 = 1;
        real B2 = 1;
        transformLine(c.G, c.B, G2, B2, c.direction, c.Zo, c.bo);
        EXPECT_EQ(milli(G2), c.GmS);
        EXPECT_EQ(milli(B2), c.BmS);
    }
}

TEST(TransformLine, LineOfNoLengthChangesNothing) {
    const real values[][2] = {{0.012f, -0.016f}, {0.02f, 0}, {-0.5f, 3.25f}, {0, 0}};
    for (const auto& y : values) {
        for (const int16 direction : {int16{1}, int16{-1}}) {
            real G2 = 1;
            real B2 = 1;
            transformLine(y[0], y[1], G2, B2, direction, 50, 0);
            EXPECT_EQ(G2, y[0]);
            EXPECT_EQ(B2, y[1]);
        }
    }
}

TEST(TransformLine, MatchedLineShowsItsOwnAdmittanceAtEveryLength) {
    for (const real bo : {0.0f, 10.0f, 45.0f, 90.0f, 135.0f, 180.0f, 270.0f, -90.0f, 400.0f}) {
        SCOPED_TRACE(bo);
        real G2 = 0;
        real B2 = 1;
        transformLine(0.02f, 0, G2, B2, 1, 50, bo);
        EXPECT_EQ(milli(G2), "20.0000");
        EXPECT_EQ(milli(B2), "0.0000");
    }
}

TEST(TransformLine, StepAndUndoAreInverse) {
    for (const real bo : {20.0f, 45.0f, 90.0f, 123.0f, 200.0f}) {
        SCOPED_TRACE(bo);
        real G1 = 0;
        real B1 = 0;
        real G2 = 0;
        real B2 = 0;
        transformLine(0.012f, -0.016f, G1, B1, 1, 35, bo);
        transformLine(G1, B1, G2, B2, -1, 35, bo);
        EXPECT_EQ(milli(G2), "12.0000");
        EXPECT_EQ(milli(B2), "-16.0000");
    }
}

// Zero denominators leave NaN or the infinite limit, never a finite admittance.
TEST(TransformLine, ZeroDenominators) {
    struct Case {
        int line;
        real G, B, Zo, bo;
        const char *G2, *B2;
    };
    const Case cases[] = {
        {__LINE__, 0.01f, 0, 0, 45, "nan", "inf"},  // Zo = 0: a short
        {__LINE__, 0.01f, 0, 0, 90, "inf", "nan"},  // Zo = 0, a quarter wave
        {__LINE__, 0, 0, 50, 90, "nan", "nan"},     // an open at a quarter wave
        // G = 0 with t Zo B = 1 (t = tan bo = 0.5 exactly): c = d = 0.
        {__LINE__, 0, 1, 2, 26.565052f, "nan", "nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        real G2 = 0;
        real B2 = 0;
        transformLine(c.G, c.B, G2, B2, 1, c.Zo, c.bo);
        const auto text = [](real v) {
            return std::isnan(v)   ? std::string("nan")
                   : std::isinf(v) ? std::string("inf")
                                   : milli(v);
        };
        EXPECT_EQ(text(G2), c.G2);
        EXPECT_EQ(text(B2), c.B2);
    }
}

// A short circuit passes through the line as its limit j Zo tan(bo): a short again at 0 and
// 180 degrees, an open at 90. A finite admittance that the line turns into a short (the open at
// a quarter wave) becomes one.
TEST(CarryThroughLine, ShortsAndOpensAsTheirLimits) {
    struct Case {
        int line;
        Admittance y;
        int16 direction;
        real bo;
        bool shorted;
        const char *GmS, *BmS;  // when not shorted
    };
    const Admittance shortCircuit{0, 0, true};
    const Admittance open{0, 0, false};
    const Case cases[] = {
        {__LINE__, shortCircuit, 1, 45, false, "0.0000", "-20.0000"},  // j50 Ohm
        {__LINE__, shortCircuit, -1, 45, false, "0.0000", "20.0000"},  // undone: -j50 Ohm
        {__LINE__, shortCircuit, 1, 0, true, nullptr, nullptr},
        {__LINE__, shortCircuit, 1, 180, true, nullptr, nullptr},
        {__LINE__, shortCircuit, 1, -180, true, nullptr, nullptr},
        {__LINE__, shortCircuit, 1, 90, false, "0.0000", "0.0000"},
        {__LINE__, open, 1, 90, true, nullptr, nullptr},
        {__LINE__, open, 1, 45, false, "0.0000", "20.0000"},  // -j50 Ohm
        {__LINE__, {0.01f, 0, false}, 1, 45, false, "16.0000", "12.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Admittance out = carryThroughLine(c.y, c.direction, 50, c.bo);
        EXPECT_EQ(out.shorted, c.shorted);
        if (!c.shorted) {
            EXPECT_EQ(milli(out.G), c.GmS);
            EXPECT_EQ(milli(out.B), c.BmS);
        }
    }
}

TEST(StubSusceptance, OpenAndShorted) {
    struct Case {
        int line;
        real Zs, bs;
        int16 stubKind;
        real expected;
    };
    const Case cases[] = {
        {__LINE__, 50, 0, 0, 0.0f},
        {__LINE__, 50, 0, 5, 1.0e6f},
        {__LINE__, 50, 90, 0, 1.0e6f},
        {__LINE__, 50, 90, 5, 0.0f},
        {__LINE__, 50, -90, 0, 1.0e6f},  // the shorting value keeps its sign
        {__LINE__, 50, -90, 5, 0.0f},
        // Every kind but 0 is shorted.
        {__LINE__, 50, 0, 1, 1.0e6f},
        {__LINE__, 50, 0, -3, 1.0e6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(stubSusceptance(c.Zs, c.bs, c.stubKind), c.expected);
    }
}

TEST(StubSusceptance, TangentFormulas) {
    struct Case {
        int line;
        real Zs, bs;
        int16 stubKind;
        const char* mS;
    };
    const Case cases[] = {
        {__LINE__, 50, 45, 0, "20.0000"},
        {__LINE__, 50, 45, 5, "-20.0000"},
        {__LINE__, 50, -45, 0, "-20.0000"},
        {__LINE__, 50, 135, 5, "20.0000"},
        {__LINE__, 100, 45, 7, "-10.0000"},
        {__LINE__, 25, 30, 0, "23.0940"},
        {__LINE__, 25, 30, 5, "-69.2820"},
        // 270 and 180 are no special case: large but finite.
        {__LINE__, 50, 180, 0, "0.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(milli(stubSusceptance(c.Zs, c.bs, c.stubKind)), c.mS);
    }
    EXPECT_TRUE(std::isfinite(stubSusceptance(50, 270, 0)));
    EXPECT_GT(std::fabs(stubSusceptance(50, 270, 0)), 1.0e5f);
    EXPECT_TRUE(std::isfinite(stubSusceptance(50, 180, 5)));
    EXPECT_GT(std::fabs(stubSusceptance(50, 180, 5)), 1.0e5f);
}

TEST(StubSusceptance, ZeroImpedanceIsUnbounded) {
    EXPECT_TRUE(std::isinf(stubSusceptance(0, 45, 0)));
    EXPECT_TRUE(std::isinf(stubSusceptance(0, 45, 5)));
}

}  // namespace
}  // namespace mivok::model
