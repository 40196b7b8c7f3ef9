#include "plot/plot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <numbers>

#include "plot/chart.h"
#include "plot/text.h"
#include "text/numbers.h"

namespace mivok::plot {

namespace {

using band::Band;

void setColour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The thinnest line a context draws, in surface units: a picture drawn without antialiasing
// would break a thinner one into dots. None (0) unless set.
const cairo_user_data_key_t thinnestLineKey{};
void lineWidth(cairo_t* cr, double width) {
    const auto* thinnest = static_cast<const double*>(cairo_get_user_data(cr, &thinnestLineKey));
    cairo_set_line_width(cr, thinnest != nullptr ? std::max(width, *thinnest) : width);
}

std::string format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Whether the design has a stub, whose admittance grid the chart then shows.
bool hasStub(const band::Design& d) {
    if (d.cascade) {
        return std::any_of(
            d.cascade->elements.begin(), d.cascade->elements.end(),
            [](const band::Element& e) { return e.kind != band::ElementKind::line; });
    }
    return d.transformer.stub.has_value();
}

bool finite(Complex g) { return std::isfinite(g.real()) && std::isfinite(g.imag()); }

// The chart's mapping from the reflection plane to the surface.
struct Mapping {
    ChartFrame f;
    double x(Complex g) const { return f.cx + f.radius * g.real(); }
    double y(Complex g) const { return f.cy - f.radius * g.imag(); }
};

void circleAt(cairo_t* cr, const Mapping& m, Complex centre, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, m.x(centre), m.y(centre), radius * m.f.radius, 0, 2 * std::numbers::pi);
}

// Whether a chart point can be drawn: far points (a reflection of 1e3 and beyond) are left out.
bool drawable(Complex g) { return finite(g) && std::abs(g) <= 1e3; }

// A polyline through the chart points, broken wherever a point could not be formed.
void polyline(cairo_t* cr, const Mapping& m, const std::vector<Complex>& points) {
    bool open = false;
    for (Complex g : points) {
        if (!drawable(g)) {
            open = false;
            continue;
        }
        if (open) {
            cairo_line_to(cr, m.x(g), m.y(g));
        } else {
            cairo_move_to(cr, m.x(g), m.y(g));
        }
        open = true;
    }
}

void marker(cairo_t* cr, const Mapping& m, Complex g, double size, Rgb colour) {
    if (!finite(g)) {
        return;
    }
    setColour(cr, colour);
    cairo_new_path(cr);
    cairo_arc(cr, m.x(g), m.y(g), size, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
}

// A rectangle on the surface, for keeping labels off markers and off each other.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box around(double x, double y, double r) { return {x - r, y - r, x + r, y + r}; }

// Places labels beside points where they cover neither a marker nor an earlier label.
class Labels {
public:
    explicit Labels(cairo_t* cr) : cr_(cr) {}
    void take(const Box& b) { taken_.push_back(b); }

    // Draws `text` in the current colour at the first of the places around (x, y), `gap` away, in
    // the order given (compass points: "e", "w", "n", "s", "ne", "nw", "se", "sw"), where it
    // covers nothing taken; failing that at the same places twice and thrice as far; at the first
    // place when none is free. Its box is then taken.
    void place(double x, double y, double gap, const std::string& text, double size,
               std::initializer_list<const char*> order) {
        const double w = textWidth(cr_, text, size), up = 0.75 * size, down = 0.25 * size;
        std::optional<Box> chosen;
        for (double far : {1.0, 2.0, 3.0}) {
            for (const char* where : order) {
                const Box b = boxAt(x, y, far * gap, where, w, up, down);
                if (std::none_of(taken_.begin(), taken_.end(),
                                 [&](const Box& t) { return t.overlaps(b); })) {
                    drawAndTake(b, text, size, up);
                    return;
                }
                if (!chosen) {
                    chosen = b;
                }
            }
        }
        if (chosen) {
            drawAndTake(*chosen, text, size, up);
        }
    }

private:
    static Box boxAt(double x, double y, double gap, std::string_view where, double w, double up,
                     double down) {
        const double g = where.size() == 2 ? gap * 0.75 : gap;
        double left = x - w / 2, base = y + up / 2;  // the baseline's left end
        if (where.find('e') != std::string_view::npos) {
            left = x + g;
        }
        if (where.find('w') != std::string_view::npos) {
            left = x - g - w;
        }
        if (where.find('n') != std::string_view::npos) {
            base = y - g - down;
        }
        if (where.find('s') != std::string_view::npos) {
            base = y + g + up;
        }
        return {left, base - up, left + w, base + down};
    }
    void drawAndTake(const Box& b, const std::string& text, double size, double up) {
        drawText(cr_, b.x0, b.y0 + up, text, size);
        take(b);
    }

    cairo_t* cr_;
    std::vector<Box> taken_;
};

// The grid of the chart; a coarse one (for a picture of few dots) has only the circles of 1.
void drawGrid(cairo_t* cr, const Mapping& m, double s, bool admittance, Labels& labels,
              bool coarse) {
    const std::vector<double> values =
        coarse ? std::vector<double>{1} : std::vector<double>{0.2, 0.5, 1, 2, 5};
    // An admittance y lies where the impedance 1 / y does: the impedance grid turned half round.
    const std::pair<bool, Rgb> grids[] = {{false, impedanceGridColour},
                                          {true, admittanceGridColour}};
    for (auto [y, colour] : grids) {
        if (y && !admittance) {
            continue;
        }
        const double turn = y ? -1 : 1;
        cairo_save(cr);
        cairo_new_path(cr);
        circleAt(cr, m, 0, 1);
        cairo_clip(cr);
        setColour(cr, colour);
        lineWidth(cr, 0.6 * s);
        cairo_new_path(cr);
        for (double r : values) {
            circleAt(cr, m, turn * r / (1 + r), 1 / (1 + r));
        }
        for (double x : values) {
            for (double sign : {1.0, -1.0}) {
                circleAt(cr, m, turn * Complex{1, sign / x}, 1 / x);
            }
        }
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    setColour(cr, impedanceGridColour);
    lineWidth(cr, 0.6 * s);
    cairo_move_to(cr, m.x(-1), m.y(0));
    cairo_line_to(cr, m.x(1), m.y(0));
    cairo_stroke(cr);

    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    lineWidth(cr, 1.0 * s);
    cairo_new_path(cr);
    circleAt(cr, m, 0, 1);
    cairo_stroke(cr);
    // The reactances around the rim, first, so that the labels placed later keep off them.
    for (double x : values) {
        for (double sign : {1.0, -1.0}) {
            const Complex g = (Complex{0, sign * x} - 1.0) / (Complex{0, sign * x} + 1.0);
            const std::string text = format(sign > 0 ? "+j%g" : "-j%g", x);
            const double cx = m.x(g * 1.07), base = m.y(g * 1.07) + 3 * s;
            const double half = textWidth(cr, text, 9 * s) / 2;
            drawText(cr, cx, base, text, 9 * s, Align::centre);
            labels.take({cx - half, base - 6.75 * s, cx + half, base + 2.25 * s});
        }
    }
    // The resistances above the real axis; the conductances, in the admittance grid's colour,
    // below it (a conductance g crosses the axis where the resistance 1 / g does).
    for (double r : values) {
        const double at = (r - 1) / (r + 1);
        labels.place(m.x(at), m.y(at), 3 * s, format("%g", r), 9 * s, {"ne", "nw"});
    }
    if (admittance) {
        cairo_set_source_rgb(cr, 0.45, 0.25, 0.6);
        for (double g : values) {
            const double at = (1 - g) / (1 + g);
            labels.place(m.x(at), m.y(at), 3 * s, format("%g", g), 9 * s, {"se", "sw"});
        }
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    }
}

struct Unit {
    double scale;
    const char* name;
};
// The unit of the highest frequency shown, as every text of the program chooses it.
Unit frequencyUnit(double fMax) {
    const text::FrequencyUnit unit = text::frequencyUnit(fMax);
    return {unit.hertz, unit.name};
}

// A step of 1, 2 or 5 times a power of ten that cuts `span` into about `parts`.
double niceStep(double span, double parts) {
    const double raw = span / parts;
    const double p = std::pow(10, std::floor(std::log10(raw)));
    for (double k : {1.0, 2.0, 5.0}) {
        if (k * p >= raw) {
            return k * p;
        }
    }
    return 10 * p;
}

// Where the locus passes frequency f, on the straight piece between the sweep's points.
std::optional<Complex> locusAt(const std::vector<band::Response>& sweep,
                               const std::vector<Complex>& locus, double f) {
    const auto after = std::lower_bound(
        sweep.begin(), sweep.end(), f, [](const band::Response& r, double v) { return r.fHz < v; });
    if (after == sweep.end()) {
        return std::nullopt;
    }
    const std::size_t k = static_cast<std::size_t>(after - sweep.begin());
    if (after->fHz == f || k == 0) {
        return drawable(locus[k]) ? std::optional(locus[k]) : std::nullopt;
    }
    const Complex a = locus[k - 1], b = locus[k];
    if (!drawable(a) || !drawable(b)) {
        return std::nullopt;
    }
    const double t = (f - sweep[k - 1].fHz) / (sweep[k].fHz - sweep[k - 1].fHz);
    return a + t * (b - a);
}

void drawFrequencyMarks(cairo_t* cr, const Mapping& m, const PlotDesign& p,
                        const std::vector<Complex>& locus, double s, Labels& labels) {
    const Unit u = frequencyUnit(p.sweep.back().fHz);
    const double span = p.sweep.back().fHz - p.sweep.front().fHz;
    for (const FrequencyMark& mark : frequencyMarks(p)) {
        const std::optional<Complex> g = locusAt(p.sweep, locus, mark.fHz);
        if (!g) {
            continue;
        }
        const double x = m.x(*g), y = m.y(*g);
        setColour(cr, locusColour);
        if (mark.kind == FrequencyMark::tick) {
            // A short stroke across the locus.
            const std::optional<Complex> a = locusAt(p.sweep, locus, mark.fHz - 1e-3 * span);
            const std::optional<Complex> b = locusAt(p.sweep, locus, mark.fHz + 1e-3 * span);
            if (!a || !b) {
                continue;
            }
            const double dx = m.x(*b) - m.x(*a), dy = m.y(*b) - m.y(*a);
            const double len = std::hypot(dx, dy);
            if (!(len > 0) || !std::isfinite(len)) {
                continue;
            }
            const double k = 4.5 * s / len;
            setColour(cr, markColour);
            lineWidth(cr, 1.4 * s);
            cairo_move_to(cr, x - dy * k, y + dx * k);
            cairo_line_to(cr, x + dy * k, y - dx * k);
            cairo_stroke(cr);
            continue;
        }
        // The ends as dots, f0 as a ring, each labelled.
        cairo_new_path(cr);
        cairo_arc(cr, x, y, 3 * s, 0, 2 * std::numbers::pi);
        if (mark.kind == FrequencyMark::f0) {
            lineWidth(cr, 1.4 * s);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        setColour(cr, markColour);
        const std::string text = mark.kind == FrequencyMark::f0
                                     ? std::string("f0")
                                     : format("%g ", mark.fHz / u.scale) + u.name;
        labels.place(x, y, 5 * s, text, 9 * s, {"e", "ne", "se", "w", "nw", "sw", "n", "s"});
    }
}

void drawChart(cairo_t* cr, const Mapping& m, const PlotDesign& p, double r0, double s,
               bool coarse) {
    const band::Design& d = p.design;
    const Complex load = reflection(d.load.at(band::designF0Hz(d)), r0);
    const Complex desired = reflection(d.desiredInput, r0);
    const std::vector<std::vector<Complex>> path = transformationPath(d, r0);

    // The labels keep off the markers.
    Labels labels(cr);
    for (Complex g : {load, desired}) {
        if (drawable(g)) {
            labels.take(around(m.x(g), m.y(g), 6 * s));
        }
    }
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        if (!path[k].empty() && drawable(path[k].back())) {
            labels.take(around(m.x(path[k].back()), m.y(path[k].back()), 4 * s));
        }
    }
    drawGrid(cr, m, s, hasStub(d), labels, coarse);

    if (const std::optional<Circle> c = mismatchCircle(d.desiredInput, 1.0 / 3, r0)) {
        setColour(cr, vswrCircleColour);
        lineWidth(cr, 1.5 * s);
        cairo_new_path(cr);
        circleAt(cr, m, c->centre, c->radius);
        cairo_stroke(cr);
    }

    std::vector<Complex> locus;
    locus.reserve(p.sweep.size());
    for (const band::Response& r : p.sweep) {
        locus.push_back(reflection(r.zin, r0));
    }
    setColour(cr, locusColour);
    lineWidth(cr, 1.5 * s);
    cairo_new_path(cr);
    polyline(cr, m, locus);
    cairo_stroke(cr);

    setColour(cr, pathColour);
    lineWidth(cr, 2.2 * s);
    for (const std::vector<Complex>& run : path) {
        cairo_new_path(cr);
        polyline(cr, m, run);
        cairo_stroke(cr);
    }
    // The points between the steps, and an arrow at the end of the path.
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        if (!path[k].empty()) {
            marker(cr, m, path[k].back(), 3 * s, pathColour);
        }
    }
    if (!path.empty() && path.back().size() >= 2) {
        const Complex a = path.back()[path.back().size() - 2], b = path.back().back();
        const double dx = m.x(b) - m.x(a), dy = m.y(b) - m.y(a), len = std::hypot(dx, dy);
        if (len > 0 && std::isfinite(len)) {
            const double ux = dx / len, uy = dy / len, k = 9 * s;
            cairo_move_to(cr, m.x(b), m.y(b));
            cairo_line_to(cr, m.x(b) - k * ux - 0.5 * k * uy, m.y(b) - k * uy + 0.5 * k * ux);
            cairo_line_to(cr, m.x(b) - k * ux + 0.5 * k * uy, m.y(b) - k * uy - 0.5 * k * ux);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    }

    marker(cr, m, load, 5 * s, loadColour);
    marker(cr, m, desired, 5 * s, desiredColour);
    if (!p.sweep.empty()) {
        drawFrequencyMarks(cr, m, p, locus, s, labels);
    }
}

struct LegendItem {
    Rgb colour;
    bool dot;
    const char* text;
};

std::vector<LegendItem> legendItems(bool admittance) {
    std::vector<LegendItem> items{
        {loadColour, true, "load at f0"},
        {desiredColour, true, "desired input Zd"},
        {pathColour, false, "transformation at f0"},
        {locusColour, false, "Zin over the sweep (ends and f0 marked)"},
        {vswrCircleColour, false, "VSWR 2 about Zd"},
    };
    if (admittance) {
        items.push_back({admittanceGridColour, false, "admittance grid"});
    }
    return items;
}

double legendItemWidth(cairo_t* cr, const LegendItem& it, double s) {
    return 13 * s + textWidth(cr, it.text, 9 * s) + 10 * s;
}

// The lines the legend takes in `width`: each item goes on the line where it fits.
int legendLines(cairo_t* cr, const std::vector<LegendItem>& items, double width, double s) {
    int lines = 1;
    double cx = 0;
    for (const LegendItem& it : items) {
        if (cx > 0 && cx + legendItemWidth(cr, it, s) > width) {
            ++lines;
            cx = 0;
        }
        cx += legendItemWidth(cr, it, s);
    }
    return lines;
}

constexpr double legendLineHeight = 13;

// The legend from (x, y), the baseline of its first line, in lines no wider than `width`.
void drawLegend(cairo_t* cr, double x, double y, double width, const std::vector<LegendItem>& items,
                double s) {
    double cx = x, cy = y;
    for (const LegendItem& it : items) {
        if (cx > x && cx - x + legendItemWidth(cr, it, s) > width) {
            cx = x;
            cy += legendLineHeight * s;
        }
        setColour(cr, it.colour);
        if (it.dot) {
            cairo_new_path(cr);
            cairo_arc(cr, cx + 5 * s, cy - 3.5 * s, 3.5 * s, 0, 2 * std::numbers::pi);
            cairo_fill(cr);
        } else {
            lineWidth(cr, 2 * s);
            cairo_move_to(cr, cx, cy - 3.5 * s);
            cairo_line_to(cr, cx + 10 * s, cy - 3.5 * s);
            cairo_stroke(cr);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        drawText(cr, cx + 13 * s, cy, it.text, 9 * s);
        cx += legendItemWidth(cr, it, s);
    }
}

// The decimals of the band figures in `u`: to a thousandth of f0 or finer, the same for every
// figure of a design.
int bandDecimals(double f0Hz, Unit u) {
    const double resolution = f0Hz / u.scale * 1e-3;
    if (!(resolution > 0) || !std::isfinite(resolution)) {
        return 3;
    }
    return std::clamp(static_cast<int>(std::ceil(-std::log10(resolution) - 1e-9)), 0, 6);
}

std::string bandText(const char* name, const std::optional<Band>& b, Unit u, int decimals,
                     bool f0Swept) {
    if (!b) {
        return std::string(name) +
               (f0Swept ? ": not met at f0" : ": none, f0 is outside the sweep");
    }
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s: %.*f to %.*f %s, %.3g %% of f0%s", name, decimals,
                  b->lowHz / u.scale, decimals, b->highHz / u.scale, u.name, 100 * b->fraction,
                  b->lowClipped || b->highClipped ? " (to the sweep's end)" : "");
    return buf;
}

// The return loss written at a clipped peak; beyond 100 dB the figure is rounding, not a match.
std::string peakText(double db) { return db > 100 ? "> 100 dB" : format("%.1f dB", db); }

// How a row is drawn: for a file, with its caption (title, legend, band figures) and every label;
// for a terminal, whose own text lines carry the caption, without it, and with the labels only
// where they are large enough to read.
struct Look {
    bool caption = true;
    bool labels = true;
};

void drawReturnLoss(cairo_t* cr, double x, double y, double w, double h, const PlotDesign& p,
                    double s, const Look& look) {
    const std::vector<band::Response>& sweep = p.sweep;
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (sweep.size() < 2 || !sweep.front().returnLossDb) {
        drawText(cr, x, y + h / 2,
                 sweep.empty() ? "no sweep" : "no return loss: Re Zd is not positive", 11 * s);
        return;
    }
    const double f0 = band::designF0Hz(p.design);
    const double fLo = sweep.front().fHz, fHi = sweep.back().fHz;
    const ReturnLossAxis axis = returnLossAxis(sweep);
    const double top = axis.top, bottom = axis.bottom;
    const Unit u = frequencyUnit(fHi);

    // The plot area inside the axes' labels.
    const double left = x + (look.labels ? 46 : 4) * s, right = x + w - 8 * s,
                 upper = y + (look.caption  ? 40
                              : look.labels ? 10
                                            : 4) *
                                 s,
                 lower = y + h - (look.labels ? 34 : 4) * s;
    auto px = [&](double f) { return left + (f - fLo) / (fHi - fLo) * (right - left); };
    auto py = [&](double db) {
        return lower - (std::clamp(db, bottom, top) - bottom) / (top - bottom) * (lower - upper);
    };

    // The bands, widest first (not in a picture of few dots, which they would fill).
    const std::pair<const std::optional<Band>*, double> shades[] = {{&p.bandwidth.vswr2, 0.88},
                                                                    {&p.bandwidth.vswr1_5, 0.76}};
    for (auto [band, grey] : shades) {
        if (!*band || !look.labels) {
            continue;
        }
        cairo_set_source_rgb(cr, grey, 0.95, grey);
        cairo_rectangle(cr, px((*band)->lowHz), upper, px((*band)->highHz) - px((*band)->lowHz),
                        lower - upper);
        cairo_fill(cr);
    }

    // Grid and tick labels.
    lineWidth(cr, 0.5 * s);
    const double xStep = niceStep((fHi - fLo) / u.scale, 6) * u.scale;
    for (double f = std::ceil(fLo / xStep) * xStep; f <= fHi * (1 + 1e-12); f += xStep) {
        cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        cairo_move_to(cr, px(f), upper);
        cairo_line_to(cr, px(f), lower);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        drawText(cr, px(f), lower + 13 * s, format("%g", f / u.scale), 9 * s, Align::centre);
    }
    for (double db = bottom; db <= top + 1e-9; db += axis.step) {
        cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        cairo_move_to(cr, left, py(db));
        cairo_line_to(cr, right, py(db));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        drawText(cr, left - 4 * s, py(db) + 3 * s, format("%g", db), 9 * s, Align::right);
    }

    // The VSWR limits as return loss, and f0 (labelled at the foot, clear of a peak's figure).
    const double dash[] = {4 * s, 3 * s};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    for (auto [vswr, label] : {std::pair{2.0, "VSWR 2"}, std::pair{1.5, "VSWR 1.5"}}) {
        const double db = -20 * std::log10((vswr - 1) / (vswr + 1));
        if (db > top) {
            continue;
        }
        cairo_move_to(cr, left, py(db));
        cairo_line_to(cr, right, py(db));
        cairo_stroke(cr);
        drawText(cr, right - 2 * s, py(db) - 3 * s, label, 8 * s, Align::right);
    }
    if (f0 >= fLo && f0 <= fHi) {
        cairo_move_to(cr, px(f0), upper);
        cairo_line_to(cr, px(f0), lower);
        cairo_stroke(cr);
        drawText(cr, px(f0) + 3 * s, lower - 4 * s, "f0", 9 * s);
    }
    cairo_set_dash(cr, nullptr, 0, 0);

    // The curve; a return loss above the axis (up to an infinite one, a perfect match) runs
    // along its top.
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.6);
    lineWidth(cr, 1.5 * s);
    bool open = false;
    for (const band::Response& r : sweep) {
        if (!r.returnLossDb || std::isnan(*r.returnLossDb)) {
            open = false;
            continue;
        }
        if (open) {
            cairo_line_to(cr, px(r.fHz), py(*r.returnLossDb));
        } else {
            cairo_move_to(cr, px(r.fHz), py(*r.returnLossDb));
        }
        open = true;
    }
    cairo_stroke(cr);

    // Each run of points above the top: its peak marked at the top edge with its value.
    double lastLabelEnd = -INFINITY;
    for (std::size_t k = 0; k < sweep.size();) {
        const auto above = [&](std::size_t i) {
            return sweep[i].returnLossDb && *sweep[i].returnLossDb > top;
        };
        if (!above(k)) {
            ++k;
            continue;
        }
        std::size_t peak = k;
        for (; k < sweep.size() && above(k); ++k) {
            if (*sweep[k].returnLossDb > *sweep[peak].returnLossDb) {
                peak = k;
            }
        }
        const double xp = px(sweep[peak].fHz);
        cairo_new_path(cr);
        cairo_move_to(cr, xp, upper - 1 * s);
        cairo_line_to(cr, xp - 4 * s, upper + 6 * s);
        cairo_line_to(cr, xp + 4 * s, upper + 6 * s);
        cairo_close_path(cr);
        cairo_fill(cr);
        const std::string text = peakText(*sweep[peak].returnLossDb);
        const double tw = textWidth(cr, text, 9 * s);
        // Right of the peak, or left of it near the right edge; left out where it would cover
        // the figure of an earlier peak.
        const double tx = xp + 6 * s + tw <= right ? xp + 6 * s : xp - 6 * s - tw;
        if (tx > lastLabelEnd + 4 * s) {
            drawText(cr, tx, upper + 11 * s, text, 9 * s);
            lastLabelEnd = tx + tw;
        }
        cairo_set_source_rgb(cr, 0.1, 0.2, 0.6);
    }

    cairo_set_source_rgb(cr, 0, 0, 0);
    lineWidth(cr, 1 * s);
    cairo_rectangle(cr, left, upper, right - left, lower - upper);
    cairo_stroke(cr);
    drawText(cr, (left + right) / 2, lower + 28 * s, std::string("frequency / ") + u.name, 10 * s,
             Align::centre);
    cairo_save(cr);
    cairo_translate(cr, x + 12 * s, (upper + lower) / 2);
    cairo_rotate(cr, -std::numbers::pi / 2);
    drawText(cr, 0, 0, "return loss / dB", 10 * s, Align::centre);
    cairo_restore(cr);
    if (!look.caption) {
        return;
    }
    // The band figures, in a smaller size where a line would run past the panel.
    const int decimals = bandDecimals(f0, u);
    const std::pair<const char*, const std::optional<Band>*> bands[] = {
        {"VSWR <= 2", &p.bandwidth.vswr2}, {"VSWR <= 1.5", &p.bandwidth.vswr1_5}};
    for (double baseline = y + 14 * s; auto [name, band] : bands) {
        const std::string text = bandText(name, *band, u, decimals, f0 >= fLo && f0 <= fHi);
        const double width = textWidth(cr, text, 10 * s), room = w - 4 * s;
        drawText(cr, x, baseline, text, width > room ? 10 * s * room / width : 10 * s);
        baseline += 14 * s;
    }
}

// A cascade's elements from the input to the load, each as its kind with its nominal Zo and
// length at f0; a fixed run to the load as a feed.
std::string describeCascade(const PlotDesign& p) {
    std::string text = p.title + "   from the input:";
    const char* separator = " ";
    for (const band::Element& e : p.design.cascade->elements) {
        const char* kind = e.kind == band::ElementKind::openStub      ? "open stub"
                           : e.kind == band::ElementKind::shortedStub ? "shorted stub"
                           : e.feed                                   ? "feed line"
                                                                      : "line";
        text +=
            separator + std::string(kind) + format(" %.6g Ohm", e.zo) + format(" %.6g deg", e.deg);
        separator = ", ";
    }
    return text;
}

std::string describe(const PlotDesign& p) {
    if (p.design.cascade) {
        return describeCascade(p);
    }
    const band::Transformer& t = p.design.transformer;
    char buf[256];
    int n = std::snprintf(buf, sizeof buf, "%s   Zo %.6g Ohm, bo %.6g deg", p.title.c_str(),
                          t.line.zo, t.line.bo);
    if (t.stub && n > 0 && static_cast<std::size_t>(n) < sizeof buf) {
        std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n),
                      ", %s stub at the %s: Zs %.6g Ohm, bs %.6g deg",
                      t.stub->kind == band::StubKind::open ? "open" : "shorted",
                      t.stub->at == band::StubAt::load ? "load" : "input", t.stub->zs, t.stub->bs);
    }
    return buf;
}

