#include "frontend/sixel.h"

#include <algorithm>
#include <vector>

#include "frontend/palette.h"

// The image is one DCS string:
//   ESC P 0;1;0 q        sixel data; zero bits leave the pixels under them as they are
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

using video::Screen;

constexpr int bandRows = 6;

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

// One colour pass over a band. The empty tail is left out; the next "$" or "-" starts afresh
// anyway.
void appendPass(std::string& out, const std::vector<std::uint8_t>& bits) {
    std::size_t end = bits.size();
    while (end > 0 && bits[end - 1] == 0) {
        --end;
    }
    std::size_t x = 0;
    while (x < end) {
        const std::uint8_t value = bits[x];
        std::size_t run = 1;
        while (x + run < end && bits[x + run] == value) {
            ++run;
        }
        appendRun(out, static_cast<char>('?' + value), static_cast<int>(run));
        x += run;
    }
}

std::size_t at(int x, int row) {
    return static_cast<std::size_t>(row) * Screen::width + static_cast<std::size_t>(x);
}

}  // namespace

Pixels screenPixels(const Screen& screen) {
    Pixels pixels{};
    for (int row = 0; row < Screen::height; ++row) {
        for (int x = 0; x < Screen::width; ++x) {
            pixels[at(x, row)] = screen.pixel(x, row);
        }
    }
    return pixels;
}

std::string encodeSixel(const Pixels& pixels, int scale, Region region) {
    scale = clampScale(scale);
    const int fullWidth = Screen::width * scale;
    const int fullHeight = Screen::height * scale;
    region.x = std::clamp(region.x, 0, fullWidth);
    region.y = std::clamp(region.y, 0, fullHeight);
    region.width = std::clamp(region.width, 0, fullWidth - region.x);
    region.height = std::clamp(region.height, 0, fullHeight - region.y);
    const auto width = static_cast<std::size_t>(region.width);

    // The screen column of each image column of the region.
    std::vector<int> column(width);
    for (std::size_t i = 0; i < width; ++i) {
        column[i] = (region.x + static_cast<int>(i)) / scale;
    }
    std::array<bool, paletteSize> used{};
    for (int y = region.y; y < region.y + region.height; ++y) {
        for (const int x : column) {
            used[pixels[at(x, y / scale)] & 3U] = true;
        }
    }

    std::string out = "\x1bP0;1;0q\"1;1;";
    out += std::to_string(region.width);
    out += ';';
    out += std::to_string(region.height);
    for (std::size_t colour = 0; colour < used.size(); ++colour) {
        if (used[colour]) {
            out += sixelRegister(static_cast<int>(colour), palette[colour]);
        }
    }

    std::array<std::vector<std::uint8_t>, paletteSize> bits;
    for (int top = 0; top < region.height; top += bandRows) {
        std::array<bool, paletteSize> inBand{};
        for (auto& b : bits) {
            b.assign(width, 0);
        }
        for (int bit = 0; bit < bandRows && top + bit < region.height; ++bit) {
            const int row = (region.y + top + bit) / scale;
            for (std::size_t i = 0; i < width; ++i) {
                const std::size_t colour = pixels[at(column[i], row)] & 3U;
                bits[colour][i] |= static_cast<std::uint8_t>(1U << bit);
                inBand[colour] = true;
            }
        }
        if (top > 0) {
            out += '-';
        }
        bool firstPass = true;
        for (std::size_t colour = 0; colour < bits.size(); ++colour) {
            if (!inBand[colour]) {
                continue;
            }
            if (!firstPass) {
                out += '$';
            }
            firstPass = false;
            out += '#';
            out += static_cast<char>('0' + colour);
            appendPass(out, bits[colour]);
        }
    }
    out += "\x1b\\";
    return out;
}

std::string encodeSixel(int width, int height, const std::vector<std::uint8_t>& indices,
                        const std::vector<Rgb>& registers) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    const std::size_t count =
        std::min<std::size_t>(std::max<std::size_t>(registers.size(), 1), 256);
    const auto w = static_cast<std::size_t>(width);
    const auto index = [&](std::size_t x, int y) -> std::size_t {
        const std::size_t k = static_cast<std::size_t>(y) * w + x;
        const std::size_t i = k < indices.size() ? indices[k] : 0;
        return i < count ? i : 0;
    };
    std::vector<bool> used(count, false);
    for (int y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            used[index(x, y)] = true;
        }
    }
    std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
    for (std::size_t i = 0; i < count; ++i) {
        if (used[i]) {
            out += sixelRegister(static_cast<int>(i), i < registers.size() ? registers[i] : Rgb{});
        }
    }
    std::vector<std::vector<std::uint8_t>> bits(count);
    for (int top = 0; top < height; top += bandRows) {
        std::vector<bool> inBand(count, false);
        for (std::size_t i = 0; i < count; ++i) {
            if (used[i]) {
                bits[i].assign(w, 0);
            }
        }
        for (int bit = 0; bit < bandRows && top + bit < height; ++bit) {
            for (std::size_t x = 0; x < w; ++x) {
                const std::size_t i = index(x, top + bit);
                bits[i][x] |= static_cast<std::uint8_t>(1U << bit);
                inBand[i] = true;
            }
        }
        if (top > 0) {
            out += '-';
        }
        bool firstPass = true;
        for (std::size_t i = 0; i < count; ++i) {
            if (!inBand[i]) {
                continue;
            }
            if (!firstPass) {
                out += '$';
            }
            firstPass = false;
            out += '#' + std::to_string(i);
            appendPass(out, bits[i]);
        }
    }
    out += "\x1b\\";
    return out;
}

std::string encodeSixel(const Screen& screen, int scale) {
    scale = clampScale(scale);
    return encodeSixel(screenPixels(screen), scale,
                       {0, 0, Screen::width * scale, Screen::height * scale});
}

}  // namespace mivok::frontend
