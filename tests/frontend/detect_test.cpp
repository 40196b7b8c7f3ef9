#include "frontend/detect.h"

#include <string>

#include <gtest/gtest.h>

namespace mivok::frontend {
namespace {

TEST(ChooseFrontEnd, FullScreenOnlyOnAForegroundTerminal) {
    struct Case {
        int line;
        Environment env;
        bool in, out, foreground;
        FrontEnd expected;
    };
    const Environment xterm{{"TERM", "xterm-256color"}};
    const Case cases[] = {
        {__LINE__, xterm, true, true, true, FrontEnd::fullScreen},
        {__LINE__, {{"TERM", "screen"}}, true, true, true, FrontEnd::fullScreen},
        {__LINE__, xterm, false, true, true, FrontEnd::teletype},  // input from a pipe
        {__LINE__, xterm, true, false, true, FrontEnd::teletype},  // output into a pipe
        {__LINE__, xterm, false, false, true, FrontEnd::teletype},
        {__LINE__, xterm, true, true, false, FrontEnd::teletype},  // in the background
        {__LINE__, {}, true, true, true, FrontEnd::teletype},      // TERM not set
        {__LINE__, {{"TERM", ""}}, true, true, true, FrontEnd::teletype},
        {__LINE__, {{"TERM", "dumb"}}, true, true, true, FrontEnd::teletype},
        {__LINE__, {{"TERM", "dumb"}, {"NO_COLOR", ""}}, true, true, true, FrontEnd::teletype},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const FrontEndChoice got = chooseFrontEnd(c.env, c.in, c.out, c.foreground, Options{});
        EXPECT_EQ(got.frontEnd, c.expected);
    }
}

TEST(ChooseFrontEnd, OptionsAndNoColor) {
    struct Case {
        int line;
        Environment env;
        Options options;
        FrontEnd frontEnd;
        PixelMode pixels;
        bool colour;
    };
    const Environment xterm{{"TERM", "xterm"}};
    Options sixel;
    sixel.graphics = GraphicsChoice::sixel;
    Options symbols;
    symbols.graphics = GraphicsChoice::symbols;
    Options teletype;
    teletype.teletype = true;
    const Case cases[] = {
        {__LINE__, xterm, {}, FrontEnd::fullScreen, PixelMode::ask, true},
        {__LINE__, xterm, sixel, FrontEnd::fullScreen, PixelMode::sixel, true},
        {__LINE__, xterm, symbols, FrontEnd::fullScreen, PixelMode::symbols, true},
        {__LINE__, xterm, teletype, FrontEnd::teletype, PixelMode::symbols, true},
        {__LINE__,
         {{"TERM", "xterm"}, {"NO_COLOR", "1"}},
         {},
         FrontEnd::fullScreen,
         PixelMode::ask,
         false},
        // Set but empty does not count.
        {__LINE__,
         {{"TERM", "xterm"}, {"NO_COLOR", ""}},
         {},
         FrontEnd::fullScreen,
         PixelMode::ask,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const FrontEndChoice got = chooseFrontEnd(c.env, true, true, true, c.options);
        EXPECT_EQ(got.frontEnd, c.frontEnd);
        if (got.frontEnd == FrontEnd::fullScreen) {
            EXPECT_EQ(got.pixels, c.pixels);
            EXPECT_EQ(got.colour, c.colour);
        }
    }
}

TEST(TerminalReplies, SixelOnlyWhereDa1ListsAttribute4) {
    struct Case {
        int line;
        const char* parameters;
        bool sixel;
    };
    const Case cases[] = {
        {__LINE__, "63;1;2;4;6;9;15;16;22;28", true},          // xterm -ti vt340
        {__LINE__, "64;1;2;6;9;15;16;17;18;21;22;28", false},  // plain xterm
        {__LINE__, "1;2", false},                              // tmux answering itself
        {__LINE__, "62;42", false},
        {__LINE__, "62;14;24", false},
        {__LINE__, "62;1;4", true},
        {__LINE__, "4", true},
        {__LINE__, "", false},
        {__LINE__, ";;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(da1HasSixel(c.parameters), c.sixel);
    }
}

TEST(TerminalReplies, RepliesAreTakenAndEverythingElseIsTypeAhead) {
    struct Case {
        int line;
        std::string bytes;
        bool complete;
        const char* da1;
        int cellWidth, cellHeight;  // 0: none
        std::string typeAhead;
    };
    const Case cases[] = {
        {__LINE__, "\x1b[?63;1;2;4;6c", true, "63;1;2;4;6", 0, 0, ""},
        {__LINE__, "\x1b[6;16;8t\x1b[?1;2c", true, "1;2", 8, 16, ""},
        // The user typed ahead, keys with escape sequences among them.
        {__LINE__, "5,5\r\x1b[A\x1b[?1;2c1\r", true, "1;2", 0, 0, "5,5\r\x1b[A1\r"},
        {__LINE__, "\x1bOA\x1b[?1;2c", true, "1;2", 0, 0, "\x1bOA"},
        // No DA1 yet: not complete; an unfinished sequence is handed on as typed.
        {__LINE__, "12\x1b[?6", false, nullptr, 0, 0, "12\x1b[?6"},
        // A size reply that makes no sense is not believed.
        {__LINE__, "\x1b[6;0;8t\x1b[?1c", true, "1", 0, 0, ""},
        {__LINE__, "\x1b[>1;2c", false, nullptr, 0, 0, "\x1b[>1;2c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Byte by byte: replies arrive in pieces.
        ReplyReader reader;
        for (const char b : c.bytes) {
            reader.feed(std::string_view(&b, 1));
        }
        EXPECT_EQ(reader.complete(), c.complete);
        EXPECT_EQ(reader.da1().has_value(), c.da1 != nullptr);
        if (c.da1 != nullptr && reader.da1()) {
            EXPECT_EQ(*reader.da1(), c.da1);
        }
        EXPECT_EQ(reader.cellWidth().value_or(0), c.cellWidth);
        EXPECT_EQ(reader.cellHeight().value_or(0), c.cellHeight);
        EXPECT_EQ(reader.typeAhead(), c.typeAhead);
    }
}

TEST(TerminalReplies, QueriesEndWithDa1) {
    const std::string_view q = terminalQueries();
    EXPECT_TRUE(q.ends_with("\x1b[c"));
}

TEST(TerminalReplies, SixelScaleFillsTheScreen) {
    struct Case {
        int line;
        int cellWidth, cellHeight, columns, rows;
        int scale;
    };
    const Case cases[] = {
        {__LINE__, 6, 13, 80, 25, 1},  // xterm -fn fixed
        {__LINE__, 8, 16, 80, 24, 1},  // 23 rows of 16 pixels hold 200, not 400
        {__LINE__, 10, 20, 80, 25, 2},
        {__LINE__, 10, 20, 200, 60, 5},       // the image grows with the terminal
        {__LINE__, 6, 13, 200, 60, 3},        // xterm -fn fixed, 200 x 60
        {__LINE__, 8, 16, 30000, 30000, 16},  // a huge reported size: at most maxScale
        {__LINE__, 20, 40, 80, 25, 4},
        {__LINE__, 6, 13, 40, 25, 0},  // 240 pixels wide: the image does not fit
        {__LINE__, 8, 16, 80, 13, 0},
        {__LINE__, 0, 0, 80, 25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(sixelScale(c.cellWidth, c.cellHeight, c.columns, c.rows), c.scale);
    }
}

}  // namespace
}  // namespace mivok::frontend
