// The plots: the chart's geometry (the mismatch circle, the transformation path), the frequency
// marks and the return-loss axis, and structural checks of the files: the load point and the
// VSWR 2 circle where they belong in the SVG, its labels as text, a PNG of the stated size, a PDF
// of one page per design whose text a PDF reader finds (with the band edges of a closed-form
// model), and the pixel buffer. A photograph of one PDF page is left in the build tree.

#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>

#include "band/cascade.h"
#include "band/sweep.h"
#include "media/lossy.h"
#include "media/physical.h"
#include "optimise/closed_forms.h"
#include "plot/chart.h"
#include "plot/plot.h"
#include "plot/text.h"

namespace {

using namespace mivok;
using band::Complex;
namespace fs = std::filesystem;

constexpr double f0 = 2e9;

plot::PlotDesign plotted(std::string title, band::Design d) {
    const std::vector<band::Response> sweep =
        band::respond(d, band::frequencies(band::defaultSweep(f0)));
    const band::Bandwidth bw = band::bandwidth(d, sweep);
    return {std::move(title), std::move(d), sweep, bw};
}

// Circuit 21 for 50 + j50 into 50: an open stub tunes out the load's susceptance, a quarter wave
// of 70.71 Ohm carries the 100 Ohm left into 50 Ohm.
band::Design stubDesign(Complex zd = {50, 0}) {
    return {
        band::Transformer{
            f0, {70.7107, 90}, band::Stub{band::StubKind::open, band::StubAt::load, 50, 26.565}},
        band::Load::seriesCircuit({50, 50}, f0), zd};
}

double mismatch(Complex z, Complex zd) { return std::abs(z - zd) / std::abs(z + std::conj(zd)); }

Complex impedanceAt(Complex g, double r0) { return r0 * (1.0 + g) / (1.0 - g); }

TEST(Chart, MismatchCircleHoldsTheMismatch) {
    for (Complex zd : {Complex{50, 0}, Complex{25, 40}, Complex{200, -150}}) {
        for (double r0 : {50.0, 75.0}) {
            const std::optional<plot::Circle> c = plot::mismatchCircle(zd, 1.0 / 3, r0);
            ASSERT_TRUE(c);
            for (int k = 0; k < 12; ++k) {
                const Complex g = c->centre + std::polar(c->radius, k * std::numbers::pi / 6);
                EXPECT_NEAR(mismatch(impedanceAt(g, r0), zd), 1.0 / 3, 1e-12);
            }
            // Zd itself lies inside.
            EXPECT_LT(std::abs(plot::reflection(zd, r0) - c->centre), c->radius);
        }
    }
    const std::optional<plot::Circle> centred = plot::mismatchCircle({50, 0}, 1.0 / 3, 50);
    EXPECT_NEAR(std::abs(centred->centre), 0, 1e-15);
    EXPECT_NEAR(centred->radius, 1.0 / 3, 1e-15);
    EXPECT_FALSE(plot::mismatchCircle({0, 50}, 1.0 / 3, 50));
}

TEST(Chart, PathStepsAlongConductanceThenConstantMismatchToZin) {
    const band::Design d = stubDesign();
    const auto runs = plot::transformationPath(d, 50);
    ASSERT_EQ(runs.size(), 2u);
    const Complex start = plot::reflection(d.load.impedance(f0), 50);
    EXPECT_NEAR(std::abs(runs[0].front() - start), 0, 1e-12);
    // The stub keeps the conductance: every point of the first run has G = 0.01 S.
    for (Complex g : runs[0]) {
        EXPECT_NEAR((1.0 / impedanceAt(g, 50)).real(), 0.01, 1e-9);
    }
    // The line keeps |G| referred to its own Zo, clockwise (the angle decreases).
    const double zo = 70.7107;
    const double m0 =
        std::abs((impedanceAt(runs[1].front(), 50) - zo) / (impedanceAt(runs[1].front(), 50) + zo));
    for (Complex g : runs[1]) {
        const Complex z = impedanceAt(g, 50);
        EXPECT_NEAR(std::abs((z - zo) / (z + zo)), m0, 1e-9);
    }
    const Complex g1 = (impedanceAt(runs[1][10], 50) - zo) / (impedanceAt(runs[1][10], 50) + zo);
    const Complex g0 = (impedanceAt(runs[1][0], 50) - zo) / (impedanceAt(runs[1][0], 50) + zo);
    EXPECT_LT(std::arg(g1 / g0), 0);
    // And it ends at the design's input at f0.
    EXPECT_NEAR(std::abs(runs[1].back() - plot::reflection(band::inputImpedance(d, f0), 50)), 0,
                1e-9);
}

struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "mivok-plot-XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// cairo writes a colour as rgb(r%,g%,b%).
std::string svgColour(plot::Rgb c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "rgb(%g%%,%g%%,%g%%)", c.r * 100, c.g * 100, c.b * 100);
    return buf;
}

struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    Complex centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

