#pragma once
// The screen a person sees: an 80 x 25 text screen (mode 3) or a 320 x 200 four-colour graphics
// screen with 40 x 25 character cells of 8 x 8 pixels (mode 4). It is the one truth that every
// front end renders and every test inspects. It knows nothing of the program above it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mivok::video {

class Screen {
public:
    static constexpr int rows = 25;         // text rows in both modes
    static constexpr int textColumns = 80;  // columns of the text screen
    static constexpr int graphicsColumns = 40;
    static constexpr int width = 320;  // pixels of the graphics screen
    static constexpr int height = 200;
    static constexpr int cell = 8;                 // a character cell is 8 x 8 pixels
    static constexpr std::uint8_t textColour = 3;  // console text on the graphics screen is white

    Screen();  // mode 3, cleared, cursor at the top left

    // ---- The five video operations -------------------------------------------------------
    // Graphics coordinates count x from the left (0..319) and y upwards from the bottom
    // (0..199): screen pixel row = 199 - y. Pixels off the screen are ignored.

    // 3: 80 x 25 text; 4: 320 x 200 graphics (any other value is taken as 3). Clears the screen
    // (characters, pixels) and puts the cursor at the top left. Background 0, palette 1.
    void setVideoMode(std::int16_t mode);
    // Background colour and palette; the program always passes (0, 1): black, and pixel values
    // 1, 2, 3 shown as cyan, magenta, white.
    void setColours(std::int16_t background, std::int16_t palette);
    // Text cursor to `column` (0-based) and screen text row 24 - rowFromBottom. Values outside
    // the screen are clamped onto it.
    void setCursor(std::int16_t column, std::int16_t rowFromBottom);
    // Every pixel of the digital straight line (Bresenham) from (x1, y1) to (x2, y2), both ends
    // included, gets `colour`.
    void drawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::int16_t colour);
    // The first `count` characters of `text` with the 8 x 8 character set. Character k fills the
    // block whose lower-left pixel is (x + 8k, y) for direction 0, (x, y + 8k) for direction > 0,
    // (x, y - 8k) for direction < 0: glyph pixels get `colour`, the rest of the block 0. The text
    // cursor is not moved. On the graphics screen the character is also kept in the character
    // grid (see charAt), in the cell that holds the centre of its block (for a block that straddles
    // two cells, the pixel right of and below its middle decides), so that renderers can show it
    // as a letter; a blank clears that cell. Off-screen pixels and cells are ignored.
    void drawText(std::int16_t count, std::string_view text, std::int16_t colour, std::int16_t x,
                  std::int16_t y, std::int16_t direction);

    // ---- Teletype writing at the cursor ---------------------------------------------------
    // One character at the cursor; the cursor moves right, wraps to the next row after the last
    // column, and the screen scrolls up one text row when it passes the bottom row (on the
    // graphics screen every pixel moves up 8 rows and the bottom 8 rows are cleared to 0). On the
    // graphics screen the glyph is drawn into the cell in textColour. Codes outside printable
    // ASCII show as '?'.
    void put(char c);
    // One character at the cursor, which stays where it is: for the last cell of the bottom row,
    // where put() would scroll the screen. Drawn like put().
    void putInPlace(char c);
    // Cursor to the start of the next row (carriage return and line feed), scrolling at the bottom.
    void newLine();
    // Moves the cursor back one column (not past the start of its row) and blanks that cell:
    // the erase key of a line editor.
    void eraseBack();

    // ---- Reading ----------------------------------------------------------------------------
    int mode() const { return mode_; }  // 3 or 4
    bool graphics() const { return mode_ == 4; }
    int columns() const { return graphics() ? graphicsColumns : textColumns; }
    int cursorColumn() const { return cursorColumn_; }
    int cursorRow() const { return cursorRow_; }  // 0 is the top row
    int background() const { return background_; }
    int palette() const { return palette_; }
    // The character in a cell (' ' where nothing was written); column < columns(), row < 25.
    char charAt(int column, int row) const;
    // The colour a cell's character was drawn in (graphics screen; 3 on the text screen).
    std::uint8_t charColour(int column, int row) const;
    // One text row as `columns()` characters, trailing blanks included.
    std::string rowText(int row) const;
    // Pixel value 0..3 at pixel column x and pixel row `row` counted from the top (0..199);
    // 0 outside the screen. Pixels exist in both modes but only the graphics screen shows them.
    std::uint8_t pixel(int x, int row) const;

    // Change counters for renderers that send only what changed: `revision` grows with every
    // change of anything visible, `pixelRevision` with every change of a pixel or of the mode,
    // `rowRevision(r)` with every change of text row r (characters, or its pixels on the
    // graphics screen).
    std::uint64_t revision() const { return revision_; }
    std::uint64_t pixelRevision() const { return pixelRevision_; }
    std::uint64_t rowRevision(int row) const;

private:
    void setPixel(int x, int row, std::uint8_t value);
    std::size_t pixelIndex(int x, int row) const;
    std::size_t cellIndex(int column, int row) const;
    // Draws `c` into the 8 x 8 block whose top-left pixel is (x, row): glyph pixels `colour`,
    // the rest 0.
    void drawGlyph(int x, int row, char c, std::uint8_t colour);
    void setChar(int column, int row, char c, std::uint8_t colour);
    void moveCursor(int column, int row);
    void lineFeed();
    void scrollUp();
    void touchRow(int row);

    int mode_ = 3;
    int background_ = 0;
    int palette_ = 1;
    int cursorColumn_ = 0;
    int cursorRow_ = 0;
    // Text rows and pixel rows are kept as rings: screen text row r is stored as row
    // (r + scrolled_) % rows, pixel row p as (p + pixelsScrolled_) % height, so that a scroll moves
    // nothing; it only clears the row that comes in at the bottom. (Pixels scroll only on the
    // graphics screen.)
    std::array<char, rows * textColumns> chars_{};
    std::array<std::uint8_t, rows * textColumns> charColours_{};
    std::array<std::uint8_t, width * height> pixels_{};
    int scrolled_ = 0;
    int pixelsScrolled_ = 0;
    std::array<std::uint64_t, rows> rowRevisions_{};
    std::uint64_t revision_ = 0;
    std::uint64_t pixelRevision_ = 0;
};

// What the screen can show as itself: printable ASCII, 32 to 126. Every other byte (control
// characters, DEL, bytes above 127) is shown as '?', on the screen and wherever its text goes.
constexpr bool printable(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 0x20 && code <= 0x7e;
}
constexpr char shownChar(char c) { return printable(c) ? c : '?'; }

// The project's own 8 x 8 character set for the printable ASCII range (32..126): eight bytes a
// glyph, the top row first, the most significant bit the leftmost pixel. Other codes show as '?'.
const std::array<std::uint8_t, 8>& glyph(char c);
// Whether pixel `x` (0 the leftmost) of row `row` (0 the top) of a glyph is lit; false outside
// the 8 x 8 block.
constexpr bool glyphPixel(const std::array<std::uint8_t, 8>& bits, int x, int row) {
    if (x < 0 || x >= Screen::cell || row < 0 || row >= Screen::cell) {
        return false;
    }
    return ((bits[static_cast<std::size_t>(row)] >> (Screen::cell - 1 - x)) & 1) != 0;
}
inline bool glyphPixel(char c, int x, int row) { return glyphPixel(glyph(c), x, row); }

}  // namespace mivok::video
