#include "model/immittance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/shown.h"

namespace mivok::model {
namespace {

using testing::shown;

TEST(FormatLabelTable, LabelsByFormatAndPosition) {
    struct Case {
        int line;
        TerminationFormat format;
        int which;
        const char* expected;
    };
    const Case cases[] = {
        {__LINE__, 1, 1, "S11/dB  "},
        {__LINE__, 1, 2, "@S11/deg"},
        {__LINE__, 2, 1, "S11 abs."},
        {__LINE__, 3, 2, "@Z/deg  "},
        {__LINE__, 4, 1, "Y/mS    "},
        {__LINE__, 5, 2, "X/Ohm   "},
        {__LINE__, 6, 1, "G/mS    "},
        {__LINE__, 7, 2, "Cp/pF   "},
        {__LINE__, 8, 1, "Rs/Ohm  "},
        {__LINE__, 8, 2, "Ls/nH   "},
        // Formats outside 1..8 have no label of their own.
        {__LINE__, 0, 1, "        "},
        {__LINE__, 9, 2, "        "},
        {__LINE__, -1, 1, "        "},
        {__LINE__, 32767, 1, "        "},
        {__LINE__, -32768, 2, "        "},
    };
    const FormatLabelTable table;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(std::string(table.label(c.format, c.which)), c.expected);
    }
}

// The impedance 30 + j40 Ohm in every format at 1 GHz, and the other documented conversions,
// as a display with three decimals would show R, X (Ohm) and G, B (mS).
TEST(ToImmittance, DocumentedConversions) {
    struct Case {
        int line;
        TerminationFormat format;
        real p, q, frequencyGHz;
        const char *R, *X, *M, *GmS, *BmS;
    };
    const Case cases[] = {
        {__LINE__, 1, -6.0206f, 90, 1, "30.000", "40.000", "2500.0", "12.000", "-16.000"},
        {__LINE__, 2, 0.5f, 90, 1, "30.000", "40.000", "2500.0", "12.000", "-16.000"},
        {__LINE__, 3, 50, 53.1301f, 1, "30.000", "40.000", "2500.0", "12.000", "-16.000"},
        {__LINE__, 4, 20, -53.1301f, 1, "30.000", "40.000", "2500.0", "12.000", "-16.000"},
        {__LINE__, 5, 30, 40, 1, "30.000", "40.000", "2500.0", "12.000", "-16.000"},
        {__LINE__, 6, 12, -16, 1, "30.000", "40.000", "2500.0", "12.000", "-16.000"},
        {__LINE__, 8, 30, 6.3662f, 1, "30.000", "40.000", "2500.0", "12.000", "-16.000"},
        {__LINE__, 7, 50, 3.1831f, 1, "25.000", "-25.000", "1250.0", "20.000", "20.000"},
        // S11 of magnitude 0 is the reference itself, whatever its angle.
        {__LINE__, 2, 0, 37, 1, "50.000", "0.000", "2500.0", "20.000", "0.000"},
        {__LINE__, 1, -20, 180, 1, "40.909", "0.000", "1673.6", "24.444", "0.000"},
        // Formats outside 1..8 are taken as R and X.
        {__LINE__, 0, 30, 40, 1, "30.000", "40.000", "2500.0", "12.000", "-16.000"},
        {__LINE__, 9, 30, 40, 1, "30.000", "40.000", "2500.0", "12.000", "-16.000"},
        {__LINE__, -7, 30, 40, 1, "30.000", "40.000", "2500.0", "12.000", "-16.000"},
        // At frequency 0 Cp and Ls vanish.
        {__LINE__, 7, 50, 3.1831f, 0, "50.000", "0.000", "2500.0", "20.000", "0.000"},
        {__LINE__, 8, 30, 6.3662f, 0, "30.000", "0.000", "900.0", "33.333", "0.000"},
        // A new frequency takes effect with the next conversion.
        {__LINE__, 8, 30, 6.3662f, 2, "30.000", "80.000", "7300.0", "4.110", "-10.959"},
        // Out of the physical range, converted all the same.
        {__LINE__, 2, 2, 0, 1, "-150.000", "0.000", "22500.0", "-6.667", "0.000"},
        {__LINE__, 5, -30, 40, 1, "-30.000", "40.000", "2500.0", "-12.000", "-16.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Immittance z;
        toImmittance(c.p, c.q, c.format, c.frequencyGHz, z);
        EXPECT_EQ(shown(z.R, 3), c.R);
        EXPECT_EQ(shown(z.X, 3), c.X);
        EXPECT_EQ(shown(z.M, 1), c.M);
        EXPECT_EQ(shown(static_cast<real>(1000 * static_cast<ext>(z.G)), 3), c.GmS);
        EXPECT_EQ(shown(static_cast<real>(1000 * static_cast<ext>(z.B)), 3), c.BmS);
    }
}

TEST(ToImmittance, ExactWhereTheFormatTakesTheValuesAsTheyAre) {
    Immittance z;
    toImmittance(30, 40, 5, 1, z);
    EXPECT_EQ(z.R, 30.0f);
    EXPECT_EQ(z.X, 40.0f);
    EXPECT_EQ(z.M, 2500.0f);
    EXPECT_EQ(z.G, 0.012f);
    EXPECT_EQ(z.B, -0.016f);

    toImmittance(0, 123, 2, 1, z);
    EXPECT_EQ(z.R, 50.0f);
    EXPECT_EQ(z.X, 0.0f);

    // Ls and Cp vanish at frequency 0 exactly, not within rounding.
    toImmittance(30, 6.3662f, 8, 0, z);
    EXPECT_EQ(z.X, 0.0f);
    toImmittance(50, 3.1831f, 7, 0, z);
    EXPECT_EQ(z.X, 0.0f);
}

// Zero denominators: no trap, and no finite value that the termination does not have. Where
// the admittance of the termination is undefined in this form the conversion leaves NaN (or an
// infinity), which every display shows as a field of asterisks.
TEST(ToImmittance, ZeroDenominatorsGiveNoFiniteWrongAdmittance) {
    struct Case {
        int line;
        TerminationFormat format;
        real p, q;
    };
    const Case cases[] = {
        {__LINE__, 1, 0, 0},   // S11 = 1: open circuit
        {__LINE__, 2, 1, 0},   // S11 = 1: open circuit
        {__LINE__, 4, 0, 30},  // |Y| = 0
        {__LINE__, 4, 0, 0},   // |Y| = 0 at angle 0
        {__LINE__, 6, 0, 0},   // G = B = 0
        {__LINE__, 7, 0, 3},   // Rp = 0
        {__LINE__, 5, 0, 0},   // short circuit
        {__LINE__, 3, 0, 45},  // short circuit
        {__LINE__, 8, 0, 0},   // short circuit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Immittance z;
        toImmittance(c.p, c.q, c.format, 1, z);
        EXPECT_TRUE(std::isnan(z.G)) << z.G;
        EXPECT_TRUE(std::isnan(z.B)) << z.B;
    }
}

// The same terminations as an admittance: each of them is an open or a short circuit, and
// toAdmittance says which; a finite conversion is taken as it stands.
TEST(ToAdmittance, OpensAndShortsThatTheQuotientsCannotForm) {
    enum Kind { open, shorted, finite, unformed };
    struct Case {
        int line;
        TerminationFormat format;
        real p, q;
        Kind kind;
    };
    const Case cases[] = {
        {__LINE__, 1, 0, 0, open},       {__LINE__, 2, 1, 0, open},
        {__LINE__, 4, 0, 30, open},      {__LINE__, 6, 0, 0, open},
        {__LINE__, 7, 0, 3, shorted},    {__LINE__, 5, 0, 0, shorted},
        {__LINE__, 3, 0, 45, shorted},   {__LINE__, 8, 0, 0, shorted},
        {__LINE__, 9, 0, 0, shorted},    {__LINE__, 5, 1e-30f, 0, shorted},  // R^2 underflows
        {__LINE__, 5, 30, 40, finite},   {__LINE__, 2, 1, 180, finite},      // S11 = -1: large
        {__LINE__, 1, 800, 0, unformed},  // a magnitude too large to be held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Admittance y = toAdmittance(c.p, c.q, c.format, 1);
        EXPECT_EQ(y.shorted, c.kind == shorted);
        switch (c.kind) {
        case open:
            EXPECT_EQ(y.G, 0.0f);
            EXPECT_EQ(y.B, 0.0f);
            break;
        case finite: {
            Immittance z;
            toImmittance(c.p, c.q, c.format, 1, z);
            EXPECT_EQ(y.G, z.G);
            EXPECT_EQ(y.B, z.B);
            break;
        }
        case unformed: EXPECT_TRUE(std::isnan(y.G) && std::isnan(y.B)); break;
        case shorted: break;
        }
    }
}

}  // namespace
}  // namespace mivok::model
