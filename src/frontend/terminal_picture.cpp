#include "frontend/terminal_picture.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>

#include "frontend/detect.h"
#include "frontend/escapes.h"
#include "frontend/renderer.h"
#include "frontend/sixel.h"
#include "frontend/teletype.h"

namespace mivok::frontend {

namespace {

constexpr int largestSide = 8192;  // pixels of a picture, either way
constexpr int captionGap = 1;      // the row after the caption (the shell's prompt)
constexpr int fewestPictureRows = 3;

// The terminal's sixteen colours as xterm shows them by default.
constexpr std::array<Rgb, 16> terminalColours{{
    {0x00, 0x00, 0x00},
    {0xcd, 0x00, 0x00},
    {0x00, 0xcd, 0x00},
    {0xcd, 0xcd, 0x00},
    {0x00, 0x00, 0xee},
    {0xcd, 0x00, 0xcd},
    {0x00, 0xcd, 0xcd},
    {0xe5, 0xe5, 0xe5},
    {0x7f, 0x7f, 0x7f},
    {0xff, 0x00, 0x00},
    {0x00, 0xff, 0x00},
    {0xff, 0xff, 0x00},
    {0x5c, 0x5c, 0xff},
    {0xff, 0x00, 0xff},
    {0x00, 0xff, 0xff},
    {0xff, 0xff, 0xff},
}};

long distance(Rgb a, Rgb b) {
    const long dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The SGR foreground of the terminal colour nearest to `c`, black left out (it would not show
// on the black background).
int sgrNearest(Rgb c) {
    std::size_t best = 1;
    for (std::size_t k = 2; k < terminalColours.size(); ++k) {
        if (distance(c, terminalColours[k]) < distance(c, terminalColours[best])) {
            best = k;
        }
    }
    return best < 8 ? 30 + static_cast<int>(best) : 90 + static_cast<int>(best - 8);
}

// A dim colour (as a dark grid is drawn) shows only where nothing brighter is near it.
bool dim(Rgb c) { return std::max({c.r, c.g, c.b}) < 0x60; }

Rgb pixelAt(const RgbaImage& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)) *
                           4;
    if (at + 4 > image.rgba.size() || image.rgba[at + 3] < 128) {
        return {0, 0, 0};
    }
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
}

// Asks the terminal for its cell size and device attributes, with a deadline.
ReplyReader askTerminal() {
    ReplyReader reader;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        return reader;
    }
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // the reply is neither shown nor cooked
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        return reader;
    }
    // The graphics attributes first: DA1, last, closes the exchange.
    const std::string queries = "\x1b[?1;1;0S\x1b[?2;1;0S" + std::string(terminalQueries());
    if (writeAll(STDOUT_FILENO, queries)) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (!reader.complete()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd in{STDIN_FILENO, POLLIN, 0};
            if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            char bytes[256];
            const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
            if (n <= 0) {
                break;
            }
            reader.feed(std::string_view(bytes, static_cast<std::size_t>(n)));
        }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return reader;
}

// The terminal columns a text takes (a UTF-8 sequence is one).
int columnsOf(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0U) != 0x80U;
    }));
}

// `text` broken at its blanks into pieces of at most `columns` (a word longer than that stays
// whole).
std::vector<std::string> brokenAtBlanks(const std::string& text, int columns) {
    std::vector<std::string> pieces;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t blank = text.find(' ', at);
        const std::size_t end = blank == std::string::npos ? text.size() : blank;
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && columnsOf(line) + 1 + columnsOf(word) > columns) {
            pieces.push_back(line);
            line.clear();
        }
        line += line.empty() ? word : " " + word;
        at = end + 1;
    }
    if (!line.empty() || pieces.empty()) {
        pieces.push_back(line);
    }
    return pieces;
}