// The bounding boxes of the paths drawn in `colour`, with their control points. For a circle
// drawn from angle 0 the box is centred on it and its width is the diameter.
std::vector<Box> pathsIn(const std::string& svg, plot::Rgb colour) {
    std::vector<Box> boxes;
    const std::string key = svgColour(colour);
    const std::regex path(R"(<path[^>]*>)");
    const std::regex number(R"(-?[0-9]+(\.[0-9]+)?(e-?[0-9]+)?)");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator();
         ++it) {
        const std::string element = it->str();
        if (element.find(key) == std::string::npos) {
            continue;
        }
        const std::size_t d = element.find(" d=\"");
        if (d == std::string::npos) {
            continue;
        }
        const std::string data = element.substr(d + 4, element.find('"', d + 4) - d - 4);
        Box b;
        std::vector<double> v;
        for (auto n = std::sregex_iterator(data.begin(), data.end(), number);
             n != std::sregex_iterator(); ++n) {
            v.push_back(std::stod(n->str()));
        }
        for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
            b.x0 = std::min(b.x0, v[k]);
            b.x1 = std::max(b.x1, v[k]);
            b.y0 = std::min(b.y0, v[k + 1]);
            b.y1 = std::max(b.y1, v[k + 1]);
        }
        boxes.push_back(b);
    }
    return boxes;
}

TEST(PlotFiles, SvgPlacesTheLoadAndTheVswrCircle) {
    TempDir dir;
    const Complex zd{40, 25};
    const fs::path file = dir.path / "c21-open.svg";
    ASSERT_EQ(plot::writePlot(file.string(), {plotted("c21-open", stubDesign(zd))}, 50), "");
    const std::string svg = slurp(file);
    ASSERT_NE(svg.find("<svg"), std::string::npos);
    const plot::ChartFrame frame = plot::chartFrame(0, 0, plot::rowWidth, plot::rowHeight);
    auto toChart = [&](Complex p) {
        return Complex{(p.real() - frame.cx) / frame.radius, -(p.imag() - frame.cy) / frame.radius};
    };

    // The load: 50 + j50 against 50 Ohm is G = (j50) / (100 + j50) = 0.2 + 0.4j; the legend's
    // dot of the same colour lies outside the chart.
    std::vector<Box> load = pathsIn(svg, plot::loadColour);
    ASSERT_FALSE(load.empty());
    bool found = false;
    for (const Box& b : load) {
        found = found || std::abs(toChart(b.centre()) - Complex{0.2, 0.4}) < 2e-3;
    }
    EXPECT_TRUE(found) << "no load marker at 0.2+0.4j";

    // The VSWR 2 circle: a stroked circle whose every point is at mismatch 1/3 from Zd.
    const std::vector<Box> circles = pathsIn(svg, plot::vswrCircleColour);
    ASSERT_FALSE(circles.empty());
    const Box& c = circles.front();
    const double radius = (c.x1 - c.x0) / 2 / frame.radius;
    for (int k = 0; k < 8; ++k) {
        const Complex g = toChart(c.centre()) + std::polar(radius, k * std::numbers::pi / 4);
        EXPECT_NEAR(mismatch(impedanceAt(g, 50), zd), 1.0 / 3, 2e-3);
    }
    // Nothing is left under a temporary name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
}

TEST(PlotFiles, PngOfTheStatedSize) {
    TempDir dir;
    const std::vector<plot::PlotDesign> two{
        plotted("c21-open", stubDesign()),
        plotted("c10", {band::Transformer{f0, {70.71, 90}, std::nullopt},
                        band::Load::seriesCircuit({100, 0}, f0),
                        {50, 0}})};
    const fs::path png = dir.path / "sheet.PNG";
    ASSERT_EQ(plot::writePlot(png.string(), two, 50), "");
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), static_cast<int>(plot::rowWidth));
    EXPECT_EQ(cairo_image_surface_get_height(image), static_cast<int>(2 * plot::rowHeight));
    cairo_surface_destroy(image);

    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
}

TEST(PlotFiles, ErrorsLeaveNothingBehind) {
    TempDir dir;
    const std::vector<plot::PlotDesign> one{plotted("c21-open", stubDesign())};
    EXPECT_EQ(plot::writePlot((dir.path / "plot.gif").string(), one, 50),
              (dir.path / "plot.gif").string() + ": a plot's name ends in .svg, .png or .pdf");
    const std::string missing = (dir.path / "no-such-dir" / "plot.svg").string();
    EXPECT_EQ(plot::writePlot(missing, one, 50), missing + ": No such file or directory");
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(PlotPixels, BufferOfTheGivenSizeWithTheLoadInRed) {
    const plot::Pixels p = plot::renderPixels({plotted("c21-open", stubDesign())}, 50, 640, 320);
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 320);
    ASSERT_EQ(p.rgba.size(), 640u * 320u * 4u);
    const plot::ChartFrame f = plot::chartFrame(0, 0, 640, 320);
    const std::size_t x = static_cast<std::size_t>(std::lround(f.cx + 0.2 * f.radius));
    const std::size_t y = static_cast<std::size_t>(std::lround(f.cy - 0.4 * f.radius));
    const std::uint8_t* px = &p.rgba[(y * 640 + x) * 4];
    EXPECT_EQ(px[0], std::lround(plot::loadColour.r * 255));
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3], 255);
    // The corner is the white background.
    EXPECT_EQ(p.rgba[0], 255);
    EXPECT_EQ(p.rgba[3], 255);
}

