#pragma once
// Every text of a plot goes through drawText, so that the way glyphs reach the surface is decided
// in one place: as glyphs on the surface, or, for SVG, gathered and written as <text> elements
// (cairo's SVG surface would draw them as outlines, which no reader can search or copy).

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

namespace mivok::plot {

enum class Align { left, centre, right };

// `text` at (x, y), y being the baseline, in a sans-serif face of `size` (surface units), in the
// context's current colour.
void drawText(cairo_t* cr, double x, double y, std::string_view text, double size,
              Align align = Align::left);

// From this call on, drawText on `cr` leaves out every text smaller than `size` (until `cr` is
// destroyed).
void leaveOutTextBelow(cairo_t* cr, double size);

// The advance of `text` in that face and size: how far drawText moves along the baseline.
double textWidth(cairo_t* cr, std::string_view text, double size);

// A text as drawText was asked to draw it, in surface coordinates: `matrix` takes the text's own
// frame (origin on the baseline at its anchor) to the surface.
struct GatheredText {
    cairo_matrix_t matrix;
    std::string text;
    double size = 0;
    Align align = Align::left;
    double r = 0, g = 0, b = 0;
};

// From this call on, drawText on `cr` adds its texts to `into` instead of drawing them (until
// `cr` is destroyed; `into` must outlive that).
void gatherTexts(cairo_t* cr, std::vector<GatheredText>& into);

// The texts as SVG <text> elements, one a line, their characters escaped for XML (a byte that is
// not part of valid UTF-8, or a control character, becomes '?').
std::string svgTextElements(const std::vector<GatheredText>& texts);

// cairo and fontconfig keep their font caches for the life of the process. This releases them:
// call it once at the very end, after the last drawing (a leak checker then sees only the
// program's own memory).
void releaseFontCaches();

}  // namespace mivok::plot
