#pragma once
// The words of a subcommand's command line checked before they are parsed, so that each fault is
// told in one line of the program's own: an option that does not exist (with the nearest one),
// an option without its value, a flag given one, a required option left out, two options that
// exclude each other; and the nearest subcommand to a misspelt one.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace mivok::commands {

// The number of edits (a letter inserted, removed, changed, or two neighbours swapped) that
// turn `a` into `b`.
std::size_t editDistance(std::string_view a, std::string_view b);

// The candidate nearest to `word` when it is near enough to be a slip of the fingers.
std::optional<std::string> nearestWord(std::string_view word,
                                       const std::vector<std::string>& candidates);

// The first fault of `words` (the subcommand's, after its name) for `command`, in one line
// without "mivok: "; empty when CLI11 may take them.
std::string wordsFault(const CLI::App& command, std::span<const std::string> words);

}  // namespace mivok::commands
