#pragma once
// Runs the built program as a whole process: arguments, a standard input, and its standard
// output, standard error and exit status kept apart.

#include <string>
#include <vector>

namespace mivok::testing {

struct ProgramRun {
    std::string out;
    std::string err;
    int exitStatus = -1;  // -1: the program did not exit normally
};

// Runs MIVOK_EXE with `args` in a plain environment (TERM=dumb, so that the dialogue takes its
// teletype stream), `input` on its standard input.
ProgramRun runProgram(const std::vector<std::string>& args, const std::string& input = "");

}  // namespace mivok::testing
