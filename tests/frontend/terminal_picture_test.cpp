// A command's picture in the terminal: an RGBA image becomes the four colours of the graphics
// screen, and its braille rows carry the palette's colours on the screen's black.

#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/terminal_picture.h"

namespace {

using namespace mivok;

// White paper with one pixel of each kind of ink at (x, 10).
frontend::RgbaImage paperWithInks() {
    frontend::RgbaImage image{frontend::terminalPictureWidth, frontend::terminalPictureHeight, {}};
    image.rgba.assign(static_cast<std::size_t>(image.width * image.height) * 4, 255);
    const auto ink = [&](int x, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        const auto at = static_cast<std::size_t>(10 * image.width + x) * 4;
        image.rgba[at] = r;
        image.rgba[at + 1] = g;
        image.rgba[at + 2] = b;
        image.rgba[at + 3] = a;
    };
    ink(100, 200, 30, 30, 255);    // red: magenta
    ink(104, 20, 60, 200, 255);    // blue: cyan
    ink(108, 20, 20, 20, 255);     // black ink: white
    ink(112, 20, 20, 20, 0);       // transparent: background
    ink(116, 220, 220, 220, 255);  // a light grid: background
    return image;
}

TEST(TerminalPicture, InksBecomeTheScreensFourColours) {
    const video::Screen screen = frontend::pictureScreen(paperWithInks());
    const int row = 10;  // both count rows from the top
    EXPECT_EQ(screen.pixel(100, row), 2);
    EXPECT_EQ(screen.pixel(104, row), 1);
    EXPECT_EQ(screen.pixel(108, row), 3);
    EXPECT_EQ(screen.pixel(112, row), 0);
    EXPECT_EQ(screen.pixel(116, row), 0);
    EXPECT_EQ(screen.pixel(0, 0), 0);
}

TEST(TerminalPicture, AnImageTooSmallForItsSizeIsCutShortNotOverrun) {
    frontend::RgbaImage image = paperWithInks();
    image.rgba.resize(100);
    const video::Screen screen = frontend::pictureScreen(image);
    EXPECT_EQ(screen.pixel(100, 10), 0);
    EXPECT_EQ(frontend::pictureScreen(paperWithInks()).pixel(100, 10), 2);
}

TEST(TerminalPicture, SymbolRowsInThePalettesColoursOrNone) {
    const video::Screen screen = frontend::pictureScreen(paperWithInks());
    const std::string coloured = frontend::symbolRows(screen, true);
    EXPECT_EQ(std::count(coloured.begin(), coloured.end(), '\n'), 25);
    // Bright magenta, cyan and white on black, as the full-screen terminal shows them.
    for (const char* sgr : {"\x1b[0;95;40m", "\x1b[0;96;40m", "\x1b[0;97;40m"}) {
        EXPECT_NE(coloured.find(sgr), std::string::npos) << sgr + 1;
    }
    const std::string plain = frontend::symbolRows(screen, false);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 25);
}

}  // namespace
