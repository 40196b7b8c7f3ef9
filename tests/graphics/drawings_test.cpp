#include "graphics/drawings.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/picture_helpers.h"
#include "graphics/symbols.h"

namespace mivok::graphics {
namespace {

using testing::at;
using testing::Box;
using testing::expectGlyph;
using testing::touchedBox;

TEST(Catalogue, NumbersAndLabelsStandInTheirTextRows) {
    video::Screen screen;
    screen.setCursor(5, 5);
    drawCatalogue(screen);
    EXPECT_EQ(screen.mode(), 4);
    EXPECT_EQ(screen.cursorColumn(), 0);
    EXPECT_EQ(screen.cursorRow(), 0);
    EXPECT_EQ(screen.palette(), 1);
    struct Case {
        int line;
        int row;
        std::string text;
    };
    const Case cases[] = {
        {__LINE__, 3, "Z1-->  Zo  bo    Z2  Cct.# 10           "},
        {__LINE__, 9, "                  Zs              Zs    "},
        {__LINE__, 10, "                     #                # "},
        {__LINE__, 11, "Z1-->  Zo  bo    Z2  20          Z2   25"},
        {__LINE__, 16, "               #30                   #35"},
        {__LINE__, 20, "Z1-->  Zo  bo    Z2  Z1-->   Zo  bo   Z2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(screen.rowText(c.row), c.text);
    }
    expectGlyph(screen, 170, 170, 'C', 3);
    expectGlyph(screen, 300, 102, '2', 3);
}

TEST(Catalogue, DrawingOrderDecidesWhichPixelsSurvive) {
    video::Screen screen;
    drawCatalogue(screen);
    struct Probe {
        int line;
        int x, y, value;
    };
    const Probe probes[] = {
        {__LINE__, 292, 150, 1}, {__LINE__, 292, 130, 1}, {__LINE__, 292, 110, 1},  // bar of 25
        {__LINE__, 209, 130, 0}, {__LINE__, 210, 130, 2}, {__LINE__, 210, 90, 2},   // 25's lines
        {__LINE__, 252, 130, 1}, {__LINE__, 252, 90, 1},  // its stub drawn over their ends
        {__LINE__, 122, 130, 1}, {__LINE__, 122, 90, 1},  // 20: the stub over the conductors
        {__LINE__, 42, 60, 1},   {__LINE__, 42, 58, 3},   // 30: the stub starts in the square
        {__LINE__, 252, 80, 1},  {__LINE__, 252, 70, 1},  // bar of 35 ...
        {__LINE__, 252, 60, 2},  {__LINE__, 252, 40, 1},  // ... under the later conductor
        {__LINE__, 222, 25, 1},                           // 35's lower stub line
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.line);
        EXPECT_EQ(at(screen, p.x, p.y), p.value);
    }
}

TEST(Catalogue, TheZoLabelOfCircuit35BlanksTheStubLineUnderIt) {
    video::Screen catalogue;
    drawCatalogue(catalogue);
    video::Screen stubAlone;
    stubAlone.setVideoMode(4);
    drawStub(stubAlone, 212, 60);
    // The block of "Zo": x 229 to 244, y 35 to 42.
    expectGlyph(catalogue, 229, 35, 'Z', 2);
    expectGlyph(catalogue, 237, 35, 'o', 2);
    EXPECT_EQ(at(stubAlone, 242, 35), 1);
    EXPECT_EQ(at(stubAlone, 244, 36), 1);
    EXPECT_EQ(at(catalogue, 242, 35), 0);
    EXPECT_EQ(at(catalogue, 244, 36), 0);
    EXPECT_EQ(at(catalogue, 245, 36), 1);  // beside the block the line goes on
}

TEST(SynthesisPictures, ShortBarAboveAndOpenStubBelow) {
    // The upper stub is drawn before its line section, whose conductor then runs over the
    // joint (and over the bar where it crosses it); the lower stub comes last.
    // At the input end the joint is the terminal's centre, which the conductors leave free.
    struct Case {
        int line;
        std::int16_t stubX;
        int barX, barAt124, upperJoint;
        Box box;
    };
    const Case cases[] = {
        {__LINE__, 130, 170, 1, 2, {8, 171, 18, 144}},  // stub at the load end
        {__LINE__, 50, 90, 2, 1, {8, 155, 18, 144}},    // stub at the input end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        video::Screen screen;
        screen.setVideoMode(4);
        drawSynthesisPictures(screen, c.stubX);
        for (int y = 104; y <= 144; ++y) {
            ASSERT_EQ(at(screen, c.barX, y), y == 124 ? c.barAt124 : 1) << y;
        }
        EXPECT_EQ(at(screen, c.barX, 70), 0);  // the lower stub is open
        EXPECT_EQ(at(screen, c.barX, 50), 0);
        EXPECT_EQ(at(screen, c.stubX, 124), c.upperJoint);
        EXPECT_EQ(at(screen, c.stubX, 60), 1);
        EXPECT_EQ(at(screen, c.stubX + 20, 70), 1);
        EXPECT_EQ(at(screen, c.stubX + 20, 30), 1);
        expectGlyph(screen, 67, 35, 'Z', 2);
        expectGlyph(screen, 67, 99, 'Z', 2);
        EXPECT_EQ(touchedBox([&](video::Screen& s) { drawSynthesisPictures(s, c.stubX); }), c.box);
        for (int x = 0; x < video::Screen::width; ++x) {
            ASSERT_EQ(at(screen, x, 81), 0) << "the pictures touch at x " << x;
        }
    }
}

TEST(AnalysisCircuit, StubBarAndGeneratorMarksFollowCircuitAndMode) {
    struct Case {
        int line;
        std::int16_t circuit, circuitClass, mode;
        bool stubAtLoad, stubAtInput, barAtLoad, barAtInput, marks;
    };
    const Case cases[] = {
        {__LINE__, 10, 1, 1, false, false, false, false, false},
        {__LINE__, 15, 1, 3, false, false, false, false, true},
        {__LINE__, 40, 4, 3, false, false, false, false, true},
        {__LINE__, 0, 0, 2, false, false, false, false, false},
        {__LINE__, 20, 2, 1, true, false, false, false, false},
        {__LINE__, 25, 2, 4, true, false, true, false, false},
        {__LINE__, 21, 2, 3, true, false, false, false, true},
        {__LINE__, 29, 2, 1, true, false, false, false, false},
        {__LINE__, 30, 3, 3, false, true, false, false, true},
        {__LINE__, 35, 3, 2, false, true, false, true, false},
        {__LINE__, 31, 3, 1, false, true, false, false, false},
        {__LINE__, 36, 3, 1, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        video::Screen screen;
        screen.setVideoMode(4);
        for (const char ch : std::string("Circuit 25")) {
            screen.put(ch);
        }
        drawAnalysisCircuit(screen, c.circuit, c.circuitClass, c.mode);
        EXPECT_EQ(screen.rowText(0).substr(0, 11), "Circuit 25 ");
        expectGlyph(screen, 239, 154, 'b', 2);  // the line section is always there
        EXPECT_EQ(at(screen, 194, 179), 2);
        EXPECT_EQ(at(screen, 290, 189), c.stubAtLoad ? 1 : 0);
        EXPECT_EQ(at(screen, 310, 199), c.stubAtLoad ? 1 : 0);
        EXPECT_EQ(at(screen, 210, 189), c.stubAtInput ? 1 : 0);
        EXPECT_EQ(at(screen, 230, 199), c.stubAtInput ? 1 : 0);
        EXPECT_EQ(at(screen, 310, 170), c.barAtLoad ? 1 : 0);
        EXPECT_EQ(at(screen, 230, 170), c.barAtInput ? 1 : 0);
        EXPECT_EQ(screen.rowText(8),
                  c.marks ? std::string(19, ' ') + "<--Zg           <--Zf" : std::string(40, ' '));
        EXPECT_EQ(at(screen, 149, 132), c.marks ? 3 : 0);  // the tip of the first arrow
    }
}

}  // namespace
}  // namespace mivok::graphics
