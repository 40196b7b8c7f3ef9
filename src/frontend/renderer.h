#pragma once
// The full-screen renderer: turns the Screen, and what the terminal shows already, into the
// bytes that make the terminal show the Screen. Pure: no descriptor is touched here.
//
// The text screen becomes 80 x 25 characters. The graphics screen becomes either one sixel
// image (pixels and text alike), or 80 x 25 cells of Unicode symbols: each 4 x 8 pixel block a
// braille character (a dot for every 2 x 2 pixels with any pixel lit, coloured with the most
// frequent lit colour of the block), and every character the Screen holds as that character,
// so that the 40-column text reads as text. A graphics cell (c, r) covers the terminal cells
// (2c, r) and (2c + 1, r); a word (characters without a blank between them) is written compactly
// from the left cell of its first character. The glyphs' own pixels are left out of the symbols,
// wherever a label was drawn, so that no stray dots stand around the letters.
//
// A terminal smaller than 80 x 24 shows the rows and columns around the cursor and, on its top
// row, a hint to enlarge it. Without colours (NO_COLOR), symbols and characters come in the
// terminal's own colour; a sixel image is a picture of the screen and keeps its four colours.

#include <cstdint>
#include <string>
#include <vector>

#include "video/screen.h"

namespace mivok::frontend {

struct TerminalSize {
    int columns = 80;
    int rows = 24;
};

struct RenderSettings {
    TerminalSize size;
    bool sixel = false;  // the graphics screen as a sixel image
    int sixelScale = 1;
    bool colour = true;
};

// One terminal cell: a Unicode character and its style.
struct Cell {
    char32_t code = U' ';
    std::uint8_t style = 0;  // 0 default, 1..3 pixel colours, hintStyle
    bool operator==(const Cell&) const = default;
};
inline constexpr std::uint8_t hintStyle = 4;

// What the terminal shows after a render; the next render sends only what differs. A frame that
// is not valid (the first one, or after a redraw request, a resize or a return from the
// background) makes the next render draw everything.
struct Frame {
    bool valid = false;
    RenderSettings settings;
    bool sixelShown = false;
    std::uint64_t pixelRevision = 0;
    std::vector<Cell> cells;  // settings.size.rows x settings.size.columns
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorShown = false;
};

// The bytes that bring the terminal from `frame` to the Screen; `frame` is updated. Empty when
// nothing changed.
std::string render(const video::Screen& screen, const RenderSettings& settings, Frame& frame);

// The Screen as 80 x 25 terminal cells, row by row (text screen characters, or graphics screen
// symbols), before any clipping to the terminal.
std::vector<Cell> screenCells(const video::Screen& screen, bool colour);
inline constexpr int viewColumns = 80;
inline constexpr int viewRows = 25;

// The braille character for a 2 x 4 block of dots, `dots[row][column]`.
char32_t brailleFor(const bool (&dots)[4][2]);

// One row of cells as UTF-8.
std::string utf8Row(const std::vector<Cell>& cells, int row, int columns);
void appendUtf8(std::string& out, char32_t code);

}  // namespace mivok::frontend