// A quarter wave of 100 Ohm from 200 Ohm into 50 Ohm at f0. Its mismatch over frequency has a
// closed form (|G| = |ZL - Z0| / sqrt((ZL + Z0)^2 + 4 ZL Z0 tan^2 theta), theta = pi/2 f/f0), so
// its band edges are known without the program's band finder.
band::Design quarterWave() {
    return {band::Transformer{f0, {100, 90}, std::nullopt},
            band::Load::seriesCircuit({200, 0}, f0),
            {50, 0}};
}

// The lower edge of the band of the quarter wave where |G| <= `limit`; the upper one is
// 2 f0 less it.
double quarterWaveLowEdge(double limit) {
    const double zl = 200, z0 = 50;
    const double cosTheta =
        2 * limit * std::sqrt(zl * z0) / (std::abs(zl - z0) * std::sqrt(1 - limit * limit));
    return std::acos(cosTheta) / (std::numbers::pi / 2) * f0;
}

TEST(PlotMarks, EndsAndF0LabelledTicksBetween) {
    struct Case {
        band::Sweep sweep;
        bool f0Marked;
    };
    for (const Case& c : {Case{band::defaultSweep(f0), true}, Case{{1e9, 1.9e9, 37}, false},
                          Case{{2.2e9, 4e9, 11}, false}}) {
        plot::PlotDesign p = plotted("c10", quarterWave());
        p.sweep = band::respond(p.design, band::frequencies(c.sweep));
        const std::vector<plot::FrequencyMark> marks = plot::frequencyMarks(p);
        ASSERT_GE(marks.size(), 5u);
        EXPECT_EQ(marks.front().kind, plot::FrequencyMark::start);
        EXPECT_EQ(marks.front().fHz, c.sweep.startHz);
        EXPECT_EQ(marks.back().kind, plot::FrequencyMark::stop);
        EXPECT_EQ(marks.back().fHz, c.sweep.stopHz);
        int f0Marks = 0, ticks = 0;
        for (std::size_t k = 1; k < marks.size(); ++k) {
            EXPECT_LT(marks[k - 1].fHz, marks[k].fHz);
        }
        for (const plot::FrequencyMark& m : marks) {
            f0Marks += m.kind == plot::FrequencyMark::f0;
            if (m.kind == plot::FrequencyMark::f0) {
                EXPECT_EQ(m.fHz, f0);
            }
            ticks += m.kind == plot::FrequencyMark::tick;
        }
        EXPECT_EQ(f0Marks, c.f0Marked ? 1 : 0);
        EXPECT_GE(ticks, 3);
    }
}

TEST(PlotMarks, ReturnLossAxisIsThirtyDbUnlessTheDataNeedMore) {
    const auto flat = [](const std::vector<double>& dbs) {
        std::vector<band::Response> sweep;
        sweep.reserve(dbs.size());
        for (double db : dbs) {
            sweep.push_back({1e9 + static_cast<double>(sweep.size()) * 1e6, {50, 0}, 0, db, 1});
        }
        return sweep;
    };
    struct Case {
        std::vector<band::Response> sweep;
        double bottom, top;
    };
    const std::vector<Case> cases{
        // A design's spike at f0 (an infinite return loss there) is clipped.
        {plotted("c10", quarterWave()).sweep, 0, 30},
        {flat({5, 10, 200, 12, 8}), 0, 30},
        {flat({12, 38, 41, 44, 47, 50}), 0, 50},  // most of the band above 30 dB
        {flat({-4, 3, 20}), -10, 30},             // an active load
        {flat({}), 0, 30},
    };
    for (const Case& c : cases) {
        const plot::ReturnLossAxis axis = plot::returnLossAxis(c.sweep);
        EXPECT_EQ(axis.bottom, c.bottom);
        EXPECT_EQ(axis.top, c.top);
        EXPECT_GT(axis.step, 0);
        EXPECT_LE(axis.step, (axis.top - axis.bottom) / 3);
    }
}

struct SvgText {
    double x = 0, y = 0;
    std::string text;
};

