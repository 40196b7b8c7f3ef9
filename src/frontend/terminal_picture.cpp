#include "frontend/terminal_picture.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "frontend/escapes.h"
#include "frontend/palette.h"
#include "frontend/renderer.h"
#include "frontend/sixel.h"
#include "frontend/teletype.h"

namespace mivok::frontend {

namespace {

std::int16_t pictureColour(const std::uint8_t* rgba) {
    const int r = rgba[0], g = rgba[1], b = rgba[2];
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    if (rgba[3] < 128 || r + g + b > 3 * 170) {
        return 0;
    }
    if (high - low < 60) {
        return 3;
    }
    return r >= b && r >= g ? 2 : 1;
}

// Asks the terminal for its device attributes, with a deadline, and gives back its settings.
bool terminalShowsSixel(const FrontEndChoice& choice) {
    if (choice.frontEnd != FrontEnd::fullScreen) {
        return false;
    }
    if (choice.pixels != PixelMode::ask) {
        return choice.pixels == PixelMode::sixel;
    }
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        return false;
    }
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // the reply is neither shown nor cooked
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        return false;
    }
    ReplyReader reader;
    if (writeAll(STDOUT_FILENO, "\x1b[c")) {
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
    return reader.da1() && da1HasSixel(*reader.da1());
}

// A cell's colours as the full-screen renderer writes them: the palette's bright colour of its
// pixel value, on the graphics screen's black.
std::string styleSequence(std::uint8_t style) {
    const int foreground = style & 3U;
    return escapes::colours(foreground != 0 ? sgrForeground(palette[foreground]) : 0,
                            (style & blackBackground) != 0 ? sgrBackground(palette[0]) : 0);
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

video::Screen pictureScreen(const RgbaImage& image) {
    video::Screen screen;
    screen.setVideoMode(4);
    screen.setColours(0, 1);
    const auto width = static_cast<std::size_t>(std::max(image.width, 0));
    for (int y = 0; y < image.height && y < video::Screen::height; ++y) {
        for (int x = 0; x < image.width && x < video::Screen::width; ++x) {
            const std::size_t at =
                (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
            if (at + 4 > image.rgba.size()) {
                return screen;
            }
            const std::int16_t colour = pictureColour(&image.rgba[at]);
            if (colour != 0) {
                const auto px = static_cast<std::int16_t>(x);
                const auto py = static_cast<std::int16_t>(video::Screen::height - 1 - y);
                screen.drawLine(px, py, px, py, colour);
            }
        }
    }
    return screen;
}

std::string symbolRows(const video::Screen& screen, bool colour) {
    const std::vector<Cell> cells = screenCells(screen, colour);
    std::string out;
    for (int r = 0; r < viewRows; ++r) {
        std::uint8_t style = 0;
        for (int c = 0; c < viewColumns; ++c) {
            const Cell& cell = cells[static_cast<std::size_t>(r * viewColumns + c)];
            if (colour && cell.style != style) {
                out += styleSequence(cell.style);
                style = cell.style;
            }
            appendUtf8(out, cell.code);
        }
        out += style != 0 ? std::string(escapes::colours(0, 0)) + "\n" : "\n";
    }
    return out;
}

std::string terminalPictures(const std::vector<TitledPicture>& pictures) {
    const bool foreground = tcgetpgrp(STDOUT_FILENO) == getpgrp();
    const FrontEndChoice choice = chooseFrontEnd(processEnvironment(), isatty(STDIN_FILENO) == 1,
                                                 isatty(STDOUT_FILENO) == 1, foreground, Options{});
    const bool sixel = terminalShowsSixel(choice);
    std::string out;
    for (const TitledPicture& p : pictures) {
        const video::Screen screen = pictureScreen(p.image);
        out += p.title + "\n";
        out += sixel ? encodeSixel(screen, 2) + "\n" : symbolRows(screen, choice.colour);
    }
    return out;
}

}  // namespace mivok::frontend
