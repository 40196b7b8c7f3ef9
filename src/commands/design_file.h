#pragma once
// A design from the JSON of `mivok design --json` as the options of `mivok analyze`: its
// transformer, its load and its frequency, so that it is analysed or swept without retyping.

#include <string>

#include "commands/subcommands.h"

namespace mivok::commands {

// Fills the transformer (--circuit, --line, --stub), the load (--load, --load-format) where
// none is given, --mode input where none is given and --freq where none is given, from design
// `o.pick` (1-based, in the table's order: by rank when the run had a sweep) of the JSON in
// `o.design` ("-": standard input). False with `error` set.
bool readDesignFile(AnalyzeOptions& o, std::string& error);

}  // namespace mivok::commands
