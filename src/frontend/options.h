#pragma once
// The command line of the program.

#include <span>
#include <string>
#include <string_view>

#include "frontend/sixel.h"

namespace mivok::frontend {

// How the graphics screen is shown in a terminal.
enum class GraphicsChoice {
    automatic,  // sixel when the terminal says it can, else Unicode symbols
    sixel,
    symbols,
};

struct Options {
    GraphicsChoice graphics = GraphicsChoice::automatic;
    bool teletype = false;          // the plain stream even on a terminal
    std::string screensDir;         // empty: no snapshots
    bool screensOverwrite = false;  // earlier snapshot files in screensDir are removed first
    int scale = 1;                  // pixel scale of the PNG snapshots
};

enum class CommandAction { run, help, version, usageError };

struct CommandLine {
    CommandAction action = CommandAction::run;
    Options options;
    std::string error;  // one line, for usageError
};

inline constexpr int minSnapshotScale = 1;
inline constexpr int maxSnapshotScale = maxScale;

// The arguments after the program name, read by CLI11 in order: --help or --version ends the
// parsing (what follows is not looked at); the first fault makes the whole line a usage error,
// told in one line.
CommandLine parseCommandLine(std::span<const std::string_view> args);

// The text of --help and of --version, each ending in a line feed.
std::string helpText();
std::string versionText();
// The usage error as printed on standard error: one line.
std::string usageErrorLine(std::string_view error);

}  // namespace mivok::frontend