void drawRow(cairo_t* cr, double x, double y, double w, double h, const PlotDesign& p, double r0,
             const Look& look = {}) {
    if (!look.caption) {
        // The chart and the panel fill the picture. Marks, arrows and line widths keep a size
        // that shows (and with labels, the size at which their 9 units are 9 pixels).
        const double s = std::max(h / rowHeight, look.labels ? 1.0 : 0.5);
        const double pad = (look.labels ? 18 : 2) * s;
        const double radius = std::max(1.0, std::min(h / 2 - pad, w * 0.22));
        const ChartFrame frame{x + pad + radius, y + h / 2, radius};
        drawChart(cr, Mapping{frame}, p, r0, s, !look.labels);
        const double panelX = frame.cx + radius + (look.labels ? 36 : 8) * s;
        drawReturnLoss(cr, panelX, y, x + w - panelX, h, p, s, look);
        return;
    }
    const double s = h / rowHeight;
    const ChartFrame frame = chartFrame(x, y, w, h);
    cairo_set_source_rgb(cr, 0, 0, 0);
    const std::string title = describe(p);
    double titleSize = 12 * s;
    if (p.design.cascade) {
        // A long cascade in a smaller size, to keep within the row.
        const double width = textWidth(cr, title, titleSize), room = w - 24 * s;
        titleSize = width > room ? titleSize * room / width : titleSize;
    }
    drawText(cr, x + 12 * s, y + 20 * s, title, titleSize);
    drawText(cr, x + 12 * s, y + 36 * s,
             "Smith chart normalised to " + format("%g", r0) + " Ohm; f0 " +
                 format("%.9g", band::designF0Hz(p.design) / 1e9) + " GHz",
             9 * s);
    drawChart(cr, Mapping{frame}, p, r0, s, false);
    // The legend along the foot; the panel of return loss stands above it.
    const std::vector<LegendItem> items = legendItems(hasStub(p.design));
    const double raised = (legendLines(cr, items, w - 24 * s, s) - 1) * legendLineHeight * s;
    drawLegend(cr, x + 12 * s, y + h - 10 * s - raised, w - 24 * s, items, s);
    const double panelX = frame.cx + frame.radius + 40 * s;
    drawReturnLoss(cr, panelX, y + 44 * s, x + w - panelX - 10 * s, h - 64 * s - raised, p, s,
                   look);
}