// The SVG's <text> elements set at a point (x, y) and their characters, unescaped.
std::vector<SvgText> svgTexts(const std::string& svg) {
    std::vector<SvgText> texts;
    const std::regex element(R"re(<text[^>]* x="([-0-9.]+)" y="([-0-9.]+)"[^>]*>([^<]*)</text>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
         it != std::sregex_iterator(); ++it) {
        std::string t = (*it)[3].str();
        for (auto [from, to] :
             {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
            for (std::size_t at; (at = t.find(from)) != std::string::npos;) {
                t.replace(at, std::strlen(from), to);
            }
        }
        texts.push_back({std::stod((*it)[1].str()), std::stod((*it)[2].str()), t});
    }
    return texts;
}

std::string svgOf(const std::vector<plot::PlotDesign>& designs) {
    std::string error;
    std::string svg = plot::sheetBytes("p.svg", designs, 50, error);
    EXPECT_EQ(error, "");
    return svg;
}

TEST(PlotFiles, SvgLabelsAreTextBesideWhatTheyName) {
    const plot::PlotDesign c10 = plotted("c10", quarterWave());
    const std::string svg = svgOf({c10});
    // No glyph outlines: every label is a text element.
    EXPECT_EQ(svg.find("<symbol"), std::string::npos);
    EXPECT_EQ(svg.find("glyph"), std::string::npos);
    const std::vector<SvgText> texts = svgTexts(svg);
    const auto find = [&](const std::string& t) {
        return std::find_if(texts.begin(), texts.end(),
                            [&](const SvgText& s) { return s.text == t; });
    };
    EXPECT_NE(find("c10   Zo 100 Ohm, bo 90 deg"), texts.end());

    const plot::ChartFrame frame = plot::chartFrame(0, 0, plot::rowWidth, plot::rowHeight);
    const auto onChart = [&](Complex g) {
        return Complex{frame.cx + frame.radius * g.real(), frame.cy - frame.radius * g.imag()};
    };
    // The ends of the sweep are labelled beside the ends of the locus, f0 beside Zin at f0.
    const std::pair<std::string, Complex> ends[] = {
        {"1 GHz", plot::reflection(c10.sweep.front().zin, 50)},
        {"3 GHz", plot::reflection(c10.sweep.back().zin, 50)},
        {"f0", plot::reflection(band::inputImpedance(c10.design, f0), 50)}};
    for (const auto& [label, g] : ends) {
        const std::string& name = label;
        const auto t = std::find_if(texts.begin(), texts.end(), [&](const SvgText& s) {
            return s.text == name && s.x < frame.cx + frame.radius;
        });
        ASSERT_NE(t, texts.end()) << label;
        EXPECT_LT(std::abs(Complex{t->x + 10, t->y - 3} - onChart(g)), 30) << label;
    }
    EXPECT_NE(std::abs(onChart(plot::reflection(c10.sweep.front().zin, 50)) -
                       onChart(plot::reflection(c10.sweep.back().zin, 50))),
              0);
    // A stroke across the locus at each tick, on the chart.
    const std::vector<plot::FrequencyMark> marks = plot::frequencyMarks(c10);
    const std::vector<Box> strokes = pathsIn(svg, plot::markColour);
    EXPECT_EQ(strokes.size(), static_cast<std::size_t>(std::count_if(
                                  marks.begin(), marks.end(), [](const plot::FrequencyMark& m) {
                                      return m.kind == plot::FrequencyMark::tick;
                                  })));
    for (const Box& b : strokes) {
        EXPECT_LT(std::abs(b.centre() - Complex{frame.cx, frame.cy}), frame.radius);
    }

    // The resistance 1 at the centre of the chart is not under the desired input's dot there.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    const double width = plot::textWidth(cr, "1", 9);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    const auto one = std::find_if(texts.begin(), texts.end(), [&](const SvgText& s) {
        return s.text == "1" && std::abs(Complex{s.x, s.y} - Complex{frame.cx, frame.cy}) < 30;
    });
    ASSERT_NE(one, texts.end());
    // The nearest point of the label's box to the centre lies outside the dot (radius 5).
    const double nx = std::clamp(frame.cx, one->x, one->x + width);
    const double ny = std::clamp(frame.cy, one->y - 0.75 * 9, one->y + 0.25 * 9);
    EXPECT_GT(std::hypot(nx - frame.cx, ny - frame.cy), 5);

    // The peak of the return loss above the axis is written with its value: over a sweep that
    // misses f0 itself the highest point is finite.
    plot::PlotDesign missed = c10;
    missed.sweep = band::respond(c10.design, band::frequencies({1e9, 3e9, 200}));
    double peak = 0;
    for (const band::Response& r : missed.sweep) {
        peak = std::max(peak, *r.returnLossDb);
    }
    ASSERT_GT(peak, 30);
    ASSERT_LT(peak, 100);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.1f dB", peak);
    const std::vector<SvgText> missedTexts = svgTexts(svgOf({missed}));
    EXPECT_TRUE(std::any_of(missedTexts.begin(), missedTexts.end(), [&](const SvgText& s) {
        return s.text == expected;
    })) << expected;

    // A sweep beside f0 has no band, and says why.
    plot::PlotDesign beside = c10;
    beside.sweep = band::respond(c10.design, band::frequencies({2.5e9, 4e9, 11}));
    beside.bandwidth = band::bandwidth(beside.design, beside.sweep);
    const std::vector<SvgText> besideTexts = svgTexts(svgOf({beside}));
    EXPECT_TRUE(std::any_of(besideTexts.begin(), besideTexts.end(), [](const SvgText& s) {
        return s.text == "VSWR <= 2: none, f0 is outside the sweep";
    }));
}