// One caption line as terminal rows: (text shown, columns) pairs.
std::vector<std::string> rowsOf(const CaptionLine& line, int columns, bool colour) {
    std::vector<std::string> rows;
    std::string row;
    int used = 0;
    for (const CaptionItem& item : line) {
        std::string mark;
        int markColumns = 0;
        if (item.mark) {
            const char* glyph = item.dot ? "o" : "-";
            mark = colour ? escapes::colours(sgrNearest(*item.mark), sgrBackground(palette[0])) +
                                glyph + std::string(escapes::attributesOff)
                          : std::string(glyph);
            mark += ' ';
            markColumns = 2;
        }
        const int width = markColumns + columnsOf(item.text);
        const int gap = used > 0 ? 2 : 0;
        if (used > 0 && used + gap + width > columns) {
            rows.push_back(row);
            row.clear();
            used = 0;
        }
        if (used > 0) {
            row += "  ";
            used += 2;
        }
        const std::vector<std::string> pieces =
            brokenAtBlanks(item.text, std::max(columns - used - markColumns, 1));
        row += mark + pieces.front();
        used += markColumns + columnsOf(pieces.front());
        for (std::size_t k = 1; k < pieces.size(); ++k) {
            rows.push_back(row);
            row = pieces[k];
            used = columnsOf(row);
        }
    }
    rows.push_back(row);
    return rows;
}

int captionRowCount(const std::vector<CaptionLine>& caption, int columns) {
    int n = 0;
    for (const CaptionLine& line : caption) {
        n += static_cast<int>(rowsOf(line, columns, false).size());
    }
    return n;
}

}  // namespace

std::string whyNoTerminalPicture() {
    if (isatty(STDOUT_FILENO) != 1) {
        return "standard output is not a terminal";
    }
    const Environment env = processEnvironment();
    const auto term = env.find("TERM");
    if (term == env.end() || term->second.empty() || term->second == "dumb") {
        return "TERM names no terminal that shows pictures";
    }
    return {};
}

PictureTerminal pictureTerminal() {
    PictureTerminal terminal;
    const Environment env = processEnvironment();
    const auto noColor = env.find("NO_COLOR");
    terminal.colour = noColor == env.end() || noColor->second.empty();
    const bool foreground = tcgetpgrp(STDOUT_FILENO) == getpgrp();
    const FrontEndChoice choice = chooseFrontEnd(env, isatty(STDIN_FILENO) == 1,
                                                 isatty(STDOUT_FILENO) == 1, foreground, Options{});
    std::optional<int> statedWidth;
    std::optional<int> statedHeight;
    if (choice.frontEnd == FrontEnd::fullScreen) {
        const ReplyReader reader = askTerminal();
        terminal.sixel = reader.da1() && da1HasSixel(*reader.da1());
        statedWidth = reader.cellWidth();
        statedHeight = reader.cellHeight();
        terminal.registers = reader.colourRegisters().value_or(terminal.registers);
        if (reader.largestImageWidth() && reader.largestImageHeight()) {
            terminal.largestImageWidth = *reader.largestImageWidth();
            terminal.largestImageHeight = *reader.largestImageHeight();
        }
    }
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        terminal.columns = ws.ws_col;
        terminal.rows = ws.ws_row;
    }
    const CellSize cell = cellSize(statedWidth, statedHeight, terminal.columns, terminal.rows,
                                   ws.ws_xpixel, ws.ws_ypixel);
    if (cell.width > 0 && cell.height > 0) {
        terminal.cellWidth = cell.width;
        terminal.cellHeight = cell.height;
    }
    return terminal;
}

PictureRequest pictureRequest(const PictureTerminal& terminal,
                              const std::vector<CaptionLine>& caption) {
    const int columns = std::clamp(terminal.columns, 1, largestSide);
    const int rows =
        std::max(terminal.rows - captionRowCount(caption, columns) - captionGap, fewestPictureRows);
    PictureRequest request;
    if (terminal.sixel) {
        const int widest = std::clamp(terminal.largestImageWidth, 1, largestSide);
        const int highest = std::clamp(terminal.largestImageHeight, 1, largestSide);
        request.width = std::clamp(columns * std::max(terminal.cellWidth, 1), 1, widest);
        request.height =
            std::clamp(std::min(rows, largestSide) * std::max(terminal.cellHeight, 1), 1, highest);
        request.colours = std::clamp(terminal.registers, 2, 256);
        request.labels = true;
    } else {
        request.width = std::min(columns * 2, largestSide);
        request.height = std::min(rows * 4, largestSide);
        request.colours = 16;
        request.labels = false;
    }
    return request;
}

