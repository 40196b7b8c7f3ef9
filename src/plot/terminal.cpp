// A design's picture for a terminal: drawn without antialiasing (so that it holds only the
// drawing's own colours), turned onto black, and kept to the colours the terminal has.

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "plot/plot.h"

namespace mivok::plot {

namespace {

// The limit for each side, checked before anything is allocated: at most 8192 * 8192 = 67108864
// pixels, each taking 4 bytes in `pixels` and 4 more in the result.
constexpr int largestSide = 8192;

using Colour = std::uint32_t;  // 0xRRGGBB

int part(Colour c, int shift) { return static_cast<int>((c >> shift) & 0xffU); }

// Turns the lightness round and keeps the hue, by adding one shift to all three parts. The largest
// part becomes 255 - min and the smallest 255 - max, so their differences stay. White has shift
// -255 and becomes black; pure red has shift 0 and stays; (0, 0, 128) has shift 127 and becomes
// (127, 127, 255).
Colour onBlack(Colour c) {
    const int r = part(c, 16), g = part(c, 8), b = part(c, 0);
    const int shift = 255 - std::max({r, g, b}) - std::min({r, g, b});
    const auto moved = [&](int v) { return static_cast<Colour>(std::clamp(v + shift, 0, 255)); };
    return moved(r) << 16 | moved(g) << 8 | moved(b);
}

// The squared distance in RGB, enough for comparing; at most 3 * 255 * 255 = 195075.
long distance(Colour a, Colour b) {
    long sum = 0;
    for (const int shift : {16, 8, 0}) {
        const long d = part(a, shift) - part(b, shift);
        sum += d * d;
    }
    return sum;
}

}  // namespace

Pixels terminalPicture(const PlotDesign& design, double referenceOhm, int width, int height,
                       int colours, bool labels) {
    Pixels out;
    if (width <= 0 || height <= 0 || width > largestSide || height > largestSide) {
        return out;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return out;
    }
    cairo_t* cr = cairo_create(surface);
    // This setting covers shapes only; glyphs follow the font options below. With either left out,
    // blended edge pixels would enter the colour count.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* fonts = cairo_font_options_create();
    cairo_font_options_set_antialias(fonts, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, fonts);
    cairo_font_options_destroy(fonts);
    drawTerminalPicture(cr, width, height, design, referenceOhm, labels);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<Colour> pixels(count);
    std::map<Colour, std::size_t> uses;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t word;  // native-endian xRGB
            std::memcpy(&word, data + y * stride + x * 4, 4);
            // The top byte of RGB24 is unused and its content undefined, so it is masked off;
            // otherwise equal colours could count as different ones.
            const Colour c = onBlack(word & 0xffffffU);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = c;
            ++uses[c];
        }
    }
    cairo_surface_destroy(surface);

    // The most used colours stay (the more used first; equal counts by value); each other one
    // becomes the nearest of them.
    std::vector<std::pair<std::size_t, Colour>> ranked;
    ranked.reserve(uses.size());
    for (const auto& [c, n] : uses) {
        ranked.emplace_back(n, c);
    }
    // Colours are unique as map keys, so no two entries tie and the same picture gives the same
    // choice each time.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    // At least two colours are allowed, even when `colours` is 0 or negative. The maximum is taken
    // before the cast, which would turn a negative number into a huge one.
    const std::size_t kept =
        std::min(ranked.size(), static_cast<std::size_t>(std::max(colours, 2)));
    std::map<Colour, Colour> replaced;
    // `ranked` has an entry here, as the picture has at least one pixel. The strict comparison
    // leaves a tie with the more used colour. When every colour is kept the loop doesn't run.
    for (std::size_t k = kept; k < ranked.size(); ++k) {
        Colour best = ranked[0].second;
        for (std::size_t j = 1; j < kept; ++j) {
            if (distance(ranked[k].second, ranked[j].second) < distance(ranked[k].second, best)) {
                best = ranked[j].second;
            }
        }
        replaced[ranked[k].second] = best;
    }

    out.width = width;
    out.height = height;
    out.rgba.resize(count * 4);
    for (std::size_t k = 0; k < count; ++k) {
        Colour c = pixels[k];
        // Only dropped colours are in `replaced`; a kept one passes unchanged.
        if (const auto r = replaced.find(c); r != replaced.end()) {
            c = r->second;
        }
        out.rgba[4 * k] = static_cast<std::uint8_t>(part(c, 16));
        out.rgba[4 * k + 1] = static_cast<std::uint8_t>(part(c, 8));
        out.rgba[4 * k + 2] = static_cast<std::uint8_t>(part(c, 0));
        out.rgba[4 * k + 3] = 255;
    }
    return out;
}

}  // namespace mivok::plot
