#include "frontend/renderer.h"

#include <algorithm>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "frontend/line_editor.h"

namespace mivok::frontend {
namespace {

using video::Screen;

// Pixel row (counted from the top) to the y of the drawing operations.
std::int16_t yOf(int row) { return static_cast<std::int16_t>(199 - row); }

void setPixel(Screen& s, int x, int row, int colour) {
    const auto sx = static_cast<std::int16_t>(x);
    s.drawLine(sx, yOf(row), sx, yOf(row), static_cast<std::int16_t>(colour));
}

Cell cellAt(const std::vector<Cell>& cells, int column, int row) {
    return cells[static_cast<std::size_t>(row * viewColumns + column)];
}

// A rendered row read as text: runs of blanks become one, ends trimmed.
std::string words(const std::vector<Cell>& cells, int row) {
    std::string out;
    for (int c = 0; c < viewColumns; ++c) {
        const char32_t code = cellAt(cells, c, row).code;
        const char ch = code < 0x80 ? static_cast<char>(code) : '#';
        if (ch == ' ' && (out.empty() || out.back() == ' ')) {
            continue;
        }
        out.push_back(ch);
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

void type(Screen& s, std::string_view text) {
    for (const char c : text) {
        s.put(c);
    }
}

TEST(Symbols, BrailleDotBits) {
    struct Case {
        int line;
        int row, column;  // the dot
        char32_t code;
    };
    const Case cases[] = {
        {__LINE__, 0, 0, 0x2801}, {__LINE__, 1, 0, 0x2802}, {__LINE__, 2, 0, 0x2804},
        {__LINE__, 0, 1, 0x2808}, {__LINE__, 1, 1, 0x2810}, {__LINE__, 2, 1, 0x2820},
        {__LINE__, 3, 0, 0x2840}, {__LINE__, 3, 1, 0x2880},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        bool dots[4][2] = {};
        dots[c.row][c.column] = true;
        EXPECT_EQ(brailleFor(dots), c.code);
    }
    const bool all[4][2] = {{true, true}, {true, true}, {true, true}, {true, true}};
    EXPECT_EQ(brailleFor(all), U'\x28ff');
}

TEST(Symbols, PixelsBecomeDotsOfTwoByTwo) {
    struct Case {
        int line;
        std::vector<std::pair<int, int>> pixels;  // x, row from the top
        int column, row;                          // the terminal cell
        char32_t code;
    };
    const Case cases[] = {
        {__LINE__, {{0, 0}}, 0, 0, 0x2801},
        {__LINE__, {{1, 1}}, 0, 0, 0x2801},  // any pixel of the 2 x 2 lights the dot
        {__LINE__, {{2, 0}}, 0, 0, 0x2808},
        {__LINE__, {{0, 6}}, 0, 0, 0x2840},
        {__LINE__, {{3, 7}}, 0, 0, 0x2880},
        {__LINE__, {{0, 2}, {3, 4}}, 0, 0, 0x2822},
        {__LINE__, {{4, 0}}, 1, 0, 0x2801},
        {__LINE__, {{319, 199}}, 79, 24, 0x2880},
        {__LINE__, {{5, 8}}, 0, 0, U' '},  // the neighbours stay blank
        {__LINE__, {{5, 8}}, 1, 1, 0x2801},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Screen s;
        s.setVideoMode(4);
        for (const auto& [x, row] : c.pixels) {
            setPixel(s, x, row, 1);
        }
        EXPECT_EQ(cellAt(screenCells(s, true), c.column, c.row).code, c.code);
    }
}

TEST(Symbols, MostFrequentLitColourWithoutColoursWhenAsked) {
    Screen s;
    s.setVideoMode(4);
    setPixel(s, 0, 0, 1);
    setPixel(s, 1, 0, 2);
    setPixel(s, 2, 0, 2);
    setPixel(s, 4, 0, 1);  // a tie in the next cell goes to the brighter colour
    setPixel(s, 5, 0, 3);
    const std::vector<Cell> coloured = screenCells(s, true);
    EXPECT_EQ(cellAt(coloured, 0, 0), (Cell{0x2809, 2 | blackBackground}));
    EXPECT_EQ(cellAt(coloured, 1, 0), (Cell{0x2801, 3 | blackBackground}));
    const std::vector<Cell> plain = screenCells(s, false);
    EXPECT_EQ(cellAt(plain, 0, 0), (Cell{0x2809, 0}));
}

TEST(Symbols, GraphicsTextReadsBackInItsRowNearItsColumn) {
    Screen s;
    s.setVideoMode(4);
    s.drawLine(0, 100, 319, 100, 1);  // a picture beside the text
    s.drawLine(0, 0, 0, 199, 1);
    s.setCursor(25, 17);
    type(s, "Zo= 70.7 Ohm");
    // A label drawn off the cell grid, as the drawings place theirs: its block covers pixel
    // rows 51 to 58 and columns 13 to 52, its centre stands in cell (2, 6), and its lower part
    // reaches into row 7.
    s.drawText(5, "Z1-->", 2, 13, 141, 0);
    const std::vector<Cell> cells = screenCells(s, true);
    EXPECT_EQ(words(cells, 7), "# Zo= 70.7 Ohm");
    constexpr std::uint8_t white = Screen::textColour | blackBackground;
    EXPECT_EQ(cellAt(cells, 50, 7), (Cell{U'Z', white}));
    EXPECT_EQ(cellAt(cells, 58, 7), (Cell{U'7', white}));
    EXPECT_EQ(words(cells, 6), "# Z1-->");
    EXPECT_EQ(cellAt(cells, 4, 6), (Cell{U'Z', 2 | blackBackground}));
    // The picture stays dots where no text stands on it.
    EXPECT_EQ(cellAt(cells, 0, 7), (Cell{0x2847, 1 | blackBackground}));
    EXPECT_EQ(cellAt(cells, 30, 12).code, 0x2812);
    EXPECT_EQ(cellAt(cells, 79, 12).code, 0x2812);
}

TEST(Symbols, TextScreenIsItsCharacters) {
    Screen s;
    type(s, "     Format of input, load = 5,5");
    const std::vector<Cell> cells = screenCells(s, true);
    EXPECT_EQ(utf8Row(cells, 0, viewColumns),
              "     Format of input, load = 5,5" + std::string(48, ' '));
    EXPECT_EQ(cellAt(cells, 5, 0), (Cell{U'F', 0}));  // the terminal's own colour
}

// The rendered bytes without the escape sequences that the front end sends.
std::string withoutSequences(const std::string& bytes) {
    static const std::regex csi("\x1b\\[[0-9;?]*[A-Za-z]");
    return std::regex_replace(bytes, csi, "");
}

RenderSettings settings(int columns, int rows) {
    RenderSettings r;
    r.size = {columns, rows};
    return r;
}

TEST(Render, FirstFrameDrawsAllThenOnlyWhatChanged) {
    Screen s;
    for (int r = 0; r < 14; ++r) {
        type(s, "    1    S11/dB      @S11/deg line of the table");
        s.newLine();
    }
    type(s, "     Format of input, load = ");
    Frame frame;
    const std::string full = render(s, settings(80, 25), frame);
    EXPECT_TRUE(full.find("\x1b[2J") != std::string::npos);
    // The front end hid the cursor when it took the terminal: it is not hidden again.
    EXPECT_EQ(full.find("\x1b[?25l"), std::string::npos);
    EXPECT_TRUE(full.ends_with("\x1b[15;30H\x1b[?25h"));
    EXPECT_NE(withoutSequences(full).find("Format of input, load ="), std::string::npos);

    EXPECT_EQ(render(s, settings(80, 25), frame), "");  // nothing changed, nothing sent

    LineEditor editor;
    editor.start();
    editor.feed('5', s);
    // The cursor stands where the character goes and moves on with it: the character alone.
    EXPECT_EQ(render(s, settings(80, 25), frame), "5");

    editor.feed(0x7f, s);
    const std::string erased = render(s, settings(80, 25), frame);
    EXPECT_EQ(withoutSequences(erased), " ");
    EXPECT_LE(erased.size(), 40u);

    // One more line written by the program: that row only.
    s.newLine();
    type(s, "Frequency/GHz (required with Cp, Ls) = ");
    const std::string line = render(s, settings(80, 25), frame);
    EXPECT_EQ(withoutSequences(line), "Frequency/GHz (required with Cp, Ls) =");
    EXPECT_LT(line.size() * 5, full.size());

    // A redraw request or another size draws everything again.
    frame.valid = false;
    EXPECT_NE(render(s, settings(80, 25), frame).find("\x1b[2J"), std::string::npos);
    EXPECT_NE(render(s, settings(100, 30), frame).find("\x1b[2J"), std::string::npos);
}

TEST(Render, TypingOnTheSymbolsScreenIsSmall) {
    Screen s;
    s.setVideoMode(4);
    for (int y = 4; y < 200; y += 8) {
        s.drawLine(0, static_cast<std::int16_t>(y), 319, static_cast<std::int16_t>(y), 3);
    }
    s.setCursor(1, 0);
    type(s, "To continue hit RET ");
    Frame frame;
    const std::string full = render(s, settings(80, 25), frame);
    s.put('1');
    const std::string typed = render(s, settings(80, 25), frame);
    // The letter, and the blank its glyph made of the line beside it.
    EXPECT_EQ(withoutSequences(typed), "1 ");
    EXPECT_LT(typed.size() * 20, full.size());
}

TEST(Render, SixelSentOnlyWhenPixelsChange) {
    Screen s;
    s.setVideoMode(4);
    s.drawLine(0, 0, 319, 199, 3);
    RenderSettings sixel = settings(80, 25);
    sixel.sixel = true;
    Frame frame;
    const std::string first = render(s, sixel, frame);
    ASSERT_NE(first.find("\x1bP"), std::string::npos);
    EXPECT_NE(first.find("\x1b[1;1H\x1bP"), std::string::npos);  // placed at the top left
    // In a black window, as the screen is black: the erase fills with the background set.
    EXPECT_NE(first.find("\x1b[0;40m\x1b[2J\x1b[0m"), std::string::npos);
    EXPECT_EQ(render(s, sixel, frame), "");
    s.put('5');  // typing draws a glyph: new pixels
    EXPECT_NE(render(s, sixel, frame).find("\x1bP"), std::string::npos);
    // Back to the text screen: the image is cleared away and the text drawn.
    s.setVideoMode(3);
    type(s, "menu");
    const std::string text = render(s, sixel, frame);
    EXPECT_NE(text.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(text.find("\x1bP"), std::string::npos);
    EXPECT_NE(withoutSequences(text).find("menu"), std::string::npos);
    EXPECT_NE(text.find("\x1b[0m\x1b[?7l\x1b[2J"), std::string::npos);  // the terminal's own
    // Without colours the window stays the terminal's own.
    s.setVideoMode(4);
    sixel.colour = false;
    const std::string plain = render(s, sixel, frame);
    EXPECT_NE(plain.find("\x1bP"), std::string::npos);
    EXPECT_EQ(plain.find("40m"), std::string::npos);
}

// Each terminal row as drawn by a full frame: the text between cursor addresses.
std::vector<std::string> drawnRows(const Frame& frame) {
    std::vector<std::string> rows;
    for (int r = 0; r < frame.settings.size.rows; ++r) {
        std::string row = utf8Row(frame.cells, r, frame.settings.size.columns);
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
    }
    return rows;
}

TEST(Render, SmallTerminalsShowTheRowsOfTheCursor) {
    Screen s;
    for (int r = 0; r < 24; ++r) {
        type(s, "row " + std::to_string(r));
        s.newLine();
    }
    type(s, "Choice = ");  // the bottom row, where the prompts of the menus stand

    Frame frame;
    render(s, settings(80, 24), frame);  // the xterm default: no hint, rows 1 to 24
    std::vector<std::string> rows = drawnRows(frame);
    EXPECT_EQ(rows[0], "row 1");
    EXPECT_EQ(rows[23], "Choice =");
    EXPECT_EQ(frame.cursorRow, 23);
    EXPECT_EQ(frame.cursorColumn, 9);

    Frame small;
    const std::string bytes = render(s, settings(60, 10), small);
    rows = drawnRows(small);
    EXPECT_EQ(rows[0], "Terminal 60 x 10: enlarge it to 80 x 25");
    EXPECT_NE(bytes.find("\x1b[0;7mTerminal 60 x 10"), std::string::npos);
    EXPECT_EQ(rows[1], "row 16");
    EXPECT_EQ(rows[9], "Choice =");

    Frame top;
    Screen fresh;
    type(fresh, "first");
    render(fresh, settings(80, 10), top);
    EXPECT_EQ(drawnRows(top)[1], "first");
    EXPECT_EQ(top.cursorRow, 1);
}

// A graphics screen on 24 rows (tmux with its status line) keeps its header row: the lowest
// blank row goes, or, when every row holds something, the header stands above the rows of the
// cursor. The text screen shows the rows of its cursor, as above.
TEST(Render, TwentyFourRowsKeepTheHeader) {
    Screen s;
    s.setVideoMode(4);
    s.drawText(6, "Header", 3, 0, 192, 0);
    for (const int row : {5, 12, 22}) {
        const std::string label = "Row" + std::to_string(row);
        s.drawText(static_cast<std::int16_t>(label.size()), label, 3, 0, yOf(row * 8 + 7), 0);
    }
    s.setCursor(1, 0);
    type(s, "Foot:");  // the bottom row
    Frame frame;
    render(s, settings(80, 24), frame);
    std::vector<std::string> rows = drawnRows(frame);
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[0], "Header");
    EXPECT_EQ(rows[5], "Row5");
    EXPECT_EQ(rows[12], "Row12");
    EXPECT_EQ(rows[22], "Row22");  // row 23, the lowest blank one, is left out
    EXPECT_EQ(rows[23], "  Foot:");
    EXPECT_EQ(frame.cursorRow, 23);

    // No blank row: the header on the top line, then rows 2 to 24.
    for (int row = 1; row < 24; ++row) {
        s.drawLine(0, yOf(row * 8 + 3), 3, yOf(row * 8 + 3), 1);
    }
    Frame full;
    render(s, settings(80, 24), full);
    rows = drawnRows(full);
    EXPECT_EQ(rows[0], "Header");
    EXPECT_EQ(rows[11], "Row12");
    EXPECT_EQ(rows[23], "  Foot:");
    EXPECT_EQ(full.cursorRow, 23);
    // On 25 rows all of them.
    Frame all;
    render(s, settings(80, 25), all);
    EXPECT_EQ(drawnRows(all)[12], "Row12");
}

// In the symbols view the cursor stands right after the typed text, which is written compactly
// from the left cell of its word: where the next character appears.
TEST(Render, SymbolsCursorAfterTheTypedText) {
    struct Case {
        int line;
        std::string typed;
        int column;  // terminal column of the cursor, from the first typed character's
        std::string shown;
    };
    const Case cases[] = {
        {__LINE__, "", 0, ""},
        {__LINE__, "70.7,90", 7, "70.7,90"},
        {__LINE__, "70.7 ", 10, "70.7"},
        {__LINE__, "70.7 9", 11, "70.7      9"},  // each word from the left cell of its first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Screen s;
        s.setVideoMode(4);
        s.setCursor(10, 10);
        type(s, "Zo,bo = ");
        const int first = 2 * s.cursorColumn();  // the typed text's first terminal column
        type(s, c.typed);
        Frame frame;
        render(s, settings(80, 25), frame);
        EXPECT_EQ(frame.cursorColumn, first + c.column);
        const std::string row = drawnRows(frame)[static_cast<std::size_t>(s.cursorRow())];
        EXPECT_EQ(row.substr(std::min(row.size(), static_cast<std::size_t>(first))), c.shown);
    }
}

// The graphics screen is black in the symbols view: every one of its cells, blank or not, has a
// black background (a light terminal would show its white as nothing), the text screen keeps
// the terminal's own colours, and NO_COLOR means no colour sequence at all.
TEST(Render, BlackGraphicsScreenUnlessNoColour) {
    Screen s;
    s.setVideoMode(4);
    s.drawLine(0, 0, 319, 199, 1);
    s.drawText(2, "Zo", 2, 100, 50, 0);
    const std::vector<Cell> cells = screenCells(s, true);
    EXPECT_EQ(std::count_if(cells.begin(), cells.end(),
                            [](const Cell& c) { return (c.style & blackBackground) != 0; }),
              80 * 25);
    Frame coloured;
    const std::string bytes = render(s, settings(80, 25), coloured);
    EXPECT_NE(bytes.find("\x1b[0;96;40m"), std::string::npos);  // a cyan dot on black
    EXPECT_NE(bytes.find("\x1b[0;40m "), std::string::npos);    // a blank cell on black
    // Rows of 80 cells each, 25 of them: every cell written.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'H'), 25 + 1);

    s.setVideoMode(3);
    for (const Cell& c : screenCells(s, true)) {
        ASSERT_EQ(c.style, 0);
    }

    s.setVideoMode(4);
    s.drawLine(0, 0, 319, 199, 1);
    RenderSettings plain = settings(80, 25);
    plain.colour = false;
    Frame frame;
    const std::string noColour = render(s, plain, frame);
    EXPECT_EQ(noColour.find("\x1b[0;"), std::string::npos);
}

// A line drawn over a label after it stays in the picture where it runs beside the letters.
TEST(Symbols, LineDrawnOverALabelAfterItStays) {
    Screen s;
    s.setVideoMode(4);
    s.drawText(4, "Zo=7", 3, 96, 96, 0);  // cells 12..15 of text row 12
    s.drawLine(96, 99, 127, 99, 2);       // then a line through the label, pixel row 100
    const std::vector<Cell> cells = screenCells(s, true);
    EXPECT_EQ(words(cells, 12), "Zo=7####");
    // Right of the compactly written label, the line shows as dots (pixel row 100 is the third
    // dot row of the cells, rows 96 to 103: bits 0x04 and 0x20).
    for (int column = 28; column < 32; ++column) {
        EXPECT_EQ(cellAt(cells, column, 12).code, 0x2824) << column;
    }
}

// A terminal that reports an absurd size (stty cols 30000 rows 30000) costs no more than the
// 80 x 25 cells that hold the screen, in memory and in bytes.
TEST(Render, HugeReportedSizeIsBoundedByTheScreen) {
    Screen s;
    type(s, "     Format of input, load = ");
    for (const TerminalSize size :
         {TerminalSize{30000, 30000}, TerminalSize{30000, 10}, TerminalSize{10, 30000}}) {
        SCOPED_TRACE(size.columns);
        Frame frame;
        const std::string bytes = render(s, settings(size.columns, size.rows), frame);
        EXPECT_LE(frame.cells.size(), 26u * 80u);
        EXPECT_LT(bytes.size(), 4000u);
        s.put('5');
        const std::string typed = render(s, settings(size.columns, size.rows), frame);
        if (size.rows >= 25 && size.columns >= 80) {
            EXPECT_EQ(typed, "5");
        }
        EXPECT_LT(typed.size(), 100u);
        s.eraseBack();
    }
}

TEST(Render, NothingOnTheScreenActsOnTheTerminal) {
    Screen s;
    type(s, "\x1b]0;title\x07\x1b[2J");
    s.setVideoMode(4);
    s.drawText(6, "\x1b[2J\x07\x9b", 1, 0, 100, 0);
    type(s, "\x1b[31m");
    for (const bool graphics : {true, false}) {
        SCOPED_TRACE(graphics);
        if (!graphics) {
            s.setVideoMode(3);
            type(s, "\x1b[31m\r\n\x7f");
        }
        Frame frame;
        const std::string shown = withoutSequences(render(s, settings(80, 25), frame));
        for (const char c : shown) {
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) << int(c);
        }
    }
}

}  // namespace
}  // namespace mivok::frontend
