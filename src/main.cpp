// The program: reads the command line, chooses how the screen reaches the person (a plain
// teletype stream behind a pipe, the full-screen terminal otherwise) and runs the dialogue.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "console/console.h"
#include "dialogue/dialogue.h"
#include "files/files.h"
#include "frontend/detect.h"
#include "frontend/options.h"
#include "frontend/snapshot.h"
#include "frontend/teletype.h"
#include "frontend/terminal.h"
#include "frontend/transcript.h"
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

// A subcommand. One that needs more memory than the process may have (a sweep or a load of a
// million points with files for each design, under a memory limit) ends with one line, after its
// staged files have been removed, rather than aborting.
int runCommand(int argc, char** argv) {
    try {
        return commands::run(argc, argv);
    } catch (const std::bad_alloc&) {
        report(
            "mivok: out of memory: the run needs more than this process may have, expected "
            "fewer points or fewer files\n");
        return exitOutputFailed;
    }
}

// Writes help or the version to standard output: 0, or the line that says why it could not.
int writeAnswer(const std::string& text) {
    if (frontend::writeAll(STDOUT_FILENO, text)) {
        return 0;
    }
    report(frontend::outputFailedLine(errno));
    return exitOutputFailed;
}

// Locks the snapshot folder for the run (made first when missing); false with `error` set when
// another run holds it. A folder that cannot be made or opened is left to prepareSnapshotDir,
// which says why.
bool lockScreens(files::FolderLock& lock, const std::string& dir, std::string& error) {
    (void)mkdir(dir.c_str(), 0777);
    bool busy = false;
    files::FileError failure;
    if (lock.lock(dir, false, busy, failure) || !busy) {
        return true;
    }
    error = dir + " is in use by another run that saves its screens there";
    return false;
}

// The line source of the run: the front end's own, wrapped for snapshots when asked for.
class RunSource {
public:
    RunSource(console::LineSource& inner, const frontend::Options& options) : inner_(inner) {
        if (!options.screensDir.empty()) {
            snapshots_.emplace(inner, options.screensDir, options.scale);
        }
    }
    console::LineSource& get() { return snapshots_ ? *snapshots_ : inner_; }
    // The run's status, with screens that could not be saved told and counted as a failure; the
    // dialogue itself went on without them.
    int finalStatus(int status) const {
        if (!snapshots_ || snapshots_->lost() == 0) {
            return status;
        }
        report("mivok: --screens: the last " + std::to_string(snapshots_->lost()) +
               " screens were not saved: " + snapshots_->error() + "\n");
        return status != 0 ? status : exitOutputFailed;
    }

private:
    console::LineSource& inner_;
    std::optional<frontend::SnapshotSource> snapshots_;
};

int runTeletype(video::Screen& screen, model::DesignState& state,
                const frontend::Options& options) {
    // On a terminal that echoes, the typed answers are on the screen already.
    frontend::TeletypeOutput output(STDOUT_FILENO,
                                    !frontend::terminalEchoes(STDIN_FILENO, STDOUT_FILENO));
    frontend::FdLineSource lines(STDIN_FILENO, &output);
    RunSource source(lines, options);
    console::Console console(screen, source.get(), &output);
    const int status = source.finalStatus(dialogue::runDialogue(console, screen, state));
    if (!output.flush()) {
        report(frontend::outputFailedLine(output.errorNumber()));
        return exitOutputFailed;
    }
    return status;
}

int runFullScreen(frontend::TerminalFrontEnd& terminal, video::Screen& screen,
                  model::DesignState& state, const frontend::Options& options) {
    frontend::TranscriptTail transcript;
    RunSource source(terminal, options);
    console::Console console(screen, source.get(), &transcript);
    const int status = dialogue::runDialogue(console, screen, state);
    // How the run ended stays in sight on the normal screen.
    terminal.finish(transcript.lastLines());
    if (terminal.writeFailed()) {
        report(frontend::outputFailedLine(terminal.writeErrno()));
        return exitOutputFailed;
    }
    return source.finalStatus(status);
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away (`mivok | head`) is an output that cannot be written: the write
    // reports it and the program ends with its own status rather than dying of the signal.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc > 1 && commands::isSubcommand(argv[1])) {
        return runCommand(argc, argv);
    }
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const frontend::CommandLine commandLine = frontend::parseCommandLine(args);
    switch (commandLine.action) {
    case frontend::CommandAction::help: return writeAnswer(frontend::helpText());
    case frontend::CommandAction::version: return writeAnswer(frontend::versionText());
    case frontend::CommandAction::usageError:
        report(frontend::usageErrorLine(commandLine.error));
        return exitUsage;
    case frontend::CommandAction::run: break;
    }
    const frontend::Options& options = commandLine.options;

    // A snapshot folder that cannot be used is found out before anything is shown.
    // Two runs never save their screens into one folder at once: the second is refused.
    files::FolderLock screensLock;
    if (!options.screensDir.empty()) {
        std::string error;
        std::string notice;
        if (!lockScreens(screensLock, options.screensDir, error) ||
            !frontend::prepareSnapshotDir(options.screensDir, options.screensOverwrite, &error,
                                          &notice)) {
            report("mivok: --screens: " + error + "\n");
            return exitUsage;
        }
        if (!notice.empty()) {
            report("mivok: --screens: " + notice + "\n");
        }
    }

    video::Screen screen;
    model::DesignState state;
    const bool foreground = isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
    const frontend::FrontEndChoice choice =
        frontend::chooseFrontEnd(frontend::processEnvironment(), isatty(STDIN_FILENO),
                                 isatty(STDOUT_FILENO), foreground, options);
    switch (choice.frontEnd) {
    case frontend::FrontEnd::fullScreen: {
        frontend::TerminalFrontEnd terminal(STDIN_FILENO, STDOUT_FILENO, choice);
        std::string error;
        if (terminal.start(&error)) {
            return runFullScreen(terminal, screen, state, options);
        }
        // A terminal that cannot be set up still serves as a plain stream.
        break;
    }
    case frontend::FrontEnd::teletype: break;
    }
    return runTeletype(screen, state, options);
}
