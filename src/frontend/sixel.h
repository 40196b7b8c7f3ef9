#pragma once
// The graphics screen as a sixel image in the four colours of palette 1, and any picture of up
// to 256 colours as one.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/palette.h"

#include "video/screen.h"

namespace mivok::frontend {

// The largest factor by which the pictures of the screen (sixel, PNG) are enlarged. A factor
// outside 1..maxScale is brought to the nearest end of that range, so that a mistyped factor
// cannot ask for gigabytes.
inline constexpr int maxScale = 16;
constexpr int clampScale(int scale) {
    return scale < 1 ? 1 : (scale > maxScale ? maxScale : scale);
}

// The pixel values of the graphics screen, row by row from the top.
using Pixels = std::array<std::uint8_t, video::Screen::width * video::Screen::height>;
Pixels screenPixels(const video::Screen& screen);

// A rectangle of the scaled image, in its pixels: left and top edge, width and height.
struct Region {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Region&) const = default;
};

// A complete sixel image (DCS ... ST) of `region` of the picture `pixels` scaled by `scale` (see
// clampScale) in both directions; the region is clipped to the scaled picture. Every pixel of
// the region is painted, colour 0 too, and zero bits leave the terminal's pixels as they are
// (P2 = 1), so that the six-row band that reaches below the region changes nothing there. No
// trailing "-". The registers of the colours used are defined from the palette.
std::string encodeSixel(const Pixels& pixels, int scale, Region region);
// The whole screen.
std::string encodeSixel(const video::Screen& screen, int scale);

// A picture of its own colours as one complete sixel image: `width` x `height` pixels, each the
// index of its register in `registers` (at most 256; an index beyond them paints register 0).
// Every pixel is painted; no trailing "-".
std::string encodeSixel(int width, int height, const std::vector<std::uint8_t>& indices,
                        const std::vector<Rgb>& registers);

}  // namespace mivok::frontend
