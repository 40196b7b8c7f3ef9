#pragma once
// Every text of a plot goes through drawText, so that the way glyphs reach the surface is decided
// in one place.

#include <cairo.h>

#include <string_view>

namespace mivok::plot {

enum class Align { left, centre, right };

// `text` at (x, y), y being the baseline, in a sans-serif face of `size` (surface units).
void drawText(cairo_t* cr, double x, double y, std::string_view text, double size,
              Align align = Align::left);

// The advance of `text` in that face and size: how far drawText moves along the baseline.
double textWidth(cairo_t* cr, std::string_view text, double size);

// cairo and fontconfig keep their font caches for the life of the process. This releases them:
// call it once at the very end, after the last drawing (a leak checker then sees only the
// program's own memory).
void releaseFontCaches();

}  // namespace mivok::plot
