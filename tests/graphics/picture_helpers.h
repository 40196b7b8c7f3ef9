#pragma once
// Looking at pictures the way the drawing routines address them: x from the left, y up from
// the bottom.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "video/screen.h"

namespace mivok::graphics::testing {

inline int at(const video::Screen& screen, int x, int y) {
    return screen.pixel(x, video::Screen::height - 1 - y);
}

// The 8 x 8 block with lower-left pixel (x, y) shows glyph `c` in `colour`, the rest 0.
inline void expectGlyph(const video::Screen& screen, int x, int y, char c, int colour) {
    const auto& bits = video::glyph(c);
    for (int r = 0; r < 8; ++r) {
        for (int i = 0; i < 8; ++i) {
            const bool lit = ((bits[static_cast<std::size_t>(r)] >> (7 - i)) & 1) != 0;
            ASSERT_EQ(at(screen, x + i, y + 7 - r), lit ? colour : 0)
                << "'" << c << "' at " << x << "," << y << " pixel " << i << "," << r;
        }
    }
}

struct Box {
    int minX = video::Screen::width, maxX = -1, minY = video::Screen::height, maxY = -1;
    bool operator==(const Box&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "x " << b.minX << ".." << b.maxX << ", y " << b.minY << ".." << b.maxY;
}

// The smallest box holding every pixel that `draw` writes. A pixel written with any value
// differs from at least one of two backgrounds of 1 and of 2.
inline Box touchedBox(const std::function<void(video::Screen&)>& draw) {
    Box box;
    for (const std::int16_t background : {std::int16_t{1}, std::int16_t{2}}) {
        video::Screen screen;
        screen.setVideoMode(4);
        for (std::int16_t y = 0; y < video::Screen::height; ++y) {
            screen.drawLine(0, y, video::Screen::width - 1, y, background);
        }
        draw(screen);
        for (int y = 0; y < video::Screen::height; ++y) {
            for (int x = 0; x < video::Screen::width; ++x) {
                if (at(screen, x, y) != background) {
                    box.minX = std::min(box.minX, x);
                    box.maxX = std::max(box.maxX, x);
                    box.minY = std::min(box.minY, y);
                    box.maxY = std::max(box.maxY, y);
                }
            }
        }
    }
    return box;
}

}  // namespace mivok::graphics::testing
