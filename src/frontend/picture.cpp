#include "frontend/picture.h"

#include <iterator>

#include "frontend/sixel.h"
#include "frontend/snapshot.h"

namespace mivok::frontend {

int pictureWidth(const video::Screen& screen) {
    using video::Screen;
    return screen.graphics() ? Screen::width : Screen::textColumns * Screen::cell;
}

std::vector<Rgb> picturePalette(const video::Screen& screen) {
    if (screen.graphics()) {
        return {std::begin(palette), std::end(palette)};
    }
    return {paletteColour(0), textScreenColour};
}

void pictureRow(const video::Screen& screen, int row, std::uint8_t* indices) {
    using video::Screen;
    if (screen.graphics()) {
        for (int x = 0; x < Screen::width; ++x) {
            indices[x] = static_cast<std::uint8_t>(screen.pixel(x, row) & 3U);
        }
        return;
    }
    for (int column = 0; column < Screen::textColumns; ++column) {
        const auto& bits = video::glyph(screen.charAt(column, row / Screen::cell));
        for (int i = 0; i < Screen::cell; ++i) {
            indices[column * Screen::cell + i] =
                video::glyphPixel(bits, i, row % Screen::cell) ? 1 : 0;
        }
    }
}

Image renderImage(const video::Screen& screen, int scale) {
    using video::Screen;
    scale = clampScale(scale);
    const int baseWidth = pictureWidth(screen);
    const std::vector<Rgb> colours = picturePalette(screen);
    Image image;
    image.width = baseWidth * scale;
    image.height = Screen::height * scale;
    image.rgb.resize(static_cast<std::size_t>(image.width) *
                     static_cast<std::size_t>(image.height) * 3);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(baseWidth));
    std::size_t at = 0;
    for (int y = 0; y < image.height; ++y) {
        pictureRow(screen, y / scale, indices.data());
        for (int x = 0; x < image.width; ++x) {
            const Rgb colour = colours[indices[static_cast<std::size_t>(x / scale)]];
            image.rgb[at++] = colour.r;
            image.rgb[at++] = colour.g;
            image.rgb[at++] = colour.b;
        }
    }
    return image;
}

}  // namespace mivok::frontend
