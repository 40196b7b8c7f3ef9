#include "plot/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "plot/chart.h"
#include "plot/text.h"

namespace mivok::plot {

namespace {

using band::Band;

void setColour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

std::string format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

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

// A polyline through the chart points, broken wherever a point could not be formed.
void polyline(cairo_t* cr, const Mapping& m, const std::vector<Complex>& points) {
    bool open = false;
    for (Complex g : points) {
        if (!std::isfinite(g.real()) || !std::isfinite(g.imag()) || std::abs(g) > 1e3) {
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
    if (!std::isfinite(g.real()) || !std::isfinite(g.imag())) {
        return;
    }
    setColour(cr, colour);
    cairo_new_path(cr);
    cairo_arc(cr, m.x(g), m.y(g), size, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
}

void drawGrid(cairo_t* cr, const Mapping& m, double s) {
    cairo_save(cr);
    cairo_new_path(cr);
    circleAt(cr, m, 0, 1);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_set_line_width(cr, 0.6 * s);
    const double values[] = {0.2, 0.5, 1, 2, 5};
    for (double r : values) {
        circleAt(cr, m, r / (1 + r), 1 / (1 + r));
    }
    for (double x : values) {
        for (double sign : {1.0, -1.0}) {
            circleAt(cr, m, Complex{1, sign / x}, 1 / x);
        }
    }
    cairo_stroke(cr);
    cairo_move_to(cr, m.x(-1), m.y(0));
    cairo_line_to(cr, m.x(1), m.y(0));
    cairo_stroke(cr);
    cairo_restore(cr);

    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_set_line_width(cr, 1.0 * s);
    cairo_new_path(cr);
    circleAt(cr, m, 0, 1);
    cairo_stroke(cr);
    for (double r : values) {
        drawText(cr, m.x((r - 1) / (r + 1)) + 2 * s, m.y(0) - 3 * s, format("%g", r), 9 * s);
    }
    for (double x : values) {
        for (double sign : {1.0, -1.0}) {
            const Complex g = (Complex{0, sign * x} - 1.0) / (Complex{0, sign * x} + 1.0);
            drawText(cr, m.x(g * 1.07), m.y(g * 1.07) + 3 * s,
                     format(sign > 0 ? "+j%g" : "-j%g", x), 9 * s, Align::centre);
        }
    }
}

void drawChart(cairo_t* cr, const Mapping& m, const PlotDesign& p, double r0, double s) {
    drawGrid(cr, m, s);
    const band::Design& d = p.design;

    if (const std::optional<Circle> c = mismatchCircle(d.desiredInput, 1.0 / 3, r0)) {
        setColour(cr, vswrCircleColour);
        cairo_set_line_width(cr, 1.5 * s);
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
    cairo_set_line_width(cr, 1.5 * s);
    cairo_new_path(cr);
    polyline(cr, m, locus);
    cairo_stroke(cr);

    const std::vector<std::vector<Complex>> path = transformationPath(d, r0);
    setColour(cr, pathColour);
    cairo_set_line_width(cr, 2.2 * s);
    for (const std::vector<Complex>& run : path) {
        cairo_new_path(cr);
        polyline(cr, m, run);
        cairo_stroke(cr);
    }
    // The point between the two steps, and an arrow at the end of the path.
    if (path.size() > 1) {
        marker(cr, m, path.front().back(), 3 * s, pathColour);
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

    marker(cr, m, reflection(d.load.at(d.transformer.f0Hz), r0), 5 * s, loadColour);
    marker(cr, m, reflection(d.desiredInput, r0), 5 * s, desiredColour);
}

void drawLegend(cairo_t* cr, double x, double y, double s) {
    struct Item {
        Rgb colour;
        bool dot;
        const char* text;
    };
    const Item items[] = {
        {loadColour, true, "load at f0"},
        {desiredColour, true, "desired input Zd"},
        {pathColour, false, "transformation at f0"},
        {locusColour, false, "Zin over the sweep"},
        {vswrCircleColour, false, "VSWR 2 about Zd"},
    };
    double cx = x;
    for (const Item& it : items) {
        setColour(cr, it.colour);
        if (it.dot) {
            cairo_arc(cr, cx + 5 * s, y - 3.5 * s, 3.5 * s, 0, 2 * std::numbers::pi);
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, 2 * s);
            cairo_move_to(cr, cx, y - 3.5 * s);
            cairo_line_to(cr, cx + 10 * s, y - 3.5 * s);
            cairo_stroke(cr);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        drawText(cr, cx + 13 * s, y, it.text, 9 * s);
        cx += 13 * s + textWidth(cr, it.text, 9 * s) + 10 * s;
    }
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

struct Unit {
    double scale;
    const char* name;
};
Unit frequencyUnit(double fMax) {
    if (fMax >= 1e9) {
        return {1e9, "GHz"};
    }
    if (fMax >= 1e6) {
        return {1e6, "MHz"};
    }
    if (fMax >= 1e3) {
        return {1e3, "kHz"};
    }
    return {1, "Hz"};
}

std::string bandText(const char* name, const std::optional<Band>& b, Unit u) {
    if (!b) {
        return std::string(name) + ": not met at f0";
    }
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s: %.6g to %.6g %s, %.4g %% of f0%s", name, b->lowHz / u.scale,
                  b->highHz / u.scale, u.name, 100 * b->fraction,
                  b->lowClipped || b->highClipped ? " (reaches the end of the sweep)" : "");
    return buf;
}

void drawReturnLoss(cairo_t* cr, double x, double y, double w, double h, const PlotDesign& p,
                    double s) {
    const std::vector<band::Response>& sweep = p.sweep;
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (sweep.size() < 2 || !sweep.front().returnLossDb) {
        drawText(cr, x, y + h / 2,
                 sweep.empty() ? "no sweep" : "no return loss: Re Zd is not positive", 11 * s);
        return;
    }
    const double f0 = p.design.transformer.f0Hz;
    const double fLo = sweep.front().fHz, fHi = sweep.back().fHz;
    double top = 20, bottom = 0;
    for (const band::Response& r : sweep) {
        if (!r.returnLossDb || !std::isfinite(*r.returnLossDb)) {
            continue;
        }
        top = std::max(top, std::min(*r.returnLossDb, 60.0));
        bottom = std::min(bottom, std::max(*r.returnLossDb, -60.0));
    }
    const double yStep = niceStep(top - bottom, 5);
    top = std::ceil(top / yStep) * yStep;
    bottom = std::floor(bottom / yStep) * yStep;
    const Unit u = frequencyUnit(fHi);

    // The plot area inside the axes' labels.
    const double left = x + 46 * s, right = x + w - 8 * s, upper = y + 40 * s,
                 lower = y + h - 34 * s;
    auto px = [&](double f) { return left + (f - fLo) / (fHi - fLo) * (right - left); };
    auto py = [&](double db) {
        return lower - (std::clamp(db, bottom, top) - bottom) / (top - bottom) * (lower - upper);
    };

    // The bands, widest first.
    const std::pair<const std::optional<Band>*, double> shades[] = {{&p.bandwidth.vswr2, 0.88},
                                                                    {&p.bandwidth.vswr1_5, 0.76}};
    for (auto [band, grey] : shades) {
        if (!*band) {
            continue;
        }
        cairo_set_source_rgb(cr, grey, 0.95, grey);
        cairo_rectangle(cr, px((*band)->lowHz), upper, px((*band)->highHz) - px((*band)->lowHz),
                        lower - upper);
        cairo_fill(cr);
    }

    // Grid and tick labels.
    cairo_set_line_width(cr, 0.5 * s);
    const double xStep = niceStep((fHi - fLo) / u.scale, 6) * u.scale;
    for (double f = std::ceil(fLo / xStep) * xStep; f <= fHi * (1 + 1e-12); f += xStep) {
        cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        cairo_move_to(cr, px(f), upper);
        cairo_line_to(cr, px(f), lower);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        drawText(cr, px(f), lower + 13 * s, format("%g", f / u.scale), 9 * s, Align::centre);
    }
    for (double db = bottom; db <= top + 1e-9; db += yStep) {
        cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        cairo_move_to(cr, left, py(db));
        cairo_line_to(cr, right, py(db));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        drawText(cr, left - 4 * s, py(db) + 3 * s, format("%g", db), 9 * s, Align::right);
    }

    // The VSWR limits as return loss, and f0.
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
        drawText(cr, px(f0) + 3 * s, upper + 10 * s, "f0", 9 * s);
    }
    cairo_set_dash(cr, nullptr, 0, 0);

    // The curve; an infinite return loss (a perfect match) is drawn at the top.
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.6);
    cairo_set_line_width(cr, 1.5 * s);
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

    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1 * s);
    cairo_rectangle(cr, left, upper, right - left, lower - upper);
    cairo_stroke(cr);
    drawText(cr, (left + right) / 2, lower + 28 * s, std::string("frequency / ") + u.name, 10 * s,
             Align::centre);
    cairo_save(cr);
    cairo_translate(cr, x + 12 * s, (upper + lower) / 2);
    cairo_rotate(cr, -std::numbers::pi / 2);
    drawText(cr, 0, 0, "return loss / dB", 10 * s, Align::centre);
    cairo_restore(cr);
    drawText(cr, left, y + 14 * s, bandText("VSWR <= 2", p.bandwidth.vswr2, u), 10 * s);
    drawText(cr, left, y + 28 * s, bandText("VSWR <= 1.5", p.bandwidth.vswr1_5, u), 10 * s);
}

std::string describe(const PlotDesign& p) {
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

void drawRow(cairo_t* cr, double x, double y, double w, double h, const PlotDesign& p, double r0) {
    const double s = h / rowHeight;
    const ChartFrame frame = chartFrame(x, y, w, h);
    cairo_set_source_rgb(cr, 0, 0, 0);
    drawText(cr, x + 12 * s, y + 20 * s, describe(p), 12 * s);
    drawText(cr, x + 12 * s, y + 36 * s,
             "Smith chart normalised to " + format("%g", r0) + " Ohm; f0 " +
                 format("%.9g", p.design.transformer.f0Hz / 1e9) + " GHz",
             9 * s);
    drawChart(cr, Mapping{frame}, p, r0, s);
    drawLegend(cr, x + 12 * s, y + h - 10 * s, s);
    const double panelX = frame.cx + frame.radius + 40 * s;
    drawReturnLoss(cr, panelX, y + 44 * s, x + w - panelX - 10 * s, h - 64 * s, p, s);
}

}  // namespace

ChartFrame chartFrame(double x, double y, double width, double height) {
    const double s = height / rowHeight;
    const double radius = std::min((height - 110 * s) / 2, width * 0.22);
    return {x + 30 * s + radius, y + 52 * s + radius + 10 * s, radius};
}

void drawSheet(cairo_t* cr, double width, double height, const std::vector<PlotDesign>& designs,
               double referenceOhm) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double rowH = designs.empty() ? height : height / static_cast<double>(designs.size());
    for (std::size_t k = 0; k < designs.size(); ++k) {
        drawRow(cr, 0, rowH * static_cast<double>(k), width, rowH, designs[k], referenceOhm);
    }
    cairo_restore(cr);
}

}  // namespace mivok::plot
