// The designs for the band made in a medium, as whole processes: on a board each design's lines
// and stubs have the widths and lengths of their Zo and degrees, a design the board cannot make
// is ranked after those it makes with its reason, and each has its band as built; on a cable
// with a feed the stubs keep the cable's Zo, the other topologies are named with the Zo they
// need, and the exported network is the design's lines, the feed and the load.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commands/medium_cases.h"
#include "commands/run_program.h"
#include "media/lossy.h"
#include "media/medium.h"
#include "media/physical.h"

namespace {

using mivok::testing::fr4;
using mivok::testing::jsonOf;
using mivok::testing::mediumOf;
using mivok::testing::ProgramRun;
using mivok::testing::rg58;
using mivok::testing::runProgram;
using nlohmann::json;
namespace media = mivok::media;
using Complex = std::complex<double>;

const std::string resonant =
    std::string(MIVOK_SOURCE_DIR) + "/tests/data/touchstone/series_rlc_q6_1g1.s1p";

bool allLines(const json& row) {
    for (const json& e : row["elements"]) {
        if (e["kind"] != "line") {
            return false;
        }
    }
    return true;
}

TEST(BandMedium, OnABoardEveryDesignHasItsLinesAndItsBandAsBuilt) {
    const double f0 = 1e9;
    const std::vector<std::string> base{"design", "--load-file", resonant,
                                        "--freq", "1GHz",        "--optimise"};
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--medium", fr4, "--json"});
    const json out = jsonOf(args);
    const media::Medium m = mediumOf(fr4);
    const json& rows = out["band_designs"];
    ASSERT_GE(rows.size(), 8u);
    double lastBuilt = 2;  // the bands as built, best first
    int lastMade = 0;
    int firstUnmade = 0;
    int unmade = 0;
    for (const json& r : rows) {
        if (r["rank"].is_null()) {
            continue;
        }
        ASSERT_TRUE(r.contains("physical")) << r["name"];
        const json& parts = r["physical"];
        ASSERT_EQ(parts.size(), r["elements"].size()) << r["name"];  // no feed
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const json& p = parts[k];
            EXPECT_EQ(p["zo"], r["elements"][k]["zo"]);
            EXPECT_EQ(p["deg"], r["elements"][k]["deg"]);
            if (p.contains("refusal")) {
                EXPECT_NE(p["refusal"].get<std::string>().find("<= W/h <="), std::string::npos);
                continue;
            }
            const double w = p["width_mm"].get<double>() / 1e3;
            const media::LineProperties at = media::atFrequency(m, w, f0);
            EXPECT_NEAR(at.zo, p["zo"].get<double>(), 1e-9 * at.zo);
            EXPECT_NEAR(at.eeff, p["eeff"].get<double>(), 1e-12);
            double length = media::physicalLength(p["deg"].get<double>(), at.eeff, f0);
            if (p["kind"] == "open stub") {
                length -= *media::openEndExtension(m, w);
            }
            EXPECT_NEAR(p["length_mm"].get<double>(), length * 1e3, 1e-9);
        }
        const int rank = r["rank"].get<int>();
        if (r["made"].get<bool>()) {
            EXPECT_TRUE(r["refusal"].is_null());
            lastMade = std::max(lastMade, rank);
            ASSERT_TRUE(r["built"].is_object()) << r["name"];
            // Lines alone barely disperse over the band on FR-4: built as designed, to 1 % of
            // f0; the stubs' band may differ more, but it exists where the design's does.
            const json& nominal = r["nominal"]["band"];
            const json& built = r["built"]["band"];
            ASSERT_EQ(nominal.is_null(), built.is_null()) << r["name"];
            if (!built.is_null()) {
                EXPECT_LE(built["fraction"].get<double>(), lastBuilt) << r["name"];
                lastBuilt = built["fraction"].get<double>();
            }
            if (allLines(r) && !nominal.is_null()) {
                EXPECT_NEAR(built["fraction"].get<double>(), nominal["fraction"].get<double>(),
                            0.01)
                    << r["name"];
            }
        } else {
            ++unmade;
            EXPECT_TRUE(r["built"].is_null());
            EXPECT_NE(r["refusal"].get<std::string>().find("Ohm: W/h = "), std::string::npos)
                << r["refusal"];
            firstUnmade = firstUnmade == 0 ? rank : std::min(firstUnmade, rank);
        }
    }
    // This load's stub at the input wants a 149.5 Ohm stub, narrower than the dispersion's range.
    ASSERT_GE(unmade, 1);
    EXPECT_GT(firstUnmade, lastMade);
    const std::string dumped = out.dump();
    EXPECT_FALSE(std::regex_search(dumped, std::regex("\\b(nan|inf|NaN|Infinity)\\b")));

