#include "frontend/renderer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "frontend/escapes.h"
#include "frontend/palette.h"
#include "frontend/sixel.h"

namespace mivok::frontend {

namespace {

using video::Screen;

constexpr int blockWidth = Screen::width / viewColumns;  // 4 pixels: two dots of two pixels
constexpr int blockHeight = Screen::height / viewRows;   // 8 pixels: four dots of two pixels
// A run of changed cells goes on over this many unchanged ones rather than move the cursor.
constexpr int maxGap = 6;
constexpr int blockPixels = Screen::cell * Screen::cell;

char32_t shown(char c) {
    // Only printable ASCII reaches the terminal: nothing on the Screen can become a control
    // character there.
    return static_cast<char32_t>(static_cast<unsigned char>(video::shownChar(c)));
}

std::size_t at(int x, int row) {
    return static_cast<std::size_t>(row) * Screen::width + static_cast<std::size_t>(x);
}

// The pixels with the characters' glyphs taken out: the characters are shown as letters, and
// their pixels would only add dots around them. A glyph drawn off the cell grid is found where
// its pattern stands (its block's centre lies in the character's cell): the placement that
// matches best, the nearest of equals. Only the pixels that show the glyph there are taken out;
// a line drawn over the label afterwards stays.
std::vector<std::uint8_t> pixelsWithoutText(const Screen& screen) {
    const Pixels original = screenPixels(screen);
    std::vector<std::uint8_t> pixels(original.begin(), original.end());
    const auto pixelAt = [&](int x, int row) -> std::uint8_t {
        return x < 0 || x >= Screen::width || row < 0 || row >= Screen::height
                   ? 0
                   : original[at(x, row)];
    };
    // Placements of a block relative to its cell, the aligned one first.
    static const std::vector<std::pair<int, int>> offsets = [] {
        std::vector<std::pair<int, int>> all;
        for (int dy = -4; dy < 4; ++dy) {
            for (int dx = -4; dx < 4; ++dx) {
                all.emplace_back(dx, dy);
            }
        }
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return std::abs(a.first) + std::abs(a.second) < std::abs(b.first) + std::abs(b.second);
        });
        return all;
    }();
    for (int r = 0; r < Screen::rows; ++r) {
        for (int c = 0; c < Screen::graphicsColumns; ++c) {
            const char ch = screen.charAt(c, r);
            if (ch == ' ') {
                continue;
            }
            const std::uint8_t colour = screen.charColour(c, r);
            const auto& bits = video::glyph(ch);
            std::array<std::uint8_t, blockPixels> expected{};
            for (int j = 0; j < Screen::cell; ++j) {
                for (int i = 0; i < Screen::cell; ++i) {
                    expected[static_cast<std::size_t>(j * Screen::cell + i)] =
                        video::glyphPixel(bits, i, j) ? colour : std::uint8_t{0};
                }
            }
            // Misses of a placement, counted until `limit`.
            const auto misses = [&](int x0, int row0, int limit) {
                int n = 0;
                for (int j = 0; j < Screen::cell && n < limit; ++j) {
                    for (int i = 0; i < Screen::cell && n < limit; ++i) {
                        n += pixelAt(x0 + i, row0 + j) ==
                                     expected[static_cast<std::size_t>(j * Screen::cell + i)]
                                 ? 0
                                 : 1;
                    }
                }
                return n;
            };
            // The glyph as drawn, untouched: the first exact placement. Otherwise the one with
            // the fewest misses.
            int fewest = blockPixels + 1;
            int bestX = 0;
            int bestRow = 0;
            for (const bool exact : {true, false}) {
                for (const auto& [dx, dy] : offsets) {
                    const int x0 = c * Screen::cell + dx;
                    const int row0 = r * Screen::cell + dy;
                    const int n = misses(x0, row0, exact ? 1 : fewest);
                    if (n < fewest) {
                        fewest = n;
                        bestX = x0;
                        bestRow = row0;
                    }
                    if (n == 0) {
                        break;
                    }
                }
                if (fewest == 0) {
                    break;
                }
                fewest = blockPixels + 1;
            }
            for (int j = 0; j < Screen::cell; ++j) {
                for (int i = 0; i < Screen::cell; ++i) {
                    const int x = bestX + i;
                    const int row = bestRow + j;
                    if (x < 0 || x >= Screen::width || row < 0 || row >= Screen::height) {
                        continue;
                    }
                    if (expected[static_cast<std::size_t>(j * Screen::cell + i)] != 0 &&
                        pixels[at(x, row)] == colour) {
                        pixels[at(x, row)] = 0;
                    }
                }
            }
        }
    }
    return pixels;
}

