// A command's picture in the terminal: the size asked for (sixel in the window's pixels, braille
// in its dots) with room for the caption, the caption as rows of the window's width, braille in
// the terminal's colours on black (none under NO_COLOR), and sixel in the terminal's registers.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "frontend/detect.h"
#include "frontend/terminal_picture.h"

namespace {

using namespace mivok;
using frontend::CaptionLine;
using frontend::RgbaImage;

RgbaImage blackImage(int width, int height) {
    RgbaImage image{width, height, {}};
    image.rgba.assign(static_cast<std::size_t>(width * height) * 4, 0);
    for (std::size_t k = 3; k < image.rgba.size(); k += 4) {
        image.rgba[k] = 255;
    }
    return image;
}

void paint(RgbaImage& image, int x, int y, frontend::Rgb c) {
    const auto at = static_cast<std::size_t>(y * image.width + x) * 4;
    image.rgba[at] = c.r;
    image.rgba[at + 1] = c.g;
    image.rgba[at + 2] = c.b;
}

// The rows of a text without its escape sequences, as the terminal shows them.
std::vector<std::string> shownRows(const std::string& text) {
    const std::string plain = std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), "");
    std::vector<std::string> rows;
    std::size_t at = 0;
    for (std::size_t end; (end = plain.find('\n', at)) != std::string::npos; at = end + 1) {
        rows.push_back(plain.substr(at, end - at));
    }
    return rows;
}

std::vector<CaptionLine> eightLineCaption() {
    std::vector<CaptionLine> caption(8);
    for (CaptionLine& line : caption) {
        line.push_back({std::nullopt, false, "a line"});
    }
    return caption;
}

TEST(TerminalPicture, CellSizeAsStatedElseFromTheWindowRoundedDown) {
    using frontend::CellSize;
    EXPECT_EQ(frontend::cellSize(7, 14, 80, 25, 484, 329), (CellSize{7, 14}));
    // xterm's window of 80 x 25 cells of 6 x 13 with its border of 2 pixels.
    EXPECT_EQ(frontend::cellSize(std::nullopt, std::nullopt, 80, 25, 484, 329), (CellSize{6, 13}));
    EXPECT_EQ(frontend::cellSize(std::nullopt, std::nullopt, 80, 25, 0, 0), (CellSize{}));
    EXPECT_EQ(frontend::cellSize(0, 0, 0, 25, 484, 329), (CellSize{}));
}

TEST(TerminalPicture, GraphicsAttributesFromTheReplies) {
    frontend::ReplyReader reader;
    reader.feed("\x1b[?1;0;16S\x1b[?2;0;1000;1000S7\x1b[?2;3;0S\x1b[?63;1;2;4c");
    EXPECT_EQ(reader.colourRegisters(), 16);
    EXPECT_EQ(reader.largestImageWidth(), 1000);
    EXPECT_EQ(reader.largestImageHeight(), 1000);
    EXPECT_EQ(reader.typeAhead(), "7");  // a failed query's reply is no key
    frontend::ReplyReader none;
    none.feed("\x1b[?1;3;0S\x1b[?2;0;x;1S\x1b[?1;2c");
    EXPECT_FALSE(none.colourRegisters());
    EXPECT_FALSE(none.largestImageWidth());
}

TEST(TerminalPicture, SizeLeavesRoomForTheCaption) {
    frontend::PictureTerminal xterm;
    xterm.sixel = true;
    xterm.columns = 80;
    xterm.rows = 25;
    xterm.cellWidth = 6;
    xterm.cellHeight = 13;
    const frontend::PictureRequest sixel = frontend::pictureRequest(xterm, eightLineCaption());
    // 480 x 325 pixels: the picture, 8 caption rows and the row after them.
    EXPECT_EQ(sixel.width, 480);
    EXPECT_EQ(sixel.height, 16 * 13);
    EXPECT_EQ(sixel.colours, 16);
    EXPECT_TRUE(sixel.labels);

    frontend::PictureTerminal tmux;
    tmux.columns = 80;
    tmux.rows = 24;
    const frontend::PictureRequest braille = frontend::pictureRequest(tmux, eightLineCaption());
    EXPECT_EQ(braille.width, 160);
    EXPECT_EQ(braille.height, 15 * 4);
    EXPECT_FALSE(braille.labels);

    tmux.rows = 6;  // too small for both: the picture keeps three rows
    EXPECT_EQ(frontend::pictureRequest(tmux, eightLineCaption()).height, 3 * 4);
    // A window of 200 x 60 cells: no larger than the largest image the terminal shows.
    xterm.columns = 200;
    xterm.rows = 60;
    EXPECT_EQ(frontend::pictureRequest(xterm, eightLineCaption()).width, 1000);
    EXPECT_EQ(frontend::pictureRequest(xterm, eightLineCaption()).height, 51 * 13);
    xterm.largestImageWidth = 100'000;
    xterm.columns = 1'000'000;  // a size no picture is drawn at
    EXPECT_LE(frontend::pictureRequest(xterm, eightLineCaption()).width, 8192);
}

