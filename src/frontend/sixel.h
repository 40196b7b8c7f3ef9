#pragma once
// The graphics screen as a sixel image in the four colours of palette 1.

#include <string>

#include "video/screen.h"

namespace mivok::frontend {

// The largest factor by which the pictures of the screen (sixel, PNG) are enlarged. A factor
// outside 1..maxScale is brought to the nearest end of that range, so that a mistyped factor
// cannot ask for gigabytes.
inline constexpr int maxScale = 16;
constexpr int clampScale(int scale) {
    return scale < 1 ? 1 : (scale > maxScale ? maxScale : scale);
}

// A complete sixel image (DCS ... ST) of the screen's 320 x 200 pixels, each scaled by `scale`
// (1 or more; see clampScale) in both directions. Every pixel is painted, colour 0 too; no
// trailing "-". Registers: 0 black, 1 cyan #55FFFF, 2 magenta #FF55FF, 3 white, in RGB percent.
std::string encodeSixel(const video::Screen& screen, int scale);

}  // namespace mivok::frontend
