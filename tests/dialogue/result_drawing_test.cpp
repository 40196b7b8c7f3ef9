#include "dialogue/result_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "graphics/drawings.h"
#include "graphics/symbols.h"
#include "video/screen.h"

namespace mivok::dialogue {
namespace {

using model::real;

// A graphics screen on which a header has been written since the last answer, so that each
// record after a setCursor begins on the row below the cursor.
struct ResultScreen {
    video::Screen screen;
    console::ScriptedSource source{std::vector<std::string>{}};
    console::Console console{screen, source};
    model::DesignState state;

    ResultScreen() {
        static const console::Layout header("(1X,A)");
        screen.setVideoMode(4);
        console.write(header, {std::string_view{" Circuit 21"}});
    }
};

// The pictures reach at most pixel x 171 (text column 21) and carry labels of their own; the
// values stand right of them, from column 25.
constexpr int valueSide = 22;

// A row of the value side as shown: columns 22 to 39.
std::string valueSideOf(const video::Screen& screen, int row) {
    return screen.rowText(row).substr(valueSide);
}

// A text from column 25, as the value side of its row shows it.
std::string beside(std::string_view text) {
    std::string row(25 - valueSide, ' ');
    row += text;
    row.resize(video::Screen::graphicsColumns - valueSide, ' ');
    return row;
}

const std::string blankRow = beside("");

// The pixels left of the value column: the pictures only.
::testing::AssertionResult samePictures(const video::Screen& shown, const video::Screen& expected) {
    for (int row = 0; row < video::Screen::height; ++row) {
        for (int x = 0; x < 200; ++x) {
            if (shown.pixel(x, row) != expected.pixel(x, row)) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", row " << row << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(DrawSynthesisResult, ValueBlocksBesideThePictures) {
    ResultScreen r;
    r.state.transformer.Zo = 70.7107f;
    r.state.transformer.bo = 90;
    const model::int16 solutionCount = 1;
    const real B = 0;
    const real Zs = 50;
    const model::int16 stubX = 130;
    drawSynthesisResult(r.console, r.screen, r.state, solutionCount, B, Zs, stubX);
    const std::string expected[] = {
        blankRow,
        beside("Zo= 70.7 Ohm"),
        beside("bo= 90.0 deg"),
        beside("Zs= 50.0 Ohm"),
        beside("bs= 90.0 deg"),
        blankRow,
        blankRow,
        blankRow,
        blankRow,
        beside("Zo= 70.7 Ohm"),
        beside("bo= 90.0 deg"),
        beside("Zs= 50.0 Ohm"),
        beside("bs=   .0 deg"),
        blankRow,
    };
    for (int row = 7; row <= 20; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(valueSideOf(r.screen, row), expected[row - 7]);
    }
    EXPECT_EQ(r.state.transformer.bsShorted, 90.0f);
    EXPECT_EQ(r.state.transformer.bsOpen, 0.0f);
}

TEST(DrawSynthesisResult, StubLengths) {
    struct Case {
        int line;
        real B, Zs;
        const char *shorted, *open, *zs;  // the "bs=" and "Zs=" fields as shown
    };
    const Case cases[] = {
        {__LINE__, 0.02f, 50, "135.0", " 45.0", " 50.0"},
        {__LINE__, -0.02f, 50, " 45.0", "135.0", " 50.0"},
        // Zs = 0: the shorted stub at its limit 90 (an infinite argument of the arc tangent),
        // the open stub of length 0.
        {__LINE__, 0.01f, 0, " 90.0", "   .0", "   .0"},
        {__LINE__, -0.01f, 0, " 90.0", "   .0", "   .0"},
        // An open stub of 179.97 degrees shows as the 0.0 it equals, not as 180.0.
        {__LINE__, -1.0472e-5f, 50, " 90.0", "   .0", " 50.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResultScreen r;
        drawSynthesisResult(r.console, r.screen, r.state, 1, c.B, c.Zs, 130);
        EXPECT_EQ(valueSideOf(r.screen, 10), beside(std::string("Zs=") + c.zs + " Ohm"));
        EXPECT_EQ(valueSideOf(r.screen, 11), beside(std::string("bs=") + c.shorted + " deg"));
        EXPECT_EQ(valueSideOf(r.screen, 19), beside(std::string("bs=") + c.open + " deg"));
    }
}

// A line impedance too wide for its field (circuit 21's 100 kOhm of "no line") shows as
// asterisks; the rows keep their width.
TEST(DrawSynthesisResult, OverflowingValueShowsAsterisks) {
    ResultScreen r;
    r.state.transformer.Zo = 100000;
    r.state.transformer.bo = 0;
    drawSynthesisResult(r.console, r.screen, r.state, 1, 0, 50, 130);
    EXPECT_EQ(valueSideOf(r.screen, 8), beside("Zo=***** Ohm"));
    EXPECT_EQ(valueSideOf(r.screen, 9), beside("bo=   .0 deg"));
}

TEST(DrawSynthesisResult, NoSolutionKeepsTheLastStubLengths) {
    ResultScreen r;
    r.state.transformer.bsShorted = 12.5f;
    r.state.transformer.bsOpen = 33.25f;
    drawSynthesisResult(r.console, r.screen, r.state, 0, 0.02f, 50, 50);
    EXPECT_EQ(valueSideOf(r.screen, 8), beside("No solution"));
    for (int row : {7, 9, 10, 11, 16, 17, 18, 19}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(valueSideOf(r.screen, row), blankRow);
    }
    EXPECT_EQ(r.state.transformer.bsShorted, 12.5f);
    EXPECT_EQ(r.state.transformer.bsOpen, 33.25f);
}

TEST(DrawSynthesisResult, PicturesWithTheStubAtItsEnd) {
    struct Case {
        int line;
        model::int16 solutionCount, stubX;
    };
    const Case cases[] = {{__LINE__, 1, 130}, {__LINE__, 1, 50}, {__LINE__, 0, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResultScreen r;
        drawSynthesisResult(r.console, r.screen, r.state, c.solutionCount, 0.02f, 50, c.stubX);
        ResultScreen expected;
        graphics::drawSynthesisPictures(expected.screen, c.stubX);
        EXPECT_TRUE(samePictures(r.screen, expected.screen));
    }
}

TEST(ShowCascadeLineResult, ValuesBelowTheHeader) {
    struct Case {
        int line;
        model::int16 solutionCount;
        real Zo, bo;
        std::string row6, row7;
    };
    const Case cases[] = {
        {__LINE__, 1, 86.6025f, 120, beside("Zo= 86.6 Ohm"), beside("bo=120.0 deg")},
        {__LINE__, 0, 86.6025f, 120, beside("No solution"), blankRow},
        // A length that would round to 180.0 shows as 0.0.
        {__LINE__, 1, 50, 179.97f, beside("Zo= 50.0 Ohm"), beside("bo=   .0 deg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResultScreen r;
        r.state.dialogue.solutionCount = c.solutionCount;
        r.state.transformer.Zo = c.Zo;
        r.state.transformer.bo = c.bo;
        showCascadeLineResult(r.console, r.screen, r.state);
        EXPECT_EQ(valueSideOf(r.screen, 5), blankRow);
        EXPECT_EQ(valueSideOf(r.screen, 6), c.row6);
        EXPECT_EQ(valueSideOf(r.screen, 7), c.row7);
        ResultScreen expected;
        graphics::drawLineSection(expected.screen, 64, 152);
        EXPECT_TRUE(samePictures(r.screen, expected.screen));
    }
}

}  // namespace
}  // namespace mivok::dialogue