TEST(TerminalPicture, CaptionRowsFitTheWidthWithTheMarksInColourOnBlack) {
    const std::vector<CaptionLine> caption{
        {{std::nullopt, false,
          "c21-open   Zo 70.7107 Ohm, bo 90 deg, open stub at the load: Zs "
          "50 Ohm, bs 26.565 deg"}},
        {{frontend::Rgb{0xff, 0x33, 0x33}, true, "load at f0"},
         {frontend::Rgb{0x33, 0x66, 0xff}, true, "desired input Zd"},
         {frontend::Rgb{0xff, 0xff, 0xff}, false, "transformation at f0"},
         {frontend::Rgb{0xff, 0x8c, 0x19}, false, "Zin over the sweep (ends and f0 marked)"}},
    };
    const std::string coloured = frontend::captionRows(caption, 60, true);
    const std::vector<std::string> rows = shownRows(coloured);
    ASSERT_EQ(rows.size(), 4u) << coloured;
    for (const std::string& row : rows) {
        EXPECT_LE(row.size(), 60u) << row;
    }
    EXPECT_EQ(rows[0], "c21-open   Zo 70.7107 Ohm, bo 90 deg, open stub at the load:");
    EXPECT_EQ(rows[1], "Zs 50 Ohm, bs 26.565 deg");
    EXPECT_EQ(rows[2], "o load at f0  o desired input Zd  - transformation at f0");
    EXPECT_EQ(rows[3], "- Zin over the sweep (ends and f0 marked)");
    EXPECT_NE(coloured.find("\x1b[0;91;40mo\x1b[0m load at f0"), std::string::npos);
    const std::string plain = frontend::captionRows(caption, 60, false);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
    EXPECT_EQ(shownRows(plain), rows);
}

TEST(TerminalPicture, BrailleInTheNearestColourOnBlackTheGridOnlyWhereNothingBrighter) {
    RgbaImage image = blackImage(8, 4);      // four cells of one row
    paint(image, 0, 0, {0xff, 0x33, 0x33});  // red
    paint(image, 2, 3, {0x40, 0x40, 0x40});  // a dark grid alone
    paint(image, 4, 0, {0x40, 0x40, 0x40});  // the grid under ...
    paint(image, 5, 1, {0x33, 0x66, 0xff});  // ... a blue line
    const std::string coloured = frontend::brailleRows(image, true);
    EXPECT_EQ(coloured,
              "\x1b[0;40m\x1b[0;91;40m\u2801\x1b[0;90;40m\u2840\x1b[0;94;40m\u2811"
              " \x1b[0m\n");
    // Without colour: no escape at all, and the grid alone is left out.
    EXPECT_EQ(frontend::brailleRows(image, false), "\u2801 \u2810 \n");
}

TEST(TerminalPicture, SixelInTheTerminalsRegisters) {
    RgbaImage image = blackImage(20, 7);
    for (int x = 0; x < 20; ++x) {
        paint(image, x, 0, {static_cast<std::uint8_t>(10 * x + 20), 0, 0});
    }
    const std::string sixel = frontend::sixelImage(image, 16);
    EXPECT_EQ(sixel.rfind("\x1bP0;1;0q\"1;1;20;7#0;2;8;0;0", 0), 0u);
    const std::regex definition("#[0-9]+;2;");
    const std::ptrdiff_t registers = std::distance(
        std::sregex_iterator(sixel.begin(), sixel.end(), definition), std::sregex_iterator());
    EXPECT_EQ(registers, 16);
    EXPECT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");
    EXPECT_EQ(std::count(sixel.begin(), sixel.end(), '-'), 1);  // two bands of six rows
}

}  // namespace