    args = base;
    args.insert(args.end(), {"--medium", fr4});
    const ProgramRun table = runProgram(args);
    ASSERT_EQ(table.exitStatus, 0) << table.err;
    EXPECT_NE(table.out.find("built/%"), std::string::npos);
    EXPECT_NE(table.out.find("physical lines at 1 GHz, input to load"), std::string::npos);
    EXPECT_TRUE(std::regex_search(table.out, std::regex("\n[a-z-]+: cannot be made: the [a-z ]+ "
                                                        "of [0-9.]+ Ohm: W/h = ")))
        << table.out;
    EXPECT_NE(table.out.find("T-junction and via not modelled"), std::string::npos);

    // The CSV has the band as built and the refusal in columns of their own, as the JSON.
    args = base;
    args.insert(args.end(), {"--medium", fr4, "--csv"});
    const ProgramRun csv = runProgram(args);
    ASSERT_EQ(csv.exitStatus, 0) << csv.err;
    EXPECT_NE(csv.out.find(",note,built_fraction,built_worst_mismatch,refusal\n"),
              std::string::npos)
        << csv.out;
    int checked = 0;
    for (const json& r : rows) {
        if (r["built"].is_null() || r["built"]["band"].is_null()) {
            continue;
        }
        // A made design's row ends in its band as built, its worst mismatch and no refusal.
        const std::regex row("\n[0-9]+," + r["name"].get<std::string>() + ",[^\n]*,([^,\n]*),,\n");
        std::smatch found;
        ASSERT_TRUE(std::regex_search(csv.out, found, row)) << r["name"];
        EXPECT_DOUBLE_EQ(std::stod(found[1].str()), r["built"]["band"]["fraction"].get<double>());
        ++checked;
    }
    EXPECT_GE(checked, 8);

    // Without the medium the designs for the band say nothing of one.
    const json plain = jsonOf([&] {
        std::vector<std::string> a = base;
        a.push_back("--json");
        return a;
    }());
    for (const json& r : plain["band_designs"]) {
        EXPECT_FALSE(r.contains("physical"));
        EXPECT_FALSE(r.contains("built"));
    }
}

// The reflection at f0 of one row of a Touchstone file: "# Hz S RI R 50" data.
Complex reflectionAt(const std::string& path, double fHz) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '!' || line[0] == '#') {
            continue;
        }
        std::istringstream row(line);
        double f = 0;
        double re = 0;
        double im = 0;
        row >> f >> re >> im;
        if (std::abs(f - fHz) <= 1e-9 * fHz) {
            return {re, im};
        }
    }
    ADD_FAILURE() << "no row at " << fHz << " Hz in " << path;
    return {};
}

// The cable's line at f0 (a cable has no width).
media::Propagation cableLine(const media::Medium& m, double fHz) {
    return media::propagation(m, 0, fHz);
}

