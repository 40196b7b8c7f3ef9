#include "commands/run_program.h"

#ifndef MIVOK_EXE
#error "MIVOK_EXE names the program under test"
#endif

namespace mivok::testing {

ProgramRun runProgram(const std::vector<std::string>& args, const std::string& input) {
    return support::runProcess(MIVOK_EXE, args, input);
}

}  // namespace mivok::testing
