#include "graphics/symbols.h"

#include <array>
#include <cstddef>

namespace mivok::graphics {
namespace {

constexpr std::int16_t stubColour = 1;
constexpr std::int16_t conductorColour = 2;
constexpr std::int16_t terminalColour = 3;

// Offsets may leave the 16-bit range for references near its ends; the screen ignores what
// falls off it, so wrapping is harmless there.
std::int16_t at(std::int16_t base, int offset) { return static_cast<std::int16_t>(base + offset); }

// The load outline: six segments, from point 2k to point 2k+1 of these tables.
constexpr std::array<std::int16_t, 12> loadDx = {0, 0, -4, 4, -4, -4, -4, 4, 4, 4, 0, 0};
constexpr std::array<std::int16_t, 12> loadDy = {0,   -10, -10, -10, -10, -30,
                                                 -30, -30, -30, -10, -30, -40};

void line(video::Screen& screen, std::int16_t x, std::int16_t y, int dx1, int dy1, int dx2, int dy2,
          std::int16_t colour) {
    screen.drawLine(at(x, dx1), at(y, dy1), at(x, dx2), at(y, dy2), colour);
}

void text(video::Screen& screen, std::string_view label, std::int16_t colour, std::int16_t x,
          std::int16_t y, int dx, int dy) {
    screen.drawText(static_cast<std::int16_t>(label.size()), label, colour, at(x, dx), at(y, dy),
                    0);
}

}  // namespace

void drawTerminal(video::Screen& screen, std::int16_t x, std::int16_t y) {
    line(screen, x, y, -2, -2, -2, 2, terminalColour);
    line(screen, x, y, -2, 2, 2, 2, terminalColour);
    line(screen, x, y, 2, 2, 2, -2, terminalColour);
    line(screen, x, y, 2, -2, -2, -2, terminalColour);
}

void drawLoad(video::Screen& screen, std::int16_t x, std::int16_t y) {
    for (std::size_t i = 0; i < loadDx.size(); i += 2) {
        line(screen, x, y, loadDx[i], loadDy[i], loadDx[i + 1], loadDy[i + 1], terminalColour);
    }
    text(screen, "Z2", terminalColour, x, y, 10, -25);
}

void drawStub(video::Screen& screen, std::int16_t x, std::int16_t y) {
    line(screen, x, y, 0, 0, 40, 20, stubColour);
    line(screen, x, y, 0, -40, 40, -20, stubColour);
    text(screen, "Zs", stubColour, x, y, 20, -10);
    text(screen, "bs", stubColour, x, y, 26, -37);
}

void drawLineSection(video::Screen& screen, std::int16_t x, std::int16_t y) {
    screen.setColours(0, 1);
    drawTerminal(screen, x, y);
    drawTerminal(screen, x, at(y, -40));
    drawLoad(screen, at(x, 80), y);
    // The conductors start clear of the terminal squares and end on the load's leads.
    line(screen, x, y, 4, 0, 80, 0, conductorColour);
    line(screen, x, y, 4, -40, 80, -40, conductorColour);
    text(screen, "Z1-->", terminalColour, x, y, -42, -25);
    text(screen, "Zo", conductorColour, x, y, 17, -25);
    text(screen, "bo", conductorColour, x, y, 49, -25);
}

void drawShortBar(video::Screen& screen, std::int16_t sx, std::int16_t sy) {
    line(screen, sx, sy, 40, 20, 40, -20, stubColour);
}

}  // namespace mivok::graphics
