// The ngspice netlist of a design: its elements, node names, models and analysis lines. Running
// it in ngspice is the interop test's part.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "band/netlist.h"
#include "media/lossy.h"
#include "media/physical.h"

namespace {

using namespace mivok::band;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        out.push_back(l);
    }
    return out;
}

// The value of `key=` in a model line, read back as a whole number token.
double modelValue(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) {
        return -1;
    }
    const char* start = line.c_str() + at + key.size() + 2;
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    EXPECT_TRUE(*end == ' ' || *end == '\0') << "suffix after " << key << " in " << line;
    return v;
}

TEST(Netlist, StubAtTheLoadWithASeriesRcLoad) {
    const double f0 = 2e9;
    const Design d{Transformer{f0, {70, 39.75}, Stub{StubKind::open, StubAt::load, 45, 124.19}},
                   Load::seriesCircuit({60, -80}, f0),
                   {50, 0}};
    const Netlist n = spiceNetlist(d, Sweep{1.8e9, 2.2e9, 401}, "c21-open");
    ASSERT_TRUE(n.ok()) << n.error;
    const std::vector<std::string> l = lines(n.text);
    ASSERT_EQ(l.size(), 12u) << n.text;
    EXPECT_EQ(l[0], "c21-open");
    EXPECT_EQ(l[1], "Iin 0 in AC 1");
    EXPECT_EQ(l[2], "Oline in 0 load 0 mline");
    EXPECT_EQ(l[4], "Ostub load 0 stubend 0 mstub");
    EXPECT_EQ(l[6], "Rload load lr 60");
    EXPECT_EQ(l[7].rfind("Cload lr 0 ", 0), 0u);
    EXPECT_NEAR(std::strtod(l[7].c_str() + 11, nullptr), 1 / (2 * 3.141592653589793 * f0 * 80),
                1e-27);
    // The open stub and the capacitor leave no DC path to ground.
    EXPECT_EQ(l[8], "Rdc in 0 1e+12");
    EXPECT_EQ(l[9], ".ac lin 401 1.8e+09 2.2e+09");
    EXPECT_EQ(l[10], ".print ac real(v(in)) imag(v(in))");
    EXPECT_EQ(l[11], ".end");
    // L = Zo TD and C = TD / Zo with TD = bo / (360 f0).
    for (auto [line, zo, deg] : {std::tuple{l[3], 70.0, 39.75}, std::tuple{l[5], 45.0, 124.19}}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(
            line.rfind(
                line == l[3] ? ".model mline LTRA R=0 G=0 L=" : ".model mstub LTRA R=0 G=0 L=", 0),
            0u);
        EXPECT_EQ(line.substr(line.size() - 6), " LEN=1");
        const double td = deg / (360 * f0);
        EXPECT_DOUBLE_EQ(modelValue(line, "L"), zo * td);
        EXPECT_DOUBLE_EQ(modelValue(line, "C"), td / zo);
    }
}

