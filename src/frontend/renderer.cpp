#include "frontend/renderer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "frontend/escapes.h"
#include "frontend/sixel.h"

namespace mivok::frontend {

namespace {

using video::Screen;

constexpr int blockWidth = Screen::width / viewColumns;  // 4 pixels: two dots of two pixels
constexpr int blockHeight = Screen::height / viewRows;   // 8 pixels: four dots of two pixels
// A run of changed cells goes on over this many unchanged ones rather than move the cursor.
constexpr int maxGap = 6;

char32_t shown(char c) {
    // Only printable ASCII reaches the terminal: nothing on the Screen can become a control
    // character there.
    return c >= 0x20 && c < 0x7f ? static_cast<char32_t>(c) : U'?';
}

// The pixels with the characters' glyphs taken out: the characters are shown as letters, and
// their pixels would only add dots around them. A glyph drawn off the cell grid is found where
// its pattern stands (its block's centre lies in the character's cell); where no placement
// matches exactly (something was drawn over it), the cell itself is taken out.
std::vector<std::uint8_t> pixelsWithoutText(const Screen& screen) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(Screen::width) * Screen::height);
    for (int row = 0; row < Screen::height; ++row) {
        for (int x = 0; x < Screen::width; ++x) {
            pixels[static_cast<std::size_t>(row) * Screen::width + x] = screen.pixel(x, row);
        }
    }
    // Placements of a block relative to its cell, the aligned one first.
    static const std::vector<std::pair<int, int>> offsets = [] {
        std::vector<std::pair<int, int>> all;
        for (int dy = -4; dy < 4; ++dy) {
            for (int dx = -4; dx < 4; ++dx)
                all.emplace_back(dx, dy);
        }
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return std::abs(a.first) + std::abs(a.second) < std::abs(b.first) + std::abs(b.second);
        });
        return all;
    }();
    const auto clear = [&](int x0, int row0) {
        for (int j = 0; j < Screen::cell; ++j) {
            for (int i = 0; i < Screen::cell; ++i) {
                const int x = x0 + i;
                const int row = row0 + j;
                if (x < 0 || x >= Screen::width || row < 0 || row >= Screen::height)
                    continue;
                pixels[static_cast<std::size_t>(row) * Screen::width + x] = 0;
            }
        }
    };
    for (int r = 0; r < Screen::rows; ++r) {
        for (int c = 0; c < Screen::graphicsColumns; ++c) {
            const char ch = screen.charAt(c, r);
            if (ch == ' ')
                continue;
            const auto& glyph = video::glyph(ch);
            const std::uint8_t colour = screen.charColour(c, r);
            bool found = false;
            for (const auto& [dx, dy] : offsets) {
                const int x0 = c * Screen::cell + dx;
                const int row0 = r * Screen::cell + dy;
                bool match = true;
                for (int j = 0; j < Screen::cell && match; ++j) {
                    for (int i = 0; i < Screen::cell && match; ++i) {
                        const bool lit = (glyph[j] >> (7 - i)) & 1;
                        match = screen.pixel(x0 + i, row0 + j) == (lit ? colour : 0);
                    }
                }
                if (match) {
                    clear(x0, row0);
                    found = true;
                    break;
                }
            }
            if (!found)
                clear(c * Screen::cell, r * Screen::cell);
        }
    }
    return pixels;
}

