// The program: reads the command line, chooses how the screen reaches the person (a plain
// teletype stream behind a pipe, the full-screen terminal otherwise) and runs the dialogue.

#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "dialogue/dialogue.h"
#include "frontend/options.h"
#include "frontend/teletype.h"
#include "model/design_state.h"
#include "video/screen.h"

namespace {

using namespace mivok;

constexpr int exitOutputFailed = 1;
constexpr int exitUsage = 2;

void report(std::string_view message) {
    // Nothing more can be done when standard error itself cannot be written.
    (void)frontend::writeAll(STDERR_FILENO, message);
}

int runTeletype(video::Screen& screen, model::DesignState& state) {
    frontend::TeletypeOutput output(STDOUT_FILENO);
    frontend::FdLineSource source(STDIN_FILENO, &output);
    console::Console console(screen, source, &output);
    const int status = dialogue::runDialogue(console, screen, state);
    if (!output.flush()) {
        report(std::string("mivok: cannot write the output: ") +
               std::strerror(output.errorNumber()) + "\n");
        return exitOutputFailed;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const frontend::CommandLine commandLine = frontend::parseCommandLine(args);
    switch (commandLine.action) {
    case frontend::CommandAction::help:
        return frontend::writeAll(STDOUT_FILENO, frontend::helpText()) ? 0 : exitOutputFailed;
    case frontend::CommandAction::version:
        return frontend::writeAll(STDOUT_FILENO, frontend::versionText()) ? 0 : exitOutputFailed;
    case frontend::CommandAction::usageError:
        report(frontend::usageErrorLine(commandLine.error));
        return exitUsage;
    case frontend::CommandAction::run:
        break;
    }

    video::Screen screen;
    model::DesignState state;
    return runTeletype(screen, state);
}
