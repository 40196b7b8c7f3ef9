#include "frontend/options.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace mivok::frontend {
namespace {

CommandLine parse(std::vector<std::string_view> args) { return parseCommandLine(args); }

TEST(CommandLine, AcceptsOptions) {
    struct Case {
        int line;
        std::vector<std::string_view> args;
        CommandAction action;
        GraphicsChoice graphics;
        bool teletype;
        const char* screens;
        int scale;
    };
    using A = CommandAction;
    using G = GraphicsChoice;
    const Case cases[] = {
        {__LINE__, {}, A::run, G::automatic, false, "", 1},
        {__LINE__, {"--graphics=sixel"}, A::run, G::sixel, false, "", 1},
        {__LINE__, {"--graphics", "symbols"}, A::run, G::symbols, false, "", 1},
        {__LINE__, {"--graphics=sixel", "--graphics=auto"}, A::run, G::automatic, false, "", 1},
        {__LINE__, {"--teletype"}, A::run, G::automatic, true, "", 1},
        {__LINE__,
         {"--screens", "out dir", "--scale", "3"},
         A::run,
         G::automatic,
         false,
         "out dir",
         3},
        {__LINE__, {"--screens=-x", "--scale=16"}, A::run, G::automatic, false, "-x", 16},
        {__LINE__, {"--screens=a=b"}, A::run, G::automatic, false, "a=b", 1},
        {__LINE__, {"--help"}, A::help, G::automatic, false, "", 1},
        {__LINE__, {"-h", "--bogus"}, A::help, G::automatic, false, "", 1},
        {__LINE__, {"--version"}, A::version, G::automatic, false, "", 1},
        {__LINE__, {"--scale=2", "--version", "--help"}, A::version, G::automatic, false, "", 2},
        // What follows --help is not looked at; "--" ends the options.
        {__LINE__, {"-h", "--scale=0", "file"}, A::help, G::automatic, false, "", 1},
        {__LINE__, {"--teletype", "--teletype", "--"}, A::run, G::automatic, true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLine got = parse(c.args);
        EXPECT_FALSE(got.options.screensOverwrite);
        EXPECT_EQ(got.action, c.action);
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.options.graphics, c.graphics);
        EXPECT_EQ(got.options.teletype, c.teletype);
        EXPECT_EQ(got.options.screensDir, c.screens);
        EXPECT_EQ(got.options.scale, c.scale);
    }
}

TEST(CommandLine, ScreensOverwriteIsAFlag) {
    const CommandLine got = parse({"--screens-overwrite", "--screens", "d"});
    EXPECT_EQ(got.action, CommandAction::run);
    EXPECT_TRUE(got.options.screensOverwrite);
    EXPECT_EQ(got.options.screensDir, "d");
    EXPECT_EQ(parse({"--screens-overwrite=yes"}).action, CommandAction::usageError);
}

TEST(CommandLine, RejectsWithOneLine) {
    struct Case {
        int line;
        std::vector<std::string_view> args;
        const char* error;
    };
    const Case cases[] = {
        {__LINE__, {"--bogus"}, "unknown option '--bogus'"},
        {__LINE__, {"-x"}, "unknown option '-x'"},
        {__LINE__, {"--help=1"}, "unknown option '--help=1'"},
        {__LINE__, {"file"}, "unexpected argument 'file'"},
        {__LINE__, {"--graphics"}, "option '--graphics' needs a value"},
        {__LINE__,
         {"--graphics=kitty"},
         "bad value 'kitty' for --graphics (auto, sixel or symbols)"},
        {__LINE__, {"--graphics="}, "bad value '' for --graphics (auto, sixel or symbols)"},
        {__LINE__, {"--screens"}, "option '--screens' needs a value"},
        {__LINE__, {"--screens="}, "option '--screens' needs a directory"},
        {__LINE__, {"--scale", "0"}, "bad value '0' for --scale (a whole number from 1 to 16)"},
        {__LINE__, {"--scale=17"}, "bad value '17' for --scale (a whole number from 1 to 16)"},
        {__LINE__, {"--scale=2x"}, "bad value '2x' for --scale (a whole number from 1 to 16)"},
        {__LINE__, {"--scale=-1"}, "bad value '-1' for --scale (a whole number from 1 to 16)"},
        {__LINE__, {"--scale="}, "bad value '' for --scale (a whole number from 1 to 16)"},
        {__LINE__,
         {"--scale=99999999999"},
         "bad value '99999999999' for --scale (a whole number from 1 to 16)"},
        {__LINE__, {"--bogus", "--help"}, "unknown option '--bogus'"},
        // A flag given a value, as CLI11 refuses it.
        {__LINE__, {"--teletype=yes"}, "unknown option '--teletype=yes'"},
        {__LINE__, {"--version=1"}, "unknown option '--version=1'"},
        // The first fault on the line is the one told, an unknown word included.
        {__LINE__,
         {"--scale=0", "--bogus"},
         "bad value '0' for --scale (a whole number from 1 to 16)"},
        {__LINE__, {"--bogus", "--scale=0"}, "unknown option '--bogus'"},
        {__LINE__, {"--scale=2", "file", "--version"}, "unexpected argument 'file'"},
        // An empty value after "=" is that value: the next word is not taken for it.
        {__LINE__, {"--screens=", "--teletype"}, "option '--screens' needs a directory"},
        {__LINE__, {"--", "x"}, "unexpected argument 'x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLine got = parse(c.args);
        EXPECT_EQ(got.action, CommandAction::usageError);
        EXPECT_EQ(got.error, c.error);
        const std::string line = usageErrorLine(got.error);
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    }
    EXPECT_EQ(usageErrorLine("unknown option '--bogus'"),
              "mivok: unknown option '--bogus' (try 'mivok --help')\n");
}

TEST(CommandLine, HelpNamesEveryOption) {
    const std::string help = helpText();
    for (const char* name :
         {"--graphics", "--teletype", "--screens", "--scale", "--help", "--version", "130",
          "mivok design", "mivok analyze", "see mivok design --help", "analyse"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(help.find(name), std::string::npos);
    }
    EXPECT_EQ(versionText().rfind("mivok ", 0), 0u);
    EXPECT_EQ(versionText().back(), '\n');
}

}  // namespace
}  // namespace mivok::frontend
