// The Touchstone reader on the files of tests/data/touchstone: every good file holds the loads
// 60-80j, 25+10j and 100 Ohm at three frequencies, written in its own unit, parameter, format
// and reference, so that each must read back as the same impedances. The bad files are named
// after their fault and must be rejected with the file, the line and the fault.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "touchstone/touchstone.h"

namespace {

using mivok::touchstone::Complex;
using mivok::touchstone::OnePort;

std::string dataPath(const std::string& name) {
    return std::string(MIVOK_SOURCE_DIR) + "/tests/data/touchstone/" + name;
}

const std::vector<Complex> expectedLoads{{60, -80}, {25, 10}, {100, 0}};

void expectNear(Complex actual, Complex expected, const std::string& what) {
    EXPECT_NEAR(actual.real(), expected.real(), 1e-9 * std::abs(expected)) << what;
    EXPECT_NEAR(actual.imag(), expected.imag(), 1e-9 * std::abs(expected)) << what;
}

struct GoodFile {
    const char* name;
    double firstHz;  // the points are at 1, 2 and 3 times this
    int version;
};

TEST(TouchstoneReader, EveryUnitFormatParameterAndReferenceReadsTheSameImpedances) {
    const GoodFile files[] = {
        {"s_ri_hz.s1p", 1e9, 1},
        {"s_ma_mhz.s1p", 1e9, 1},
        {"s_db_ghz_default_r.s1p", 1e9, 1},
        {"s_ri_khz_r75.s1p", 1e9, 1},
        {"z_ri_r75.s1p", 1e9, 1},  // Z normalised to R in version 1
        {"y_ma_r50.s1p", 1e9, 1},  // Y normalised to R in version 1
        {"option_line_empty.s1p", 1e9, 1},
        {"instrument_crlf_mixed_case.s1p", 1e9, 1},
        {"v2_s_reference_75.ts", 1e9, 2},  // [Reference] 75 overrides R 50
        {"v2_z_ohm.ts", 1e9, 2},           // Z in Ohm: R 75 does not scale it
        {"v2_y_siemens.ts", 1e9, 2},       // Y in S
    };
    for (const GoodFile& file : files) {
        const auto read = mivok::touchstone::readOnePortFile(dataPath(file.name));
        ASSERT_TRUE(read.data) << file.name << ": " << read.error;
        const OnePort& data = *read.data;
        EXPECT_EQ(data.version, file.version) << file.name;
        ASSERT_EQ(data.frequencyHz.size(), 3u) << file.name;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(data.frequencyHz[i], file.firstHz * static_cast<double>(i + 1))
                << file.name;
            expectNear(mivok::touchstone::impedanceOf(data, data.values[i]), expectedLoads[i],
                       std::string(file.name) + " point " + std::to_string(i));
            // The reflection against the file's own reference, whatever the parameter.
            const double R = data.reference;
            expectNear(mivok::touchstone::reflectionOf(data, data.values[i]),
                       (expectedLoads[i] - R) / (expectedLoads[i] + R),
                       std::string(file.name) + " reflection " + std::to_string(i));
        }
    }
}

TEST(TouchstoneReader, TheLinesOfThePointsAreKept) {
    const auto read =
        mivok::touchstone::readOnePortFile(dataPath("instrument_crlf_mixed_case.s1p"));
    ASSERT_TRUE(read.data) << read.error;
    EXPECT_EQ(read.data->lines, (std::vector<int>{6, 9, 10}));
}

TEST(TouchstoneReader, AValueBetweenTwoPointsIsInterpolatedInTheFilesOwnParameter) {
    // In normalised Z (version 1) the midpoint of z is the midpoint of Z; in S it is not.
    const auto z = mivok::touchstone::readOnePortFile(dataPath("z_ri_r75.s1p"));
    ASSERT_TRUE(z.data) << z.error;
    const auto mid = mivok::touchstone::valueAt(*z.data, 1.5e9);
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->below, 0u);
    EXPECT_EQ(mid->above, 1u);
    EXPECT_DOUBLE_EQ(mid->fraction, 0.5);
    expectNear(mivok::touchstone::impedanceOf(*z.data, mid->value),
               (expectedLoads[0] + expectedLoads[1]) / 2.0, "z midpoint");

    const auto s = mivok::touchstone::readOnePortFile(dataPath("s_ri_hz.s1p"));
    ASSERT_TRUE(s.data) << s.error;
    const auto quarter = mivok::touchstone::valueAt(*s.data, 2.25e9);
    ASSERT_TRUE(quarter);
    const auto S = [](Complex Z) { return (Z - 50.0) / (Z + 50.0); };
    const Complex expected =
        S(expectedLoads[1]) + 0.25 * (S(expectedLoads[2]) - S(expectedLoads[1]));
    expectNear(quarter->value, expected, "S at a quarter of the way");

    const auto exact = mivok::touchstone::valueAt(*s.data, 3e9);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->below, 2u);
    EXPECT_EQ(exact->above, 2u);
    EXPECT_FALSE(mivok::touchstone::valueAt(*s.data, 0.999e9));
    EXPECT_FALSE(mivok::touchstone::valueAt(*s.data, 3.001e9));
}

