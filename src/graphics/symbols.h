#pragma once
// The four schematic symbols every picture is built from. Each draws with drawLine and drawText
// at fixed offsets from its reference point (y counted up from the bottom). Later text blanks
// the 8 x 8 blocks under it, so the order of calls is part of the picture.
// Colours: 1 stubs and their labels, 2 the line section's conductors and "Zo", "bo",
// 3 terminals, the load, "Z1-->" and "Z2".

#include <cstdint>

#include "video/screen.h"

namespace mivok::graphics {

// A 5 x 5 square outline centred on (x, y), colour 3.
void drawTerminal(video::Screen& screen, std::int16_t x, std::int16_t y);
// The load box between the conductors at y and y - 40, labelled "Z2"; (x, y) is the top of its
// upper lead.
void drawLoad(video::Screen& screen, std::int16_t x, std::int16_t y);
// Two parallel slanted lines rising to the right from the joint (x, y) and (x, y - 40),
// labelled "Zs" and "bs".
void drawStub(video::Screen& screen, std::int16_t x, std::int16_t y);
// Circuit 10: palette (0, 1), two input terminals, the two conductors, the load, labels
// "Z1-->", "Zo", "bo". (x, y) is the upper input terminal.
void drawLineSection(video::Screen& screen, std::int16_t x, std::int16_t y);
// The short bar across the far end of a stub drawn at (sx, sy): (sx+40, sy+20) to
// (sx+40, sy-20), colour 1.
void drawShortBar(video::Screen& screen, std::int16_t sx, std::int16_t sy);

}  // namespace mivok::graphics