void startDrawing(cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

}  // namespace

std::vector<FrequencyMark> frequencyMarks(const PlotDesign& p) {
    std::vector<FrequencyMark> marks;
    if (p.sweep.empty()) {
        return marks;
    }
    const double fLo = p.sweep.front().fHz, fHi = p.sweep.back().fHz;
    const double f0 = band::designF0Hz(p.design);
    marks.push_back({fLo, FrequencyMark::start});
    if (!(fHi > fLo)) {
        return marks;
    }
    const bool f0Inside = f0 > fLo && f0 < fHi;
    // Round frequencies between, kept clear of the labelled ones.
    const double step = niceStep(fHi - fLo, 10);
    const double clear = 0.06 * (fHi - fLo);
    for (double f = std::ceil(fLo / step) * step; f < fHi; f += step) {
        if (f - fLo >= clear && fHi - f >= clear && !(f0Inside && std::abs(f - f0) < clear)) {
            marks.push_back({f, FrequencyMark::tick});
        }
    }
    if (f0Inside) {
        marks.push_back({f0, FrequencyMark::f0});
    }
    marks.push_back({fHi, FrequencyMark::stop});
    std::stable_sort(marks.begin(), marks.end(),
                     [](const FrequencyMark& a, const FrequencyMark& b) { return a.fHz < b.fHz; });
    return marks;
}

