#include "video/screen.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mivok::video {
namespace {

using Point = std::pair<int, int>;  // (x, y), y counted up from the bottom

std::set<Point> litPoints(const Screen& screen) {
    std::set<Point> lit;
    for (int row = 0; row < Screen::height; ++row) {
        for (int x = 0; x < Screen::width; ++x) {
            if (screen.pixel(x, row) != 0) {
                lit.insert({x, Screen::height - 1 - row});
            }
        }
    }
    return lit;
}

// Every pixel of the 8 x 8 block with top-left pixel (x, row) shows glyph `c` in `colour`,
// the rest of the block 0.
void expectGlyphAt(const Screen& screen, int x, int row, char c, std::uint8_t colour) {
    const auto& bits = glyph(c);
    for (int r = 0; r < 8; ++r) {
        for (int i = 0; i < 8; ++i) {
            const bool lit = ((bits[static_cast<std::size_t>(r)] >> (7 - i)) & 1) != 0;
            ASSERT_EQ(screen.pixel(x + i, row + r), lit ? colour : 0)
                << "'" << c << "' pixel " << i << "," << r;
        }
    }
}

std::size_t glyphPixels(char c) {
    std::size_t n = 0;
    for (const std::uint8_t row : glyph(c)) {
        n += static_cast<std::size_t>(std::popcount(row));
    }
    return n;
}

void fillScreen(Screen& screen, std::int16_t colour) {
    for (std::int16_t y = 0; y < Screen::height; ++y) {
        screen.drawLine(0, y, Screen::width - 1, y, colour);
    }
}

void putText(Screen& screen, const std::string& text) {
    for (const char c : text) {
        screen.put(c);
    }
}

TEST(Screen, StartsAsAClearedTextScreen) {
    const Screen screen;
    EXPECT_EQ(screen.mode(), 3);
    EXPECT_EQ(screen.columns(), 80);
    EXPECT_EQ(screen.cursorColumn(), 0);
    EXPECT_EQ(screen.cursorRow(), 0);
    EXPECT_EQ(screen.rowText(0), std::string(80, ' '));
    EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
}

TEST(Screen, SetVideoModeClearsEverythingAndHomesTheCursor) {
    struct Case {
        int line;
        std::int16_t mode;
        int expectedMode;
        int columns;
    };
    const Case cases[] = {
        {__LINE__, 4, 4, 40},
        {__LINE__, 3, 3, 80},
        {__LINE__, 7, 3, 80},
        {__LINE__, -1, 3, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Screen screen;
        screen.setVideoMode(4);
        putText(screen, "abc");
        screen.drawLine(0, 0, 319, 199, 2);
        screen.drawText(2, "Zo", 2, 100, 50, 0);
        screen.setColours(2, 0);
        screen.setCursor(10, 3);
        screen.setVideoMode(c.mode);
        EXPECT_EQ(screen.mode(), c.expectedMode);
        EXPECT_EQ(screen.columns(), c.columns);
        EXPECT_EQ(screen.cursorColumn(), 0);
        EXPECT_EQ(screen.cursorRow(), 0);
        EXPECT_EQ(screen.background(), 0);
        EXPECT_EQ(screen.palette(), 1);
        EXPECT_TRUE(litPoints(screen).empty());
        for (int row = 0; row < Screen::rows; ++row) {
            ASSERT_EQ(screen.rowText(row), std::string(static_cast<std::size_t>(c.columns), ' '));
        }
    }
}

TEST(Screen, SetCursorCountsRowsFromTheBottomAndClamps) {
    struct Case {
        int line;
        std::int16_t mode, column, rowFromBottom;
        int column_, row;
    };
    const Case cases[] = {
        {__LINE__, 3, 0, 24, 0, 0},           {__LINE__, 3, 0, 0, 0, 24},
        {__LINE__, 4, 5, 17, 5, 7},           {__LINE__, 3, 79, 1, 79, 23},
        {__LINE__, 3, -5, 30, 0, 0},          {__LINE__, 3, 200, -3, 79, 24},
        {__LINE__, 4, 40, 0, 39, 24},         {__LINE__, 4, -32768, 32767, 0, 0},
        {__LINE__, 4, 32767, -32768, 39, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Screen screen;
        screen.setVideoMode(c.mode);
        screen.setCursor(c.column, c.rowFromBottom);
        EXPECT_EQ(screen.cursorColumn(), c.column_);
        EXPECT_EQ(screen.cursorRow(), c.row);
    }
}

TEST(Screen, ALineOfOnePointSetsOnePixelInTheBottomRow) {
    Screen screen;
    screen.setVideoMode(4);
    screen.drawLine(10, 0, 10, 0, 3);
    EXPECT_EQ(litPoints(screen), (std::set<Point>{{10, 0}}));
    EXPECT_EQ(screen.pixel(10, 199), 3);
}

TEST(Screen, DrawLineSetsTheDigitalStraightLineWithBothEnds) {
    struct Case {
        int line;
        int x1, y1, x2, y2;
        std::set<Point> expected;
    };
    const std::set<Point> shallow = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    const Case cases[] = {
        {__LINE__, 0, 0, 5, 2, shallow},
        {__LINE__, 5, 2, 0, 0, shallow},
        {__LINE__, 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {__LINE__, 2, 0, 0, 5, {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}, {0, 5}}},
        {__LINE__, 3, 7, 0, 7, {{0, 7}, {1, 7}, {2, 7}, {3, 7}}},
        {__LINE__, 9, 4, 9, 1, {{9, 1}, {9, 2}, {9, 3}, {9, 4}}},
        {__LINE__, 0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Screen screen;
        screen.setVideoMode(4);
        screen.drawLine(static_cast<std::int16_t>(c.x1), static_cast<std::int16_t>(c.y1),
                        static_cast<std::int16_t>(c.x2), static_cast<std::int16_t>(c.y2), 1);
        EXPECT_EQ(litPoints(screen), c.expected);
    }
}

TEST(Screen, ALineAndItsReverseSetTheSamePixels) {
    // Lines whose ideal course passes exactly between two pixels.
    const std::int16_t lines[][4] = {{0, 0, 4, 2}, {10, 3, 2, 0}, {5, 5, 6, 9}, {0, 10, 8, 6}};
    for (const auto& l : lines) {
        Screen forward;
        Screen backward;
        forward.drawLine(l[0], l[1], l[2], l[3], 1);
        backward.drawLine(l[2], l[3], l[0], l[1], 1);
        EXPECT_EQ(litPoints(forward), litPoints(backward)) << l[0] << "," << l[1];
    }
}

TEST(Screen, PixelsOffTheScreenAreIgnored) {
    Screen screen;
    screen.setVideoMode(4);
    screen.drawLine(-10, -10, -1, -50, 3);
    screen.drawLine(320, 0, 400, 199, 3);
    EXPECT_TRUE(litPoints(screen).empty());
    // The extreme diagonal crosses the screen on x = y from (0, 0) to (199, 199).
    screen.drawLine(-32768, -32768, 32767, 32767, 2);
    const auto lit = litPoints(screen);
    EXPECT_EQ(lit.size(), 200U);
    EXPECT_EQ(screen.pixel(0, 199), 2);
    EXPECT_EQ(screen.pixel(199, 0), 2);
}

TEST(Screen, DrawTextFillsItsBlocksAndBlanksWhatLayUnderThem) {
    Screen screen;
    screen.setVideoMode(4);
    fillScreen(screen, 1);
    screen.drawText(2, "Zo", 2, 100, 50, 0);
    expectGlyphAt(screen, 100, 142, 'Z', 2);
    expectGlyphAt(screen, 108, 142, 'o', 2);
    // Only rows 142 to 149 and pixels 100 to 115 changed.
    for (int row = 0; row < Screen::height; ++row) {
        for (int x = 0; x < Screen::width; ++x) {
            if (row < 142 || row > 149 || x < 100 || x > 115) {
                ASSERT_EQ(screen.pixel(x, row), 1) << x << "," << row;
            }
        }
    }
    EXPECT_EQ(screen.charAt(13, 18), 'Z');
    EXPECT_EQ(screen.charAt(14, 18), 'o');
    EXPECT_EQ(screen.charColour(13, 18), 2);
    EXPECT_EQ(screen.cursorColumn(), 0);
    EXPECT_EQ(screen.cursorRow(), 0);
}

TEST(Screen, DrawTextDirectionsAndCount) {
    struct Case {
        int line;
        std::int16_t direction, count;
        int secondX, secondRow;
    };
    const Case cases[] = {
        {__LINE__, 0, 2, 48, 96},
        {__LINE__, 1, 2, 40, 88},
        {__LINE__, -1, 2, 40, 104},
        {__LINE__, 0, 9, 48, 96},  // more than the text holds: the text alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Screen screen;
        screen.setVideoMode(4);
        screen.drawText(c.count, "ab", 3, 40, 96, c.direction);
        expectGlyphAt(screen, 40, 96, 'a', 3);
        expectGlyphAt(screen, c.secondX, c.secondRow, 'b', 3);
        EXPECT_EQ(litPoints(screen).size(), glyphPixels('a') + glyphPixels('b'));
        EXPECT_EQ(screen.charAt(c.secondX / 8, c.secondRow / 8), 'b');
    }
    Screen screen;
    screen.setVideoMode(4);
    screen.drawText(0, "ab", 3, 40, 96, 0);
    screen.drawText(-3, "ab", 3, 40, 96, 0);
    EXPECT_TRUE(litPoints(screen).empty());
}

TEST(Screen, DrawTextKeepsTheCharacterInTheCellHoldingTheBlocksCentre) {
    Screen screen;
    screen.setVideoMode(4);
    screen.drawText(8, "Cct.# 10", 3, 170, 170, 0);
    EXPECT_EQ(screen.rowText(3), std::string(21, ' ') + "Cct.# 10" + std::string(11, ' '));
    // A blank drawn over a character clears it, pixels and cell.
    screen.drawText(1, " ", 3, 170, 170, 0);
    EXPECT_EQ(screen.charAt(21, 3), ' ');
    EXPECT_EQ(screen.pixel(171, 22), 0);
    // Blocks that reach off the screen draw what lies on it and keep no character.
    screen.drawText(2, "AB", 3, -12, 196, 0);
    EXPECT_EQ(screen.charAt(0, 0), 'B');
    EXPECT_EQ(screen.rowText(0), "B" + std::string(39, ' '));
}

TEST(Screen, DrawTextOnTheTextScreenLeavesItsCharactersAlone) {
    Screen screen;
    screen.drawText(2, "Zo", 2, 100, 50, 0);
    EXPECT_EQ(screen.rowText(18), std::string(80, ' '));
    EXPECT_EQ(screen.pixel(102, 142), 2);
}

TEST(Screen, TeletypeWritesAdvancesAndWrapsAtOnce) {
    Screen screen;
    putText(screen, "Zo=");
    EXPECT_EQ(screen.rowText(0).substr(0, 4), "Zo= ");
    EXPECT_EQ(screen.cursorColumn(), 3);
    screen.setCursor(78, 24);
    putText(screen, "xy");
    EXPECT_EQ(screen.cursorColumn(), 0);
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.rowText(0).substr(76), "  xy");
    screen.newLine();
    EXPECT_EQ(screen.cursorRow(), 2);
    screen.put('\n');
    screen.put('\x7f');
    screen.put('\xe9');
    EXPECT_EQ(screen.rowText(2).substr(0, 4), "??? ");
}

TEST(Screen, TeletypeScrollsTheTextScreenPastTheBottomRow) {
    Screen screen;
    for (int row = 0; row < Screen::rows; ++row) {
        screen.setCursor(0, static_cast<std::int16_t>(24 - row));
        screen.put(static_cast<char>('A' + row));
    }
    screen.setCursor(79, 0);
    screen.put('!');
    EXPECT_EQ(screen.cursorColumn(), 0);
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.charAt(0, 0), 'B');
    EXPECT_EQ(screen.rowText(23), "Y" + std::string(78, ' ') + "!");
    EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
    screen.put('z');
    screen.newLine();
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.rowText(23), "z" + std::string(79, ' '));
    EXPECT_EQ(screen.charAt(0, 0), 'C');
}

TEST(Screen, TeletypeOnTheGraphicsScreenDrawsWhiteGlyphsInCells) {
    Screen screen;
    screen.setVideoMode(4);
    screen.drawLine(0, 199, 319, 192, 1);
    screen.setCursor(0, 24);
    putText(screen, "Ab");
    expectGlyphAt(screen, 0, 0, 'A', 3);
    expectGlyphAt(screen, 8, 0, 'b', 3);
    EXPECT_EQ(screen.charAt(1, 0), 'b');
    EXPECT_EQ(screen.charColour(1, 0), 3);
    EXPECT_EQ(screen.pixel(16, 0), 1);  // the line beside the text stays
    screen.setCursor(39, 10);
    screen.put('x');
    EXPECT_EQ(screen.cursorColumn(), 0);
    EXPECT_EQ(screen.cursorRow(), 15);
    EXPECT_EQ(screen.charAt(39, 14), 'x');
}

TEST(Screen, TeletypeScrollsTheGraphicsScreenByEightPixelRows) {
    Screen screen;
    screen.setVideoMode(4);
    screen.setCursor(0, 23);
    screen.put('Q');
    screen.drawLine(100, 191, 101, 191, 2);  // pixel row 8
    screen.drawLine(0, 0, 319, 0, 1);        // the bottom pixel row
    screen.drawText(1, "W", 1, 200, 0, 0);   // the bottom text row
    screen.setCursor(39, 0);
    screen.put('Z');
    EXPECT_EQ(screen.cursorColumn(), 0);
    EXPECT_EQ(screen.cursorRow(), 24);
    expectGlyphAt(screen, 0, 0, 'Q', 3);
    EXPECT_EQ(screen.charAt(0, 0), 'Q');
    EXPECT_EQ(screen.pixel(100, 0), 2);
    EXPECT_EQ(screen.pixel(101, 0), 2);
    EXPECT_EQ(screen.pixel(100, 8), 0);
    EXPECT_EQ(screen.pixel(5, 191), 1);
    expectGlyphAt(screen, 200, 184, 'W', 1);
    expectGlyphAt(screen, 312, 184, 'Z', 3);
    EXPECT_EQ(screen.charAt(25, 23), 'W');
    EXPECT_EQ(screen.charColour(25, 23), 1);
    EXPECT_EQ(screen.charAt(39, 23), 'Z');
    for (int row = 192; row < Screen::height; ++row) {
        for (int x = 0; x < Screen::width; ++x) {
            ASSERT_EQ(screen.pixel(x, row), 0) << x << "," << row;
        }
    }
    EXPECT_EQ(screen.rowText(24), std::string(40, ' '));
}

TEST(Screen, EraseBackBlanksTheCellBeforeTheCursor) {
    for (const std::int16_t mode : {std::int16_t{3}, std::int16_t{4}}) {
        SCOPED_TRACE(mode);
        Screen screen;
        screen.setVideoMode(mode);
        screen.setCursor(0, 20);
        putText(screen, "12");
        screen.eraseBack();
        EXPECT_EQ(screen.cursorColumn(), 1);
        EXPECT_EQ(screen.charAt(0, 4), '1');
        EXPECT_EQ(screen.charAt(1, 4), ' ');
        screen.eraseBack();
        screen.eraseBack();
        EXPECT_EQ(screen.cursorColumn(), 0);
        EXPECT_EQ(screen.cursorRow(), 4);
        EXPECT_EQ(screen.charAt(0, 4), ' ');
        EXPECT_TRUE(litPoints(screen).empty());
    }
}

TEST(Screen, RevisionsGrowOnlyWithWhatChanged) {
    Screen screen;
    screen.setVideoMode(4);
    const auto pixels = screen.pixelRevision();
    const auto row2 = screen.rowRevision(2);
    const auto row3 = screen.rowRevision(3);
    screen.drawLine(0, 182, 5, 182, 1);  // pixel row 17: text row 2
    EXPECT_GT(screen.pixelRevision(), pixels);
    EXPECT_GT(screen.rowRevision(2), row2);
    EXPECT_EQ(screen.rowRevision(3), row3);

    // Drawing what is already there changes nothing.
    const auto all = screen.revision();
    const auto pixelsNow = screen.pixelRevision();
    screen.drawLine(0, 182, 5, 182, 1);
    screen.setColours(0, 1);
    EXPECT_EQ(screen.revision(), all);
    EXPECT_EQ(screen.pixelRevision(), pixelsNow);

    // Text on the text screen touches its row and no pixel; a scroll touches every row.
    screen.setVideoMode(3);
    const auto textPixels = screen.pixelRevision();
    const auto row5 = screen.rowRevision(5);
    const auto row6 = screen.rowRevision(6);
    screen.setCursor(0, 19);
    screen.put('x');
    EXPECT_GT(screen.rowRevision(5), row5);
    EXPECT_EQ(screen.rowRevision(6), row6);
    EXPECT_EQ(screen.pixelRevision(), textPixels);
    const auto before = screen.revision();
    screen.setCursor(3, 19);
    EXPECT_GT(screen.revision(), before);
    screen.setCursor(0, 0);
    const auto row0 = screen.rowRevision(0);
    screen.newLine();
    EXPECT_GT(screen.rowRevision(0), row0);
    // Pixels drawn on the text screen are not visible there.
    const auto hidden = screen.revision();
    screen.drawLine(0, 0, 9, 0, 3);
    EXPECT_EQ(screen.revision(), hidden);
    EXPECT_GT(screen.pixelRevision(), textPixels);
}

}  // namespace
}  // namespace mivok::video
