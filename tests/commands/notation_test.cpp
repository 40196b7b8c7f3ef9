// The engineer's notations: one table of impedances, formats and frequencies, with the exact
// line each bad one gets.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/notation.h"

namespace {

using namespace mivok::commands;

TEST(Notation, Impedances) {
    struct Case {
        const char* text;
        double r;
        double x;
    };
    const Case good[] = {
        {"60-80j", 60, -80},
        {"60-j80", 60, -80},
        {"50", 50, 0},
        {"-j25", 0, -25},
        {"j25", 0, 25},
        {"25j", 0, 25},
        {"-25j", 0, -25},
        {"1e3+2e2j", 1000, 200},
        {"60 - j80", 60, -80},
        {"+60+80J", 60, 80},
        {".5-1.5e-1j", 0.5, -0.15},
        {"-10", -10, 0},
        {"1E3-j2E-2", 1000, -0.02},
    };
    for (const Case& c : good) {
        const auto z = parseImpedance(c.text);
        ASSERT_TRUE(z) << c.text;
        EXPECT_EQ(z->real(), c.r) << c.text;
        EXPECT_EQ(z->imag(), c.x) << c.text;
    }
    for (const char* bad : {"60-80", "", "j", "60j80", "60--80j", "60-80jj", "abc", "1e999",
                            "60,80", "60-j", "nan", "inf+j"}) {
        EXPECT_FALSE(parseImpedance(bad)) << bad;
    }
}

TEST(Notation, TerminationsAndTheirMessages) {
    struct Case {
        const char* option;
        const char* text;
        mivok::model::TerminationFormat format;  // 0: the R+jX notation
        mivok::model::TerminationFormat expectedFormat;
        float p;
        float q;
        const char* error;  // nullptr: accepted
    };
    const Case cases[] = {
        {"--load", "60-80j", 0, 5, 60, -80, nullptr},
        {"--load", "100,3.3", 7, 7, 100, 3.3f, nullptr},
        {"--load", "-10, 45", 1, 1, -10, 45, nullptr},
        {"--load", "60-80", 0, 0, 0, 0,
         "--load: \"60-80\" is not an impedance: expected R+jX, e.g. 60-80j"},
        {"--input", "1e39", 0, 0, 0, 0,
         "--input: \"1e39\" is too large: expected an impedance below 3.4e38 Ohm"},
        {"--load", "100", 7, 0, 0, 0,
         "--load: \"100\" is not two numbers: expected Rp/Ohm,Cp/pF for rpcp, e.g. 100,3.3"},
        {"--load", "60-80j", 5, 0, 0, 0,
         "--load: \"60-80j\" is not two numbers: expected R/Ohm,X/Ohm for rx, e.g. 60,-80"},
        // A line end typed into a quoted argument stays inside the one line of the message.
        {"--load", "60\n-80j\x1b", 0, 0, 0, 0,
         "--load: \"60\\n-80j\\x1b\" is not an impedance: expected R+jX, e.g. 60-80j"},
        // Single precision would hold 1e-300 as 0 and 1e-40 as a few bits of it.
        {"--load", "1e-40-80j", 0, 0, 0, 0,
         "--load: \"1e-40-80j\" is too small: expected parts of 0 or from 1.2e-38 to 3.4e38 Ohm"},
        {"--load", "100,1e-300", 7, 0, 0, 0,
         "--load: \"100,1e-300\" is too small: expected 0 or at least 1.2e-38 for each, "
         "Rp/Ohm,Cp/pF for rpcp, e.g. 100,3.3"},
        {"--measured", "1,2,3", 2, 0, 0, 0,
         "--measured: \"1,2,3\" is not two numbers: expected |S11|,S11/deg for s11mag, e.g. "
         "0.3,45"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto t = parseTermination(c.option, c.text, c.format, error);
        if (c.error == nullptr) {
            ASSERT_TRUE(t) << c.text << ": " << error;
            EXPECT_EQ(t->format, c.expectedFormat) << c.text;
            EXPECT_EQ(t->p, c.p) << c.text;
            EXPECT_EQ(t->q, c.q) << c.text;
        } else {
            EXPECT_FALSE(t) << c.text;
            EXPECT_EQ(error, c.error);
        }
    }
}

// Impedance levels as normal numbers of single precision; an analysed line's Zo from 1e-15 to
// 1e15 Ohm with any finite length; limits 0 or normal numbers.
TEST(Notation, ImpedanceLevelsAndTheirRange) {
    struct Case {
        const char* text;
        bool pair;  // parseOhmPair (a Zo,bo; or with bothOhm two levels) or parseOhm
        bool bothOhm;
        bool accepted;
    };
    const Case cases[] = {
        {"1.2e-38", false, false, true},    {"3.4e38", false, false, true},
        {"1e-38", false, false, false},     {"3.5e38", false, false, false},
        {"1e-15,45", true, false, true},    {"1e15,45", true, false, true},
        {"9e-16,45", true, false, false},   {"1.1e15,45", true, false, false},
        {"0", false, false, false},         {"50,1e30", true, false, true},
        {"0,90", true, false, false},       {"-50,90", true, false, false},
        {"1e20,90", true, false, false},    {"0,150", true, true, true},
        {"1e-30,3.4e38", true, true, true}, {"15,1e-300", true, true, false},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool accepted =
            c.pair ? parseOhmPair("--line", c.text, "Zo,bo", c.bothOhm, error).has_value()
                   : parseOhm("--ref", c.text, "Ohm", error).has_value();
        EXPECT_EQ(accepted, c.accepted) << c.text << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(parseOhm("--stub-zo", "1e-300", "the stub's Zs in Ohm, e.g. 50", error));
    EXPECT_EQ(error,
              "--stub-zo: \"1e-300\" is not an impedance from 1.2e-38 to 3.4e38 Ohm: expected the "
              "stub's Zs in Ohm, e.g. 50");
}

TEST(Notation, FormatsByNameAndNumber) {
    const char* names[] = {"s11db", "s11mag", "zpolar", "ypolar", "rx", "gb", "rpcp", "rsls"};
    for (int k = 1; k <= 8; ++k) {
        std::string error;
        EXPECT_EQ(parseFormat("--load-format", names[k - 1], error), k);
        EXPECT_EQ(parseFormat("--load-format", std::to_string(k), error), k);
        EXPECT_EQ(formatName(static_cast<mivok::model::TerminationFormat>(k)), names[k - 1]);
    }
    std::string error;
    EXPECT_EQ(parseFormat("--load-format", "RPCP", error), 7);
    for (const char* bad : {"9", "0", "polar", ""}) {
        EXPECT_FALSE(parseFormat("--load-format", bad, error)) << bad;
    }
    EXPECT_EQ(error,
              "--load-format: \"\" is not a format: expected s11db, s11mag, zpolar, ypolar, rx, "
              "gb, rpcp, rsls or 1 to 8");
}

TEST(Notation, Frequencies) {
    struct Case {
        const char* text;
        double hertz;       // 0: rejected
        const char* error;  // the line of a rejected one
    };
    const Case cases[] = {
        {"2.4GHz", 2.4e9, nullptr},
        {"915MHz", 915e6, nullptr},
        {"915 mhz", 915e6, nullptr},
        {"433.92e6", 433.92e6, nullptr},
        {"2.4G", 2.4e9, nullptr},
        {"2.4M", 2.4e6, nullptr},  // M is mega
        {"100k", 1e5, nullptr},
        {"50Hz", 50, nullptr},  // with its unit, a low frequency is meant
        {"1000", 1000, nullptr},
        {"2.4", 0, "--freq 2.4: did you mean 2.4GHz?"},
        {"915", 0, "--freq 915: did you mean 915MHz?"},
        {"2.4THz", 0,
         "--freq: \"2.4THz\" is not a frequency: expected a number with its unit, e.g. 2.4GHz, "
         "915MHz or 433.92e6"},
        {"GHz", 0,
         "--freq: \"GHz\" is not a frequency: expected a number with its unit, e.g. 2.4GHz, "
         "915MHz or 433.92e6"},
        {"-1GHz", 0, "--freq: \"-1GHz\" is not a frequency above 0: expected e.g. 2.4GHz"},
        {"0GHz", 0, "--freq: \"0GHz\" is not a frequency above 0: expected e.g. 2.4GHz"},
        // From 1 Hz to 1e15 Hz: beyond, the sweep's points and the lines' lengths overflow or
        // vanish.
        {"1Hz", 1, nullptr},
        {"1e6GHz", 1e15, nullptr},
        {"0.5Hz", 0,
         "--freq: \"0.5Hz\" is not a frequency from 1 Hz to 1e15 Hz: expected e.g. 2.4GHz"},
        {"1.7e308Hz", 0,
         "--freq: \"1.7e308Hz\" is not a frequency from 1 Hz to 1e15 Hz: expected e.g. 2.4GHz"},
        {"1e-310GHz", 0,
         "--freq: \"1e-310GHz\" is not a frequency from 1 Hz to 1e15 Hz: expected e.g. 2.4GHz"},
        {"2.4GHz\r\n", 0,
         "--freq: \"2.4GHz\\r\\n\" is not a frequency: expected a number with its unit, e.g. "
         "2.4GHz, 915MHz or 433.92e6"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto f = parseFrequency("--freq", c.text, error);
        if (c.error == nullptr) {
            ASSERT_TRUE(f) << c.text << ": " << error;
            EXPECT_DOUBLE_EQ(*f, c.hertz) << c.text;
        } else {
            EXPECT_FALSE(f) << c.text;
            EXPECT_EQ(error, c.error);
        }
    }
    EXPECT_EQ(frequencyText(2.4e9), "2.4 GHz");
    EXPECT_EQ(frequencyText(433.92e6), "433.92 MHz");
}

TEST(Notation, Sweeps) {
    struct Case {
        const char* text;
        double startHz;  // of an accepted one
        double stopHz;
        std::size_t points;
        const char* error;  // the line of a rejected one
    };
    const Case cases[] = {
        {"1.8GHz:2.2GHz:401", 1.8e9, 2.2e9, 401, nullptr},
        {"915MHz:1GHz", 915e6, 1e9, mivok::band::defaultSweepPoints, nullptr},
        // The widest band a command computes in; beyond its ends a frequency is refused.
        {"1Hz:1e15Hz:1000000", 1, 1e15, 1000000, nullptr},
        {"2e40:+1e308", 0, 0, 0,
         "--sweep: \"2e40\" is not a frequency from 1 Hz to 1e15 Hz: expected e.g. 2.4GHz"},
        {"1GHz", 0, 0, 0,
         "--sweep: \"1GHz\" is not a band: expected START:STOP[:N], e.g. 1.8GHz:2.2GHz:401"},
        {"-1GHz:2GHz", 0, 0, 0,
         "--sweep -1GHz:2GHz: a negative frequency: expected START:STOP[:N], e.g. "
         "1.8GHz:2.2GHz:401"},
        {"1GHz:2GHz:1", 0, 0, 0, "--sweep 1GHz:2GHz:1: N must be from 2 to 1000000"},
        {"1GHz:2GHz:99999999999999999999", 0, 0, 0,
         "--sweep 1GHz:2GHz:99999999999999999999: N must be from 2 to 1000000"},
        {"1GHz:2GHz:4\n", 0, 0, 0,
         "--sweep 1GHz:2GHz:4\\n: \"4\\n\" is not a number of points: expected START:STOP[:N], "
         "e.g. 1.8GHz:2.2GHz:401"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto sweep = parseSweep(c.text, error);
        if (c.error != nullptr) {
            EXPECT_FALSE(sweep) << c.text;
            EXPECT_EQ(error, c.error);
            continue;
        }
        ASSERT_TRUE(sweep) << c.text << ": " << error;
        EXPECT_EQ(sweep->startHz, c.startHz) << c.text;
        EXPECT_EQ(sweep->stopHz, c.stopHz) << c.text;
        EXPECT_EQ(sweep->points, c.points) << c.text;
        const std::vector<double> f = mivok::band::frequencies(*sweep);
        ASSERT_EQ(f.size(), c.points) << c.text;
        EXPECT_EQ(f.front(), c.startHz) << c.text;
        EXPECT_DOUBLE_EQ(f.back(), c.stopHz) << c.text;
        for (std::size_t k = 1; k < f.size(); ++k) {
            ASSERT_TRUE(std::isfinite(f[k]) && f[k] > f[k - 1]) << c.text << " point " << k;
        }
    }
}

}  // namespace
