#include "frontend/sixel.h"

#include <array>
#include <cstdint>

// The image is one DCS string:
//   ESC P 0;0;0 q        sixel data; the aspect comes from the raster attributes (every pixel is
//                        painted by one pass, so the background mode does not matter)
//   " 1;1;W;H            raster attributes: square pixels, W x H
//   # n;2;r;g;b          colour register n in RGB percent
//   # n                  select register n for the following sixels
//   ? .. ~               one column of six pixels, bit 0 the top one
//   ! count char         the sixel char repeated count times
//   $                    back to the left edge of the band (next colour pass)
//   -                    down to the next band of six rows
//   ESC \                the end
// No "-" follows the last band: on a full-height image it would scroll the terminal.

namespace mivok::frontend {

namespace {

constexpr int bandRows = 6;
constexpr int colourCount = 4;

void appendRun(std::string& out, char sixel, int count) {
    // "!n" pays off only from four repeats on.
    if (count > 3) {
        out += '!';
        out += std::to_string(count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

// One colour pass over a band: the sixels of the screen columns, each `scale` pixels wide. The
// empty tail is left out; the next "$" or "-" starts afresh anyway.
void appendPass(std::string& out, const std::array<std::uint8_t, video::Screen::width>& bits,
                int scale) {
    int end = video::Screen::width;
    while (end > 0 && bits[static_cast<std::size_t>(end - 1)] == 0) {
        --end;
    }
    int x = 0;
    while (x < end) {
        const std::uint8_t value = bits[static_cast<std::size_t>(x)];
        int run = 1;
        while (x + run < end && bits[static_cast<std::size_t>(x + run)] == value) {
            ++run;
        }
        appendRun(out, static_cast<char>('?' + value), run * scale);
        x += run;
    }
}

}  // namespace

std::string encodeSixel(const video::Screen& screen, int scale) {
    using video::Screen;
    scale = clampScale(scale);
    const int height = Screen::height * scale;

    std::string out;
    out.reserve(4096);
    out += "\x1bP0;0;0q\"1;1;";
    out += std::to_string(Screen::width * scale);
    out += ';';
    out += std::to_string(height);
    out += "#0;2;0;0;0#1;2;33;100;100#2;2;100;33;100#3;2;100;100;100";

    for (int top = 0; top < height; top += bandRows) {
        std::array<std::array<std::uint8_t, Screen::width>, colourCount> bits{};
        std::array<bool, colourCount> used{};
        for (int bit = 0; bit < bandRows && top + bit < height; ++bit) {
            const int row = (top + bit) / scale;
            for (int x = 0; x < Screen::width; ++x) {
                const int colour = screen.pixel(x, row) & 3;
                bits[static_cast<std::size_t>(colour)][static_cast<std::size_t>(x)] |=
                    static_cast<std::uint8_t>(1u << bit);
                used[static_cast<std::size_t>(colour)] = true;
            }
        }
        if (top > 0) {
            out += '-';
        }
        bool firstPass = true;
        for (int colour = 0; colour < colourCount; ++colour) {
            if (!used[static_cast<std::size_t>(colour)]) {
                continue;
            }
            if (!firstPass) {
                out += '$';
            }
            firstPass = false;
            out += '#';
            out += static_cast<char>('0' + colour);
            appendPass(out, bits[static_cast<std::size_t>(colour)], scale);
        }
    }
    out += "\x1b\\";
    return out;
}

}  // namespace mivok::frontend
