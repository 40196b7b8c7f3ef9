#pragma once
// Pictures shown in the terminal after a command's output (`--plot -`): each an RGBA image and
// its caption, the caption as the terminal's own text lines under the picture. The picture is a
// sixel image where the terminal says it shows sixel, of the size in pixels that the window has
// room for (the image and its caption fit the window together) and in the terminal's colour
// registers; elsewhere braille symbols, one dot a pixel, in the nearest of the terminal's sixteen
// colours on black, or in the terminal's own colours without colour (NO_COLOR). The images come
// from elsewhere at the size asked for here; nothing here draws.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/palette.h"

namespace mivok::frontend {

// RGBA pixels, 4 bytes each, rows top down.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// One item of a caption line: its text, after a mark in its colour (a dot, or a stroke) or alone.
struct CaptionItem {
    std::optional<Rgb> mark;
    bool dot = false;
    std::string text;
};
using CaptionLine = std::vector<CaptionItem>;

struct CaptionedPicture {
    RgbaImage image;
    std::vector<CaptionLine> caption;
};

// What the terminal on standard output shows, as it was asked once.
struct PictureTerminal {
    bool sixel = false;
    bool colour = true;  // NO_COLOR not set (or empty)
    int columns = 80;
    int rows = 24;
    int cellWidth = 8;  // pixels; 8 x 16 when the terminal tells neither
    int cellHeight = 16;
    int registers = 16;  // the colour registers of a sixel terminal (a VT340 has 16)
    // The largest sixel image the terminal shows (a larger one it leaves out whole); xterm's
    // default when it does not say.
    int largestImageWidth = 1000;
    int largestImageHeight = 1000;
};

// Why standard output cannot show a picture (it is not a terminal, or TERM is unset or "dumb"),
// or an empty text when it can.
std::string whyNoTerminalPicture();

// Asks the terminal, when standard input is that terminal too and the program is in its
// foreground, whether it shows sixel (DA1), the size of its cell (CSI 16 t, else the window size
// in pixels), its colour registers and largest sixel image (XTSMGRAPHICS); reads its size in
// cells.
PictureTerminal pictureTerminal();

// The picture to draw for a caption: its size in pixels (a braille dot being a pixel), the
// colours it may have, and whether labels can be read in it (sixel: those of 9 pixels and more;
// braille: none). The picture spans the width of the window, and its height leaves room for the
// caption's rows and the line after them (at least three rows of cells); a sixel picture is no
// larger than the terminal shows.
struct PictureRequest {
    int width = 0;
    int height = 0;
    int colours = 16;
    bool labels = false;
};
PictureRequest pictureRequest(const PictureTerminal& terminal,
                              const std::vector<CaptionLine>& caption);

// The caption as terminal rows of at most `columns` characters (the items of a line placed side
// by side where they fit, a longer text broken at its blanks), each ending in a line feed; the
// marks ('o' for a dot, '-' for a stroke) in the nearest terminal colour on black, or in the
// terminal's own colours without colour.
std::string captionRows(const std::vector<CaptionLine>& caption, int columns, bool colour);

// The image as rows of braille symbols, a dot for every pixel that is not black, each row ending
// in a line feed. In colour each cell has the nearest terminal colour of its pixels on black, a
// dim colour (a grid) only where nothing brighter is in the cell; without colour the dim pixels
// are left out and the terminal's own colours show.
std::string brailleRows(const RgbaImage& image, bool colour);

// The image as one sixel image in at most `registers` colours (the least used beyond them
// become the nearest of the others).
std::string sixelImage(const RgbaImage& image, int registers);

// Each picture, then its caption, as the bytes for the terminal.
std::string terminalPictures(const PictureTerminal& terminal,
                             const std::vector<CaptionedPicture>& pictures);

}  // namespace mivok::frontend
