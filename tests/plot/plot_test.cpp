// The plots: the chart's geometry (the mismatch circle, the transformation path), and a few
// structural checks of the files: the load point and the VSWR 2 circle where they belong in the
// SVG, a PNG of the stated size, a PDF, and the pixel buffer.

#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "band/sweep.h"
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

TEST(PlotFiles, PngOfTheStatedSizeAndPdf) {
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

    const fs::path pdf = dir.path / "sheet.pdf";
    ASSERT_EQ(plot::writePlot(pdf.string(), two, 50), "");
    EXPECT_EQ(slurp(pdf).rfind("%PDF-", 0), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 2);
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
