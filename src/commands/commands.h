#pragma once
// The subcommands of the program: `mivok design` and `mivok analyze` (also `analyse`). `mivok`
// without one is the dialogue.

#include <optional>
#include <string>
#include <string_view>

namespace mivok::commands {

// True for the words that start a subcommand: "design", "analyze", "analyse".
bool isSubcommand(std::string_view word);

// The subcommand a misspelt word was meant to be ("desing": "design"), when it is that near.
std::optional<std::string> nearestSubcommand(std::string_view word);

// Runs the subcommand that argv[1] names; returns the exit status: 0 done, 1 the output could
// not be written, 2 bad input (one line on standard error, nothing on standard output).
int run(int argc, char** argv);

}  // namespace mivok::commands
