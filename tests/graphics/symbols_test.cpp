#include "graphics/symbols.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "graphics/picture_helpers.h"

namespace mivok::graphics {
namespace {

using testing::at;
using testing::Box;
using testing::expectGlyph;
using testing::touchedBox;

video::Screen graphicsScreen() {
    video::Screen screen;
    screen.setVideoMode(4);
    return screen;
}

TEST(Symbols, TerminalIsAFiveByFiveOutline) {
    video::Screen screen = graphicsScreen();
    drawTerminal(screen, 100, 100);
    std::set<std::pair<int, int>> lit;
    for (int y = 90; y <= 110; ++y) {
        for (int x = 90; x <= 110; ++x) {
            if (at(screen, x, y) != 0) {
                EXPECT_EQ(at(screen, x, y), 3);
                lit.insert({x, y});
            }
        }
    }
    EXPECT_EQ(lit.size(), 16U);
    for (const auto& [x, y] : lit) {
        EXPECT_TRUE(x == 98 || x == 102 || y == 98 || y == 102) << x << "," << y;
    }
    EXPECT_EQ(touchedBox([](video::Screen& s) { drawTerminal(s, 100, 100); }),
              (Box{98, 102, 98, 102}));
}

TEST(Symbols, LoadIsABoxBetweenTwoLeadsLabelledZ2) {
    video::Screen screen = graphicsScreen();
    drawLoad(screen, 100, 150);
    struct Probe {
        int line;
        int x, y, value;
    };
    const Probe probes[] = {
        {__LINE__, 100, 150, 3}, {__LINE__, 100, 141, 3},  // upper lead
        {__LINE__, 96, 140, 3},  {__LINE__, 104, 140, 3},  // top corners
        {__LINE__, 96, 125, 3},  {__LINE__, 104, 125, 3},  // sides
        {__LINE__, 96, 120, 3},  {__LINE__, 104, 120, 3},  // bottom corners
        {__LINE__, 100, 119, 3}, {__LINE__, 100, 110, 3},  // lower lead
        {__LINE__, 100, 130, 0}, {__LINE__, 100, 109, 0},  // inside the box, below the lead
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.line);
        EXPECT_EQ(at(screen, p.x, p.y), p.value);
    }
    expectGlyph(screen, 110, 125, 'Z', 3);
    expectGlyph(screen, 118, 125, '2', 3);
    EXPECT_EQ(touchedBox([](video::Screen& s) { drawLoad(s, 100, 150); }),
              (Box{96, 125, 110, 150}));
}

TEST(Symbols, StubIsTwoSlantedLinesLabelledZsAndBs) {
    video::Screen screen = graphicsScreen();
    drawStub(screen, 100, 100);
    for (const auto& [x, y] :
         {std::pair{100, 100}, {120, 110}, {140, 120}, {100, 60}, {120, 70}, {140, 80}}) {
        EXPECT_EQ(at(screen, x, y), 1) << x << "," << y;
    }
    expectGlyph(screen, 120, 90, 'Z', 1);
    expectGlyph(screen, 128, 90, 's', 1);
    expectGlyph(screen, 126, 63, 'b', 1);
    expectGlyph(screen, 134, 63, 's', 1);
    EXPECT_EQ(touchedBox([](video::Screen& s) { drawStub(s, 100, 100); }),
              (Box{100, 141, 60, 120}));
}

TEST(Symbols, LineSectionExtents) {
    EXPECT_EQ(touchedBox([](video::Screen& s) { drawLineSection(s, 64, 152); }),
              (Box{64 - 42, 64 + 105, 152 - 42, 152 + 2}));
    EXPECT_EQ(touchedBox([](video::Screen& s) {
                  drawLineSection(s, 64, 152);
                  drawStub(s, 64 + 80, 152);
              }),
              (Box{64 - 42, 64 + 121, 152 - 42, 152 + 20}));
}

TEST(Symbols, LineSectionConductorsRunFromClearOfTheTerminalsOntoTheLoad) {
    video::Screen screen = graphicsScreen();
    screen.setColours(2, 0);
    const int x = 64;
    const int y = 152;
    drawLineSection(screen, x, y);
    EXPECT_EQ(screen.background(), 0);
    EXPECT_EQ(screen.palette(), 1);
    struct Probe {
        int line;
        int x, y, value;
    };
    const Probe probes[] = {
        {__LINE__, x + 2, y, 3},       {__LINE__, x + 3, y, 0},       {__LINE__, x + 4, y, 2},
        {__LINE__, x + 80, y, 2},      {__LINE__, x + 81, y, 0},      {__LINE__, x + 80, y - 1, 3},
        {__LINE__, x + 2, y - 40, 3},  {__LINE__, x + 3, y - 40, 0},  {__LINE__, x + 4, y - 40, 2},
        {__LINE__, x + 80, y - 40, 2}, {__LINE__, x + 80, y - 39, 3}, {__LINE__, x - 2, y - 42, 3},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.line);
        EXPECT_EQ(at(screen, p.x, p.y), p.value);
    }
    expectGlyph(screen, x - 42, y - 25, 'Z', 3);
    expectGlyph(screen, x - 10, y - 25, '>', 3);
    expectGlyph(screen, x + 17, y - 25, 'Z', 2);
    expectGlyph(screen, x + 25, y - 25, 'o', 2);
    expectGlyph(screen, x + 49, y - 25, 'b', 2);
    expectGlyph(screen, x + 57, y - 25, 'o', 2);
}

TEST(Symbols, Z2StandsBetweenTheLinesOfAStubAtTheLoad) {
    video::Screen screen = graphicsScreen();
    drawLineSection(screen, 64, 152);
    drawStub(screen, 144, 152);
    expectGlyph(screen, 154, 127, 'Z', 3);
    expectGlyph(screen, 162, 127, '2', 3);
    EXPECT_EQ(at(screen, 154, 157), 1);  // upper stub line above the label
    EXPECT_EQ(at(screen, 154, 117), 1);  // lower stub line below it
    EXPECT_EQ(at(screen, 144, 152), 1);  // the stub starts on the load's lead
}

TEST(Symbols, ShortBarCrossesTheFarEndOfTheStub) {
    video::Screen screen = graphicsScreen();
    drawShortBar(screen, 100, 100);
    for (int y = 0; y < video::Screen::height; ++y) {
        for (int x = 0; x < video::Screen::width; ++x) {
            const bool onBar = x == 140 && y >= 80 && y <= 120;
            ASSERT_EQ(at(screen, x, y), onBar ? 1 : 0) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace mivok::graphics
