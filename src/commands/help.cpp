#include "commands/help.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <vector>

#include "commands/response.h"

namespace mivok::commands {

namespace {

struct Group {
    const char* title;
    std::vector<const char*> options;
};

// Where the descriptions begin.
constexpr std::size_t descriptionColumn = 24;

std::vector<Group> groupsOf(std::string_view command) {
    if (command == "design") {
        return {
            {"Load and input",
             {"--load", "--load-format", "--load-file", "--input", "--input-format", "--freq"}},
            {"Circuits", {"--circuits", "--stub-zo", "--line-zo", "--zo-limits", "--vf"}},
            {"Medium", {"--medium", "--feed"}},
            {"Designs for the band",
             {"--optimise", "--band", "--vswr", "--resolution", "--tolerance", "--ripple",
              "--max-length"}},
            {"Band", {"--sweep", "--threads"}},
            {"Files", {"--touchstone", "--spice", "--ref", "--plot", "--paper"}},
            {"Output", {"--json", "--csv", "--digits", "--help", "--version"}},
        };
    }
    return {
        {"Transformer", {"--circuit", "--line", "--stub", "--stub-kind", "--design", "--pick"}},
        {"Medium", {"--medium", "--feed"}},
        {"Computation and terminations",
         {"--mode", "--load", "--load-format", "--measured", "--input-format", "--generator",
          "--generator-format", "--freq"}},
        {"Band", {"--sweep", "--threads"}},
        {"Files", {"--touchstone", "--spice", "--ref", "--plot", "--paper"}},
        {"Output", {"--json", "--csv", "--help", "--version"}},
    };
}

std::string usageOf(std::string_view command) {
    if (command == "design") {
        return "Usage: mivok design (--load Z | --load-file FILE) [OPTION]...\n";
    }
    return "Usage: mivok analyze --circuit N --line ZO,BO --mode MODE [OPTION]...\n"
           "  or:  mivok analyze --design FILE.json [--pick N] [OPTION]...\n";
}

std::string optionEntry(const CLI::Option& option, std::size_t width) {
    const std::string name = "--" + option.get_lnames().front();
    std::string label = "  " + std::string(name == "--help" ? "-h, " : "") + name;
    if (option.get_expected_min() > 0) {
        label += " " + option.get_type_name();
    }
    std::string text = option.get_description();
    if (!option.get_default_str().empty()) {
        text += " (default " + option.get_default_str() + ")";
    }
    if (label.size() + 2 > descriptionColumn) {
        return label + "\n" + std::string(descriptionColumn, ' ') +
               wrapped(text, descriptionColumn, width);
    }
    return label + std::string(descriptionColumn - label.size(), ' ') +
           wrapped(text, descriptionColumn, width);
}

}  // namespace

std::size_t helpWidth() {
    winsize size{};
    if (isatty(STDOUT_FILENO) != 0 && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_col >= 40) {
        return std::min<std::size_t>(size.ws_col, 120);
    }
    return 80;
}

std::string wrapped(std::string_view text, std::size_t indent, std::size_t width) {
    // The first line starts at `indent` too: the caller has filled the columns before it.
    std::string out;
    std::size_t column = indent;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        if (!word.empty()) {
            if (column > indent && column + 1 + word.size() > width) {
                out += "\n" + std::string(indent, ' ');
                column = indent;
            } else if (column > indent) {
                out += ' ';
                ++column;
            }
            out += word;
            column += word.size();
        }
        at = end + 1;
    }
    return out + "\n";
}

std::string subcommandHelp(const CLI::App& command, std::size_t width) {
    const std::string& name = command.get_name();
    std::string out = usageOf(name);
    out += wrapped(command.get_description(), 0, width);
    for (const Group& group : groupsOf(name)) {
        out += "\n" + std::string(group.title) + ":\n";
        for (const char* optionName : group.options) {
            const CLI::Option* option = command.get_option_no_throw(optionName);
            if (option != nullptr) {
                out += optionEntry(*option, width);
            }
        }
    }
    out += "\n" + wrapped(frequencyModelText, 0, width);
    out += "\n" + wrapped(
                      "Values that begin with '-' may also be written --load=-j25. Exit status: 0 "
                      "(also when no circuit has a design), 1 when the output or a file cannot be "
                      "written or the reader of the output went away, 2 for a usage error.",
                      0, width);
    return out;
}

}  // namespace mivok::commands