Cell symbolFor(const std::vector<std::uint8_t>& pixels, int column, int row, bool colour) {
    bool dots[4][2] = {};
    std::array<int, paletteSize> counts{};
    const int x0 = column * blockWidth;
    const int y0 = row * blockHeight;
    for (int dy = 0; dy < 4; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            for (int j = 0; j < 2; ++j) {
                for (int i = 0; i < 2; ++i) {
                    const std::uint8_t value = pixels[at(x0 + 2 * dx + i, y0 + 2 * dy + j)];
                    if (value == 0) {
                        continue;
                    }
                    dots[dy][dx] = true;
                    ++counts[value & 3U];
                }
            }
        }
    }
    const char32_t code = brailleFor(dots);
    if (code == 0x2800) {
        return {};
    }
    std::uint8_t style = 0;
    if (colour) {
        // Ties go to the brighter colour, white before magenta before cyan.
        for (std::uint8_t v = 3; v >= 1; --v) {
            if (counts[v] > counts[style]) {
                style = v;
            }
        }
    }
    return {code, style};
}

void overlayText(const Screen& screen, int row, bool colour, std::vector<Cell>& cells) {
    Cell* line = &cells[static_cast<std::size_t>(row) * viewColumns];
    for (int c = 0; c < Screen::graphicsColumns;) {
        if (screen.charAt(c, row) == ' ') {
            ++c;
            continue;
        }
        int end = c;
        while (end < Screen::graphicsColumns && screen.charAt(end, row) != ' ') {
            ++end;
        }
        for (int k = c; k < end; ++k) {
            line[2 * c + (k - c)] = {shown(screen.charAt(k, row)),
                                     colour ? screen.charColour(k, row) : std::uint8_t{0}};
        }
        c = end;
    }
}

struct View {
    int hintRows = 0;
    int rows = viewRows;  // screen rows shown
    int columns = viewColumns;
    int top = 0;  // first screen row shown
    int left = 0;
};

// The window of the 80 x 25 cells that the terminal can show: all of it when it is large enough,
// else the rows and columns that hold the cursor, so that the prompt being answered is always
// in sight (the catalogue prompt and the foot message stand on the last row).
View viewFor(const TerminalSize& size, int cursorRow, int cursorColumn) {
    View view;
    const bool small = size.columns < viewColumns || size.rows < viewRows - 1;
    view.hintRows = small && size.rows >= 2 ? 1 : 0;
    view.rows = std::clamp(size.rows - view.hintRows, 0, viewRows);
    view.columns = std::clamp(size.columns, 0, viewColumns);
    view.top = std::clamp(cursorRow - view.rows + 1, 0, viewRows - view.rows);
    view.left = std::clamp(cursorColumn - view.columns + 1, 0, viewColumns - view.columns);
    return view;
}

// The screen row each terminal row of the view shows (-1: the hint), for the rows of `view`.
using RowMap = std::array<int, viewRows + 1>;
RowMap rowsOf(const View& view) {
    RowMap rows{};
    rows.fill(-1);
    for (int r = 0; r < view.rows; ++r) {
        rows[static_cast<std::size_t>(r + view.hintRows)] = r + view.top;
    }
    return rows;
}

