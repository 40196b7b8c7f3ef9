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
// wherever a label was drawn, so that no stray dots stand around the letters; pixels drawn over a
// label afterwards stay. All 80 x 25 cells of the graphics screen get a black background, as the
// screen is black, so that its white shows on a light terminal too.
//
// A terminal smaller than 80 x 24 shows the rows and columns around the cursor and, on its top
// row, a hint to enlarge it. On 24 rows the text screen shows the 24 that hold the cursor; a
// graphics screen keeps its top row (the header of a result) and leaves out its lowest blank
// row, or, with none, shows the top row above the 23 rows of the cursor. In the symbols view
// the cursor stands right after the typed characters, where the next one appears. Without colours
// (NO_COLOR), symbols and characters come in the terminal's own colours, background included; a
// sixel image is a picture of the screen and keeps its four colours.
//
// While a sixel picture is shown the whole window is black around it (with colours allowed).
// A sixel picture carries the text cursor of the graphics screen drawn into it (the bottom two
// pixel rows of its cell, white), as the terminal's own cursor is hidden over the picture. After
// the first frame only the part of the picture that changed is sent: the smallest image that
// covers the changed pixels, widened to whole terminal cells and placed at its top-left cell,
// when the terminal's cell size is known; a full picture otherwise.
//
// Work and memory are bounded by the 80 x 25 cells shown, however large the terminal says it is.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/sixel.h"
#include "video/screen.h"

namespace mivok::frontend {

struct TerminalSize {
    int columns = 80;
    int rows = 24;
    bool operator==(const TerminalSize&) const = default;
};

struct RenderSettings {
    TerminalSize size;
    bool sixel = false;  // the graphics screen as a sixel image
    int sixelScale = 1;
    bool colour = true;
    // The terminal's cell in pixels, as the terminal stated it; 0 when unknown (then every change
    // of the picture is sent as a whole picture).
    int cellWidth = 0;
    int cellHeight = 0;
    bool operator==(const RenderSettings&) const = default;
};

// One terminal cell: a Unicode character and its style.
struct Cell {
    char32_t code = U' ';
    // The foreground: 0 the terminal's own, 1..3 the pixel colours; or hintStyle; plus
    // blackBackground for the cells of the graphics screen.
    std::uint8_t style = 0;
    bool operator==(const Cell&) const = default;
};
inline constexpr std::uint8_t hintStyle = 4;
inline constexpr std::uint8_t blackBackground = 8;

// What the terminal shows after a render; the next render sends only what differs. A frame that
// is not valid (the first one, or after a redraw request, a resize or a return from the
// background) makes the next render draw everything.
struct Frame {
    bool valid = false;
    RenderSettings settings;
    bool sixelShown = false;
    Pixels picture{};         // the sixel picture shown, the cursor drawn in
    std::vector<Cell> cells;  // the cells that can hold the screen: at most 26 x 80
    // Where the terminal's cursor is (-1: not known) and whether it is shown. The front end hides
    // it when it takes the terminal.
    int cursorRow = -1;
    int cursorColumn = -1;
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

// The sixel picture of a graphics screen: its pixels with the text cursor drawn in.
Pixels sixelPicture(const video::Screen& screen);
// The part of the scaled picture to send when it changes from `before` to `after`: the smallest
// rectangle of whole terminal cells of the given size that holds every changed pixel; empty
// when nothing changed.
Region changedRegion(const Pixels& before, const Pixels& after, int scale, int cellWidth,
                     int cellHeight);

// The braille character for a 2 x 4 block of dots, `dots[row][column]`.
char32_t brailleFor(const bool (&dots)[4][2]);

// One row of cells as UTF-8.
std::string utf8Row(const std::vector<Cell>& cells, int row, int columns);
void appendUtf8(std::string& out, char32_t code);

}  // namespace mivok::frontend