TEST(PlotFiles, SvgTextIsEscapedAndValidUtf8) {
    plot::GatheredText t{};
    cairo_matrix_init_identity(&t.matrix);
    t.size = 9;
    t.text = "R<=2 & \"x\" \xc3\xa9 \xff\xc3 \x1b";  // e-acute, two bad bytes, an escape
    EXPECT_EQ(plot::svgTextElements({t}),
              "<text xml:space=\"preserve\" x=\"0\" y=\"0\" font-family=\"DejaVu Sans, Verdana, "
              "sans-serif\" font-size=\"9\" fill=\"rgb(0,0,0)\">R&lt;=2 &amp; &quot;x&quot; "
              "\xc3\xa9 ?? ?</text>\n");
}

TEST(PlotFiles, AdmittanceGridOnlyWithAShuntStub) {
    EXPECT_FALSE(
        pathsIn(svgOf({plotted("c21-open", stubDesign())}), plot::admittanceGridColour).empty());
    EXPECT_TRUE(
        pathsIn(svgOf({plotted("c10", quarterWave())}), plot::admittanceGridColour).empty());
}

TEST(PlotFiles, PaperNames) {
    EXPECT_EQ(plot::paperNamed("a4"), plot::Paper::a4);
    EXPECT_EQ(plot::paperNamed("A4"), plot::Paper::a4);
    EXPECT_EQ(plot::paperNamed("Letter"), plot::Paper::letter);
    for (const char* bad : {"", "a5", "letter ", "a4x"}) {
        EXPECT_FALSE(plot::paperNamed(bad)) << bad;
    }
}

// The standard output of a shell command, and whether it ran and ended with status 0.
bool runs(const std::string& command, std::string& out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return false;
    }
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) {
        out.append(buf, n);
    }
    return pclose(pipe) == 0;
}

// The figures of "NAME: LOW to HIGH GHz" in `text`, checked to have three decimals each.
std::optional<std::pair<double, double>> bandFigures(const std::string& text,
                                                     const std::string& name) {
    std::smatch m;
    const std::regex figures(name + R"(: ([0-9]+\.[0-9]{3}) to ([0-9]+\.[0-9]{3}) GHz)");
    if (!std::regex_search(text, m, figures)) {
        return std::nullopt;
    }
    return std::pair{std::stod(m[1].str()) * 1e9, std::stod(m[2].str()) * 1e9};
}

TEST(PlotFiles, PdfHasAPagePerDesignItsTextReadableAndTheBandsOfTheModel) {
    std::string ignored;
    if (!runs("command -v pdftotext && command -v pdfinfo && command -v pdftoppm", ignored)) {
        GTEST_SKIP() << "pdftotext, pdfinfo or pdftoppm (poppler-utils) is not installed";
    }
    TempDir dir;
    const std::vector<plot::PlotDesign> two{plotted("c10", quarterWave()),
                                            plotted("c21-open", stubDesign())};
    struct Case {
        plot::Paper paper;
        std::string size;
    };
    for (const Case& c : {Case{plot::Paper::a4, "841.89 x 595.276 pts (A4)"},
                          Case{plot::Paper::letter, "792 x 612 pts (letter)"}}) {
        std::string error;
        const std::string bytes = plot::sheetBytes("p.pdf", two, 50, error, c.paper);
        ASSERT_EQ(error, "");
        const fs::path pdf = dir.path / "p.pdf";
        std::ofstream(pdf, std::ios::binary) << bytes;
        std::string info;
        ASSERT_TRUE(runs("pdfinfo '" + pdf.string() + "'", info));
        EXPECT_TRUE(std::regex_search(info, std::regex("\nPages: +2\n"))) << info;
        EXPECT_TRUE(std::regex_search(
            info, std::regex("\nPage size: +" +
                             std::regex_replace(c.size, std::regex(R"([.()])"), R"(\$&)") + "\n")))
            << info;
    }

    const fs::path pdf = dir.path / "p.pdf";  // the letter one
    std::string page[2];
    for (int k = 0; k < 2; ++k) {
        std::ostringstream command;
        command << "pdftotext -f " << k + 1 << " -l " << k + 1 << " '" << pdf.string() << "' -";
        ASSERT_TRUE(runs(command.str(), page[k]));
    }
    EXPECT_NE(page[0].find("c10"), std::string::npos);
    EXPECT_EQ(page[0].find("c21-open"), std::string::npos);
    EXPECT_NE(page[1].find("c21-open"), std::string::npos);
    for (const std::string& text : page) {
        for (const char* label : {"1 GHz", "3 GHz", "f0", "return loss / dB", "load at f0"}) {
            EXPECT_NE(text.find(label), std::string::npos) << label;
        }
    }
    EXPECT_NE(page[1].find("admittance grid"), std::string::npos);
    EXPECT_EQ(page[0].find("admittance grid"), std::string::npos);

    // The band figures of the quarter wave are the closed form's edges, to their last digit.
    for (auto [name, vswr] : {std::pair{"VSWR <= 2", 2.0}, std::pair{"VSWR <= 1.5", 1.5}}) {
        const auto figures = bandFigures(page[0], name);
        ASSERT_TRUE(figures) << name << " in\n" << page[0];
        const double low = quarterWaveLowEdge((vswr - 1) / (vswr + 1));
        EXPECT_NEAR(figures->first, low, 0.5e6 + 1) << name;
        EXPECT_NEAR(figures->second, 2 * f0 - low, 0.5e6 + 1) << name;
    }
    EXPECT_TRUE(bandFigures(page[1], "VSWR <= 2"));

    // A photograph of the stub design's page, to be looked at.
    const fs::path photos = fs::path(MIVOK_BINARY_DIR) / "tests" / "plot" / "photos";
    fs::create_directories(photos);
    const fs::path photo = photos / "c21-open-letter";
    fs::remove(photo.string() + ".png");
    ASSERT_TRUE(runs("pdftoppm -r 100 -f 2 -l 2 -singlefile -png '" + pdf.string() + "' '" +
                         photo.string() + "'",
                     ignored));
    EXPECT_TRUE(fs::is_regular_file(photo.string() + ".png"));
}
}  // namespace

