#include "frontend/options.h"

#include <charconv>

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

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
    CommandLine result;
    const auto fail = [&](std::string error) {
        result.action = CommandAction::usageError;
        result.error = std::move(error);
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.action = CommandAction::help;
            return result;
        }
        if (arg == "--version") {
            result.action = CommandAction::version;
            return result;
        }
        if (arg == "--teletype") {
            result.options.teletype = true;
            continue;
        }
        if (arg == "--screens-overwrite") {
            result.options.screensOverwrite = true;
            continue;
        }
        // Options with a value take it after "=" or as the next argument.
        std::string_view name = arg;
        std::string_view value;
        bool hasValue = false;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        if (name != "--graphics" && name != "--screens" && name != "--scale") {
            if (arg.starts_with("-") && arg != "-") {
                return fail("unknown option " + quoted(arg));
            }
            return fail("unexpected argument " + quoted(arg));
        }
        if (!hasValue) {
            if (i + 1 == args.size()) {
                return fail("option " + quoted(name) + " needs a value");
            }
            value = args[++i];
        }
        if (name == "--graphics") {
            if (!parseGraphics(value, &result.options.graphics)) {
                return fail("bad value " + quoted(value) +
                            " for --graphics (auto, sixel or symbols)");
            }
        } else if (name == "--screens") {
            if (value.empty()) {
                return fail("option '--screens' needs a directory");
            }
            result.options.screensDir = std::string(value);
        } else if (!parseScale(value, &result.options.scale)) {
            return fail("bad value " + quoted(value) + " for --scale (a whole number from " +
                        std::to_string(minSnapshotScale) + " to " +
                        std::to_string(maxSnapshotScale) + ")");
        }
    }
    return result;
}

std::string helpText() {
    return "Usage: mivok [OPTION]...\n"
           "Design and analyse simple transmission-line impedance transformers.\n"
           "\n"
           "In a terminal the text and graphics screens are shown full screen; behind a pipe\n"
           "the dialogue is a plain line-by-line stream that a script can drive.\n"
           "\n"
           "  --graphics=MODE  show the graphics screen as auto (detect), sixel or symbols\n"
           "  --teletype       use the plain line-by-line stream even on a terminal\n"
           "  --screens DIR    save each screen shown at a prompt in DIR as PNG and text\n"
           "  --screens-overwrite\n"
           "                   replace the numbered snapshot files already in DIR\n"
           "  --scale N        pixel scale of the saved PNG images, 1 to 16 (default 1)\n"
           "  -h, --help       show this help and exit\n"
           "      --version    show the version and exit\n"
           "\n"
           "Exit status: 0 after the stop or the error report, 1 when the output or a\n"
           "snapshot cannot be written, 2 for a usage error, 130 after the interrupt key.\n";
}

std::string versionText() { return std::string("mivok ") + MIVOK_VERSION + "\n"; }

std::string usageErrorLine(std::string_view error) {
    return "mivok: " + std::string(error) + " (try 'mivok --help')\n";
}

}  // namespace mivok::frontend
