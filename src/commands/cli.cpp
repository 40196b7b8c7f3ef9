// The command line of the subcommands: CLI11 takes the words apart, the notations turn them into
// the core's values, the same solvers and analysis code as the dialogue's compute. Every input
// is checked and every file written before the output starts, which then streams.

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/files.h"
#include "commands/help.h"
#include "commands/notation.h"
#include "commands/report.h"
#include "commands/stream.h"
#include "commands/subcommands.h"
#include "commands/terminal_plot.h"
#include "commands/usage.h"
#include "frontend/options.h"
#include "frontend/teletype.h"
#include "plot/text.h"

namespace mivok::commands {

namespace {

constexpr int exitOutputFailed = 1;
constexpr int exitUsage = 2;

// Options that take a value: a value that begins with "-" (-j25, -10,45) is joined to its
// option, so that it is not taken for an option of its own.
std::vector<std::string> joinedArguments(int argc, char** argv, const CLI::App& app) {
    std::set<std::string> valueOptions;
    for (const CLI::App* command : app.get_subcommands({})) {
        for (const CLI::Option* option : command->get_options()) {
            if (option->get_expected_min() > 0 && !option->get_lnames().empty()) {
                valueOptions.insert("--" + option->get_lnames().front());
            }
        }
    }
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (valueOptions.count(arg) != 0 && i + 1 < argc && argv[i + 1][0] == '-' &&
            argv[i + 1][1] != '-' && argv[i + 1][1] != '\0') {
            args.push_back(arg + "=" + argv[i + 1]);
            ++i;
        } else {
            args.push_back(arg);
        }
    }
    return args;
}

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// A reader that went away (`mivok design ... | head -1`) wants no more: nothing is said then.
int outputFailed(int errorNumber) {
    if (errorNumber == EPIPE) {
        return exitOutputFailed;
    }
    const std::string line =
        std::string("mivok: cannot write the output: ") + std::strerror(errorNumber) + "\n";
    (void)frontend::writeAll(STDERR_FILENO, line);
    return exitOutputFailed;
}

int writeOut(const std::string& text) {
    return frontend::writeAll(STDOUT_FILENO, text) ? 0 : outputFailed(errno);
}

// The command's output, streamed: a write that fails midway leaves what was written. 0, or the
// error number of the failed write.
int writeResult(const Result& result) {
    OutputStream out(STDOUT_FILENO);
    const bool written = result.design ? writeDesignOutput(*result.design, result.form, out)
                                       : writeAnalysisOutput(*result.analysis, result.form, out);
    return written ? 0 : (out.errorNumber() != 0 ? out.errorNumber() : EIO);
}

// A usage error of subcommand `command`, in the top level's form with the subcommand named.
int usageError(std::string_view command, const std::string& line) {
    const std::string name(command);
    (void)frontend::writeAll(
        STDERR_FILENO, "mivok: " + name + ": " + line + " (try 'mivok " + name + " --help')\n");
    return exitUsage;
}

// The files of a run, then its output: the status of the run.
int writeCommandOutput(const Result& result) {
    std::string error;
    // Every file is in place before the output starts (a set that cannot be written stops the
    // run before it), so a reader that goes away leaves no file staged.
    if (!writeFiles(result.files, error)) {
        if (result.plotted) {
            plot::releaseFontCaches();
        }
        (void)frontend::writeAll(STDERR_FILENO, "mivok: " + error + "\n");
        return exitOutputFailed;
    }
    if (!result.notes.empty()) {
        (void)frontend::writeAll(STDERR_FILENO, result.notes);
    }
    const int writeError = writeResult(result);
    int status = writeError == 0 ? 0 : outputFailed(writeError);
    if (status == 0 && !result.terminalPlot.empty()) {
        status = writeOut(terminalPicture(result.terminalPlot, result.referenceOhm));
    }
    if (result.plotted) {
        plot::releaseFontCaches();
    }
    return status;
}

// mivok help [SUBCOMMAND]: the program's help, or the subcommand's.
int helpCommand(int argc, char** argv, CLI::App& app) {
    if (argc == 2) {
        return writeOut(frontend::helpText());
    }
    const std::string_view word = argv[2];
    if (argc > 3 || word == "help" || !isSubcommand(word)) {
        const auto meant = nearestSubcommand(word);
        (void)frontend::writeAll(
            STDERR_FILENO,
            frontend::usageErrorLine("help: " + inQuotes(argc > 3 ? argv[3] : word) +
                                     (argc > 3 ? " is not expected" : " is not a subcommand") +
                                     (meant && argc == 3 ? ": did you mean '" + *meant + "'?"
                                                         : ", expected design or analyze")));
        return exitUsage;
    }
    return writeOut(subcommandHelp(*app.get_subcommand(argv[2]), helpWidth()));
}

}  // namespace

bool isSubcommand(std::string_view word) {
    return word == "design" || word == "analyze" || word == "analyse" || word == "help";
}

std::optional<std::string> nearestSubcommand(std::string_view word) {
    // An option is the dialogue's; a word with a control character is no slip of the fingers.
    if (word.starts_with("-") || std::any_of(word.begin(), word.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        })) {
        return std::nullopt;
    }
    return nearestWord(word, {"design", "analyze"});
}

int run(int argc, char** argv) {
    CLI::App app{"Design and analysis of simple transmission-line impedance transformers.",
                 "mivok"};
    app.require_subcommand(1);
    app.footer(
        "Without a subcommand mivok runs the dialogue. Values that begin with '-' may also be "
        "written --load=-j25.");

    DesignOptions design;
    CLI::App* designCommand = addDesignCommand(app, design);
    AnalyzeOptions analyze;
    addAnalyzeCommand(app, analyze);

    if (std::string_view(argv[1]) == "help") {
        return helpCommand(argc, argv, app);
    }
    CLI::App* command = app.get_subcommand(argv[1]);
    // A subcommand's --help or --version right after it is answered without parsing (which
    // would throw to report them: the costliest part of such a run).
    if (argc > 2) {
        const std::string_view word = argv[2];
        if (word == "--help" || word == "-h") {
            return writeOut(subcommandHelp(*command, helpWidth()));
        }
        if (word == "--version") {
            return writeOut(frontend::versionText());
        }
    }
    std::vector<std::string> args = joinedArguments(argc, argv, app);
    const std::string fault =
        wordsFault(*app.get_subcommand(argv[1]), std::span<const std::string>(args).subspan(1));
    if (!fault.empty()) {
        return usageError(argv[1], fault);
    }
    std::reverse(args.begin(), args.end());
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        return writeOut(subcommandHelp(*command, helpWidth()));
    } catch (const CLI::CallForVersion& e) {
        return writeOut(e.what());
    } catch (const CLI::CallForAllHelp&) {
        return writeOut(app.help("", CLI::AppFormatMode::All));
    } catch (const CLI::ParseError& e) {
        return usageError(argv[1], oneLine(e.what()));
    }
    const Result result =
        designCommand->parsed() ? runDesignCommand(design) : runAnalyzeCommand(analyze);
    if (result.failure) {
        return usageError(argv[1], result.failure->line);
    }
    return writeCommandOutput(result);
}

}  // namespace mivok::commands
