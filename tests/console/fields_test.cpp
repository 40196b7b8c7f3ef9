#include "console/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace mivok::console {
namespace {

TEST(FormatFixed, RoundsHalfUpOnTheStoredValue) {
    struct Case {
        int line;
        float value;
        int width;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {__LINE__, 0.25f, 6, 1, "    .3"},  // exactly half: up, where printf would go to even
        {__LINE__, 0.35f, 6, 1, "    .3"},  // stored as 0.3499999940...
        {__LINE__, 0.125f, 6, 2, "   .13"},
        {__LINE__, 2.5f, 5, 0, "   3."},
        {__LINE__, 0.05f, 5, 1, "   .1"},    // stored as 0.0500000007...
        {__LINE__, 99.95f, 6, 1, "  99.9"},  // stored as 99.9499969...
        {__LINE__, 70.71068f, 5, 1, " 70.7"},
        {__LINE__, 9.96f, 5, 1, " 10.0"},  // a carry through nines adds a digit
        {__LINE__, 99.96f, 5, 1, "100.0"},
        {__LINE__, 999.96f, 5, 1, "*****"},  // ... which may no longer fit
        {__LINE__, 1.0f / 3.0f, 10, 7, "  .3333333"},
        {__LINE__, 0.0005f, 6, 3, "  .001"},  // stored as 0.000500000023...
        {__LINE__, 0.0f, 5, 1, "   .0"},
        {__LINE__, 0.5f, 5, 1, "   .5"},
        {__LINE__, 0.9f, 6, 3, "  .900"},
        {__LINE__, 0.4f, 5, 0, "   0."},  // no decimals: the zero stays, a lone point is no number
        {__LINE__, -0.02f, 6, 1, "    .0"},  // rounds to zero: no sign
        {__LINE__, -0.04f, 5, 1, "   .0"},
        {__LINE__, -0.0f, 5, 1, "   .0"},
        {__LINE__, -0.05f, 5, 1, "  -.1"},
        {__LINE__, -0.5f, 6, 2, "  -.50"},
        {__LINE__, -25.0f, 6, 1, " -25.0"},
        {__LINE__, -20.0f, 6, 2, "-20.00"},
        {__LINE__, 1000.0f, 5, 1, "*****"},
        {__LINE__, 1234.5f, 5, 1, "*****"},
        {__LINE__, 1234.5f, 6, 1, "1234.5"},
        {__LINE__, -1234.5f, 6, 1, "******"},  // the sign needs its column too
        {__LINE__, 1.0f, 6, 3, " 1.000"},
        {__LINE__, std::numeric_limits<float>::max(), 10, 1, "**********"},
        {__LINE__, std::numeric_limits<float>::max(), 42, 1,
         " 340282346638528859811704183484516925440.0"},
        {__LINE__, std::numeric_limits<float>::denorm_min(), 8, 3, "    .000"},
        {__LINE__, std::numeric_limits<float>::infinity(), 6, 1, "******"},
        {__LINE__, -std::numeric_limits<float>::infinity(), 5, 1, "*****"},
        {__LINE__, std::numeric_limits<float>::quiet_NaN(), 6, 1, "******"},
        {__LINE__, -std::numeric_limits<float>::quiet_NaN(), 6, 3, "******"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(formatFixed(c.value, c.width, c.decimals), c.expected);
    }
}

TEST(FormatInteger, RightAlignsOrFillsWithAsterisks) {
    struct Case {
        int line;
        std::int16_t value;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        {__LINE__, 10, 3, " 10"},        {__LINE__, 5, 6, "     5"},
        {__LINE__, 0, 1, "0"},           {__LINE__, -7, 4, "  -7"},
        {__LINE__, 1000, 3, "***"},      {__LINE__, -1, 1, "*"},
        {__LINE__, -32768, 6, "-32768"}, {__LINE__, -32768, 5, "*****"},
        {__LINE__, 1236, 5, " 1236"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(formatInteger(c.value, c.width), c.expected);
    }
}

TEST(FormatText, PadsInFrontOrCuts) {
    EXPECT_EQ(formatText("S11/dB", 12), "      S11/dB");
    EXPECT_EQ(formatText("S11/dB", 6), "S11/dB");
    EXPECT_EQ(formatText("Preferred", 4), "Pref");
    EXPECT_EQ(formatText("", 3), "   ");
    EXPECT_EQ(formatText("a whole text", 0), "a whole text");
}

TEST(ReadIntegerField, SignDigitsAndRange) {
    struct Case {
        int line;
        const char* field;
        bool good;
        std::int16_t value;
    };
    const Case cases[] = {
        {__LINE__, "", true, 0},
        {__LINE__, "   3", true, 3},
        {__LINE__, "3 5", true, 305},  // a blank after a digit is a zero
        {__LINE__, "5\t", true, 50},
        {__LINE__, "\t7", true, 7},   // leading blanks carry no meaning...
        {__LINE__, " -5", true, -5},  // ... so a sign may follow them
        {__LINE__, "- 5", true, -5},
        {__LINE__, "+12", true, 12},
        {__LINE__, "0012", true, 12},
        {__LINE__, "32767", true, 32767},
        {__LINE__, "-32768", true, -32768},
        {__LINE__, "00000000000000000032767", true, 32767},
        {__LINE__, "32768", false, 0},
        {__LINE__, "-32769", false, 0},
        {__LINE__, "99999999999999999999999", false, 0},
        {__LINE__, "-", false, 0},
        {__LINE__, "+", false, 0},
        {__LINE__, "1-", false, 0},
        {__LINE__, "--1", false, 0},
        {__LINE__, "x", false, 0},
        {__LINE__, "1.0", false, 0},
        {__LINE__, "1e3", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<std::int16_t> value = readIntegerField(c.field);
        ASSERT_EQ(value.has_value(), c.good);
        if (c.good) {
            EXPECT_EQ(*value, c.value);
        }
    }
    EXPECT_FALSE(readIntegerField(std::string("1\0", 2)).has_value());
    EXPECT_FALSE(readIntegerField("\xff").has_value());
}

TEST(ReadRealField, NumbersAndTheirExponents) {
    struct Case {
        int line;
        const char* field;
        bool good;
        float value;
    };
    const Case cases[] = {
        {__LINE__, "", true, 0.0f},
        {__LINE__, "50", true, 50.0f},
        {__LINE__, "50 ", true, 500.0f},
        {__LINE__, "1.5-3", true, 0.0015f},  // a sign behind the number starts the exponent
        {__LINE__, "1.5+3", true, 1500.0f},
        {__LINE__, ".5-1", true, 0.05f},
        {__LINE__, "5.-1", true, 0.5f},
        {__LINE__, "2E3", true, 2000.0f},
        {__LINE__, "2e3", true, 2000.0f},
        {__LINE__, "2D3", true, 2000.0f},
        {__LINE__, "2d3", true, 2000.0f},
        {__LINE__, "2e-3", true, 0.002f},
        {__LINE__, "2E+03", true, 2000.0f},
        {__LINE__, "2 E 3", true, 20000.0f},  // the inner blanks are zeros: 20E03
        {__LINE__, "-.5", true, -0.5f},
        {__LINE__, "+.5", true, 0.5f},
        {__LINE__, ".5", true, 0.5f},
        {__LINE__, "5.", true, 5.0f},
        {__LINE__, ".", true, 0.0f},
        {__LINE__, "1.5e", true, 1.5f},  // a missing exponent counts as zero
        {__LINE__, "1.5E+", true, 1.5f},
        {__LINE__, "1.5-", true, 1.5f},
        {__LINE__, "  -2.5", true, -2.5f},
        {__LINE__, "0.1", true, 0x1.99999ap-4f},
        // Just below the midpoint of two floats: rounding through double would land on the
        // midpoint and then go to the even neighbour above.
        {__LINE__, "1.0000001788139343261718749", true, 0x1.000002p+0f},
        {__LINE__, "1.000000178813934326171875", true, 0x1.000004p+0f},  // the midpoint: even
        {__LINE__, "3.4028235E38", true, 0x1.fffffep+127f},
        {__LINE__, "1E-45", true, 0x1p-149f},  // the smallest float, not normal but in range
        {__LINE__, "0E99999999", true, 0.0f},
        {__LINE__, "3.5E38", false, 0.0f},
        {__LINE__, "1E39", false, 0.0f},
        {__LINE__, "-1E39", false, 0.0f},
        {__LINE__, "1E-46", false, 0.0f},  // too small to be held: would silently become 0
        {__LINE__, "1E99999999999999999999", false, 0.0f},
        {__LINE__, "1E-99999999999999999999", false, 0.0f},
        {__LINE__, "1.2.3", false, 0.0f},
        {__LINE__, "1e5.0", false, 0.0f},
        {__LINE__, "1e5e3", false, 0.0f},
        {__LINE__, "1-2-3", false, 0.0f},
        {__LINE__, "1e--3", false, 0.0f},
        {__LINE__, "--1", false, 0.0f},
        {__LINE__, "-", false, 0.0f},
        {__LINE__, "+", false, 0.0f},
        {__LINE__, "e3", false, 0.0f},
        {__LINE__, "-e3", false, 0.0f},
        {__LINE__, "x", false, 0.0f},
        {__LINE__, "5x", false, 0.0f},
        {__LINE__, "1,5", false, 0.0f},  // a comma never reaches a field; here it is a letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<float> value = readRealField(c.field, 0);
        ASSERT_EQ(value.has_value(), c.good);
        if (c.good) {
            EXPECT_EQ(*value, c.value);
        }
    }
    EXPECT_FALSE(readRealField(std::string("1\0", 2), 0).has_value());
    EXPECT_FALSE(readRealField("1\xb0", 0).has_value());
}

TEST(ReadRealField, DecimalsApplyOnlyWithoutAPoint) {
    EXPECT_EQ(readRealField("50", 2), 0.5f);
    EXPECT_EQ(readRealField("5.0", 2), 5.0f);
    EXPECT_EQ(readRealField("5e1", 1), 5.0f);
}

TEST(ReadRealField, ManyDigitsAreReadWhole) {
    // A full line of digits still rounds once: 126 digits of 1/3 scaled to 0.333...
    const std::string third = "." + std::string(125, '3');
    EXPECT_EQ(readRealField(third, 0), 1.0f / 3.0f);
    EXPECT_EQ(readRealField(std::string(120, '0') + "25", 0), 25.0f);
}

}  // namespace
}  // namespace mivok::console