TEST(TouchstoneReader, LenientWhereTheFormatAllows) {
    // CR line ends, a plus sign, a lower-case exponent, a keyword line in any case, a second
    // option line in version 1 (ignored), a byte-order mark.
    const auto read = mivok::touchstone::parseOnePort(
        "\xEF\xBB\xBF# mhz s ri\r1e3 +0.5 -0.25e0\r# GHz Z MA R 75\r2E3 0 0\r", "cr.s1p");
    ASSERT_TRUE(read.data) << read.error;
    EXPECT_EQ(read.data->unitHz, 1e6);
    EXPECT_EQ(read.data->frequencyHz, (std::vector<double>{1e9, 2e9}));
    EXPECT_EQ(read.data->values[0], (Complex{0.5, -0.25}));
    EXPECT_EQ(read.data->parameter, mivok::touchstone::Parameter::S);

    // A reflection of exactly 0 written as -inf dB (scikit-rf does so) is magnitude 0; an
    // infinity anywhere else is not a measured value.
    const auto zero = mivok::touchstone::parseOnePort("# GHz S DB\n1 -inf 0\n", "zero.s1p");
    ASSERT_TRUE(zero.data) << zero.error;
    EXPECT_EQ(zero.data->values[0], (Complex{0, 0}));
    EXPECT_FALSE(mivok::touchstone::parseOnePort("# GHz S MA\n1 -inf 0\n", "ma.s1p").data);
    EXPECT_FALSE(mivok::touchstone::parseOnePort("# GHz S DB\n1 inf 0\n", "up.s1p").data);
}

TEST(TouchstoneReader, AValueAtOrNearAPoleIsInfiniteNotNaN) {
    // |S| = 1 at 1e-320 degrees, Y of 1e-320: the impedance overflows and reads as the open
    // circuit, never as NaN; a value near 0 keeps its large finite impedance.
    for (const char* text : {"# GHz S MA R 50\n1 1 1e-320\n", "# GHz Y RI R 50\n1 1e-320 0\n",
                             "# GHz Y RI R 50\n1 0 4.9e-324\n"}) {
        const auto read = mivok::touchstone::parseOnePort(text, "open.s1p");
        ASSERT_TRUE(read.data) << read.error;
        const Complex z = mivok::touchstone::impedanceOf(*read.data, read.data->values[0]);
        EXPECT_TRUE(std::isinf(z.real()) && std::isinf(z.imag())) << text << " gives " << z;
    }
    // Z = -R and Y = -1/R have no finite reflection: infinite, not NaN.
    for (const char* text : {"# GHz Z MA\n1 -1 0\n", "# GHz Y RI\n1 -1 0\n"}) {
        const auto read = mivok::touchstone::parseOnePort(text, "pole.s1p");
        ASSERT_TRUE(read.data) << read.error;
        const Complex s = mivok::touchstone::reflectionOf(*read.data, read.data->values[0]);
        EXPECT_TRUE(std::isinf(s.real()) && std::isinf(s.imag())) << text << " gives " << s;
    }
    const auto near = mivok::touchstone::parseOnePort("# GHz Y RI R 50\n1 1e-300 0\n", "y.s1p");
    ASSERT_TRUE(near.data) << near.error;
    const Complex z = mivok::touchstone::impedanceOf(*near.data, near.data->values[0]);
    EXPECT_NEAR(z.real(), 5e301, 1e287);
    EXPECT_EQ(z.imag(), 0);
}