std::string captionRows(const std::vector<CaptionLine>& caption, int columns, bool colour) {
    std::string out;
    for (const CaptionLine& line : caption) {
        for (const std::string& row : rowsOf(line, std::max(columns, 1), colour)) {
            out += row + "\n";
        }
    }
    return out;
}

std::string brailleRows(const RgbaImage& image, bool colour) {
    std::string out;
    const int width = std::clamp(image.width, 0, largestSide);
    const int height = std::clamp(image.height, 0, largestSide);
    const std::string black = escapes::colours(0, sgrBackground(palette[0]));
    for (int top = 0; top < height; top += 4) {
        std::string row = colour ? black : std::string();
        int style = 0;  // the SGR foreground last written in the row
        for (int left = 0; left < width; left += 2) {
            bool dots[4][2] = {};
            std::map<std::uint32_t, int> bright;
            std::map<std::uint32_t, int> faint;
            for (int dy = 0; dy < 4 && top + dy < height; ++dy) {
                for (int dx = 0; dx < 2 && left + dx < width; ++dx) {
                    const Rgb c = pixelAt(image, left + dx, top + dy);
                    if (c == Rgb{0, 0, 0} || (dim(c) && !colour)) {
                        continue;
                    }
                    dots[dy][dx] = true;
                    const std::uint32_t key = static_cast<std::uint32_t>(c.r) << 16 |
                                              static_cast<std::uint32_t>(c.g) << 8 | c.b;
                    ++(dim(c) ? faint : bright)[key];
                }
            }
            const char32_t code = brailleFor(dots);
            if (colour && code != 0x2800) {
                const auto& counts = bright.empty() ? faint : bright;
                const auto most = std::max_element(
                    counts.begin(), counts.end(),
                    [](const auto& a, const auto& b) { return a.second < b.second; });
                const std::uint32_t key = most->first;
                const int sgr = sgrNearest({static_cast<std::uint8_t>(key >> 16),
                                            static_cast<std::uint8_t>(key >> 8),
                                            static_cast<std::uint8_t>(key)});
                if (sgr != style) {
                    row += escapes::colours(sgr, sgrBackground(palette[0]));
                    style = sgr;
                }
            }
            appendUtf8(row, code == 0x2800 ? U' ' : code);
        }
        out += row + (colour ? std::string(escapes::attributesOff) : std::string()) + "\n";
    }
    return out;
}

std::string sixelImage(const RgbaImage& image, int registers) {
    const int width = std::clamp(image.width, 0, largestSide);
    const int height = std::clamp(image.height, 0, largestSide);
    const auto limit = static_cast<std::size_t>(std::clamp(registers, 2, 256));
    std::vector<Rgb> colours;
    std::map<std::uint32_t, std::uint8_t> indexOf;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixelAt(image, x, y);
            const std::uint32_t key =
                static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
            auto found = indexOf.find(key);
            if (found == indexOf.end()) {
                std::size_t index = colours.size();
                if (colours.size() < limit) {
                    colours.push_back(c);
                } else {
                    // No register left: the nearest colour already given one.
                    index = 0;
                    for (std::size_t k = 1; k < colours.size(); ++k) {
                        if (distance(c, colours[k]) < distance(c, colours[index])) {
                            index = k;
                        }
                    }
                }
                found = indexOf.emplace(key, static_cast<std::uint8_t>(index)).first;
            }
            indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)] = found->second;
        }
    }
    return encodeSixel(width, height, indices, colours);
}

std::string terminalPictures(const PictureTerminal& terminal,
                             const std::vector<CaptionedPicture>& pictures) {
    std::string out;
    for (const CaptionedPicture& p : pictures) {
        out += terminal.sixel ? sixelImage(p.image, terminal.registers) + "\n"
                              : brailleRows(p.image, terminal.colour);
        out += captionRows(p.caption, terminal.columns, terminal.colour);
    }
    return out;
}

}  // namespace mivok::frontend
