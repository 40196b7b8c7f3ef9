#include "frontend/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <vector>

#ifndef MIVOK_VERSION
#define MIVOK_VERSION "unknown"
#endif

namespace mivok::frontend {

namespace {

bool parseScale(std::string_view text, int* scale) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc{} || end != last || text.empty()) {
        return false;
    }
    if (value < minSnapshotScale || value > maxSnapshotScale) {
        return false;
    }
    *scale = value;
    return true;
}

bool parseGraphics(std::string_view text, GraphicsChoice* choice) {
    if (text == "auto") {
        *choice = GraphicsChoice::automatic;
    } else if (text == "sixel") {
        *choice = GraphicsChoice::sixel;
    } else if (text == "symbols") {
        *choice = GraphicsChoice::symbols;
    } else {
        return false;
    }
    return true;
}

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// A value that cannot be used, said in the program's words; thrown from an option's callback,
// which runs as soon as the option is read, so the first fault on the line is the one told.
CLI::ValidationError badValue(std::string error) { return CLI::ValidationError(std::move(error)); }

// The dialogue's own options. Every option acts where it stands on the line: --help and
// --version end the parsing at once, so that what follows them is not looked at.
void addOptions(CLI::App& app, Options& options) {
    app.set_help_flag();  // --help is one of the flags below, acting where it stands
    app.add_option_function<std::string>("--graphics", [&options](const std::string& value) {
        if (!parseGraphics(value, &options.graphics)) {
            throw badValue("bad value " + inQuotes(value) +
                           " for --graphics (auto, sixel or symbols)");
        }
    });
    app.add_flag("--teletype", options.teletype);
    app.add_option_function<std::string>("--screens", [&options](const std::string& value) {
        if (value.empty()) {
            throw badValue("option '--screens' needs a directory");
        }
        options.screensDir = value;
    });
    app.add_flag("--screens-overwrite", options.screensOverwrite);
    app.add_option_function<std::string>("--scale", [&options](const std::string& value) {
        if (!parseScale(value, &options.scale)) {
            throw badValue("bad value " + inQuotes(value) + " for --scale (a whole number from " +
                           std::to_string(minSnapshotScale) + " to " +
                           std::to_string(maxSnapshotScale) + ")");
        }
    });
    app.add_flag_callback("-h,--help", [] { throw CLI::CallForHelp(); });
    app.add_flag_callback("--version", [] { throw CLI::CallForVersion(); });
    for (CLI::Option* option : app.get_options()) {
        option->trigger_on_parse();
        if (option->get_items_expected_max() == 0) {
            option->disable_flag_override();  // a flag takes no value: --teletype=no is refused
        }
    }
}

bool takesValue(const CLI::App& app, std::string_view name) {
    const CLI::Option* option = app.get_option_no_throw(std::string(name));
    return option != nullptr && option->get_items_expected_max() != 0;
}

// The words as CLI11 reads them, last first. "--screens=" gives --screens an empty value, which
// is then refused as such, rather than taking the next word for its value.
std::vector<std::string> wordsFor(const CLI::App& app, std::span<const std::string_view> args) {
    std::vector<std::string> words;
    for (const std::string_view arg : args) {
        if (arg.starts_with("--") && arg.size() > 3 && arg.find('=') == arg.size() - 1 &&
            takesValue(app, arg.substr(0, arg.size() - 1))) {
            words.emplace_back(arg.substr(0, arg.size() - 1));
            words.emplace_back();
        } else {
            words.emplace_back(arg);
        }
    }
    return {words.rbegin(), words.rend()};
}

// The first word that no option took: an option that does not exist or an argument where none
// is expected.
std::string unexpected(const std::string& word) {
    if (word.starts_with("-") && word != "-") {
        return "unknown option " + inQuotes(word);
    }
    return "unexpected argument " + inQuotes(word);
}

// A word that CLI11 could not take: a flag given a value, or an option without its value.
std::string mismatch(const CLI::App& app, const std::string& word, const CLI::ParseError& e) {
    const std::string name = word.substr(0, word.find('='));
    if (app.get_option_no_throw(name) == nullptr) {
        return e.what();
    }
    if (name != word) {
        return "unknown option " + inQuotes(word);
    }
    return "option " + inQuotes(name) + " needs a value";
}

// What CLI11 says in several lines, in one.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
    CommandLine result;
    CLI::App app{"", "mivok"};
    addOptions(app, result.options);
    const std::vector<std::string> all = wordsFor(app, args);
    std::vector<std::string> words = all;
    std::string error;
    try {
        app.parse(words);
        return result;
    } catch (const CLI::CallForHelp&) {
        result.action = CommandAction::help;
    } catch (const CLI::CallForVersion&) {
        result.action = CommandAction::version;
    } catch (const CLI::ValidationError& e) {
        error = e.what();
    } catch (const CLI::ArgumentMismatch& e) {
        // CLI11 throws it for the word it read last.
        error = words.size() < all.size() ? mismatch(app, all[words.size()], e) : e.what();
    } catch (const CLI::ExtrasError&) {
        // Told below: the words that no option took are the app's remaining ones.
    } catch (const CLI::ParseError& e) {
        error = e.what();
    }
    // A word that no option took before the stop is the first fault; "--" itself only marks
    // the end of the options.
    for (const std::string& word : app.remaining()) {
        if (word != "--") {
            error = unexpected(word);
            break;
        }
    }
    if (!error.empty()) {
        result.action = CommandAction::usageError;
        result.error = oneLine(std::move(error));
    }
    return result;
}

std::string helpText() {
    return "Usage: mivok [OPTION]...\n"
           "  or:  mivok design (--load Z | --load-file FILE) [OPTION]...\n"
           "  or:  mivok analyze --circuit N --line ZO,BO --mode MODE [OPTION]...\n"
           "Design and analyse simple transmission-line impedance transformers.\n"
           "\n"
           "Without a subcommand mivok runs the dialogue. In a terminal the text and graphics\n"
           "screens are shown full screen; behind a pipe the dialogue is a plain line-by-line\n"
           "stream that a script can drive.\n"
           "\n"
           "  --graphics=MODE  show the graphics screen as auto (detect), sixel or symbols\n"
           "  --teletype       use the plain line-by-line stream even on a terminal\n"
           "  --screens DIR    save each screen shown at a prompt in DIR as PNG and text\n"
           "  --screens-overwrite\n"
           "                   replace the snapshot files an earlier run listed in DIR\n"
           "  --scale N        pixel scale of the saved PNG images, 1 to 16 (default 1)\n"
           "  -h, --help       show this help and exit\n"
           "      --version    show the version and exit\n"
           "\n"
           "Subcommands, for one computation with numbers in and out (text, --json, --csv):\n"
           "  design           the designs of circuits 10, 21, 22, 31 and 32 for a load,\n"
           "                   also from a 1-port Touchstone file (see mivok design --help)\n"
           "  analyze          one transformer of the catalogue: input, load, source or\n"
           "                   S-parameters; also analyse (see mivok analyze --help)\n"
           "\n"
           "Exit status: 0 after the stop or the error report, 1 when the output or a\n"
           "snapshot cannot be written, 2 for a usage error, 130 after the interrupt key.\n";
}

std::string versionText() { return std::string("mivok ") + MIVOK_VERSION + "\n"; }

std::string usageErrorLine(std::string_view error) {
    return "mivok: " + std::string(error) + " (try 'mivok --help')\n";
}

}  // namespace mivok::frontend
