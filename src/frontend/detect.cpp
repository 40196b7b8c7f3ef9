/*
 * Decides between the teletype stream and the full screen, sorts the terminal's replies from typed
 * keys, and works out how large the picture can be. ReplyReader takes bytes in pieces of any size,
 * holds an escape sequence until its end and then either stores its values or passes it on as
 * type-ahead. The values it stores fit the functions at the end: the DA1 parameters suit
 * da1HasSixel, the stated cell size suits cellSize, whose result suits sixelScale.
 */
#include "frontend/detect.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <vector>

#include "frontend/escapes.h"
#include "frontend/sixel.h"
#include "video/screen.h"

namespace mivok::frontend {

Environment processEnvironment() {
    Environment env;
    for (const char* name : {"TERM", "NO_COLOR"}) {
        // A variable set to nothing is still entered, as an empty string; chooseFrontEnd treats
        // that like a missing one.
        if (const char* value = std::getenv(name)) {
            env.emplace(name, value);
        }
    }
    return env;
}

FrontEndChoice chooseFrontEnd(const Environment& env, bool stdinIsTty, bool stdoutIsTty,
                              bool foreground, const Options& options) {
    FrontEndChoice choice;
    const auto term = env.find("TERM");
    const bool realTerminal = term != env.end() && !term->second.empty() && term->second != "dumb";
    if (options.teletype || !stdinIsTty || !stdoutIsTty || !realTerminal || !foreground) {
        return choice;
    }
    choice.frontEnd = FrontEnd::fullScreen;
    switch (options.graphics) {
    case GraphicsChoice::automatic: choice.pixels = PixelMode::ask; break;
    case GraphicsChoice::sixel: choice.pixels = PixelMode::sixel; break;
    case GraphicsChoice::symbols: choice.pixels = PixelMode::symbols; break;
    }
    const auto noColor = env.find("NO_COLOR");
    choice.colour = noColor == env.end() || noColor->second.empty();
    return choice;
}

std::string_view terminalQueries() { return escapes::queries; }

namespace {

// The parameters between `prefix` and `final` of a whole sequence, when it has that form.
std::optional<std::string_view> parameters(std::string_view seq, std::string_view prefix,
                                           char final) {
    // The size test keeps the final byte from being counted inside the prefix and the length below
    // from wrapping. "ESC [ ? 63;1;4 c" has 10 bytes: less 3 of prefix and 1 final, 6 remain,
    // "63;1;4".
    if (!seq.starts_with(prefix) || seq.size() <= prefix.size() || seq.back() != final) {
        return std::nullopt;
    }
    return seq.substr(prefix.size(), seq.size() - prefix.size() - 1);
}

// The whole text must be a number: "12x" stops early, and an empty or overflowing one gives an
// error.
bool toInt(std::string_view text, int* value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc{} && end == text.data() + text.size() && !text.empty();
}

constexpr std::size_t maxSequence = 64;  // longer is no reply of ours
constexpr std::size_t maxTypeAhead = 4096;

}  // namespace

void ReplyReader::feed(std::string_view bytes) {
    for (const char c : bytes) {
        // An empty pending_ means no sequence is open; the state lasts between calls, so a reply
        // may arrive split.
        if (pending_.empty()) {
            if (c == '\x1b') {
                pending_.push_back(c);
            } else if (typeAhead_.size() < maxTypeAhead) {
                typeAhead_.push_back(c);
            }
            continue;
        }
        pending_.push_back(c);
        if (pending_.size() == 2) {
            // Only control sequences (ESC [) can be replies; anything else is a typed key.
            if (c != '[') {
                finishSequence();
            }
            // Must skip the test below, since '[' (0x5b) lies in the range of final bytes and
            // would end every sequence here.
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x40 && byte <= 0x7e) || pending_.size() >= maxSequence) {
            finishSequence();
        }
    }
}

void ReplyReader::finishSequence() {
    // A view into pending_, so pending_ is cleared only at the very end, after the values have
    // been copied out.
    const std::string_view seq = pending_;
    if (const auto da1 = parameters(seq, "\x1b[?", 'c')) {
        da1_ = std::string(*da1);
    } else if (const auto size = parameters(seq, "\x1b[6;", 't')) {
        // CSI 6 ; height ; width t: the cell size in pixels.
        const auto semicolon = size->find(';');
        int height = 0;
        int width = 0;
        // "16;8" gives height 16 and width 8. A third value makes the second number fail, and the
        // reply is then dropped without touching an earlier size.
        if (semicolon != std::string_view::npos && toInt(size->substr(0, semicolon), &height) &&
            toInt(size->substr(semicolon + 1), &width) && height > 0 && width > 0) {
            cellHeight_ = height;
            cellWidth_ = width;
        }
    } else if (const auto graphics = parameters(seq, "\x1b[?", 'S')) {
        // XTSMGRAPHICS: item ; status (0: done) ; values.
        std::vector<int> values;
        for (std::string_view rest = *graphics;;) {
            const auto semicolon = rest.find(';');
            int value = 0;
            if (!toInt(rest.substr(0, semicolon), &value)) {
                // With no values neither form below matches, so a malformed reply changes nothing
                // and is not taken for typing.
                values.clear();
                break;
            }
            values.push_back(value);
            if (semicolon == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(semicolon + 1);
        }
        // "1;0;256" gives 256 colour registers; "2;0;800;480" gives a largest image of 800 x 480.
        if (values.size() == 3 && values[0] == 1 && values[1] == 0 && values[2] > 0) {
            colourRegisters_ = values[2];
        } else if (values.size() == 4 && values[0] == 2 && values[1] == 0 && values[2] > 0 &&
                   values[3] > 0) {
            largestImageWidth_ = values[2];
            largestImageHeight_ = values[3];
        }
    } else if (typeAhead_.size() + seq.size() <= maxTypeAhead) {
        typeAhead_.append(seq);
    }
    pending_.clear();
}

bool da1HasSixel(std::string_view parameters) {
    while (true) {
        const auto semicolon = parameters.find(';');
        // Compares whole parameters: "63;1;4" matches at its third, "64;14" not at all.
        if (parameters.substr(0, semicolon) == "4") {
            return true;
        }
        if (semicolon == std::string_view::npos) {
            return false;
        }
        parameters.remove_prefix(semicolon + 1);
    }
}

CellSize cellSize(std::optional<int> statedWidth, std::optional<int> statedHeight, int columns,
                  int rows, int xpixel, int ypixel) {
    if (statedWidth && statedHeight && *statedWidth > 0 && *statedHeight > 0) {
        return {*statedWidth, *statedHeight};
    }
    if (columns > 0 && rows > 0 && xpixel > 0 && ypixel > 0) {
        // Fewer pixels than columns or rows gives 0, which sixelScale answers with 0.
        return {xpixel / columns, ypixel / rows};
    }
    return {};
}

int sixelScale(int cellWidth, int cellHeight, int columns, int rows) {
    if (cellWidth <= 0 || cellHeight <= 0 || columns <= 0 || rows <= 1) {
        return 0;
    }
    // Widened before multiplying, so that large sizes do not overflow an int.
    const long long width = static_cast<long long>(cellWidth) * columns;
    const long long height = static_cast<long long>(cellHeight) * (rows - 1);
    // Cells of 8 x 16 on 80 x 25 give 640 x 384 usable pixels: 640 / 320 is 2 but 384 / 200 is 1,
    // so the scale is 1.
    const long long scale = std::min(width / video::Screen::width, height / video::Screen::height);
    return static_cast<int>(std::min<long long>(scale, maxScale));
}

}  // namespace mivok::frontend
