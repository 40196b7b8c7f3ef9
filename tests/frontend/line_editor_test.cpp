#include "frontend/line_editor.h"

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
    for (char c : std::string("P= "))
        screen.put(c);
    editor.start();
    Fed fed;
    for (const char b : bytes) {
        const EditStatus s = editor.feed(static_cast<unsigned char>(b), screen);
        if (s != EditStatus::more)
            fed.statuses.push_back(s);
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
        // An Alt-key; ESC ESC starts afresh.
        {__LINE__, "1\x1bx\x1b\x1b[C2", {}, "12", "P= 12"},
        // A control character inside a sequence ends it and counts.
        {__LINE__, "1\x1b[1\r", {S::done}, "1", "P= 1"},
        // Other bytes are kept and shown as the console echoes them.
        {__LINE__, "a\tb\x01\xc3\xa9\r", {S::done}, "a\tb\x01\xc3\xa9", "P= a b???"},
        {__LINE__, std::string("1\0002", 3), {}, std::string("1\0002", 3), "P= 1?2"},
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
    for (int i = 0; i < 130; ++i)
        editor.feed(static_cast<unsigned char>('0' + i % 10), screen);
    EXPECT_EQ(editor.line().size(), 126u);
    EXPECT_EQ(editor.line().substr(120), "012345");
    EXPECT_EQ(screen.cursorRow(), 3);
    EXPECT_EQ(screen.cursorColumn(), 6);
    // Erasing goes back over the wrapped rows and blanks what it removes.
    for (int i = 0; i < 7; ++i)
        editor.feed(0x7f, screen);
    EXPECT_EQ(editor.line().size(), 119u);
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 39);
    EXPECT_EQ(screen.charAt(39, 2), ' ');
    EXPECT_EQ(screen.charAt(38, 2), '8');
    editor.feed('x', screen);
    EXPECT_EQ(screen.charAt(39, 2), 'x');
    EXPECT_EQ(editor.line().back(), 'x');
}

}  // namespace
}  // namespace mivok::frontend