// A graphics screen on one row less than it has (24 rows, a terminal with a status line) keeps
// its top row, which names what the screen shows: the lowest blank row other than the cursor's
// is left out instead; without one, the top row stands on the top line above the rows of the
// cursor, as the hint of a small terminal does.
void keepTopRow(const std::vector<Cell>& all, int cursorRow, View& view, RowMap& rows) {
    if (view.hintRows != 0 || view.rows != viewRows - 1 || view.top == 0) {
        return;
    }
    const auto blank = [&](int row) {
        const auto first = all.begin() + static_cast<std::ptrdiff_t>(row) * viewColumns;
        return std::all_of(first, first + viewColumns,
                           [](const Cell& cell) { return cell.code == U' '; });
    };
    int left = -1;
    for (int row = viewRows - 1; row > 0 && left < 0; --row) {
        if (row != cursorRow && blank(row)) {
            left = row;
        }
    }
    if (left > 0) {
        for (int r = 0; r < view.rows; ++r) {
            rows[static_cast<std::size_t>(r)] = r < left ? r : r + 1;
        }
        return;
    }
    // Row 0 on the top line, then the rows that hold the cursor.
    const int below = view.rows - 1;
    const int top = std::clamp(cursorRow - below + 1, 1, viewRows - below);
    rows[0] = 0;
    for (int r = 0; r < below; ++r) {
        rows[static_cast<std::size_t>(r + 1)] = top + r;
    }
}

// The terminal column the cursor of the graphics screen stands in, in the symbols view: right
// after the characters typed before it, which are written compactly from the left cell of their
// word (see overlayText), so that it is where the next typed character appears.
int symbolsCursorColumn(const Screen& screen) {
    const int column = screen.cursorColumn();
    const int row = screen.cursorRow();
    int start = column;
    while (start > 0 && screen.charAt(start - 1, row) != ' ') {
        --start;
    }
    return 2 * start + (column - start);
}

std::string hintText(const TerminalSize& size) {
    return "Terminal " + std::to_string(size.columns) + " x " + std::to_string(size.rows) +
           ": enlarge it to 80 x 25";
}

std::string styleSequence(std::uint8_t style) {
    if (style == hintStyle) {
        return std::string(escapes::reverse);
    }
    const int foreground = style & 3U;
    return escapes::colours(foreground != 0 ? sgrForeground(palette[foreground]) : 0,
                            (style & blackBackground) != 0 ? sgrBackground(palette[0]) : 0);
}

// The cells the terminal may hold of the screen: the 80 x 25 view and the hint row above it,
// never more, however large the terminal is.
struct Grid {
    int rows = 0;
    int columns = 0;
};
Grid gridFor(const TerminalSize& size) {
    return {std::min(size.rows, viewRows + 1), std::min(size.columns, viewColumns)};
}

// Where the terminal's cursor is while a frame is written; -1 when not known.
struct Cursor {
    int row = -1;
    int column = -1;
    bool operator==(const Cursor&) const = default;
};

// The changed cells of every row, in runs, with the styles they need. The terminal's attributes
// are off when it starts (every update ends with them off); the cursor is moved only where it
// is not already, so that a character typed at the cursor costs that character alone.
void appendChanges(const std::vector<Cell>& before, const std::vector<Cell>& after,
                   const Grid& grid, int terminalColumns, Cursor& cursor, int& moves,
                   std::string& out) {
    std::uint8_t style = 0;
    for (int r = 0; r < grid.rows; ++r) {
        const std::size_t base =
            static_cast<std::size_t>(r) * static_cast<std::size_t>(grid.columns);
        int c = 0;
        while (c < grid.columns) {
            const auto cellAt = [&](const std::vector<Cell>& cells, int k) {
                return cells[base + static_cast<std::size_t>(k)];
            };
            if (cellAt(before, c) == cellAt(after, c)) {
                ++c;
                continue;
            }
            int end = c + 1;  // one past the last changed cell of the run
            for (int k = end; k < grid.columns && k - end <= maxGap; ++k) {
                if (cellAt(before, k) != cellAt(after, k)) {
                    end = k + 1;
                }
            }
            if (cursor != Cursor{r, c}) {
                out += escapes::cursorTo(r, c);
                ++moves;
            }
            for (int k = c; k < end; ++k) {
                const Cell cell = cellAt(after, k);
                if (cell.style != style) {
                    out += styleSequence(cell.style);
                    style = cell.style;
                }
                appendUtf8(out, cell.code);
            }
            // Automatic wrap is off: at the last column the cursor stays, in a state that not
            // every terminal treats alike.
            cursor = end < terminalColumns ? Cursor{r, end} : Cursor{};
            c = end;
        }
    }
    if (style != 0) {
        out += escapes::attributesOff;
    }
}

}  // namespace