TEST(Netlist, StubAtTheInputShortedAndTheOtherLoads) {
    const double f0 = 1e9;
    struct Case {
        const char* what;
        Load load;
        std::vector<std::string> loadLines;
    };
    const Case cases[] = {
        {"R alone", Load::seriesCircuit({100, 0}, f0), {"Rload load 0 100"}},
        {"short", Load::seriesCircuit({0, 0}, f0), {"Vload load 0 0"}},
        {"Rs + Ls", Load::seriesRL(25, 3e-9), {"Rload load lr 25", "Lload lr 0 3e-09"}},
        {"Ls alone", Load::seriesRL(0, 3e-9), {"Lload load 0 3e-09"}},
        {"Rp || Cp", Load::parallelRC(100, 3.3e-12), {"Rload load 0 100", "Cload load 0 3.3e-12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Design d{Transformer{f0, {50, 54.7}, Stub{StubKind::shorted, StubAt::input, 50, 45}},
                       c.load,
                       {50, 0}};
        const Netlist n = spiceNetlist(d, Sweep{0.5e9, 1.5e9, 3}, "c31-shorted");
        ASSERT_TRUE(n.ok()) << n.error;
        const std::vector<std::string> l = lines(n.text);
        ASSERT_EQ(l.size(), 9 + c.loadLines.size()) << n.text;
        EXPECT_EQ(l[2], "Ostub in 0 0 0 mstub");
        EXPECT_EQ(l[4], "Oline in 0 load 0 mline");
        for (std::size_t k = 0; k < c.loadLines.size(); ++k) {
            EXPECT_EQ(l[6 + k], c.loadLines[k]);
        }
        EXPECT_EQ(l[6 + c.loadLines.size()], ".ac lin 3 5e+08 1.5e+09");
    }
}

// The resistor to ground only where nothing else gives node `in` a DC path.
TEST(Netlist, AResistorToGroundOnlyWithoutADcPath) {
    const double f0 = 1e9;
    const std::optional<Stub> open = Stub{StubKind::open, StubAt::load, 50, 45};
    const std::optional<Stub> shorted = Stub{StubKind::shorted, StubAt::input, 50, 45};
    const std::optional<Stub> none;
    struct Case {
        const char* what;
        std::optional<Stub> stub;
        Load load;
        bool leak;
    };
    const Case cases[] = {
        {"line, R", none, Load::seriesCircuit({100, 0}, f0), false},
        {"line, R + C", none, Load::seriesCircuit({60, -80}, f0), true},
        {"line, C alone", none, Load::seriesCircuit({0, -80}, f0), true},
        {"open stub, R + L", open, Load::seriesRL(25, 3e-9), false},
        {"open stub, R + C", open, Load::seriesCircuit({60, -80}, f0), true},
        {"shorted stub, R + C", shorted, Load::seriesCircuit({60, -80}, f0), false},
        {"line, Rp || Cp", none, Load::parallelRC(100, 3.3e-12), false},
        {"open stub, Cp alone", open, Load::parallelRC(INFINITY, 3.3e-12), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Design d{Transformer{f0, {50, 54.7}, c.stub}, c.load, {50, 0}};
        const Netlist n = spiceNetlist(d, Sweep{0.5e9, 1.5e9, 3}, "dc");
        ASSERT_TRUE(n.ok()) << n.error;
        EXPECT_EQ(n.text.find("\nRdc in 0 1e+12\n.ac lin ") != std::string::npos, c.leak) << n.text;
    }
}

TEST(Netlist, LinesOfNoLengthAndDesignsWithoutANetlist) {
    const double f0 = 1e9;
    // Circuit 21 for a load equal to Zd: no line, and a shorted stub of no length is a short.
    const Design direct{Transformer{f0, {100000, 0}, Stub{StubKind::shorted, StubAt::load, 50, 0}},
                        Load::seriesCircuit({50, 0}, f0),
                        {50, 0}};
    const Netlist n = spiceNetlist(direct, Sweep{0.5e9, 1.5e9, 3}, "c21-shorted");
    ASSERT_TRUE(n.ok()) << n.error;
    EXPECT_NE(n.text.find("\nVline in load 0\nVstub load 0 0\nRload load 0 50\n"),
              std::string::npos)
        << n.text;

    const Design tabulated{Transformer{f0, {50, 30}, std::nullopt},
                           Load::tabulated({{0.5e9, {50, 0}}, {1.5e9, {60, 0}}}),
                           {50, 0}};
    EXPECT_EQ(spiceNetlist(tabulated, Sweep{0.5e9, 1.5e9, 3}, "c10").error,
              "a tabulated load has no netlist form");
    const Design negative{
        Transformer{f0, {50, -30}, std::nullopt}, Load::seriesCircuit({50, 0}, f0), {50, 0}};
    const Netlist bad = spiceNetlist(negative, Sweep{0.5e9, 1.5e9, 3}, "c10");
    EXPECT_EQ(bad.error, "a line or stub of negative length has no netlist form");
    EXPECT_TRUE(bad.text.empty());
}

// A cascade node by node from `in` to `load`: lines in series through n1, n2, ..., stubs to
// ground, a lossy medium's line with its R, L and C per metre at f0 and G = 0 (and a comment that
// says so), a lossless medium's line with its L and C, elements of no length as connections.
TEST(Netlist, ACascadeNodeByNodeWithLinesOfAMedium) {
    const double f0 = 2e9;
    mivok::media::Medium fr4;
    fr4.er = 4.4;
    fr4.h = 1.6e-3;
    fr4.tand = 0.02;
    fr4.sigma = 5.8e7;
    mivok::media::Medium board = fr4;
    board.tand = 0;
    board.sigma = 0;
    const double w =
        mivok::media::synthesiseWidth(fr4, 35, f0, mivok::media::ZoBasis::quasiStatic).width;
    Design d{Transformer{}, Load::seriesCircuit({60, -80}, f0), {50, 0}};
    d.cascade = Cascade{f0,
                        {{ElementKind::openStub, 40, 60},
                         {ElementKind::line, 35, 80, PhysicalLine{fr4, w, 0.0177}},
                         {ElementKind::shortedStub, 50, 0},
                         {ElementKind::line, 50, 0},
                         {ElementKind::line, 35, 90, PhysicalLine{board, w, 0.02}, true}}};
    const Netlist n = spiceNetlist(d, Sweep{1e9, 3e9, 5}, "double-stub");
    ASSERT_TRUE(n.ok()) << n.error;
    const std::vector<std::string> l = lines(n.text);
    ASSERT_EQ(l.size(), 17u) << n.text;
    EXPECT_EQ(l[2], "Ostub1 in 0 stubend1 0 mstub1");
    EXPECT_EQ(l[3].rfind(".model mstub1 LTRA R=0 G=0 L=", 0), 0u);
    EXPECT_EQ(l[4].rfind("* line2: R, L and C per metre of the medium at f0, its G = ", 0), 0u);
    EXPECT_NE(l[4].find("carried in R as G |Zo|^2"), std::string::npos) << l[4];
    EXPECT_EQ(l[5], "Oline2 in 0 n2 0 mline2");
    EXPECT_EQ(l[7], "Vstub3 n2 0 0");
    EXPECT_EQ(l[8], "Vline4 n2 n4 0");
    EXPECT_EQ(l[9], "* line5: L and C per metre of the medium at f0: exact at f0 only");
    EXPECT_EQ(l[10], "Oline5 n4 0 load 0 mline5");
    EXPECT_EQ(l[12], "Rload load lr 60");
    // No resistor to ground: the shorted stub of no length is a DC path.
    EXPECT_EQ(l[14], ".ac lin 5 1e+09 3e+09");
    const mivok::media::Propagation p = mivok::media::propagation(fr4, w, f0);
    const double omega = 2 * 3.141592653589793 * f0;
    // LTRA takes no G: the medium's G rides in R, so that the line loses what the medium's does.
    EXPECT_DOUBLE_EQ(modelValue(l[6], "R"),
                     (p.gamma * p.zo).real() + (p.gamma / p.zo).real() * std::norm(p.zo));
    EXPECT_GT((p.gamma / p.zo).real(), 0);
    EXPECT_GT(modelValue(l[6], "R"), 1);
    EXPECT_EQ(modelValue(l[6], "G"), 0);
    EXPECT_DOUBLE_EQ(modelValue(l[6], "L"), (p.gamma * p.zo).imag() / omega);
    EXPECT_DOUBLE_EQ(modelValue(l[6], "C"), (p.gamma / p.zo).imag() / omega);
    EXPECT_DOUBLE_EQ(modelValue(l[6], "LEN"), 0.0177);
    EXPECT_EQ(modelValue(l[11], "R"), 0);
    EXPECT_DOUBLE_EQ(modelValue(l[11], "LEN"), 0.02);

    // Stubs alone: the input is the load's node. A negative length has no netlist.
    d.cascade->elements = {{ElementKind::shortedStub, 50, 30}};
    const Netlist stubs = spiceNetlist(d, Sweep{1e9, 3e9, 5}, "stub");
    EXPECT_NE(stubs.text.find("\nVlink in load 0\nOstub1 load 0 0 0 mstub1\n"), std::string::npos)
        << stubs.text;
    d.cascade->elements = {{ElementKind::line, 35, 80, PhysicalLine{fr4, w, -0.01}}};
    EXPECT_EQ(spiceNetlist(d, Sweep{1e9, 3e9, 5}, "bad").error,
              "a line or stub of negative length has no netlist form");
}

}  // namespace