namespace {

// The font caches are released at the end, so that the leak checker sees only the program's own
// memory.
class ReleaseFontCaches : public ::testing::Environment {
public:
    void TearDown() override { plot::releaseFontCaches(); }
};

const ::testing::Environment* const releaseFontCaches =
    ::testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

}  // namespace

// ---- Pictures for a terminal --------------------------------------------------------------

std::map<std::uint32_t, int> colourCounts(const plot::Pixels& p) {
    std::map<std::uint32_t, int> counts;
    for (std::size_t k = 0; k + 3 < p.rgba.size(); k += 4) {
        ++counts[static_cast<std::uint32_t>(p.rgba[k]) << 16 |
                 static_cast<std::uint32_t>(p.rgba[k + 1]) << 8 | p.rgba[k + 2]];
    }
    return counts;
}

std::uint32_t packed(plot::Rgb c) {
    const auto part = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
    return part(c.r) << 16 | part(c.g) << 8 | part(c.b);
}

TEST(TerminalPicture, OnBlackMirrorsTheLightnessAndKeepsTheHue) {
    const auto near = [](plot::Rgb a, plot::Rgb b) {
        return std::abs(a.r - b.r) < 1e-9 && std::abs(a.g - b.g) < 1e-9 &&
               std::abs(a.b - b.b) < 1e-9;
    };
    EXPECT_TRUE(near(plot::onBlack({1, 1, 1}), {0, 0, 0}));
    EXPECT_TRUE(near(plot::onBlack({0, 0, 0}), {1, 1, 1}));
    EXPECT_TRUE(near(plot::onBlack(plot::impedanceGridColour), {0.25, 0.25, 0.25}));  // dark
    EXPECT_TRUE(near(plot::onBlack(plot::loadColour), {1, 0.2, 0.2}));  // a lighter red
}

TEST(TerminalPicture, OfTheAskedSizeOnBlackInAtMostTheAskedColours) {
    const plot::PlotDesign d = plotted("c21-open", stubDesign());
    for (const auto& [width, height, colours, labels] :
         {std::tuple{480, 208, 16, true}, std::tuple{160, 64, 16, false},
          std::tuple{300, 150, 4, true}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const plot::Pixels p = plot::terminalPicture(d, 50, width, height, colours, labels);
        ASSERT_EQ(p.width, width);
        ASSERT_EQ(p.height, height);
        ASSERT_EQ(p.rgba.size(), static_cast<std::size_t>(width * height) * 4);
        const std::map<std::uint32_t, int> counts = colourCounts(p);
        EXPECT_LE(counts.size(), static_cast<std::size_t>(colours));
        EXPECT_GT(counts.size(), 2u);
        EXPECT_EQ(p.rgba[0] | p.rgba[1] | p.rgba[2], 0);  // the corner: black
        if (colours == 16) {
            // The load's mark in its colour on black, and the grid dark.
            EXPECT_TRUE(counts.count(packed(plot::onBlack(plot::loadColour))));
            EXPECT_TRUE(counts.count(packed(plot::onBlack(plot::impedanceGridColour))));
        }
    }
    EXPECT_TRUE(plot::terminalPicture(d, 50, 0, 100, 16, true).rgba.empty());
    EXPECT_TRUE(plot::terminalPicture(d, 50, 100, 100000, 16, true).rgba.empty());
}

TEST(TerminalPicture, LabelsOfNinePixelsAndMoreOrNone) {
    const plot::PlotDesign d = plotted("c21-open", stubDesign());
    for (const bool labels : {true, false}) {
        cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
        cairo_t* cr = cairo_create(surface);
        std::vector<plot::GatheredText> texts;
        plot::gatherTexts(cr, texts);
        plot::drawTerminalPicture(cr, 480, 208, d, 50, labels);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        if (!labels) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        EXPECT_FALSE(texts.empty());
        bool f0 = false;
        for (const plot::GatheredText& t : texts) {
            EXPECT_GE(t.size, 9) << t.text;
            f0 = f0 || t.text == "f0";
            EXPECT_EQ(t.text.find("VSWR <="), std::string::npos) << "band figures in the picture";
        }
        EXPECT_TRUE(f0);
    }
}

TEST(TerminalPicture, CaptionHoldsTitleLegendAndBandFigures) {
    const plot::PlotDesign d = plotted("c21-open", stubDesign());
    const std::vector<plot::CaptionLine> lines = plot::caption(d, 50);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0][0].text.rfind("c21-open   Zo 70.7107 Ohm, bo 90 deg, open stub", 0), 0u);
    EXPECT_NE(lines[1][0].text.find("Smith chart normalised to 50 Ohm; f0 2 GHz; return loss 0 to"),
              std::string::npos);
    ASSERT_FALSE(lines[2].empty());
    EXPECT_EQ(lines[2][0].text, "load at f0");
    ASSERT_TRUE(lines[2][0].mark);
    EXPECT_EQ(packed(*lines[2][0].mark), packed(plot::onBlack(plot::loadColour)));
    EXPECT_TRUE(lines[2][0].dot);
    EXPECT_EQ(lines[2].back().text, "admittance grid");  // a shunt stub
    EXPECT_TRUE(std::regex_match(
        lines[3][0].text,
        std::regex(
            R"(VSWR <= 2: \d\.\d{3} to \d\.\d{3} GHz, .* % of f0( \(to the sweep's end\))?)")))
        << lines[3][0].text;
    EXPECT_EQ(lines[4][0].text.rfind("VSWR <= 1.5: ", 0), 0u);
}

