#include "video/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace mivok::video {
namespace {

constexpr int lastRow = Screen::rows - 1;

// The eight pixels of every possible glyph row as eight bytes, 1 where lit, in screen order: a
// glyph row is then drawn with one compare and one store instead of eight.
using RowBytes = std::array<std::uint8_t, Screen::cell>;
constexpr std::array<RowBytes, 256> rowBytes = [] {
    std::array<RowBytes, 256> table{};
    for (std::size_t pattern = 0; pattern < table.size(); ++pattern) {
        const std::array<std::uint8_t, 8> row{static_cast<std::uint8_t>(pattern)};
        for (int i = 0; i < Screen::cell; ++i) {
            table[pattern][static_cast<std::size_t>(i)] = glyphPixel(row, i, 0) ? 1 : 0;
        }
    }
    return table;
}();

}  // namespace

Screen::Screen() {
    chars_.fill(' ');
    setVideoMode(3);
}

void Screen::setVideoMode(std::int16_t mode) {
    mode_ = mode == 4 ? 4 : 3;
    chars_.fill(' ');
    charColours_.fill(graphics() ? 0 : textColour);
    pixels_.fill(0);
    scrolled_ = 0;
    pixelsScrolled_ = 0;
    background_ = 0;
    palette_ = 1;
    cursorColumn_ = 0;
    cursorRow_ = 0;
    ++pixelRevision_;
    for (int row = 0; row < rows; ++row) {
        touchRow(row);
    }
}

void Screen::setColours(std::int16_t background, std::int16_t palette) {
    if (background == background_ && palette == palette_) {
        return;
    }
    background_ = background;
    palette_ = palette;
    ++pixelRevision_;
    ++revision_;
}

void Screen::setCursor(std::int16_t column, std::int16_t rowFromBottom) {
    moveCursor(std::clamp(int{column}, 0, columns() - 1),
               std::clamp(lastRow - int{rowFromBottom}, 0, lastRow));
}

