#pragma once
// Pictures shown in the terminal after a command's output (`--plot -`): each an RGBA image and
// its title line, shown as a sixel image where the terminal says it shows sixel, as braille
// symbols elsewhere, in the four colours of the screen. The images come from elsewhere (the
// plots draw them); nothing here draws.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/detect.h"
#include "video/screen.h"

namespace mivok::frontend {

// RGBA pixels, 4 bytes each, rows top down.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct TitledPicture {
    std::string title;
    RgbaImage image;  // shown in the 320 x 200 pixels of the graphics screen, the rest cut off
};

// The size an image should have to fill the picture.
inline constexpr int terminalPictureWidth = video::Screen::width;
inline constexpr int terminalPictureHeight = video::Screen::height;

// Why standard output cannot show a picture (it is not a terminal, or TERM is unset or "dumb"),
// or an empty text when it can.
std::string whyNoTerminalPicture();

// The image on a graphics screen in its four colours: 0 black, 1 cyan, 2 magenta, 3 white. White
// paper and light fills and grids become the black background (four colours cannot show them
// apart from the lines), reds and oranges magenta, blues and greens cyan, and black and dark
// grey lines and labels white.
video::Screen pictureScreen(const RgbaImage& image);

// The screen as 80 x 25 rows of braille symbols and characters, each row ending in a line feed,
// in the screen's colours on its black background (or in the terminal's own, without colour).
std::string symbolRows(const video::Screen& screen, bool colour);

// The pictures as the bytes for the terminal: each title, then its picture. Asks the terminal
// whether it shows sixel images when standard input is that terminal too.
std::string terminalPictures(const std::vector<TitledPicture>& pictures);

}  // namespace mivok::frontend
