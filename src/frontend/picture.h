#pragma once
// The picture of the screen at scale 1, as the snapshots and the web page's "save screen" show
// it: its width, its palette and the palette index of each pixel. The text screen is two colours
// (its characters grey on black), the graphics screen the four of palette 1.

#include <cstdint>
#include <vector>

#include "frontend/palette.h"
#include "video/screen.h"

namespace mivok::frontend {

int pictureWidth(const video::Screen& screen);
std::vector<Rgb> picturePalette(const video::Screen& screen);
// The palette indices of pixel row `row` of the picture at scale 1, pictureWidth of them.
void pictureRow(const video::Screen& screen, int row, std::uint8_t* indices);

}  // namespace mivok::frontend
