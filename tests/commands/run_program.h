#pragma once
// Runs the built program as a whole process: arguments, a standard input, and its standard
// output, standard error and exit status kept apart.

#include <cmath>
#include <string>
#include <vector>

#include "support/process.h"

namespace mivok::testing {

using ProgramRun = support::ProcessRun;

// Runs MIVOK_EXE with `args` (see support::runProcess), `input` on its standard input.
ProgramRun runProgram(const std::vector<std::string>& args, const std::string& input = "");

// The line of a usage error of subcommand `command` ("design"), as standard error shows it.
inline std::string usageLine(const std::string& command, const std::string& line) {
    return "mivok: " + command + ": " + line + " (try 'mivok " + command + " --help')\n";
}

// A value as the dialogue's Fw.d field shows it (d = 1 or 2): the float rounded half up on its
// exact decimal value.
inline double roundedAsShown(double value, int decimals) {
    const long double scale = decimals == 1 ? 10 : 100;
    const auto f = static_cast<long double>(static_cast<float>(value));
    return static_cast<double>(std::floor(f * scale + 0.5L) / scale);
}

}  // namespace mivok::testing
