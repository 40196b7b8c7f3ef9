#include "console/layout.h"

#include <gtest/gtest.h>

#include <string>

namespace mivok::console {
namespace {

// The descriptors written back in layout notation, one blank between them: what the writer and
// the reader will walk.
std::string dump(const Layout& layout) {
    std::string out;
    for (const Descriptor& d : layout.descriptors()) {
        if (!out.empty()) {
            out += ' ';
        }
        switch (d.kind) {
        case DescriptorKind::blanks: out += std::to_string(d.width) + "X"; break;
        case DescriptorKind::literal: out += "'" + d.text + "'"; break;
        case DescriptorKind::text: out += d.width > 0 ? "A" + std::to_string(d.width) : "A"; break;
        case DescriptorKind::integer: out += "I" + std::to_string(d.width); break;
        case DescriptorKind::fixed:
            out += "F" + std::to_string(d.width) + "." + std::to_string(d.decimals);
            break;
        case DescriptorKind::recordEnd: out += "/"; break;
        }
    }
    if (layout.keepsRecordOpen()) {
        out += " \\";
    }
    return out;
}

TEST(Layout, EveryLayoutOfTheDialogueCompiles) {
    struct Case {
        int line;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {__LINE__, "(6X,A)", "6X A"},
        {__LINE__, "(1X,A)", "1X A"},
        {__LINE__, "(I6,2A12)", "I6 A12 A12"},
        {__LINE__, "(6X,A,1X\\)", "6X A 1X \\"},
        {__LINE__, "(1X,A,1X\\)", "1X A 1X \\"},
        {__LINE__, "(1X,A,' (',A8,','A8,') = '\\)", "1X A ' (' A8 ',' A8 ') = ' \\"},
        {__LINE__, "(1X,A39\\)", "1X A39 \\"},
        {__LINE__,
         "(' Input ',A8,'=',F6.1,3X,A8,'=',F6.1/' Load  ',A8,'=',     F6.1,3X,A8,'=',F6.1//6X,"
         "'Circuit',I3,9X,'f=',F6.3,' GHz')",
         "' Input ' A8 '=' F6.1 3X A8 '=' F6.1 / ' Load  ' A8 '=' F6.1 3X A8 '=' F6.1 / / 6X "
         "'Circuit' I3 9X 'f=' F6.3 ' GHz'"},
        {__LINE__, "(26X,'Zo=',F5.1,' Ohm'/26X,'bo=',F5.1,' deg')",
         "26X 'Zo=' F5.1 ' Ohm' / 26X 'bo=' F5.1 ' deg'"},
        {__LINE__, "(26X,'Zs=',F5.1,' Ohm'/26X,'bs=',F5.1,' deg')",
         "26X 'Zs=' F5.1 ' Ohm' / 26X 'bs=' F5.1 ' deg'"},
        {__LINE__, "(26X,A)", "26X A"},
        {__LINE__, "(' Circuit',I3/' f=',F6.3,' GHz'/)", "' Circuit' I3 / ' f=' F6.3 ' GHz' /"},
        {__LINE__, "(1X,'Zo=',F5.1,' Ohm',5X,'bo=',F5.1,' deg')",
         "1X 'Zo=' F5.1 ' Ohm' 5X 'bo=' F5.1 ' deg'"},
        {__LINE__, "(1X,'Zs=',F5.1,' Ohm',5X,'bs=',F5.1,' deg')",
         "1X 'Zs=' F5.1 ' Ohm' 5X 'bs=' F5.1 ' deg'"},
        {__LINE__, "(1X/1X,A,A9,'=',F6.1,A10,'=',F6.1)", "1X / 1X A A9 '=' F6.1 A10 '=' F6.1"},
        {__LINE__, "(A7,'=',F6.2,A13,'=',F6.1)", "A7 '=' F6.2 A13 '=' F6.1"},
        {__LINE__, "(2I4)", "I4 I4"},
        {__LINE__, "(2F10.0)", "F10.0 F10.0"},
        // Beyond the dialogue's own: lower case, a doubled quote, blanks inside numbers, "()".
        {__LINE__, "( 2 i 4 , f5 . 1 )", "I4 I4 F5.1"},
        {__LINE__, "('it''s',X)", "'it's' 1X"},
        {__LINE__, "()", ""},
        {__LINE__, "(A,\\)", "A \\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        const std::optional<Layout> layout = Layout::parse(c.text, &error);
        ASSERT_TRUE(layout.has_value()) << error;
        EXPECT_EQ(dump(*layout), c.expected);
        EXPECT_EQ(layout->text(), c.text);
    }
}

TEST(Layout, KnowsWhetherItTakesItems) {
    EXPECT_TRUE(Layout("(6X,A)").hasDataDescriptor());
    EXPECT_TRUE(Layout("(1X,'x',F5.1)").hasDataDescriptor());
    EXPECT_FALSE(Layout("(1X,'Stop'/)").hasDataDescriptor());
}

TEST(Layout, MalformedLayoutsNameTheColumn) {
    struct Case {
        int line;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {__LINE__, "6X,A)", "column 1: expected '(' at the start of the layout"},
        {__LINE__, "(6X,A", "column 6: missing ')' at the end of the layout"},
        {__LINE__, "(6X A)", "column 5: expected ',' or '/' between descriptors"},
        {__LINE__, "(,A)", "column 2: a descriptor is missing before ','"},
        {__LINE__, "(A,,A)", "column 4: a descriptor is missing before ','"},
        {__LINE__, "(A,)", "column 4: a descriptor is missing after ','"},
        {__LINE__, "(A\\,A)", "column 3: '\\' must stand last, just before ')'"},
        {__LINE__, "(1X,'abc)", "column 5: the literal is not closed"},
        {__LINE__, "(1X,Q)", "column 5: unknown descriptor"},
        {__LINE__, "(2'ab')", "column 3: a literal cannot be repeated"},
        {__LINE__, "(I)", "column 3: expected a width"},
        {__LINE__, "(I0)", "column 3: a width must be at least 1"},
        {__LINE__, "(A0)", "column 3: a width must be at least 1"},
        {__LINE__, "(0I4)", "column 2: a repeat count must be at least 1"},
        {__LINE__, "(0X)", "column 2: a count of blanks must be at least 1"},
        {__LINE__, "(F6)", "column 4: expected '.' and the number of decimals"},
        {__LINE__, "(F6.)", "column 5: expected the number of decimals"},
        {__LINE__, "(I1000)", "column 3: number too large"},
        {__LINE__, "(A)x", "column 4: unexpected text after ')'"},
        {__LINE__, "", "column 1: expected '(' at the start of the layout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        EXPECT_FALSE(Layout::parse(c.text, &error).has_value());
        EXPECT_EQ(error, c.error);
    }
    EXPECT_FALSE(Layout::parse("(A").has_value());  // no place for the message is fine too
}

TEST(LayoutDeathTest, TheConstructorStopsAtAMalformedLayout) {
    EXPECT_DEATH(Layout("(6X,A"), "bad layout \"\\(6X,A\": column 6: missing '\\)'");
}

}  // namespace
}  // namespace mivok::console
