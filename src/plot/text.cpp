/*
 * Puts labels on a cairo context, measures them, and turns gathered ones into SVG markup. The two
 * modes of drawText are stored on the context itself as user data, so they end with it and don't
 * affect other contexts. drawText looks at the size limit first, then at the gathering list, and
 * draws glyphs only when neither takes the text. Both modes must therefore be set before the texts
 * they are meant for, and svgTextElements called after the last of them.
 */
#include "plot/text.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace mivok::plot {

namespace {

// Cairo tells user data apart by the address of the key, so the contents don't matter but the two
// must be separate objects.
const cairo_user_data_key_t gatheringKey{};
const cairo_user_data_key_t smallestKey{};

void selectFace(cairo_t* cr, double size) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// The length of the valid UTF-8 sequence that starts at `at`, or 0.
std::size_t utf8Length(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(at);
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xbf;  // the allowed range of the second byte
    // 0xc0 and 0xc1 could only begin overlong forms, and 0x80..0xbf only continue a sequence, so
    // none of them is accepted as a lead.
    if (lead >= 0xc2 && lead <= 0xdf) {
        n = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        n = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;   // no overlong forms
        high = lead == 0xed ? 0x9f : 0xbf;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        n = 4;
        // These bounds keep four-byte forms within U+10000..U+10FFFF.
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the text is refused without
    // reading past it.
    if (at + n > s.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < n; ++k) {
        if (byte(at + k) < 0x80 || byte(at + k) > 0xbf) {
            return 0;
        }
    }
    return n;
}

std::string escapedForXml(std::string_view s) {
    std::string out;
    for (std::size_t k = 0; k < s.size();) {
        const char c = s[k];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t n = utf8Length(s, k);
            out += n == 0 ? std::string_view("?") : s.substr(k, n);
            // After a bad byte only that byte is skipped, so valid text right behind it survives:
            // the bytes ff 41 give "?A".
            k += n == 0 ? 1 : n;
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Tab and line breaks count as control characters here too.
        default: out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
        }
        ++k;
    }
    return out;
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    // 12.500 as 12.5, 3.000 as 3, -0.000 as 0.
    s.erase(s.find_last_not_of('0') + 1);
    // "%.3f" always writes a point, so the zeros taken off are decimals only: 100.000 becomes
    // "100." and then "100".
    if (s.back() == '.') {
        s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

// A colour's part in 0..1 as 0..255.
int channel(double c) { return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); }

}  // namespace

// Leaves the face and size selected on `cr`; drawText relies on that for its own glyphs.
double textWidth(cairo_t* cr, std::string_view text, double size) {
    // Cairo wants a terminated string, which a string_view doesn't promise.
    const std::string s(text);
    selectFace(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
}

void drawText(cairo_t* cr, double x, double y, std::string_view text, double size, Align align) {
    // Comes before the gathering, so the limit holds for SVG texts as well. A text of exactly the
    // limit's size stays.
    if (const auto* smallest = static_cast<const double*>(cairo_get_user_data(cr, &smallestKey));
        smallest != nullptr && size < *smallest) {
        return;
    }
    if (auto* gathered =
            static_cast<std::vector<GatheredText>*>(cairo_get_user_data(cr, &gatheringKey))) {
        GatheredText t{{}, std::string(text), size, align};
        // The matrix is copied with its origin moved to the anchor, so later changes to `cr` don't
        // reach this text. No width is measured: the alignment is passed on, because the reader's
        // font may have other widths.
        cairo_get_matrix(cr, &t.matrix);
        cairo_matrix_translate(&t.matrix, x, y);
        double alpha = 1;
        // A source that isn't one solid colour gives black. The alpha is read but not kept.
        if (cairo_pattern_get_rgba(cairo_get_source(cr), &t.r, &t.g, &t.b, &alpha) !=
            CAIRO_STATUS_SUCCESS) {
            t.r = t.g = t.b = 0;
        }
        gathered->push_back(std::move(t));
        return;
    }
    const std::string s(text);
    const double width = textWidth(cr, text, size);
    double dx = 0;
    // A text 40 wide starts 20 left of x when centred, and 40 left of it when aligned right.
    if (align == Align::centre) {
        dx = -width / 2;
    }
    if (align == Align::right) {
        dx = -width;
    }
    cairo_move_to(cr, x + dx, y);
    cairo_show_text(cr, s.c_str());
    // Showing text leaves a current point behind it; without this a following line could start
    // from there.
    cairo_new_path(cr);
}

void leaveOutTextBelow(cairo_t* cr, double size) {
    // On success the context owns the number and deletes it when it is destroyed or the limit is
    // set again. On failure it is still ours to delete.
    auto* kept = new double(size);
    if (cairo_set_user_data(cr, &smallestKey, kept, [](void* p) {
            delete static_cast<double*>(p);
        }) != CAIRO_STATUS_SUCCESS) {
        delete kept;
    }
}

void gatherTexts(cairo_t* cr, std::vector<GatheredText>& into) {
    // No destroy function, as the vector belongs to the caller.
    cairo_set_user_data(cr, &gatheringKey, &into, nullptr);
}

std::string svgTextElements(const std::vector<GatheredText>& texts) {
    std::string out;
    for (const GatheredText& t : texts) {
        const cairo_matrix_t& m = t.matrix;
        // An unscaled, unturned text needs only its position; any other gets the whole matrix, in
        // SVG's order of the six numbers.
        const bool plain = m.xx == 1 && m.yx == 0 && m.xy == 0 && m.yy == 1;
        out += "<text xml:space=\"preserve\"";
        out += plain ? " x=\"" + number(m.x0) + "\" y=\"" + number(m.y0) + "\""
                     : " transform=\"matrix(" + number(m.xx) + " " + number(m.yx) + " " +
                           number(m.xy) + " " + number(m.yy) + " " + number(m.x0) + " " +
                           number(m.y0) + ")\"";
        out += " font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"" + number(t.size) +
               "\"";
        if (t.align != Align::left) {
            out += t.align == Align::centre ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
        }
        char fill[64];
        std::snprintf(fill, sizeof fill, " fill=\"rgb(%d,%d,%d)\"", channel(t.r), channel(t.g),
                      channel(t.b));
        out += fill;
        out += ">" + escapedForXml(t.text) + "</text>\n";
    }
    return out;
}

void releaseFontCaches() {
    // Cairo's caches hold fontconfig objects, so they have to go before fontconfig itself is shut
    // down.
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace mivok::plot
