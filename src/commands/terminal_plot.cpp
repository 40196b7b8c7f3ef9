#include "commands/terminal_plot.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "frontend/detect.h"
#include "frontend/renderer.h"
#include "frontend/sixel.h"
#include "frontend/teletype.h"
#include "video/screen.h"

namespace mivok::commands {

namespace {

// The four colours of the terminal pictures: 0 black, 1 cyan, 2 magenta, 3 white. The plot's
// white paper and its light fills and grid become the black background (four colours cannot
// show them apart from the lines), its reds and oranges magenta, its blues and greens cyan, and
// its black and dark grey lines and labels white.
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

video::Screen screenOf(const plot::Pixels& pixels) {
    video::Screen screen;
    screen.setVideoMode(4);
    screen.setColours(0, 1);
    for (int y = 0; y < pixels.height && y < video::Screen::height; ++y) {
        for (int x = 0; x < pixels.width && x < video::Screen::width; ++x) {
            const std::size_t at =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) +
                 static_cast<std::size_t>(x)) *
                4;
            const std::int16_t colour = pictureColour(&pixels.rgba[at]);
            if (colour != 0) {
                const auto px = static_cast<std::int16_t>(x);
                const auto py = static_cast<std::int16_t>(video::Screen::height - 1 - y);
                screen.drawLine(px, py, px, py, colour);
            }
        }
    }
    return screen;
}

// Asks the terminal for its device attributes, with a deadline, and gives back its settings.
bool terminalShowsSixel(const frontend::FrontEndChoice& choice) {
    if (choice.frontEnd != frontend::FrontEnd::fullScreen) {
        return false;
    }
    if (choice.pixels != frontend::PixelMode::ask) {
        return choice.pixels == frontend::PixelMode::sixel;
    }
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        return false;
    }
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        return false;
    }
    frontend::ReplyReader reader;
    if (frontend::writeAll(STDOUT_FILENO, "\x1b[c")) {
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
    return reader.da1() && frontend::da1HasSixel(*reader.da1());
}

// The screen as braille symbols, 80 x 25 cells, in colour unless NO_COLOR is set.
std::string symbols(const video::Screen& screen, bool colour) {
    const std::vector<frontend::Cell> cells = frontend::screenCells(screen, colour);
    std::string out;
    for (int r = 0; r < frontend::viewRows; ++r) {
        std::uint8_t style = 0;
        for (int c = 0; c < frontend::viewColumns; ++c) {
            const frontend::Cell& cell =
                cells[static_cast<std::size_t>(r * frontend::viewColumns + c)];
            if (colour && cell.style != style) {
                static const char* const sgr[] = {"\x1b[0m", "\x1b[36m", "\x1b[35m", "\x1b[37m"};
                out += sgr[cell.style < 4 ? cell.style : 0];
                style = cell.style;
            }
            frontend::appendUtf8(out, cell.code);
        }
        out += style != 0 ? "\x1b[0m\n" : "\n";
    }
    return out;
}

}  // namespace

std::string whyNoTerminalPicture() {
    if (isatty(STDOUT_FILENO) != 1) {
        return "standard output is not a terminal";
    }
    const frontend::Environment env = frontend::processEnvironment();
    const auto term = env.find("TERM");
    if (term == env.end() || term->second.empty() || term->second == "dumb") {
        return "TERM names no terminal that shows pictures";
    }
    return {};
}

std::string terminalPicture(const std::vector<plot::PlotDesign>& designs, double referenceOhm) {
    const bool foreground = tcgetpgrp(STDOUT_FILENO) == getpgrp();
    const frontend::FrontEndChoice choice =
        frontend::chooseFrontEnd(frontend::processEnvironment(), isatty(STDIN_FILENO) == 1,
                                 isatty(STDOUT_FILENO) == 1, foreground, frontend::Options{});
    const bool sixel = terminalShowsSixel(choice);
    std::string out;
    for (const plot::PlotDesign& d : designs) {
        const video::Screen screen = screenOf(
            plot::renderPixels({d}, referenceOhm, video::Screen::width, video::Screen::height));
        out += d.title + "\n";
        out += sixel ? frontend::encodeSixel(screen, 2) + "\n" : symbols(screen, choice.colour);
    }
    return out;
}

}  // namespace mivok::commands