char32_t brailleFor(const bool (&dots)[4][2]) {
    // The dot numbering of the braille block: 1 2 3 down the left column, 4 5 6 down the right,
    // 7 and 8 below them.
    static constexpr std::uint8_t bits[4][2] = {
        {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    char32_t code = 0x2800;
    for (std::size_t r = 0; r < 4; ++r) {
        for (std::size_t c = 0; c < 2; ++c) {
            if (dots[r][c]) {
                code |= bits[r][c];
            }
        }
    }
    return code;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xe0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    }
}

std::string utf8Row(const std::vector<Cell>& cells, int row, int columns) {
    std::string out;
    for (int c = 0; c < columns; ++c) {
        appendUtf8(out, cells[static_cast<std::size_t>(row * columns + c)].code);
    }
    return out;
}

std::vector<Cell> screenCells(const Screen& screen, bool colour) {
    std::vector<Cell> cells(static_cast<std::size_t>(viewRows) * viewColumns);
    const auto index = [](int column, int row) {
        return static_cast<std::size_t>(row * viewColumns + column);
    };
    if (!screen.graphics()) {
        // The text screen in the terminal's own colours, as a text console shows it.
        for (int r = 0; r < viewRows; ++r) {
            for (int c = 0; c < viewColumns; ++c) {
                cells[index(c, r)].code = shown(screen.charAt(c, r));
            }
        }
        return cells;
    }
    const std::vector<std::uint8_t> pixels = pixelsWithoutText(screen);
    for (int r = 0; r < viewRows; ++r) {
        for (int c = 0; c < viewColumns; ++c) {
            cells[index(c, r)] = symbolFor(pixels, c, r, colour);
        }
        overlayText(screen, r, colour, cells);
    }
    if (colour) {
        for (Cell& cell : cells) {
            cell.style |= blackBackground;
        }
    }
    return cells;
}

Pixels sixelPicture(const Screen& screen) {
    Pixels picture = screenPixels(screen);
    // The cursor as a text console draws it: the bottom two pixel rows of its cell.
    const int x0 = screen.cursorColumn() * Screen::cell;
    const int row0 = screen.cursorRow() * Screen::cell;
    for (int row = row0 + Screen::cell - 2; row < row0 + Screen::cell; ++row) {
        for (int x = x0; x < x0 + Screen::cell; ++x) {
            picture[at(x, row)] = Screen::textColour;
        }
    }
    return picture;
}

Region changedRegion(const Pixels& before, const Pixels& after, int scale, int cellWidth,
                     int cellHeight) {
    int left = Screen::width;
    int right = -1;
    int top = Screen::height;
    int bottom = -1;
    for (int row = 0; row < Screen::height; ++row) {
        for (int x = 0; x < Screen::width; ++x) {
            if (before[at(x, row)] != after[at(x, row)]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        }
    }
    if (right < 0 || cellWidth <= 0 || cellHeight <= 0) {
        return {};
    }
    scale = clampScale(scale);
    const int width = Screen::width * scale;
    const int height = Screen::height * scale;
    const int x0 = left * scale / cellWidth * cellWidth;
    const int y0 = top * scale / cellHeight * cellHeight;
    const int x1 = std::min(((right + 1) * scale + cellWidth - 1) / cellWidth * cellWidth, width);
    const int y1 =
        std::min(((bottom + 1) * scale + cellHeight - 1) / cellHeight * cellHeight, height);
    return {x0, y0, x1 - x0, y1 - y0};
}

std::string render(const Screen& screen, const RenderSettings& settings, Frame& frame) {
    const TerminalSize size{std::max(settings.size.columns, 1), std::max(settings.size.rows, 1)};
    const Grid grid = gridFor(size);
    const bool sixelNow = settings.sixel && screen.graphics();
    const bool full = !frame.valid || frame.settings != settings || frame.sixelShown != sixelNow;

    std::vector<Cell> cells(static_cast<std::size_t>(grid.rows) *
                            static_cast<std::size_t>(grid.columns));
    Cursor target;
    if (!sixelNow) {
        const int screenColumn =
            screen.graphics() ? symbolsCursorColumn(screen) : screen.cursorColumn();
        View view = viewFor(size, screen.cursorRow(), screenColumn);
        const std::vector<Cell> all = screenCells(screen, settings.colour);
        RowMap rows = rowsOf(view);
        if (screen.graphics()) {
            keepTopRow(all, screen.cursorRow(), view, rows);
        }
        const auto cellIndex = [&](int column, int row) {
            return static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.columns) +
                   static_cast<std::size_t>(column);
        };
        if (view.hintRows > 0) {
            const std::string hint = hintText(size);
            for (int c = 0; c < grid.columns; ++c) {
                const char ch =
                    c < static_cast<int>(hint.size()) ? hint[static_cast<std::size_t>(c)] : ' ';
                cells[cellIndex(c, 0)] = {static_cast<char32_t>(ch), hintStyle};
            }
        }
        for (int r = 0; r < view.rows + view.hintRows; ++r) {
            const int shownRow = rows[static_cast<std::size_t>(r)];
            if (shownRow < 0) {
                continue;
            }
            for (int c = 0; c < view.columns; ++c) {
                cells[cellIndex(c, r)] =
                    all[static_cast<std::size_t>(shownRow * viewColumns + c + view.left)];
            }
            if (shownRow == screen.cursorRow()) {
                target = {r, screenColumn - view.left};
            }
        }
    }

    std::string body;
    Cursor cursor = full ? Cursor{} : Cursor{frame.cursorRow, frame.cursorColumn};
    int moves = 0;
    if (full) {
        body += escapes::attributesOff;
        body += escapes::wrapOff;
        if (sixelNow && settings.colour) {
            // The whole window black around the picture, as the screen is black: on a light
            // terminal the picture would be a black box, and its cursor at the edge lost in the
            // white. The erase fills with the background colour set.
            body += escapes::colours(0, sgrBackground(palette[0]));
            body += escapes::eraseScreen;
            body += escapes::attributesOff;
        } else {
            body += escapes::eraseScreen;
        }
        appendChanges(std::vector<Cell>(cells.size()), cells, grid, size.columns, cursor, moves,
                      body);
    } else {
        appendChanges(frame.cells, cells, grid, size.columns, cursor, moves, body);
    }
    if (sixelNow) {
        const Pixels picture = sixelPicture(screen);
        const int scale = clampScale(settings.sixelScale);
        if (full || picture != frame.picture) {
            Region region{0, 0, Screen::width * scale, Screen::height * scale};
            if (!full) {
                const Region changed = changedRegion(frame.picture, picture, scale,
                                                     settings.cellWidth, settings.cellHeight);
                if (changed.width > 0) {
                    region = changed;
                }
            }
            const int cellWidth = settings.cellWidth > 0 ? settings.cellWidth : 1;
            const int cellHeight = settings.cellHeight > 0 ? settings.cellHeight : 1;
            body += escapes::cursorTo(region.y / cellHeight, region.x / cellWidth);
            body += encodeSixel(picture, scale, region);
            ++moves;
            cursor = {};
        }
        frame.picture = picture;
    }

    // The cursor is hidden while it jumps about, so that it does not flicker over the rows, and
    // shown again at its place; a character typed at the cursor needs neither.
    const bool wantCursor = !sixelNow;
    std::string out;
    bool cursorShown = frame.cursorShown;
    if (cursorShown && (moves > 0 || full || !wantCursor)) {
        out += escapes::hideCursor;
        cursorShown = false;
    }
    out += body;
    if (wantCursor) {
        if (cursor != target) {
            out += escapes::cursorTo(target.row, target.column);
            cursor = target;
        }
        if (!cursorShown) {
            out += escapes::showCursor;
            cursorShown = true;
        }
    }

    frame.valid = true;
    frame.settings = settings;
    frame.sixelShown = sixelNow;
    frame.cells = std::move(cells);
    frame.cursorRow = cursor.row;
    frame.cursorColumn = cursor.column;
    frame.cursorShown = cursorShown;
    return out;
}

}  // namespace mivok::frontend
