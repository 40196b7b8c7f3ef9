#include "plot/text.h"

#include <fontconfig/fontconfig.h>

#include <string>

namespace mivok::plot {

namespace {

void selectFace(cairo_t* cr, double size) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

}  // namespace

double textWidth(cairo_t* cr, std::string_view text, double size) {
    const std::string s(text);
    selectFace(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
}

void drawText(cairo_t* cr, double x, double y, std::string_view text, double size, Align align) {
    const std::string s(text);
    const double width = textWidth(cr, text, size);
    double dx = 0;
    if (align == Align::centre) {
        dx = -width / 2;
    }
    if (align == Align::right) {
        dx = -width;
    }
    cairo_move_to(cr, x + dx, y);
    cairo_show_text(cr, s.c_str());
    cairo_new_path(cr);
}

void releaseFontCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace mivok::plot
