#include "frontend/line_editor.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace mivok::frontend {
namespace {

struct Fed {
    std::vector<EditStatus> statuses;  // every status other than `more`
    std::string line;
    std::string row;  // the Screen row the line was typed on, trailing blanks removed
};

// A prompt "P= " on the top row, then the bytes.
Fed feedAll(const std::string& bytes, video::Screen& screen) {
    LineEditor editor;
    for (char c : std::string("P= ")) {
        screen.put(c);
    }
    editor.start();
    Fed fed;
    for (const char b : bytes) {
        const EditStatus s = editor.feed(static_cast<unsigned char>(b), screen);
        if (s != EditStatus::more) {
            fed.statuses.push_back(s);
        }
    }
    fed.line = editor.line();
    fed.row = screen.rowText(0);
    fed.row.erase(fed.row.find_last_not_of(' ') + 1);
    return fed;
}

TEST(LineEditor, EditsAndEndsLines) {
    using S = EditStatus;
    struct Case {
        int line;
        std::string bytes;
        std::vector<EditStatus> statuses;
        std::string typed;
        std::string row;
    };
    const Case cases[] = {
        {__LINE__, "5,6\r", {S::done}, "5,6", "P= 5,6"},
        {__LINE__, "5,6\n", {S::done}, "5,6", "P= 5,6"},
        {__LINE__, "\r", {S::done}, "", "P="},
        {__LINE__,
         "57\x7f"
         "8\r",
         {S::done},
         "58",
         "P= 58"},
        {__LINE__, "57\b\b\b\b9\r", {S::done}, "9", "P= 9"},  // never past the prompt
        {__LINE__, "\x04", {S::endOfInput}, "", "P="},
        {__LINE__,
         "1\x04"
         "2\r",
         {S::done},
         "12",
         "P= 12"},  // Ctrl-D inside a line: nothing
        {__LINE__, "12\x03", {S::interrupted}, "12", "P= 12"},
        {__LINE__,
         "1\x0c"
         "2",
         {S::redraw},
         "12",
         "P= 12"},
        // Arrow keys, in both encodings, and a function key: swallowed whole.
        {__LINE__, "1\x1b[A\x1b[D\x1bOB\x1b[15~2\r", {S::done}, "12", "P= 12"},
        // Esc and a byte other than '[' or 'O': a lone Esc, and the byte is typed; ESC ESC
        // starts afresh.
        {__LINE__, "1\x1bx\x1b\x1b[C2", {}, "1x2", "P= 1x2"},
        {__LINE__,
         "\x1b"
         "12\r",
         {S::done},
         "12",
         "P= 12"},
        // A control character inside a sequence ends it and counts.
        {__LINE__, "1\x1b[1\r", {S::done}, "1", "P= 1"},
        // A tab is kept as a blank, bytes above 127 as typed (shown as the console echoes them);
        // no other control character ever becomes part of the answer.
        {__LINE__, "a\tb\x01\x1f\xc3\xa9\r", {S::done}, "a b\xc3\xa9", "P= a b?"},
        // UTF-8: one '?' for each sequence, a byte of none a '?' of its own, and one erase takes
        // a sequence back whole.
        {__LINE__,
         "\xe2\x82\xac"
         "5\xc3\xa9",
         {},
         "\xe2\x82\xac"
         "5\xc3\xa9",
         "P= ?5?"},
        {__LINE__,
         "5\xc3\xa9\x7f"
         "6",
         {},
         "56",
         "P= 56"},
        {__LINE__,
         "5\xe2\x82\xac\x7f\x7f"
         "6",
         {},
         "6",
         "P= 6"},
        {__LINE__,
         "\xff\xbf\xc3"
         "1\xe2\x82\xc3\xa9",
         {},
         "\xff\xbf\xc3"
         "1\xe2\x82\xc3\xa9",
         "P= ???1??"},
        {__LINE__, "\xc3\xa9\xa9\x7f", {}, "\xc3\xa9", "P= ?"},
        // What is shown depends on the bytes kept alone: a sequence goes on past an ignored key
        // and after an erase that brings its lead byte back to the end.
        {__LINE__, "5\xc3\x01\xa9", {}, "5\xc3\xa9", "P= 5?"},
        {__LINE__, "5\xc3x\x7f\xa9", {}, "5\xc3\xa9", "P= 5?"},
        {__LINE__, std::string("1\0002", 3), {}, "12", "P= 12"},
        // Ctrl-U (octal 025) erases the line, Ctrl-W (027) the last word and the blanks after it.
        {__LINE__, "12,34\0255\r", {S::done}, "5", "P= 5"},
        {__LINE__, "50 70\0279", {}, "50 9", "P= 50 9"},
        {__LINE__, "50 70  \027\0278", {}, "8", "P= 8"},
        {__LINE__, "\027\0251", {}, "1", "P= 1"},  // on an empty line: nothing
        // A lone Esc, Esc O or a cut control sequence do not swallow the key after them.
        {__LINE__, "7\x1b\r", {S::done}, "7", "P= 7"},
        {__LINE__, "78\x1bO\x7f\r", {S::done}, "7", "P= 7"},
        {__LINE__, "7\x1b[\x08\r", {S::done}, "", "P="},
        {__LINE__, "\x1b\x04", {S::endOfInput}, "", "P="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        video::Screen screen;
        const Fed fed = feedAll(c.bytes, screen);
        EXPECT_EQ(fed.statuses, c.statuses);
        EXPECT_EQ(fed.line, c.typed);
        EXPECT_EQ(fed.row, c.row);
    }
}

// A sequence left open by a key is dropped when nothing follows it in time (the front end calls
// expire() then): what is typed after it counts, Esc or not.
TEST(LineEditor, OpenSequencesExpire) {
    struct Case {
        int line;
        std::vector<std::string> pieces;  // expire() between them
        std::string typed;
    };
    const Case cases[] = {
        {__LINE__, {"\x1b", "12"}, "12"},
        {__LINE__, {"\x1b[", "12"}, "12"},
        {__LINE__, {"\x1bO", "12"}, "12"},
        {__LINE__, {"3\x1b[1;5", "12"}, "312"},
        {__LINE__, {"\x1b", "[2"}, "[2"},
        // Within the time, the key is whole however its bytes came.
        {__LINE__, {"1\x1b[A2"}, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        video::Screen screen;
        LineEditor editor;
        editor.start();
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            if (i > 0) {
                EXPECT_TRUE(editor.inSequence());
                editor.expire();
            }
            for (const char b : c.pieces[i]) {
                editor.feed(static_cast<unsigned char>(b), screen);
            }
        }
        EXPECT_FALSE(editor.inSequence());
        EXPECT_EQ(editor.line(), c.typed);
        EXPECT_EQ(screen.rowText(0).substr(0, c.typed.size()), c.typed);
    }
}

// The limit is in bytes, as behind a pipe: a sequence cut by it keeps the bytes that fit.
TEST(LineEditor, LimitCountsBytes) {
    video::Screen screen;
    LineEditor editor;
    editor.start();
    for (const char b : std::string(124, '1') + "\xe2\x82\xac" + "\xc3\xa9") {
        editor.feed(static_cast<unsigned char>(b), screen);
    }
    EXPECT_EQ(editor.line(), std::string(124, '1') + "\xe2\x82");
    EXPECT_EQ(screen.rowText(1).substr(40, 5), "1111?");
    EXPECT_EQ(screen.charAt(45, 1), ' ');
    editor.feed(0x7f, screen);
    EXPECT_EQ(editor.line(), std::string(124, '1'));
    EXPECT_EQ(screen.charAt(44, 1), ' ');
}

TEST(LineEditor, CarriageReturnAndLineFeedAreOneEnter) {
    video::Screen screen;
    LineEditor editor;
    editor.start();
    EXPECT_EQ(editor.feed('1', screen), EditStatus::more);
    EXPECT_EQ(editor.feed('\r', screen), EditStatus::done);
    editor.start();
    EXPECT_EQ(editor.feed('\n', screen), EditStatus::more);
    EXPECT_EQ(editor.feed('\n', screen), EditStatus::done);
    EXPECT_EQ(editor.line(), "");
}

TEST(LineEditor, KeepsAtMost126Characters) {
    video::Screen screen;
    screen.setVideoMode(4);  // 40 columns: the answer wraps over several rows
    LineEditor editor;
    editor.start();
    for (int i = 0; i < 130; ++i) {
        editor.feed(static_cast<unsigned char>('0' + i % 10), screen);
    }
    EXPECT_EQ(editor.line().size(), 126u);
    EXPECT_EQ(editor.line().substr(120), "012345");
    EXPECT_EQ(screen.cursorRow(), 3);
    EXPECT_EQ(screen.cursorColumn(), 6);
    // Erasing goes back over the wrapped rows and blanks what it removes.
    for (int i = 0; i < 7; ++i) {
        editor.feed(0x7f, screen);
    }
    EXPECT_EQ(editor.line().size(), 119u);
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 39);
    EXPECT_EQ(screen.charAt(39, 2), ' ');
    EXPECT_EQ(screen.charAt(38, 2), '8');
    editor.feed('x', screen);
    EXPECT_EQ(screen.charAt(39, 2), 'x');
    EXPECT_EQ(editor.line().back(), 'x');
}

// Typing behind the foot message (it ends in the last column of the bottom row) never scrolls
// the graphics screen: every pixel row stays where it is, the last cell shows the latest
// character, and erasing brings back the ones before it. Enter then advances as always.
TEST(LineEditor, TypingAtTheBottomRightKeepsThePicture) {
    video::Screen screen;
    screen.setVideoMode(4);
    screen.drawLine(0, 199, 319, 0, 1);
    screen.drawText(6, "Header", 3, 0, 192, 0);
    screen.setCursor(1, 0);
    for (const char c : std::string("To continue hit RET (or 0 to stop):  ")) {
        screen.put(c);
    }
    screen.put(' ');
    ASSERT_EQ(screen.cursorColumn(), 39);
    const auto picture = [&] {
        std::vector<std::uint8_t> rows;
        for (int row = 0; row < 192; ++row) {
            for (int x = 0; x < 320; ++x) {
                rows.push_back(screen.pixel(x, row));
            }
        }
        return rows;
    };
    const std::vector<std::uint8_t> before = picture();
    LineEditor editor;
    editor.start();
    struct Step {
        int line;
        unsigned char key;
        std::string typed;
        char lastCell;
    };
    const Step steps[] = {
        {__LINE__, '7', "7", '7'},  {__LINE__, '8', "78", '8'}, {__LINE__, 0x7f, "7", '7'},
        {__LINE__, 0x7f, "", ' '},  {__LINE__, 0x7f, "", ' '},  {__LINE__, '1', "1", '1'},
        {__LINE__, '2', "12", '2'}, {__LINE__, 0x15, "", ' '},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        editor.feed(step.key, screen);
        EXPECT_EQ(editor.line(), step.typed);
        EXPECT_EQ(screen.charAt(39, 24), step.lastCell);
        EXPECT_EQ(screen.cursorRow(), 24);
        EXPECT_EQ(screen.cursorColumn(), 39);
        EXPECT_EQ(screen.rowText(0).substr(0, 6), "Header");
        EXPECT_TRUE(picture() == before);
    }
    editor.feed('5', screen);
    EXPECT_EQ(editor.feed('\r', screen), EditStatus::done);
    EXPECT_EQ(editor.line(), "5");
}

}  // namespace
}  // namespace mivok::frontend
