#pragma once
// The help of the subcommands for people: the options in groups (load and input, circuits, band,
// files, output), each with its value and its description from the option itself, wrapped to the
// width of the terminal (80 columns behind a pipe).

#include <cstddef>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace mivok::commands {

// The columns help is wrapped to: the terminal's on standard output, else 80.
std::size_t helpWidth();

// The help of subcommand `command` ("design" or "analyze"), wrapped to `width` columns.
std::string subcommandHelp(const CLI::App& command, std::size_t width);

// `text` in lines of at most `width` columns, broken at blanks; each line after the first (and
// the first when `indent` is ahead of where it starts) begins with `indent` blanks.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width);

}  // namespace mivok::commands