ReturnLossAxis returnLossAxis(const std::vector<band::Response>& sweep) {
    std::vector<double> values;
    for (const band::Response& r : sweep) {
        if (r.returnLossDb && !std::isnan(*r.returnLossDb)) {
            values.push_back(*r.returnLossDb);
        }
    }
    ReturnLossAxis axis;
    if (values.empty()) {
        return axis;
    }
    std::sort(values.begin(), values.end());
    // The value that three quarters of the points stay below sets the top, when above 30 dB.
    const double q = values[(values.size() - 1) * 3 / 4];
    if (q > 30) {
        axis.top = std::min(100.0, std::ceil(q / 10) * 10);
    }
    if (values.front() < 0) {
        axis.bottom = std::max(-60.0, std::floor(values.front() / 10) * 10);
    }
    axis.step = niceStep(axis.top - axis.bottom, 6);
    return axis;
}

std::optional<Paper> paperNamed(std::string_view name) {
    std::string lower;
    for (char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower == "a4") {
        return Paper::a4;
    }
    if (lower == "letter") {
        return Paper::letter;
    }
    return std::nullopt;
}

PageSize pageSize(Paper paper) {
    // A4 is 297 x 210 mm, letter 11 x 8.5 inches; 72 points to the inch.
    return paper == Paper::letter ? PageSize{792, 612} : PageSize{297 / 25.4 * 72, 210 / 25.4 * 72};
}

