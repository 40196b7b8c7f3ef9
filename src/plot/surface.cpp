// The surfaces a sheet is drawn on: SVG, PNG and PDF files, and pixels for the terminal.

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/files.h"
#include "plot/plot.h"
#include "plot/text.h"

namespace mivok::plot {

namespace {

// unknown stands for a name with no usable ending. render creates no surface for it, so sheetBytes
// turns it away before calling render.
enum class Kind { svg, png, pdf, unknown };

// Only the ending of the name decides, in either case: "Sheet.PDF" is a PDF.
Kind kindOf(const std::string& path) {
    auto endsWith = [&](const char* ext) {
        const std::size_t n = std::strlen(ext);
        // At least one character has to stand before the ending, so a path that is just ".svg" (4
        // characters, n = 4) is unknown.
        if (path.size() <= n) {
            return false;
        }
        for (std::size_t k = 0; k < n; ++k) {
            // tolower is undefined for negative values, hence the cast for bytes from 0x80 up.
            // Only the path is folded, so the endings passed in must be lower case.
            if (std::tolower(static_cast<unsigned char>(path[path.size() - n + k])) != ext[k]) {
                return false;
            }
        }
        return true;
    };
    if (endsWith(".svg")) {
        return Kind::svg;
    }
    if (endsWith(".png")) {
        return Kind::png;
    }
    if (endsWith(".pdf")) {
        return Kind::pdf;
    }
    return Kind::unknown;
}

// Cairo hands over the document in pieces, in order, through this callback; `closure` is the
// std::string that collects them.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Draws into a surface of `kind` whose bytes go to `out`; returns cairo's failure, or an empty
// string.
std::string render(Kind kind, std::string& out, const std::vector<PlotDesign>& designs, double r0,
                   Paper paper) {
    double w = rowWidth;
    // One row per design. An empty list still gets the height of one row, so the surface is never
    // without height.
    double h = rowHeight * static_cast<double>(std::max<std::size_t>(designs.size(), 1));
    cairo_surface_t* surface = nullptr;
    if (kind == Kind::svg) {
        // The surface keeps the address of `out` and may write to it until it is finished.
        surface = cairo_svg_surface_create_for_stream(appendBytes, &out, w, h);
    }
    if (kind == Kind::pdf) {
        const PageSize page = pageSize(paper);
        w = page.width;
        h = page.height;
        surface = cairo_pdf_surface_create_for_stream(appendBytes, &out, w, h);
    }
    if (kind == Kind::png) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w),
                                             static_cast<int>(h));
    }
    cairo_t* cr = cairo_create(surface);
    std::vector<GatheredText> texts;
    // This has to precede the drawing, since drawText gathers only the texts that come after it.
    // `texts` outlives `cr`, which is destroyed below.
    if (kind == Kind::svg) {
        gatherTexts(cr, texts);
    }
    if (kind == Kind::pdf) {
        for (const PlotDesign& d : designs) {
            drawPage(cr, w, h, d, r0);
            cairo_show_page(cr);
        }
        if (designs.empty()) {
            cairo_show_page(cr);  // a document has at least one page
        }
    } else {
        drawSheet(cr, w, h, designs, r0);
    }
    // A failed context keeps its first error and ignores later drawing, so one look at the end
    // covers all of it. It must come before the context is destroyed.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // An image surface holds only pixels; its bytes reach `out` here, and only if the drawing
    // succeeded.
    if (status == CAIRO_STATUS_SUCCESS && kind == Kind::png) {
        status = cairo_surface_write_to_png_stream(surface, appendBytes, &out);
    }
    // Finishing makes the SVG and PDF surfaces write what they still hold, so `out` is complete,
    // with its closing tag, only after this. An error in that last writing shows in the surface's
    // status, which is therefore read afterwards.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        return cairo_status_to_string(status);
    }
    if (kind == Kind::svg) {
        // The labels go on top of the drawing, before the end of the document.
        const std::size_t end = out.rfind("</svg>");
        if (end == std::string::npos) {
            return "the SVG has no end";
        }
        out.insert(end, svgTextElements(texts));
    }
    return {};
}

}  // namespace

bool plotNameKnown(const std::string& path) { return kindOf(path) != Kind::unknown; }

// Returns either the bytes with an empty `error`, or no bytes with `error` set and led by the
// path. A partly streamed document is cleared, so no caller receives half of one.
std::string sheetBytes(const std::string& path, const std::vector<PlotDesign>& designs,
                       double referenceOhm, std::string& error, Paper paper) {
    std::string out;
    const Kind kind = kindOf(path);
    if (kind == Kind::unknown) {
        error = path + ": a plot's name ends in .svg, .png or .pdf";
        return out;
    }
    error = render(kind, out, designs, referenceOhm, paper);
    if (!error.empty()) {
        error = path + ": " + error;
        out.clear();
    }
    return out;
}

// The whole document is made in memory first, so a drawing that fails leaves the file at `path`
// untouched. An empty result means success.
std::string writePlot(const std::string& path, const std::vector<PlotDesign>& designs,
                      double referenceOhm) {
    std::string error;
    const std::string bytes = sheetBytes(path, designs, referenceOhm, error);
    if (!error.empty()) {
        return error;
    }
    files::FileError failure;
    if (!files::writeFile(path, bytes, failure)) {
        return path + ": " + failure.reason;
    }
    return {};
}

// On a bad size or a failed surface the result is a default Pixels; its size is set only once
// there is a picture.
Pixels renderPixels(const std::vector<PlotDesign>& designs, double referenceOhm, int width,
                    int height) {
    Pixels out;
    if (width <= 0 || height <= 0) {
        return out;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through an error surface rather than a null pointer, and that too has
    // to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return out;
    }
    cairo_t* cr = cairo_create(surface);
    drawSheet(cr, width, height, designs, referenceOhm);
    cairo_destroy(cr);
    // Drawing may still be pending in cairo; the flush completes it before the memory is read
    // directly.
    cairo_surface_flush(surface);
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are `stride` bytes apart, which may be more than width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // ARGB32 is a native-endian 32-bit word with premultiplied alpha.
            std::uint32_t word;
            std::memcpy(&word, data + y * stride + x * 4, 4);
            const unsigned a = word >> 24;
            // Undoes the premultiplication, rounding to nearest: c = 64 with a = 128 gives (16320
            // + 64) / 128 = 128. Alpha 0 has no colour to recover and would divide by zero; the
            // limit of 255 keeps the result from wrapping in a byte.
            auto channel = [&](unsigned shift) {
                const unsigned c = (word >> shift) & 0xffu;
                return static_cast<std::uint8_t>(a == 0 ? 0
                                                        : std::min(255u, (c * 255 + a / 2) / a));
            };
            std::uint8_t* p =
                &out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          4];
            p[0] = channel(16);
            p[1] = channel(8);
            p[2] = channel(0);
            p[3] = static_cast<std::uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace mivok::plot