Cell symbolFor(const std::vector<std::uint8_t>& pixels, int column, int row, bool colour) {
    bool dots[4][2] = {};
    std::array<int, 4> counts{};
    const int x0 = column * blockWidth;
    const int y0 = row * blockHeight;
    for (int dy = 0; dy < 4; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            for (int j = 0; j < 2; ++j) {
                for (int i = 0; i < 2; ++i) {
                    const std::size_t at =
                        static_cast<std::size_t>(y0 + 2 * dy + j) * Screen::width + x0 + 2 * dx + i;
                    const std::uint8_t value = pixels[at];
                    if (value == 0)
                        continue;
                    dots[dy][dx] = true;
                    ++counts[value & 3];
                }
            }
        }
    }
    const char32_t code = brailleFor(dots);
    if (code == 0x2800)
        return {};
    std::uint8_t style = 0;
    if (colour) {
        // Ties go to the brighter colour, white before magenta before cyan.
        for (std::uint8_t v = 3; v >= 1; --v) {
            if (counts[v] > counts[style])
                style = v;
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
        while (end < Screen::graphicsColumns && screen.charAt(end, row) != ' ')
            ++end;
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

std::string hintText(const TerminalSize& size) {
    return "Terminal " + std::to_string(size.columns) + " x " + std::to_string(size.rows) +
           ": enlarge it to 80 x 25";
}

std::string_view styleSequence(std::uint8_t style) {
    return style == hintStyle ? escapes::reverse : escapes::colour(style);
}

// The changed cells of every row, in runs, with the styles they need.
void appendChanges(const std::vector<Cell>& before, const std::vector<Cell>& after,
                   const TerminalSize& size, std::string& out) {
    int style = -1;  // unknown at the start of a frame
    for (int r = 0; r < size.rows; ++r) {
        const std::size_t base =
            static_cast<std::size_t>(r) * static_cast<std::size_t>(size.columns);
        int c = 0;
        while (c < size.columns) {
            if (before[base + c] == after[base + c]) {
                ++c;
                continue;
            }
            int end = c + 1;  // one past the last changed cell of the run
            for (int k = end; k < size.columns && k - end <= maxGap; ++k) {
                if (before[base + k] != after[base + k])
                    end = k + 1;
            }
            out += escapes::cursorTo(r, c);
            for (int k = c; k < end; ++k) {
                const Cell& cell = after[base + k];
                if (cell.style != style) {
                    out += styleSequence(cell.style);
                    style = cell.style;
                }
                appendUtf8(out, cell.code);
            }
            c = end;
        }
    }
    if (style > 0)
        out += escapes::attributesOff;
}

bool sameSettings(const RenderSettings& a, const RenderSettings& b) {
    return a.size.columns == b.size.columns && a.size.rows == b.size.rows && a.sixel == b.sixel &&
           a.sixelScale == b.sixelScale && a.colour == b.colour;
}

}  // namespace

char32_t brailleFor(const bool (&dots)[4][2]) {
    // The dot numbering of the braille block: 1 2 3 down the left column, 4 5 6 down the right,
    // 7 and 8 below them.
    static constexpr std::uint8_t bits[4][2] = {
        {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    char32_t code = 0x2800;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 2; ++c) {
            if (dots[r][c])
                code |= bits[r][c];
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
        appendUtf8(out, cells[static_cast<std::size_t>(row) * columns + c].code);
    }
    return out;
}

std::vector<Cell> screenCells(const Screen& screen, bool colour) {
    std::vector<Cell> cells(static_cast<std::size_t>(viewRows) * viewColumns);
    if (!screen.graphics()) {
        // The text screen in the terminal's own colours, as a text console shows it.
        for (int r = 0; r < viewRows; ++r) {
            for (int c = 0; c < viewColumns; ++c) {
                cells[static_cast<std::size_t>(r) * viewColumns + c].code =
                    shown(screen.charAt(c, r));
            }
        }
        return cells;
    }
    const std::vector<std::uint8_t> pixels = pixelsWithoutText(screen);
    for (int r = 0; r < viewRows; ++r) {
        for (int c = 0; c < viewColumns; ++c) {
            cells[static_cast<std::size_t>(r) * viewColumns + c] = symbolFor(pixels, c, r, colour);
        }
        overlayText(screen, r, colour, cells);
    }
    return cells;
}

std::string render(const Screen& screen, const RenderSettings& settings, Frame& frame) {
    const TerminalSize size{std::max(settings.size.columns, 1), std::max(settings.size.rows, 1)};
    const bool sixelNow = settings.sixel && screen.graphics();
    const bool full =
        !frame.valid || !sameSettings(frame.settings, settings) || frame.sixelShown != sixelNow;

    std::vector<Cell> cells(static_cast<std::size_t>(size.rows) * size.columns);
    int cursorRow = 0;
    int cursorColumn = 0;
    if (!sixelNow) {
        const int screenColumn = screen.cursorColumn() * (screen.graphics() ? 2 : 1);
        const View view = viewFor(size, screen.cursorRow(), screenColumn);
        const std::vector<Cell> all = screenCells(screen, settings.colour);
        if (view.hintRows > 0) {
            const std::string hint = hintText(size);
            for (int c = 0; c < size.columns; ++c) {
                const char ch = c < static_cast<int>(hint.size()) ? hint[c] : ' ';
                cells[c] = {static_cast<char32_t>(ch), hintStyle};
            }
        }
        for (int r = 0; r < view.rows; ++r) {
            for (int c = 0; c < view.columns; ++c) {
                cells[static_cast<std::size_t>(r + view.hintRows) * size.columns + c] =
                    all[static_cast<std::size_t>(r + view.top) * viewColumns + c + view.left];
            }
        }
        cursorRow = screen.cursorRow() - view.top + view.hintRows;
        cursorColumn = screenColumn - view.left;
    }

    std::string body;
    if (full) {
        body += escapes::attributesOff;
        body += escapes::wrapOff;
        body += escapes::eraseScreen;
        appendChanges(std::vector<Cell>(cells.size()), cells, size, body);
    } else {
        appendChanges(frame.cells, cells, size, body);
    }
    if (sixelNow && (full || frame.pixelRevision != screen.pixelRevision())) {
        body += escapes::cursorTo(0, 0);
        body += encodeSixel(screen, std::max(settings.sixelScale, 1));
    }
    const bool cursorMoved = frame.cursorShown != !sixelNow || frame.cursorRow != cursorRow ||
                             frame.cursorColumn != cursorColumn;

    frame.valid = true;
    frame.settings = settings;
    frame.sixelShown = sixelNow;
    frame.pixelRevision = screen.pixelRevision();
    frame.cells = std::move(cells);
    frame.cursorRow = cursorRow;
    frame.cursorColumn = cursorColumn;
    frame.cursorShown = !sixelNow;
    if (!full && body.empty() && !cursorMoved)
        return {};

    // The cursor is hidden while the terminal changes, so that it does not flicker over the rows.
    std::string out(escapes::hideCursor);
    out += body;
    if (!sixelNow) {
        out += escapes::cursorTo(cursorRow, cursorColumn);
        out += escapes::showCursor;
    }
    return out;
}

}  // namespace mivok::frontend
