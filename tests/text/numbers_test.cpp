// Numbers as text: each form at the boundaries where it changes (plain digits and exponent, a
// -0, values that are not finite), and the frequency units.

#include <gtest/gtest.h>

#include <limits>

#include "text/numbers.h"

namespace {

using namespace mivok::text;

// Infinity and NaN are compared only through the text they produce; NaN would fail an equality
// check even against itself.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Numbers, EachFormAtItsBoundaries) {
    struct Case {
        // Holds the row's own __LINE__, because all rows share one EXPECT_EQ whose location could
        // not tell them apart.
        int line;
        std::string got;
        const char* expected;
    };
    // appendJsonNumber adds to the end of the string, so both numbers and the space build up to
    // "50.0 5e+08": a whole number gains ".0", an exponent form does not.
    std::string json;
    appendJsonNumber(json, 50);
    json += " ";
    appendJsonNumber(json, 5e8);  // to_chars' own form, as the sweeps have always had it
    std::string jsonFraction;
    appendJsonNumber(jsonFraction, 0.25);
    // JSON has no literal for infinity, so the expected text is null.
    std::string jsonInf;
    appendJsonNumber(jsonInf, -inf);
    // Seventeen significant digits identify a double exactly, which is why -0.1 shows its binary
    // tail as -1.0000000000000001e-01.
    std::string scientific;
    appendScientific(scientific, -0.1);
    const Case cases[] = {
        {__LINE__, floatText(124.19f), "124.19"},  // not 124.19000244140625
        {__LINE__, floatText(-0.0f), "0"},
        {__LINE__, floatText(1e-4f), "0.0001"},
        {__LINE__, floatText(9.9e-5f), "9.9e-05"},
        {__LINE__, floatText(std::numeric_limits<float>::infinity()), "inf"},
        {__LINE__, doubleText(0.1), "0.10000000000000001"},
        {__LINE__, doubleText(-0.0), "0"},
        {__LINE__, doubleText(1e20), "1e+20"},
        {__LINE__, doubleText(nan), "nan"},
        {__LINE__, shortDoubleText(1e9), "1000000000"},
        {__LINE__, shortDoubleText(1e15), "1e+15"},
        {__LINE__, shortDoubleText(0.0025), "0.0025"},
        {__LINE__, shortDoubleText(-inf), "-inf"},
        {__LINE__, shortestText(5e8), "5e+08"},
        {__LINE__, shortestText(50), "50"},
        {__LINE__, json, "50.0 5e+08"},
        {__LINE__, jsonFraction, "0.25"},
        {__LINE__, jsonInf, "null"},
        {__LINE__, scientific, "-1.0000000000000001e-01"},
        {__LINE__, significantText(1234567, 6), "1.23457e+06"},
        {__LINE__, significantText(2.5, 6), "2.5"},
        {__LINE__, frequencyText(2.4e9), "2.4 GHz"},
        {__LINE__, frequencyText(999.5e6), "999.5 MHz"},
        {__LINE__, frequencyText(1e3), "1 kHz"},
        {__LINE__, frequencyText(12), "12 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(Numbers, FloatsBeyondTheirRangeAreInfiniteAndDecimalsReadBack) {
    // The largest float is about 3.4e38, so 1e39 lies outside it; a plain cast of such a value is
    // undefined in C++, while toFloat must give a signed infinity.
    EXPECT_EQ(toFloat(1e39), std::numeric_limits<float>::infinity());
    EXPECT_EQ(toFloat(-1e39), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(toFloat(0.5), 0.5f);
    // The decimal a JSON writer prints back as 124.19.
    EXPECT_EQ(floatAsDecimal(124.19f), 124.19);
    // The lower bound of a unit belongs to it: 1e9 is already GHz, 999e6 still MHz.
    EXPECT_EQ(frequencyUnit(1e9).hertz, 1e9);
    EXPECT_STREQ(frequencyUnit(999e6).name, "MHz");
}

}  // namespace

// The figures for people round the decimal the JSON shows, not the binary value beneath it:
// 0.125 and 2.675 are ties in decimal (to even), and 1.0000005 just above one.
TEST(Numbers, RoundedAndFixedRoundTheShortestDecimal) {
    struct Rounded {
        double value;
        // Significant digits, not decimal places: 0.000123456 with 3 gives 0.000123. Trailing
        // zeros are dropped, so 9.999996 with 6 carries to "10".
        int digits;
        const char* text;
    };
    const Rounded rounded[] = {
        {187.08287, 6, "187.083"},    {50, 6, "50"},
        {9.999996, 6, "10"},          {0.125, 2, "0.12"},
        {0.135, 2, "0.14"},           {2.0697e-17, 2, "2.1e-17"},
        {1234567, 6, "1.23457e+06"},  {-0.00001, 2, "-1e-05"},
        {3e38, 6, "3e+38"},           {-0.0, 6, "0"},
        {0.000123456, 3, "0.000123"},
    };
    for (const Rounded& r : rounded) {
        EXPECT_EQ(mivok::text::roundedText(r.value, r.digits), r.text) << r.value;
    }
    struct Fixed {
        double value;
        // Places after the point, with zeros kept: 50 with 4 gives "50.0000".
        int decimals;
        const char* text;
    };
    // The double nearest 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67; the decimal tie goes to the even 2.68, and 2.665 to 2.66. A negative that rounds to
    // zero loses its sign, and 4e20 leaves fixed notation for an exponent.
    const Fixed fixed[] = {
        {50, 4, "50.0000"},
        {49.999999999999993, 4, "50.0000"},
        {-1.15e-14, 4, "0.0000"},
        {8.6973918462608761, 2, "8.70"},
        {2.675, 2, "2.68"},
        {2.665, 2, "2.66"},
        {0.00006, 4, "0.0001"},
        {0.00005, 4, "0.0000"},
        {999.995, 2, "1000.00"},
        {-3.25, 1, "-3.2"},
        {123456789, 2, "123456789.00"},
        {0.5, 0, "0"},
        {1.5, 0, "2"},
        {4e20, 2, "4e+20"},
    };
    for (const Fixed& f : fixed) {
        // The streamed value has the stream's default six digits, so 49.999999999999993 appears as
        // 50 in a failure message.
        EXPECT_EQ(mivok::text::fixedText(f.value, f.decimals), f.text) << f.value;
    }
}