// Finite points far apart (1e308 and -1e308) interpolate to what lies between them: here the
// matched load, not the overflow of b - a read as an open circuit.
TEST(TouchstoneReader, AValueBetweenFarApartPointsStaysBetweenThem) {
    const auto read =
        mivok::touchstone::parseOnePort("# MHz S RI R 50\n900 1e308 0\n930 -1e308 0\n", "far.s1p");
    ASSERT_TRUE(read.data) << read.error;
    const auto mid = mivok::touchstone::valueAt(*read.data, 915e6);
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->value, Complex(0, 0));
    const Complex z = mivok::touchstone::impedanceOf(*read.data, mid->value);
    EXPECT_EQ(z, Complex(50, 0));
    const auto near = mivok::touchstone::valueAt(*read.data, 901e6);
    ASSERT_TRUE(near);
    EXPECT_TRUE(std::isfinite(near->value.real()) && near->value.real() < 1e308 &&
                near->value.real() > -1e308);
}

// Hostile files: beyond the caps on points and line length, refused in one line at once; the
// file's own bytes in a message escaped and cut short.
TEST(TouchstoneReader, HostileFilesAreRefusedInOneBoundedLine) {
    std::string manyRows = "# Hz S RI R 50\n";
    for (std::size_t k = 1; k <= mivok::touchstone::maxPoints + 1; ++k) {
        manyRows += std::to_string(k) + " 0 0\n";
    }
    struct Hostile {
        std::string text;
        std::string error;
    };
    const Hostile cases[] = {
        {manyRows, "h.s1p:1000002: more than 1000000 data points, expected at most 1000000"},
        {"# Hz S RI R 50\n" + std::string(mivok::touchstone::maxLineBytes + 1, '1'),
         "h.s1p:2: a line longer than 65536 bytes, expected the lines of a Touchstone file"},
        {std::string("[Version] 2.0\n[\x1b[2J\x07\0x]\n", 24),
         "h.s1p:2: unknown keyword [\\x1b[2J\\x07\\x00x]"},
        {"[Version] 2.0\n[" + std::string(60'000, 'k') + "]\n",
         "h.s1p:2: unknown keyword [" + std::string(60, 'k') + "...]"},
        {"# GHz S RI R 50\n1\xc2\x9b"
         "2J 0 0\n",
         "h.s1p:2: \"1\\xc2\\x9b2J\" is not a number"},
    };
    for (const Hostile& c : cases) {
        const auto read = mivok::touchstone::parseOnePort(c.text, "h.s1p");
        EXPECT_FALSE(read.data);
        EXPECT_EQ(read.error, c.error);
    }
    // Endless bytes without a line end: the reading stops at the first line too long.
    const auto zeros = mivok::touchstone::readOnePortFile("/dev/zero");
    EXPECT_EQ(zeros.error,
              "/dev/zero:1: a line longer than 65536 bytes, expected the lines of a Touchstone "
              "file");
}

TEST(TouchstoneReader, BadFilesAreRejectedWithFileLineAndFault) {
    struct Bad {
        const char* name;
        const char* where;  // ":line" or ""
        const char* what;
    };
    const Bad files[] = {
        {"bad_row_with_two_numbers.s1p", ":3", "2 numbers where a 1-port row has 3"},
        {"bad_frequency_going_back.s1p", ":4",
         "frequency 1.5 GHz is not above the one before it (2 GHz, line 3)"},
        {"bad_frequency_repeated.s1p", ":3",
         "frequency 1 GHz is not above the one before it (1 GHz, line 2)"},
        {"bad_two_port.s2p", "", "a 2-port file, expected a 1-port file (.s1p) as a load"},
        {"bad_two_port_rows.s1p", ":2",
         "9 numbers where a 1-port row has 3 (a 2-port row: a load needs a 1-port file)"},
        {"bad_empty.s1p", "", "an empty file, expected a Touchstone 1-port file"},
        {"bad_only_comments.s1p", ":2", "only comments, expected an option line and data rows"},
        {"bad_nan_in_data.s1p", ":3", "\"NaN\" is not a finite number, expected a measured value"},
        {"bad_not_a_number.s1p", ":2", "\"0.1x\" is not a number"},
        {"bad_option_token.s1p", ":1",
         "\"XY\" on the option line, expected a unit (Hz, kHz, MHz, GHz), S, Y or Z, DB, MA or "
         "RI, and R n"},
        {"bad_h_parameters.s1p", ":1", "H parameters describe 2-ports, expected S, Y or Z"},
        {"bad_reference_zero.s1p", ":1", "R without a resistance above 0 after it, expected R 50"},
        {"bad_no_option_line.s1p", ":1",
         "data before the option line, expected # GHz S MA R 50 or the like"},
        {"bad_keyword_in_version_1.s1p", ":4",
         "keyword [End] in a file without [Version] 2.0 at its top"},
        {"bad_v2_frequency_count.ts", ":8", "2 data rows where [Number of Frequencies] says 3"},
        {"bad_v2_frequency_count_beyond_any_file.ts", ":7",
         "1 data rows where [Number of Frequencies] says 1e+38"},
        {"bad_v2_without_end.ts", ":7", "no [End] after the network data"},
        {"bad_v2_two_ports.ts", ":3", "a 2-port file, expected a 1-port file as a load"},
        {"bad_v2_noise_data.ts", ":5",
         "[Number of Noise Frequencies]: noise data belong to 2-ports, expected a 1-port file"},
        {"bad_v2_unknown_keyword.ts", ":4", "unknown keyword [Colour]"},
        {"bad_v2_data_after_end.ts", ":8", "text after [End], expected only comments"},
    };
    for (const Bad& file : files) {
        const std::string path = dataPath(file.name);
        const auto read = mivok::touchstone::readOnePortFile(path);
        EXPECT_FALSE(read.data) << file.name;
        EXPECT_EQ(read.error, path + file.where + ": " + file.what);
    }
    const auto missing = mivok::touchstone::readOnePortFile(dataPath("no_such_file.s1p"));
    EXPECT_FALSE(missing.data);
    EXPECT_EQ(missing.error,
              dataPath("no_such_file.s1p") + ": cannot be read: No such file or directory");
}

TEST(TouchstoneWriter, OnePortTextReadsBackAsTheSameNumbers) {
    const std::vector<double> f{1e9, 1.5e9, 2.123456789012345e9};
    const std::vector<Complex> s11{{0.1, -0.2}, {1.0 / 3, 2.0 / 7}, {-0.999999999999, 1e-17}};
    const std::string comment = "c31-open";
    const std::string text =
        mivok::touchstone::onePortText(f, s11, 75, std::span<const std::string>(&comment, 1));
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "! c31-open\n# Hz S RI R 75\n");
    const auto read = mivok::touchstone::parseOnePort(text, "written.s1p");
    ASSERT_TRUE(read.data) << read.error;
    EXPECT_EQ(read.data->reference, 75);
    EXPECT_EQ(read.data->frequencyHz, f);
    EXPECT_EQ(read.data->values, s11);
}

