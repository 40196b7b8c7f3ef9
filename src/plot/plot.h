#pragma once
// The picture of one or more designs: for each, a Smith chart normalised to the reference (the
// load, the transformation path at f0, the desired input, the locus of Zin over the sweep with its
// ends, f0 and a few frequencies between marked, the circle of VSWR 2 about Zd, and for a design
// with a shunt stub the admittance grid over the impedance grid) beside a panel of return loss
// against frequency with the bands of VSWR <= 2 and <= 1.5 marked. One drawing for every surface.

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "band/network.h"
#include "band/sweep.h"

namespace mivok::plot {

// One design as it is drawn.
struct PlotDesign {
    std::string title;  // e.g. "c21-open"
    band::Design design;
    std::vector<band::Response> sweep;  // at increasing frequencies
    band::Bandwidth bandwidth;
};

// The colours that mark the chart's items (red, green, blue in 0..1), also read by the tests.
struct Rgb {
    double r, g, b;
};
inline constexpr Rgb loadColour{0.8, 0.0, 0.0};
inline constexpr Rgb desiredColour{0.0, 0.2, 0.8};
inline constexpr Rgb vswrCircleColour{0.0, 0.6, 0.0};
inline constexpr Rgb pathColour{0.0, 0.0, 0.0};
inline constexpr Rgb locusColour{0.9, 0.45, 0.0};
inline constexpr Rgb markColour{0.55, 0.25, 0.0};  // the ticks across the locus, and its labels
inline constexpr Rgb impedanceGridColour{0.75, 0.75, 0.75};
inline constexpr Rgb admittanceGridColour{0.8, 0.68, 0.9};

// The frequencies marked on the locus of Zin: the ends of the sweep and f0 (when it lies inside
// it) labelled, and a few round frequencies between, ticked. In increasing frequency.
struct FrequencyMark {
    double fHz = 0;
    enum Kind { start, stop, f0, tick } kind = tick;
};
std::vector<FrequencyMark> frequencyMarks(const PlotDesign& p);

// The range of the return-loss axis in dB: 0 to 30 unless the data need more (more than a quarter
// of the sweep above 30 dB, or a return loss below 0); a spike above the top is drawn clipped with
// its value written.
struct ReturnLossAxis {
    double bottom = 0, top = 30, step = 5;
};
ReturnLossAxis returnLossAxis(const std::vector<band::Response>& sweep);

// The sheets of paper a PDF is printed on, landscape.
enum class Paper { a4, letter };
// "a4" or "letter", in any case.
std::optional<Paper> paperNamed(std::string_view name);
struct PageSize {
    double width = 0, height = 0;  // points
};
PageSize pageSize(Paper paper);

// The size of the sheet for `count` designs, in surface units (points for SVG and PDF, pixels
// for PNG): one row of chart and panel per design.
inline constexpr double rowWidth = 960;
inline constexpr double rowHeight = 480;

// Where, within a row of the given size at (x, y), the chart's unit circle lies.
struct ChartFrame {
    double cx = 0, cy = 0, radius = 0;
};
ChartFrame chartFrame(double x, double y, double width, double height);

// Draws the designs on `cr`, one row each, filling width x height.
void drawSheet(cairo_t* cr, double width, double height, const std::vector<PlotDesign>& designs,
               double referenceOhm);

// One design on a page of width x height (points), within a margin of 1 cm.
void drawPage(cairo_t* cr, double width, double height, const PlotDesign& design,
              double referenceOhm);

// The file of the sheet for `path` by its extension, as bytes, for a writer that puts them in
// place whole: SVG and PNG one sheet of rowWidth x rowHeight per design (the SVG's labels as
// <text>), PDF one page of `paper` per design (its labels as text). `error` is set (and nothing
// is given) for an unknown extension or a failure of the drawing.
std::string sheetBytes(const std::string& path, const std::vector<PlotDesign>& designs,
                       double referenceOhm, std::string& error, Paper paper = Paper::a4);
// Whether `path` ends in .svg, .png or .pdf (in any case).
bool plotNameKnown(const std::string& path);

// Writes the sheet to `path`, as SVG, PNG or PDF by its extension (as sheetBytes gives it, a PDF
// on A4), through a temporary name in the same folder that is renamed when complete. Returns
// an error text, or an empty string.
std::string writePlot(const std::string& path, const std::vector<PlotDesign>& designs,
                      double referenceOhm);

// The sheet as RGBA pixels (4 bytes each, rows top down) of the given size.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};
Pixels renderPixels(const std::vector<PlotDesign>& designs, double referenceOhm, int width,
                    int height);

// ---- Pictures for a terminal ----------------------------------------------------------------
// A terminal shows one design at a time: its chart and panel as a picture of the size the
// terminal has room for, on black, and the caption (title, legend, band figures) as the
// terminal's own text lines under it.

// A colour as the picture on black shows it: its lightness mirrored, hue and saturation kept
// (white paper becomes black, a light grid a dark one, black ink white).
Rgb onBlack(Rgb c);

// The chart and the panel of one design filling width x height, without its caption; with
// `labels`, the labels of 9 units and more are drawn at 9 pixels and more (smaller ones are left
// out), else none. On white, as the files are: terminalPicture turns it to black.
void drawTerminalPicture(cairo_t* cr, double width, double height, const PlotDesign& design,
                         double referenceOhm, bool labels);

// The picture as pixels, drawn without antialiasing, on black (onBlack), in at most `colours`
// colours (at least 2): where the drawing has more, the least used become the nearest of the
// others. Nothing for a size that is not positive or above 8192 pixels either way.
Pixels terminalPicture(const PlotDesign& design, double referenceOhm, int width, int height,
                       int colours, bool labels);

// One item of a caption line: its text, after a mark in the item's colour on black (a dot or a
// stroke, as the legend draws it) or alone.
struct CaptionItem {
    std::optional<Rgb> mark;
    bool dot = false;
    std::string text;
};
using CaptionLine = std::vector<CaptionItem>;
// The caption of a design's terminal picture, in lines: its title (the design), the chart's
// reference and f0 with the ranges of the return-loss axes, the legend (one line of items), and
// the band figures of VSWR <= 2 and <= 1.5 (with a sweep).
std::vector<CaptionLine> caption(const PlotDesign& p, double referenceOhm);

}  // namespace mivok::plot