// ---- Cascades -------------------------------------------------------------------------------

namespace {

using namespace mivok;
using band::Complex;

band::Design asCascade(band::Design d) {
    d.cascade = band::cascadeOf(d.transformer);
    d.transformer = {};
    return d;
}

band::Design stubAtInput() {
    return {band::Transformer{
                f0, {50, 63.4}, band::Stub{band::StubKind::shorted, band::StubAt::input, 50, 40}},
            band::Load::seriesCircuit({25, -30}, f0),
            {50, 0}};
}

TEST(PlotCascade, ACascadeEqualToATransformerDrawsTheSamePicture) {
    const std::pair<const char*, band::Design> cases[] = {
        {"c10", quarterWave()}, {"c21-open", stubDesign()}, {"c32-shorted", stubAtInput()}};
    for (const auto& [name, d] : cases) {
        const plot::PlotDesign classic = plotted(name, d);
        const plot::PlotDesign cascade = plotted(name, asCascade(d));
        ASSERT_TRUE(cascade.design.cascade);
        EXPECT_EQ(cascade.design.transformer.f0Hz, 0) << "f0 comes from the cascade";
        for (bool labels : {true, false}) {
            const plot::Pixels a = plot::terminalPicture(classic, 50, 640, 320, 256, labels);
            const plot::Pixels b = plot::terminalPicture(cascade, 50, 640, 320, 256, labels);
            ASSERT_FALSE(a.rgba.empty());
            EXPECT_TRUE(a.rgba == b.rgba) << name << (labels ? " with labels" : "");
        }
        // The file's sheet differs only in the title line, which lists the elements.
        std::vector<SvgText> ta = svgTexts(svgOf({classic})), tb = svgTexts(svgOf({cascade}));
        ASSERT_EQ(ta.size(), tb.size()) << name;
        ASSERT_FALSE(ta.empty());
        EXPECT_EQ(tb.front().text.rfind(std::string(name) + "   from the input: ", 0), 0u)
            << tb.front().text;
        for (std::size_t k = 1; k < ta.size(); ++k) {
            EXPECT_EQ(ta[k].text, tb[k].text) << name;
        }
        EXPECT_EQ(pathsIn(svgOf({classic}), plot::pathColour).size(),
                  pathsIn(svgOf({cascade}), plot::pathColour).size());
    }
}

// The double stub for 20 + j25 Ohm into 50 Ohm at f0: open stubs an eighth of a wave apart.
band::Design doubleStubDesign(int solution) {
    const Complex zl{20, 25};
    const optimise::DoubleStubResult r = optimise::doubleStub(zl, {50, 0}, f0, {});
    EXPECT_EQ(r.solutions.size(), 2u);
    band::Design d{{}, band::Load::seriesCircuit(zl, f0), {50, 0}};
    d.cascade = r.solutions.at(static_cast<std::size_t>(solution));
    return d;
}

TEST(PlotCascade, DoubleStubPathRunsElementByElementToTheDesiredInput) {
    for (int solution : {0, 1}) {
        const band::Design d = doubleStubDesign(solution);
        const std::vector<band::Element>& e = d.cascade->elements;
        const auto runs = plot::transformationPath(d, 50);
        ASSERT_EQ(runs.size(), e.size());
        EXPECT_NEAR(std::abs(runs.front().front() - plot::reflection(d.load.impedance(f0), 50)), 0,
                    1e-12);
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const band::Element& el = e[e.size() - 1 - k];  // the path starts at the load
            if (k > 0) {
                EXPECT_NEAR(std::abs(runs[k].front() - runs[k - 1].back()), 0, 1e-9);
            }
            const Complex y0 = 1.0 / impedanceAt(runs[k].front(), 50);
            for (Complex g : runs[k]) {
                const Complex z = impedanceAt(g, 50);
                if (el.kind == band::ElementKind::line) {
                    const Complex zf = impedanceAt(runs[k].front(), 50);
                    EXPECT_NEAR(std::abs((z - el.zo) / (z + el.zo)),
                                std::abs((zf - el.zo) / (zf + el.zo)), 1e-9);
                } else {
                    EXPECT_NEAR((1.0 / z).real(), y0.real(), 1e-9);  // constant conductance
                }
            }
        }
        // It ends at Zd, the design's input at f0.
        EXPECT_NEAR(std::abs(runs.back().back() - plot::reflection(d.desiredInput, 50)), 0, 1e-6);
        EXPECT_NEAR(
            std::abs(runs.back().back() - plot::reflection(band::inputImpedance(d, f0), 50)), 0,
            1e-9);
    }
}

