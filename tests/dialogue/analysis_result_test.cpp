#include "dialogue/analysis_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/line_source.h"
#include "model/analysis_fixture.h"
#include "model/shown.h"
#include "video/screen.h"

namespace mivok::dialogue {
namespace {

using model::DesignState;
using model::int16;
using model::real;
using model::TerminationFormat;
using model::testing::shown;
using model::testing::transformer;

// The result lines as they appear on a fresh graphics screen, row by row from the top, up to
// the last row that holds text.
std::vector<std::string> shownRows(DesignState& state) {
    video::Screen screen;
    screen.setVideoMode(4);
    console::ScriptedSource source{{}};
    console::Console console{screen, source};
    showAnalysisResult(console, state);
    std::vector<std::string> rows;
    rows.reserve(video::Screen::rows);
    for (int row = 0; row < video::Screen::rows; ++row) {
        rows.push_back(screen.rowText(row));
    }
    while (!rows.empty() && rows.back().find_first_not_of(' ') == std::string::npos) {
        rows.pop_back();
    }
    return rows;
}

// Whole rows of the 40-column screen.
std::string row(std::string text) {
    text.resize(video::Screen::graphicsColumns, ' ');
    return text;
}

std::vector<std::string> rowsOf(std::initializer_list<std::string> texts) {
    std::vector<std::string> rows;
    for (const std::string& text : texts) {
        rows.push_back(row(text));
    }
    return rows;
}

// The S-parameter block: heading between empty lines, three parameter lines, the S12 line.
std::vector<std::string> scatteringRows(const char* s11, const char* s21, const char* s22) {
    return rowsOf({"", "     S-Parameters (ref. to 50 Ohm)", "", s11, s21, s22, "S12 = S21"});
}

// Zero shows as ".0" and a magnitude below 1 without its integer digit, as every fixed-point
// field of the program does.
TEST(AnalysisResultLines, QuarterWaveTransformerScattering) {
    DesignState state = transformer(10, 70.71f, 90);
    state.dialogue.analysisMode = 4;
    EXPECT_EQ(shownRows(state), scatteringRows("S11/dB= -9.54     @S11/deg=    .0",
                                               "S21/dB=  -.51     @S21/deg= -90.0",
                                               "S22/dB= -9.54     @S22/deg=    .0"));
}

TEST(AnalysisResultLines, MatchedLineScattering) {
    struct Case {
        int line;
        real bo;
        const char* s21;
    };
    const Case cases[] = {
        {__LINE__, 45, "S21/dB=   .00     @S21/deg= -45.0"},
        {__LINE__, 135, "S21/dB=   .00     @S21/deg=-135.0"},
        {__LINE__, 270, "S21/dB=   .00     @S21/deg=-270.0"},
        {__LINE__, 359, "S21/dB=   .00     @S21/deg=-359.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DesignState state = transformer(10, 50, c.bo);
        state.dialogue.analysisMode = 4;
        EXPECT_EQ(shownRows(state), scatteringRows("S11/dB=-99.00     @S11/deg=    .0", c.s21,
                                                   "S22/dB=-99.00     @S22/deg=    .0"));
    }
}

// Every mode number but 1, 2 and 3 asks for the S-parameters.
TEST(AnalysisResultLines, OtherModesShowScattering) {
    for (const int16 mode : {int16{5}, int16{-1}, int16{0}, int16{32767}}) {
        SCOPED_TRACE(mode);
        DesignState state = transformer(10, 70.71f, 90);
        state.dialogue.analysisMode = mode;
        state.dialogue.analysisValues = {7, 8};
        EXPECT_EQ(shownRows(state), scatteringRows("S11/dB= -9.54     @S11/deg=    .0",
                                                   "S21/dB=  -.51     @S21/deg= -90.0",
                                                   "S22/dB= -9.54     @S22/deg=    .0"));
        // No termination was entered, and none is written back.
        EXPECT_EQ(state.dialogue.analysisValues[0], 7.0f);
        EXPECT_EQ(state.dialogue.analysisValues[1], 8.0f);
    }
}

// Circuit 25: a 50 Ohm shorted stub of 45 degrees (Bs = -0.02 S) across the load end of
// 45 degrees of 50 Ohm line, with the input, load and generator formats of each row.
TEST(AnalysisResultLines, StubCircuitInEachMode) {
    struct Case {
        int line;
        int16 mode;
        TerminationFormat inputFormat, loadFormat, generatorFormat;
        real p, q;
        std::string shown;
        const char *first, *second;  // what analysisValues holds afterwards, two decimals
    };
    const Case cases[] = {
        {__LINE__, 1, 5, 5, 5, 50, 0, "Input R/Ohm   = 100.0  X/Ohm   =  50.0", "100.00", "50.00"},
        {__LINE__, 2, 5, 5, 5, 100, 50, "Load R/Ohm   =  50.0  X/Ohm   =    .0", "50.00", "0.00"},
        {__LINE__, 3, 5, 5, 5, 50, 0, "Source R/Ohm   =  25.0  X/Ohm   =  25.0", "25.00", "25.00"},
        // The load is entered in its own format and the input shown in the input's.
        {__LINE__, 1, 6, 2, 5, 0, 0, "Input G/mS    =   8.0  B/mS    =  -4.0", "8.00", "-4.00"},
        // The measured input in its format, the load shown in the load's.
        {__LINE__, 2, 6, 3, 5, 8, -4, "Load Z/Ohm   =  50.0  @Z/deg  =    .0", "50.00", "0.00"},
        // The generator's format serves for entry and result.
        {__LINE__, 3, 5, 5, 6, 20, 0, "Source G/mS    =  20.0  B/mS    = -20.0", "20.00", "-20.00"},
        // A format without labels: entered as R and X, shown as G and B.
        {__LINE__, 3, 5, 5, 0, 50, 0,
         "Source" + std::string(9, ' ') + "=  20.0" + std::string(10, ' ') + "= -20.0", "20.00",
         "-20.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DesignState state = transformer(25, 50, 45, 50, 45);
        state.terminations.inputFormat = c.inputFormat;
        state.terminations.loadFormat = c.loadFormat;
        state.dialogue.generatorFormat = c.generatorFormat;
        state.dialogue.analysisMode = c.mode;
        state.dialogue.analysisValues = {c.p, c.q};
        EXPECT_EQ(shownRows(state), rowsOf({"", c.shown}));
        EXPECT_EQ(shown(state.dialogue.analysisValues[0], 2), c.first);
        EXPECT_EQ(shown(state.dialogue.analysisValues[1], 2), c.second);
    }
}

// A short circuit or an open passes through the line and the stub as the limit it is: j Zo
// tan(bo) for a short, a short again at 0 and 180 degrees, an open at 90, and a stub in parallel
// adds its admittance. Asterisks only where the value is infinite in the format shown.
TEST(AnalysisResultLines, ShortsAndOpensPassAsTheirLimits) {
    struct Case {
        int line;
        int16 circuit, mode;
        real bo;
        TerminationFormat entered, shown;  // the entered termination's format, the result's
        real p, q;
        std::string result;
    };
    const std::string R = "R/Ohm   =";
    const std::string X = "  X/Ohm   =";
    const Case cases[] = {
        // A shorted load (what RET types at the Load prompt) through 45 degrees of 50 Ohm.
        {__LINE__, 10, 1, 45, 5, 5, 0, 0, "Input " + R + "    .0" + X + "  50.0"},
        {__LINE__, 10, 1, 45, 5, 6, 0, 0, "Input G/mS    =    .0  B/mS    = -20.0"},
        {__LINE__, 10, 1, 0, 5, 5, 0, 0, "Input " + R + "    .0" + X + "    .0"},
        {__LINE__, 10, 1, 180, 5, 5, 0, 0, "Input " + R + "    .0" + X + "    .0"},
        {__LINE__, 10, 1, 0, 5, 1, 0, 0, "Input S11/dB  =    .0  @S11/deg= 180.0"},
        {__LINE__, 10, 1, 0, 5, 6, 0, 0, "Input G/mS    =******  B/mS    =******"},
        // A quarter wave turns the short into an open, infinite as R and X, finite as G and B.
        {__LINE__, 10, 1, 90, 5, 5, 0, 0, "Input " + R + "******" + X + "******"},
        {__LINE__, 10, 1, 90, 5, 6, 0, 0, "Input G/mS    =    .0  B/mS    =    .0"},
        {__LINE__, 10, 1, 90, 5, 2, 0, 0, "Input S11 abs.=   1.0  @S11/deg=    .0"},
        // Opens typed as S11 = 1, as G = B = 0 and as |Y| = 0, through 30 degrees: -j86.6 Ohm.
        {__LINE__, 10, 1, 30, 2, 5, 1, 0, "Input " + R + "    .0" + X + " -86.6"},
        {__LINE__, 10, 1, 30, 6, 5, 0, 0, "Input " + R + "    .0" + X + " -86.6"},
        {__LINE__, 10, 1, 30, 4, 5, 0, 0, "Input " + R + "    .0" + X + " -86.6"},
        // An open at a quarter wave is a short.
        {__LINE__, 10, 1, 90, 6, 5, 0, 0, "Input " + R + "    .0" + X + "    .0"},
        // A shorted stub across a shorted load changes nothing; an open stub (0.02 S) across
        // the open that a quarter wave makes of a shorted load shows -j50 Ohm.
        {__LINE__, 25, 1, 45, 5, 5, 0, 0, "Input " + R + "    .0" + X + "  50.0"},
        {__LINE__, 30, 1, 90, 5, 5, 0, 0, "Input " + R + "    .0" + X + " -50.0"},
        // A shorted measured input carried back, a shorted generator carried forward.
        {__LINE__, 10, 2, 45, 5, 5, 0, 0, "Load " + R + "    .0" + X + " -50.0"},
        {__LINE__, 10, 3, 45, 5, 5, 0, 0, "Source " + R + "    .0" + X + "  50.0"},
        // Parallel resistance 0 is a short, as is |Z| = 0.
        {__LINE__, 10, 1, 45, 7, 5, 0, 3, "Input " + R + "    .0" + X + "  50.0"},
        {__LINE__, 10, 1, 45, 3, 5, 0, 30, "Input " + R + "    .0" + X + "  50.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DesignState state = transformer(c.circuit, 50, c.bo, 50, 45);
        state.dialogue.analysisMode = c.mode;
        // Mode 1 enters the load and shows the input, mode 2 the reverse, mode 3 the generator.
        state.terminations.loadFormat = c.mode == 2 ? c.shown : c.entered;
        state.terminations.inputFormat = c.mode == 2 ? c.entered : c.shown;
        state.dialogue.generatorFormat = c.entered;
        state.dialogue.analysisValues = {c.p, c.q};
        EXPECT_EQ(shownRows(state), rowsOf({"", c.result}));
    }
}

// Every angle shown lies in its range after rounding: a value that would show as the excluded
// end shows as the other end.
TEST(AnalysisResultLines, AnglesStayInTheirRangesAsShown) {
    // A matched line of 359.99997 degrees delays S21 by that much: shown as 0, not -360.
    DesignState matched = transformer(10, 50, 359.99997f);
    matched.dialogue.analysisMode = 4;
    EXPECT_EQ(shownRows(matched), scatteringRows("S11/dB=-99.00     @S11/deg=    .0",
                                                 "S21/dB=   .00     @S21/deg=    .0",
                                                 "S22/dB=-99.00     @S22/deg=    .0"));
    // An S11 at -179.97 degrees carried through no line: shown as 180.0, not -180.0.
    DesignState state = transformer(10, 50, 0);
    state.terminations.loadFormat = 1;
    state.terminations.inputFormat = 1;
    state.dialogue.analysisMode = 1;
    state.dialogue.analysisValues = {-6, -179.97f};
    EXPECT_EQ(shownRows(state), rowsOf({"", "Input S11/dB  =  -6.0  @S11/deg= 180.0"}));
    state.terminations.inputFormat = 2;
    state.dialogue.analysisValues = {-6, -179.93f};
    EXPECT_EQ(shownRows(state), rowsOf({"", "Input S11 abs.=    .5  @S11/deg=-179.9"}));
}

}  // namespace
}  // namespace mivok::dialogue
