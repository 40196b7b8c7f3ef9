#include "video/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>

namespace mivok::video {
namespace {

TEST(Font, EveryPrintableCharacterHasItsOwnGlyph) {
    std::map<std::array<std::uint8_t, 8>, char> seen;
    for (int code = 32; code <= 126; ++code) {
        const char c = static_cast<char>(code);
        const auto [it, fresh] = seen.emplace(glyph(c), c);
        EXPECT_TRUE(fresh) << "'" << c << "' looks like '" << it->second << "'";
    }
}

TEST(Font, OnlyTheBlankIsEmptyAndNeighboursNeverTouch) {
    EXPECT_EQ(glyph(' '), (std::array<std::uint8_t, 8>{}));
    for (int code = 33; code <= 126; ++code) {
        const auto& bits = glyph(static_cast<char>(code));
        std::uint8_t any = 0;
        for (const std::uint8_t row : bits) {
            any |= row;
        }
        EXPECT_NE(any, 0) << "code " << code;
        // The leftmost and rightmost columns stay dark, so letters in adjacent cells stay apart.
        EXPECT_EQ(any & 0x81, 0) << "code " << code;
    }
}

// The one rule of what the screen shows as itself, used by the screen, the console's echo, the
// renderer, the snapshots' text and the transcript shown after a run.
TEST(Printable, PrintableAsciiOnlyEverythingElseAsQuestionMark) {
    struct Case {
        int line;
        char c;
        bool printable;
    };
    const Case cases[] = {
        {__LINE__, ' ', true},     {__LINE__, '~', true},     {__LINE__, 'Z', true},
        {__LINE__, '\0', false},   {__LINE__, '\t', false},   {__LINE__, '\x1b', false},
        {__LINE__, '\x1f', false}, {__LINE__, '\x7f', false}, {__LINE__, '\x80', false},
        {__LINE__, '\x9b', false}, {__LINE__, '\xe9', false}, {__LINE__, '\xff', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(printable(c.c), c.printable);
        EXPECT_EQ(shownChar(c.c), c.printable ? c.c : '?');
    }
}

TEST(Font, CodesOutsidePrintableAsciiShowAsQuestionMark) {
    for (const char c : {'\0', '\t', '\n', '\x1f', '\x7f', '\x80', '\xff'}) {
        EXPECT_EQ(&glyph(c), &glyph('?')) << static_cast<int>(static_cast<unsigned char>(c));
    }
}

}  // namespace
}  // namespace mivok::video