// Lines of a lossy microstrip: the line's step keeps to its own length, its |G| about its own
// (complex) Zo shrinking toward the input, and the path ends at the input the medium gives.
TEST(PlotCascade, LossyLinesOfAMediumEndAtTheirInput) {
    const media::MediumParse parsed =
        media::parseMedium("microstrip:er=4.4,h=1.6mm,t=35um,tand=0.02");
    ASSERT_TRUE(parsed.medium);
    const media::Medium& m = *parsed.medium;
    const media::Synthesis w = media::synthesiseWidth(m, 50, f0, media::ZoBasis::atF0);
    ASSERT_TRUE(w.ok()) << w.refusal;
    const auto physical = [&](double deg) {
        return band::PhysicalLine{m, w.width, media::physicalLength(deg, w.eeffAtF0, f0)};
    };
    band::Design d{{}, band::Load::seriesCircuit({20, 25}, f0), {50, 0}};
    d.cascade = band::Cascade{f0,
                              {{band::ElementKind::line, 50, 120, physical(120)},
                               {band::ElementKind::openStub, 50, 60, physical(60)},
                               {band::ElementKind::line, 50, 30, physical(30), true}}};
    const auto runs = plot::transformationPath(d, 50);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_NEAR(std::abs(runs.back().back() - plot::reflection(band::inputImpedance(d, f0), 50)), 0,
                1e-9);
    const Complex zo = media::propagation(m, w.width, f0).zo;
    double last = INFINITY;
    for (Complex g : runs.back()) {
        const Complex z = impedanceAt(g, 50);
        const double about = std::abs((z - zo) / (z + zo));
        EXPECT_LT(about, last);
        last = about;
    }
    EXPECT_NE(
        svgTexts(svgOf({plotted("c21-open", d)})).front().text.find(", feed line 50 Ohm 30 deg"),
        std::string::npos);
}

TEST(PlotCascade, StubsShowTheAdmittanceGridAndTheTitleListsTheElements) {
    const plot::PlotDesign p = plotted("double-stub-s45-1", doubleStubDesign(0));
    EXPECT_FALSE(pathsIn(svgOf({p}), plot::admittanceGridColour).empty());
    band::Design lines{{}, band::Load::seriesCircuit({100, 0}, f0), {50, 0}};
    lines.cascade =
        band::Cascade{f0, {{band::ElementKind::line, 60, 90}, {band::ElementKind::line, 84, 90}}};
    EXPECT_TRUE(pathsIn(svgOf({plotted("stepped", lines)}), plot::admittanceGridColour).empty());

    const std::vector<plot::CaptionLine> lines0 = plot::caption(p, 50);
    ASSERT_GE(lines0.size(), 3u);
    const std::string& title = lines0[0][0].text;
    EXPECT_EQ(title.rfind("double-stub-s45-1   from the input: open stub 50 Ohm ", 0), 0u) << title;
    EXPECT_NE(title.find(", line 50 Ohm 45 deg, open stub 50 Ohm "), std::string::npos) << title;
    EXPECT_NE(lines0[1][0].text.find("f0 2 GHz"), std::string::npos);
    EXPECT_EQ(lines0[2].back().text, "admittance grid");
}

TEST(PlotCascade, ALongCascadeTitleKeepsWithinTheRow) {
    band::Design d{{}, band::Load::seriesCircuit({20, 25}, f0), {50, 0}};
    band::Cascade c{f0, {}};
    for (int k = 0; k < 8; ++k) {
        c.elements.push_back(
            {k % 2 ? band::ElementKind::line : band::ElementKind::shortedStub, 33.3 + k, 12.3 + k});
    }
    d.cascade = c;
    const std::string svg = svgOf({plotted("long", d)});
    const std::vector<SvgText> texts = svgTexts(svg);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().text.rfind("long   from the input: shorted stub 33.3 Ohm 12.3 deg", 0),
              0u);
    // Set in a smaller size than the 12 of a short title.
    std::smatch size;
    ASSERT_TRUE(
        std::regex_search(svg, size, std::regex(R"re(<text[^>]* font-size="([0-9.]+)")re")));
    EXPECT_LT(std::stod(size[1].str()), 12);
    EXPECT_GE(std::stod(size[1].str()), 5);
}

}  // namespace