void Screen::drawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                      std::int16_t colour) {
    const auto value = static_cast<std::uint8_t>(colour & 3);
    // Walk along the major axis in increasing order, so that a line and its reverse set the
    // same pixels even where the ideal line passes exactly between two of them.
    int ax = x1, ay = y1, bx = x2, by = y2;
    const bool steep = std::abs(by - ay) > std::abs(bx - ax);
    if (steep) {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int dx = bx - ax;
    const int dy = std::abs(by - ay);
    const int step = ay < by ? 1 : -1;
    int error = dx / 2;
    int minor = ay;
    for (int major = ax; major <= bx; ++major) {
        const int x = steep ? minor : major;
        const int y = steep ? major : minor;
        setPixel(x, height - 1 - y, value);
        error -= dy;
        if (error < 0) {
            minor += step;
            error += dx;
        }
    }
}

void Screen::drawText(std::int16_t count, std::string_view text, std::int16_t colour,
                      std::int16_t x, std::int16_t y, std::int16_t direction) {
    const auto value = static_cast<std::uint8_t>(colour & 3);
    const int n = std::clamp(int{count}, 0, static_cast<int>(text.size()));
    for (int k = 0; k < n; ++k) {
        const int left = direction == 0 ? x + cell * k : x;
        const int bottom = direction == 0 ? y : direction > 0 ? y + cell * k : y - cell * k;
        const int top = height - 1 - bottom - (cell - 1);
        const char c = shownChar(text[static_cast<std::size_t>(k)]);
        drawGlyph(left, top, c, value);
        const int centreX = left + cell / 2;
        const int centreRow = top + cell / 2;
        if (graphics() && centreX >= 0 && centreX < width && centreRow >= 0 && centreRow < height) {
            setChar(centreX / cell, centreRow / cell, c, value);
        }
    }
}

void Screen::put(char c) {
    putInPlace(c);
    if (cursorColumn_ + 1 < columns()) {
        moveCursor(cursorColumn_ + 1, cursorRow_);
        return;
    }
    // Like a video BIOS teletype: the cursor never rests behind the last column.
    moveCursor(0, cursorRow_);
    lineFeed();
}

void Screen::putInPlace(char c) {
    const char ch = shownChar(c);
    if (graphics()) {
        drawGlyph(cursorColumn_ * cell, cursorRow_ * cell, ch, textColour);
    }
    setChar(cursorColumn_, cursorRow_, ch, textColour);
}

void Screen::newLine() {
    moveCursor(0, cursorRow_);
    lineFeed();
}

void Screen::eraseBack() {
    if (cursorColumn_ == 0) {
        return;
    }
    moveCursor(cursorColumn_ - 1, cursorRow_);
    if (graphics()) {
        drawGlyph(cursorColumn_ * cell, cursorRow_ * cell, ' ', 0);
    }
    setChar(cursorColumn_, cursorRow_, ' ', textColour);
}

char Screen::charAt(int column, int row) const {
    if (column < 0 || column >= columns() || row < 0 || row >= rows) {
        return ' ';
    }
    return chars_[cellIndex(column, row)];
}

std::uint8_t Screen::charColour(int column, int row) const {
    if (!graphics()) {
        return textColour;
    }
    if (column < 0 || column >= columns() || row < 0 || row >= rows) {
        return 0;
    }
    return charColours_[cellIndex(column, row)];
}

std::string Screen::rowText(int row) const {
    std::string text(static_cast<std::size_t>(columns()), ' ');
    if (row < 0 || row >= rows) {
        return text;
    }
    const auto first = chars_.begin() + static_cast<std::ptrdiff_t>(cellIndex(0, row));
    std::copy(first, first + columns(), text.begin());
    return text;
}

std::uint8_t Screen::pixel(int x, int row) const {
    if (x < 0 || x >= width || row < 0 || row >= height) {
        return 0;
    }
    return pixels_[pixelIndex(x, row)];
}

std::uint64_t Screen::rowRevision(int row) const {
    if (row < 0 || row >= rows) {
        return 0;
    }
    return rowRevisions_[static_cast<std::size_t>(row)];
}

std::size_t Screen::pixelIndex(int x, int row) const {
    return static_cast<std::size_t>((row + pixelsScrolled_) % height * width + x);
}

std::size_t Screen::cellIndex(int column, int row) const {
    return static_cast<std::size_t>((row + scrolled_) % rows * textColumns + column);
}

void Screen::setPixel(int x, int row, std::uint8_t value) {
    if (x < 0 || x >= width || row < 0 || row >= height) {
        return;
    }
    std::uint8_t& p = pixels_[pixelIndex(x, row)];
    if (p == value) {
        return;
    }
    p = value;
    ++pixelRevision_;
    // Pixels are kept in text mode too, but only the graphics screen shows them.
    if (graphics()) {
        touchRow(row / cell);
    }
}

void Screen::drawGlyph(int x, int row, char c, std::uint8_t colour) {
    const auto& bits = glyph(c);
    if (x < 0 || x + cell > width || row < 0 || row + cell > height) {
        for (int r = 0; r < cell; ++r) {
            for (int i = 0; i < cell; ++i) {
                setPixel(x + i, row + r, glyphPixel(bits, i, r) ? colour : 0);
            }
        }
        return;
    }
    // The whole block on the screen: eight pixels at a time (colour is at most 3, so the product
    // stays within each byte), and the text rows told once of a change.
    static_assert(sizeof(std::uint64_t) == Screen::cell);
    bool changed = false;
    for (int r = 0; r < cell; ++r) {
        std::uint64_t pattern = 0;
        std::memcpy(&pattern, rowBytes[bits[static_cast<std::size_t>(r)]].data(), sizeof pattern);
        const auto want = pattern * (colour & 3U);
        std::uint8_t* p = &pixels_[pixelIndex(x, row + r)];
        std::uint64_t have = 0;
        std::memcpy(&have, p, sizeof have);
        if (have != want) {
            std::memcpy(p, &want, sizeof want);
            changed = true;
        }
    }
    if (!changed) {
        return;
    }
    ++pixelRevision_;
    if (graphics()) {
        for (int textRow = row / cell; textRow <= (row + cell - 1) / cell; ++textRow) {
            touchRow(textRow);
        }
    }
}

void Screen::setChar(int column, int row, char c, std::uint8_t colour) {
    const std::size_t i = cellIndex(column, row);
    if (chars_[i] == c && charColours_[i] == colour) {
        return;
    }
    chars_[i] = c;
    charColours_[i] = colour;
    touchRow(row);
}

void Screen::moveCursor(int column, int row) {
    if (column == cursorColumn_ && row == cursorRow_) {
        return;
    }
    cursorColumn_ = column;
    cursorRow_ = row;
    ++revision_;
}

void Screen::lineFeed() {
    if (cursorRow_ < lastRow) {
        moveCursor(cursorColumn_, cursorRow_ + 1);
        return;
    }
    scrollUp();
}

void Screen::scrollUp() {
    // The top row's storage becomes the new bottom row, cleared.
    const auto cells = static_cast<std::ptrdiff_t>(cellIndex(0, 0));
    std::fill_n(chars_.begin() + cells, textColumns, ' ');
    std::fill_n(charColours_.begin() + cells, textColumns, graphics() ? 0 : textColour);
    if (graphics()) {
        const auto first = pixels_.begin() + static_cast<std::ptrdiff_t>(pixelIndex(0, 0));
        std::fill_n(first, cell * width, 0);
        pixelsScrolled_ = (pixelsScrolled_ + cell) % height;
        ++pixelRevision_;
    }
    scrolled_ = (scrolled_ + 1) % rows;
    for (int row = 0; row < rows; ++row) {
        touchRow(row);
    }
}

void Screen::touchRow(int row) { rowRevisions_[static_cast<std::size_t>(row)] = ++revision_; }

}  // namespace mivok::video