TEST(BandMedium, OnACableWithAFeedOnlyItsZoIsUsedAndTheFeedIsExported) {
    const double f0 = 14.2e6;
    const Complex zl{200, 100};
    const std::string dir = ::testing::TempDir() + "/band_medium_touchstone";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const json out = jsonOf({"design", "--load", "200+100j", "--freq", "14.2MHz", "--optimise",
                             "--medium", rg58, "--feed", "20m", "--touchstone", dir, "--json"});
    const media::Medium m = mediumOf(rg58);
    const media::Propagation line = cableLine(m, f0);
    const media::Port seenPort = media::throughLine(line, 20, media::Port::impedance(zl));
    const Complex seen = seenPort.v / seenPort.i;
    int stubDesigns = 0;
    int refused = 0;
    for (const json& r : out["band_designs"]) {
        const std::string name = r["name"];
        const bool stubs =
            name == "double-stub" || name == "stub-at-load" || name == "stub-at-input";
        if (!stubs) {
            // Designed as on a board, then named with the Zo it needs.
            EXPECT_TRUE(r["rank"].is_null()) << name;
            EXPECT_TRUE(std::regex_match(r["note"].get<std::string>(),
                                         std::regex("needs Zo = [0-9.]+ Ohm: not this cable")))
                << name << ": " << r["note"];
            ++refused;
            continue;
        }
        ++stubDesigns;
        ASSERT_FALSE(r["rank"].is_null()) << name;
        for (const json& e : r["elements"]) {
            EXPECT_EQ(e["zo"].get<double>(), 50) << name;
        }
        const json& parts = r["physical"];
        ASSERT_EQ(parts.size(), r["elements"].size() + 1) << name;
        EXPECT_EQ(parts.back()["kind"], "feed");
        EXPECT_NEAR(parts.back()["length_mm"].get<double>(), 20000, 1e-9);

        // Chosen for the load seen through the feed: on ideal lines its input at f0 is within
        // the band's VSWR when its band holds f0.
        if (!r["nominal"]["band"].is_null()) {
            Complex y = 1.0 / seen;
            for (auto e = r["elements"].rbegin(); e != r["elements"].rend(); ++e) {
                const double t = std::tan((*e)["deg"].get<double>() * std::numbers::pi / 180);
                if ((*e)["kind"] == "line") {
                    const Complex z = 1.0 / y;
                    y = 1.0 / (50.0 * (z + Complex(0, 50 * t)) / (50.0 + Complex(0, t) * z));
                } else {
                    y += (*e)["kind"] == "open_stub" ? Complex(0, t / 50)
                                                     : Complex(0, -1 / (50 * t));
                }
            }
            const Complex z = 1.0 / y;
            EXPECT_LE(std::abs((z - 50.0) / (z + 50.0)), 1.0 / 3 + 1e-9) << name;
        }

        // The exported input with the load: the lossy cable's stubs and lines as printed, then
        // the feed, then the load itself.
        media::Port port = media::Port::impedance(zl);
        for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
            const double length = (*p)["length_mm"].get<double>() / 1e3;
            const std::string kind = (*p)["kind"];
            if (kind == "open stub" || kind == "shorted stub") {
                port = media::inParallel(
                    port, media::stubInput(line, length,
                                           kind == "open stub" ? media::StubEnd::open
                                                               : media::StubEnd::shorted));
            } else {
                port = media::throughLine(line, length, port);
            }
        }
        const Complex zin = port.v / port.i;
        const Complex expected = (zin - 50.0) / (zin + 50.0);
        const std::filesystem::path file = std::filesystem::path(dir) / (name + ".s1p");
        const Complex written = reflectionAt(file.string(), f0);
        EXPECT_NEAR(std::abs(written - expected), 0, 1e-9) << name;
    }
    EXPECT_EQ(stubDesigns, 3);
    EXPECT_EQ(refused, 8);  // line, stepped-line, binomial-2..4, chebyshev-2..4

    // The picture draws the same network: its title names the feed after the design's lines.
    const std::string svg = (std::filesystem::path(dir) / "designs.svg").string();
    const ProgramRun drawn =
        runProgram({"design", "--load", "200+100j", "--freq", "14.2MHz", "--optimise", "--circuits",
                    "double-stub", "--medium", rg58, "--feed", "20m", "--plot", svg});
    ASSERT_EQ(drawn.exitStatus, 0) << drawn.err;
    std::ifstream picture(svg);
    const std::string text((std::istreambuf_iterator<char>(picture)),
                           std::istreambuf_iterator<char>());
    EXPECT_TRUE(std::regex_search(text, std::regex("double-stub +from the input: [^<]*line 50 Ohm "
                                                   "[0-9.]+ deg, feed line 50 Ohm [0-9.]+ deg<")))
        << text.substr(0, 600);
    std::filesystem::remove_all(dir);
}

}  // namespace