ChartFrame chartFrame(double x, double y, double width, double height) {
    const double s = height / rowHeight;
    const double radius = std::min((height - 110 * s) / 2, width * 0.22);
    return {x + 30 * s + radius, y + 52 * s + radius + 10 * s, radius};
}

void drawTerminalPicture(cairo_t* cr, double width, double height, const PlotDesign& design,
                         double referenceOhm, bool labels) {
    auto* onePixel = new double(1);
    if (cairo_set_user_data(cr, &thinnestLineKey, onePixel, [](void* p) {
            delete static_cast<double*>(p);
        }) != CAIRO_STATUS_SUCCESS) {
        delete onePixel;
    }
    leaveOutTextBelow(cr, labels ? 9 : INFINITY);
    cairo_save(cr);
    startDrawing(cr);
    drawRow(cr, 0, 0, width, height, design, referenceOhm, Look{false, labels});
    cairo_restore(cr);
}

Rgb onBlack(Rgb c) {
    // Shifting the three parts alike keeps hue and saturation; this shift mirrors the lightness.
    const double shift = 1 - std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
    const auto part = [&](double v) { return std::clamp(v + shift, 0.0, 1.0); };
    return {part(c.r), part(c.g), part(c.b)};
}

std::vector<CaptionLine> caption(const PlotDesign& p, double referenceOhm) {
    std::vector<CaptionLine> lines;
    lines.push_back({{std::nullopt, false, describe(p)}});
    const double f0 = band::designF0Hz(p.design);
    std::string chart = "Smith chart normalised to " + format("%g", referenceOhm) + " Ohm; f0 " +
                        format("%.9g", f0 / 1e9) + " GHz";
    if (p.sweep.size() >= 2 && p.sweep.front().returnLossDb) {
        const ReturnLossAxis axis = returnLossAxis(p.sweep);
        const Unit u = frequencyUnit(p.sweep.back().fHz);
        const double fLo = p.sweep.front().fHz, fHi = p.sweep.back().fHz;
        chart += "; return loss " + format("%g", axis.bottom) + " to " + format("%g", axis.top) +
                 " dB (a line every " + format("%g", axis.step) + " dB) over " +
                 format("%g", fLo / u.scale) + " to " + format("%g", fHi / u.scale) + " " + u.name +
                 " (every " + format("%g", niceStep((fHi - fLo) / u.scale, 6)) + " " + u.name + ")";
    }
    lines.push_back({{std::nullopt, false, chart}});
    CaptionLine legend;
    for (const LegendItem& it : legendItems(hasStub(p.design))) {
        legend.push_back({onBlack(it.colour), it.dot, it.text});
    }
    lines.push_back(std::move(legend));
    if (!p.sweep.empty()) {
        const Unit u = frequencyUnit(p.sweep.back().fHz);
        const int decimals = bandDecimals(f0, u);
        const bool f0Swept = f0 >= p.sweep.front().fHz && f0 <= p.sweep.back().fHz;
        lines.push_back({{std::nullopt, false,
                          bandText("VSWR <= 2", p.bandwidth.vswr2, u, decimals, f0Swept)}});
        lines.push_back({{std::nullopt, false,
                          bandText("VSWR <= 1.5", p.bandwidth.vswr1_5, u, decimals, f0Swept)}});
    }
    return lines;
}

void drawSheet(cairo_t* cr, double width, double height, const std::vector<PlotDesign>& designs,
               double referenceOhm) {
    cairo_save(cr);
    startDrawing(cr);
    const double rowH = designs.empty() ? height : height / static_cast<double>(designs.size());
    for (std::size_t k = 0; k < designs.size(); ++k) {
        drawRow(cr, 0, rowH * static_cast<double>(k), width, rowH, designs[k], referenceOhm);
    }
    cairo_restore(cr);
}

void drawPage(cairo_t* cr, double width, double height, const PlotDesign& design,
              double referenceOhm) {
    cairo_save(cr);
    startDrawing(cr);
    const double margin = 72 / 2.54;
    drawRow(cr, margin, margin, width - 2 * margin, height - 2 * margin, design, referenceOhm);
    cairo_restore(cr);
}

}  // namespace mivok::plot