// A pole (an infinite reflection) has no row: it is named in a comment, and the file reads back
// with the other points.
TEST(TouchstoneWriter, AValueThatIsNotFiniteIsLeftOutWithAComment) {
    const double inf = HUGE_VAL;
    const std::vector<double> f{1e9, 2e9, 3e9};
    const std::vector<Complex> s11{{0.1, 0}, {-inf, inf}, {0.2, std::nan("")}};
    const std::string text = mivok::touchstone::onePortText(f, s11, 50);
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_NE(text.find("! 2.0000000000000000e+09 Hz: a value that is not finite (a pole), no row"),
              std::string::npos)
        << text;
    const auto read = mivok::touchstone::parseOnePort(text, "pole.s1p");
    ASSERT_TRUE(read.data) << read.error;
    EXPECT_EQ(read.data->frequencyHz, std::vector<double>{1e9});
}

TEST(TouchstoneWriter, TwoPortRowsAreS11S21S12S22) {
    const std::vector<double> f{2e9};
    const std::vector<Complex> s11{{0.1, 0.2}}, s21{{0.3, 0.4}}, s12{{0.5, 0.6}}, s22{{0.7, 0.8}};
    const std::string text = mivok::touchstone::twoPortText(f, s11, s21, s12, s22, 50);
    EXPECT_EQ(text,
              "# Hz S RI R 50\n"
              "2.0000000000000000e+09 1.0000000000000001e-01 2.0000000000000001e-01 "
              "2.9999999999999999e-01 4.0000000000000002e-01 5.0000000000000000e-01 "
              "5.9999999999999998e-01 6.9999999999999996e-01 8.0000000000000004e-01\n");
}

}  // namespace
