#pragma once
// The colours of the screen, in one place: palette 1 on a black background (pixel values 0..3:
// black, light cyan, light magenta, white) and the light grey of the text screen's characters.
// The PNG snapshots use these values, the sixel images their RGB percentages, and the terminal
// the bright ANSI colour that has the same primaries.

#include <cstdint>
#include <string>

namespace mivok::frontend {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline constexpr int paletteSize = 4;
inline constexpr Rgb palette[paletteSize] = {
    {0x00, 0x00, 0x00},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0xFF},
};
// The characters of the text screen are light grey on black, as a colour text screen shows them.
inline constexpr Rgb textScreenColour{0xAA, 0xAA, 0xAA};

// The colour of a pixel value (black for any value outside 0..3).
constexpr Rgb paletteColour(int value) {
    return value >= 0 && value < paletteSize ? palette[value] : palette[0];
}

// A primary counts as on from half its range: 0x55 is off, 0xFF on.
constexpr int ansiColourNumber(Rgb c) {
    return (c.r >= 0x80 ? 1 : 0) | (c.g >= 0x80 ? 2 : 0) | (c.b >= 0x80 ? 4 : 0);
}
// SGR parameter of the bright foreground for a colour (90..97), and of the plain background
// (40..47).
constexpr int sgrForeground(Rgb c) { return 90 + ansiColourNumber(c); }
constexpr int sgrBackground(Rgb c) { return 40 + ansiColourNumber(c); }

// A sixel colour register definition "#n;2;r;g;b" in RGB percent, rounded to the nearest.
inline std::string sixelRegister(int n, Rgb c) {
    const auto percent = [](std::uint8_t v) { return std::to_string((v * 100 + 127) / 255); };
    return "#" + std::to_string(n) + ";2;" + percent(c.r) + ";" + percent(c.g) + ";" + percent(c.b);
}

}  // namespace mivok::frontend
