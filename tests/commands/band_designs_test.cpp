// `mivok design` with the designs for the band, as whole processes: the goals on the printed
// designs of three kinds of load, the closed forms at f0, the designs as printed (their values
// on the resolution's grid and in the limits), the Bode-Fano line, the tolerance corners, the
// same designs for any thread count, and the JSON and CSV that carry them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commands/run_program.h"

namespace {

using mivok::testing::ProgramRun;
using mivok::testing::runProgram;
using nlohmann::json;

std::string dataPath(const std::string& name) {
    return std::string(MIVOK_SOURCE_DIR) + "/tests/data/touchstone/" + name;
}

ProgramRun ran(const std::vector<std::string>& args) {
    ProgramRun run = runProgram(args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return run;
}

json jsonOf(std::vector<std::string> args) {
    args.push_back("--json");
    const ProgramRun run = ran(args);
    return run.exitStatus == 0 ? json::parse(run.out) : json();
}

// The printed table's rows: the cells of each line after the head "rank  design ..." up to the
// first blank line.
std::vector<std::vector<std::string>> tableRows(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out);
    bool inTable = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("rank  design")) {
            if (!rows.empty()) {
                break;  // the second part of the folded table
            }
            inTable = true;
            continue;
        }
        if (inTable && line.empty()) {
            break;
        }
        if (inTable) {
            std::istringstream cells(line);
            std::vector<std::string> row;
            for (std::string cell; cells >> cell;) {
                row.push_back(cell);
            }
            rows.push_back(row);
        }
    }
    return rows;
}

// A printed percentage ("38.23", ">87.94") as a number; NaN for "-".
double percentOf(std::string cell) {
    if (!cell.empty() && cell.front() == '>') {
        cell.erase(0, 1);
    }
    return cell == "-" ? std::nan("") : std::stod(cell);
}

const std::string resonant = dataPath("series_rlc_q6_1g1.s1p");
const std::string parallel = dataPath("parallel_rlc_q4_0g95.s1p");

// The widest band of VSWR <= 2 among the nine designs of the circuits (the closed forms),
// over the same search band.
double bestOfNine(const std::vector<std::string>& load) {
    std::vector<std::string> args = {"design"};
    args.insert(args.end(), load.begin(), load.end());
    args.insert(args.end(), {"--sweep", "0.5GHz:1.5GHz:401"});
    double best = 0;
    const json out = jsonOf(args);  // kept: a loop over a temporary's member would outlive it
    for (const json& d : out["designs"]) {
        if (!d["bandwidth"]["vswr_2"].is_null()) {
            best = std::max(best, d["bandwidth"]["vswr_2"]["fraction"].get<double>());
        }
    }
    return best;
}

// The goals on the printed designs: a resonant load measured into a Touchstone file reaches
// a third of f0 and 60 % of its Bode-Fano bound; a parallel resonance twice the best of the
// circuits' nine; the typed 60 - j80 Ohm, with the free line of circuit 31, 70 %.
TEST(BandDesigns, OptimisedDesignsReachTheGoalsAsPrinted) {
    struct Case {
        std::vector<std::string> load;
        std::string design;  // the row checked; "" for the best
        double minPercent;
        double minBodeFano;  // percent; 0 where not checked
        bool twiceTheNine;
    };
    const std::vector<Case> cases = {
        {{"--load-file", resonant, "--freq", "1GHz"}, "", 33, 60, true},
        {{"--load-file", parallel, "--freq", "1GHz"}, "", 0, 0, true},
        {{"--load", "60-j80", "--freq", "2GHz"}, "stub-at-input", 70, 0, false},
        {{"--load", "10", "--freq", "1GHz", "--vswr", "1.5", "--zo-limits", "5,150"},
         "",
         97,
         0,
         false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"design", "--optimise"};
        args.insert(args.end(), c.load.begin(), c.load.end());
        const ProgramRun run = ran(args);
        const auto rows = tableRows(run.out);
        ASSERT_GE(rows.size(), 11u) << run.out;
        std::size_t k = 0;
        while (!c.design.empty() && k < rows.size() && rows[k][1] != c.design) {
            ++k;
        }
        ASSERT_LT(k, rows.size()) << c.design;
        const double band = percentOf(rows[k][2]);
        EXPECT_GE(band, c.minPercent) << run.out;
        if (c.minBodeFano > 0) {
            EXPECT_GE(percentOf(rows[k][3]), c.minBodeFano) << run.out;
        }
        if (c.twiceTheNine) {
            EXPECT_GE(band / 100, 2 * bestOfNine(c.load)) << run.out;
        }
        // Best first: the printed bands never rise down the table (without a tolerance).
        for (std::size_t r = 1; r < rows.size(); ++r) {
            if (rows[r][0] != "-") {
                EXPECT_LE(percentOf(rows[r][2]), percentOf(rows[r - 1][2])) << run.out;
            }
        }
    }
}

// The same designs, in the same order, for any number of threads.
TEST(BandDesigns, TheSameForAnyThreadCount) {
    const std::vector<std::string> base = {"design", "--load-file", resonant, "--freq",
                                           "1GHz",   "--optimise",  "--json"};
    std::vector<std::string> one = base;
    one.insert(one.end(), {"--threads", "1"});
    std::vector<std::string> seven = base;
    seven.insert(seven.end(), {"--threads", "7"});
    const ProgramRun a = ran(one);
    EXPECT_FALSE(a.out.empty());
    EXPECT_EQ(a.out, ran(seven).out);
}

// The closed forms at f0 through the command: the double stub's two solutions for each spacing
// or its forbidden region, the Chebyshev sections by exact synthesis (50 to 100 Ohm, N = 3,
// against Pozar, Microwave Engineering, 4th ed., Table 5.2, column "Gm = 0.05", which is a
// passband VSWR of 1.1: 1.1475 / 1.4142 / 1.7429 times 50 Ohm, where the small-reflection
// design gives 57.5 / 70.7 / 87.0 Ohm), and a closed form outside the limits listed with its
// value.
TEST(BandDesigns, ClosedFormsAtTheDesignFrequency) {
    const json stubs =
        jsonOf({"design", "--load", "60-j80", "--freq", "2GHz", "--circuits", "double-stub"});
    std::vector<std::string> names;
    for (const json& d : stubs["band_designs"]) {
        names.push_back(d["name"]);
        EXPECT_EQ(d["topology"], "double-stub");
        ASSERT_EQ(d["elements"].size(), 3u) << d.dump();  // stub, spacing, stub
        EXPECT_EQ(d["elements"][0]["kind"], "open_stub");
        EXPECT_EQ(d["elements"][1]["kind"], "line");
        EXPECT_EQ(d["elements"][2]["kind"], "open_stub");
        EXPECT_FALSE(d["nominal"]["band"].is_null()) << d.dump();  // matched at f0
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"double-stub-s135-1", "double-stub-s135-2",
                                               "double-stub-s45-1", "double-stub-s45-2",
                                               "double-stub-s90-1", "double-stub-s90-2"}));
    // 10 Ohm has a conductance of 0.1 S, above Gmax = Yo^2 / (Gd sin^2 d) for every spacing.
    const ProgramRun forbidden =
        ran({"design", "--load", "10", "--freq", "1GHz", "--circuits", "double-stub"});
    std::string said = forbidden.out;  // its lines joined again
    std::replace(said.begin(), said.end(), '\n', ' ');
    EXPECT_NE(said.find("double-stub-s45: no design: lambda/8 spacing: the load's "
                        "conductance at the load-side stub, 0.1 S, lies in the "
                        "forbidden region above 0.04 S"),
              std::string::npos)
        << forbidden.out;
    EXPECT_NE(forbidden.out.find("double-stub-s90: no design: lambda/4 spacing"),
              std::string::npos);
    const json chebyshev =
        jsonOf({"design", "--load", "100", "--freq", "1GHz", "--circuits", "chebyshev-3",
                "--ripple", "0.047619047619", "--resolution", "0.01,0.1"});
    ASSERT_EQ(chebyshev["band_designs"].size(), 1u);
    const json& sections = chebyshev["band_designs"][0]["elements"];
    ASSERT_EQ(sections.size(), 3u);
    const double pozar[] = {1.1475, 1.4142, 1.7429};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(sections[k]["zo"].get<double>(), 50 * pozar[k], 0.0051) << k;
        EXPECT_DOUBLE_EQ(sections[k]["deg"].get<double>(), 90) << k;
    }
    const ProgramRun low =
        ran({"design", "--load", "10", "--freq", "1GHz", "--circuits", "binomial-3"});
    EXPECT_NE(low.out.find("binomial-3: outside --zo-limits: 12.3 Ohm"), std::string::npos)
        << low.out;
}

// The text with each run of blanks and line ends as one blank.
std::string oneBlank(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n';
        if (!blank || (!out.empty() && out.back() != ' ')) {
            out += blank ? ' ' : c;
        }
    }
    return out;
}

// The design is its printed values: each on the grid of the resolution, inside the limits and
// below the longest length, the table's text the JSON's numbers.
TEST(BandDesigns, TheDesignIsItsPrintedValues) {
    const std::vector<std::string> args = {"design",       "--load",     "60-j80",       "--freq",
                                           "2GHz",         "--optimise", "--resolution", "0.5,2",
                                           "--max-length", "100",        "--zo-limits",  "20,120"};
    const json out = jsonOf(args);
    const std::string text = oneBlank(ran(args).out);
    ASSERT_FALSE(out["band_designs"].empty());
    for (const json& d : out["band_designs"]) {
        std::string printed;
        for (const json& e : d["elements"]) {
            const double zo = e["zo"];
            const double deg = e["deg"];
            EXPECT_DOUBLE_EQ(std::round(zo * 2), zo * 2) << d.dump();
            EXPECT_DOUBLE_EQ(std::round(deg / 2), deg / 2) << d.dump();
            EXPECT_LT(deg, 100) << d.dump();
            if (d["optimised"] == true) {
                EXPECT_GE(zo, 20) << d.dump();
                EXPECT_LE(zo, 120) << d.dump();
            }
            const std::string kind = e["kind"] == "line"        ? "line"
                                     : e["kind"] == "open_stub" ? "open"
                                                                : "shorted";
            char cell[64];
            std::snprintf(cell, sizeof cell, "%s %.1f,%.0f", kind.c_str(), zo, deg);
            printed += (printed.empty() ? "" : " ") + std::string(cell);
        }
        EXPECT_NE(text.find(printed), std::string::npos) << printed << "\n" << text;
    }
    EXPECT_NE(text.find("each design is its printed values (0.5 Ohm, 2 deg)"), std::string::npos);
}

// The Bode-Fano line: the fit named with its Q and the bound, a typed R-C load's bound for a
// band centred on f0 and its model named, and a load that is no single resonance said so.
TEST(BandDesigns, TheBodeFanoLimitOfTheLoad) {
    const json fitted =
        jsonOf({"design", "--load-file", resonant, "--freq", "1GHz", "--circuits", "stepped-line"});
    const json& fit = fitted["bode_fano"]["fit"];
    EXPECT_EQ(fit["kind"], "series");
    EXPECT_NEAR(fit["q"].get<double>(), 6, 0.01);
    EXPECT_NEAR(fit["resonance_hz"].get<double>(), 1.1e9, 1e6);
    EXPECT_TRUE(fit["close"].get<bool>());
    // pi / (Q0 ln(1 / |G|)) with |G| = 1/3 and Q0 at 1 GHz: 52.4 % of f0.
    EXPECT_NEAR(fitted["bode_fano"]["bound_fraction"].get<double>(), 0.524, 0.001);
    const ProgramRun typed =
        ran({"design", "--load", "60-j80", "--freq", "2GHz", "--circuits", "stepped-line"});
    EXPECT_NE(typed.out.find("load model the series R-C model of the load over the band: a typed "
                             "load is one\n           frequency only"),
              std::string::npos)
        << typed.out;
    EXPECT_NE(typed.out.find("(for a band centred on f0)"), std::string::npos) << typed.out;
    // A load that no lossless network matches has no design for the band, for that reason.
    const ProgramRun lossless = ran({"design", "--load", "-j50", "--freq", "1GHz", "--optimise"});
    EXPECT_NE(lossless.out.find("\nno design for the band: the load is lossless (R = 0)\n"),
              std::string::npos)
        << lossless.out;
    EXPECT_EQ(tableRows(lossless.out).size(), 0u);
    // Three points of three unrelated loads.
    const ProgramRun three = ran({"design", "--load-file", dataPath("s_ri_hz.s1p"), "--freq",
                                  "2GHz", "--circuits", "stepped-line"});
    EXPECT_NE(three.out.find("Bode-Fano  not applicable: the load is not a single resonance"),
              std::string::npos)
        << three.out;
}

// With --band the worst return loss in it is the goal and is listed; with --tolerance every
// design's corners are no better than itself and the designs are ranked by them.
TEST(BandDesigns, BandGoalAndToleranceCorners) {
    const json out = jsonOf({"design", "--load-file", resonant, "--freq", "1GHz", "--optimise",
                             "--band", "0.95GHz:1.05GHz", "--tolerance", "1%,1deg"});
    double previous = 0;
    for (const json& d : out["band_designs"]) {
        if (d["rank"].is_null()) {
            continue;
        }
        const double worst = d["nominal"]["worst_mismatch"];
        EXPECT_NEAR(d["worst_return_loss_db"].get<double>(), -20 * std::log10(worst), 1e-9);
        const double corner = d["corners"]["worst_mismatch"];
        EXPECT_GE(corner, worst) << d.dump();
        EXPECT_GE(corner, previous) << "ranked by the corners: " << d.dump();
        previous = corner;
    }
    EXPECT_LT(out["band_designs"][0]["corners"]["worst_mismatch"].get<double>(), 1.0 / 3);
    EXPECT_EQ(out["band_goal"]["tolerance"]["zo_fraction"], 0.01);
}

// Every design of the JSON, the circuits' included, carries its topology and its elements from
// the input to the load; the CSV of the designs for the band has a row each.
TEST(BandDesigns, JsonAndCsvCarryTheElements) {
    const json circuits = jsonOf({"design", "--load", "60-j80"});
    ASSERT_EQ(circuits["designs"].size(), 9u);
    for (const json& d : circuits["designs"]) {
        const int circuit = d["circuit"];
        const json& e = d["elements"];
        const std::size_t line = circuit >= 31 ? 1 : 0;
        EXPECT_EQ(d["topology"], circuit == 10   ? "line"
                                 : circuit == 21 ? "stub-at-load"
                                 : circuit == 22 ? "shortest-line"
                                                 : "stub-at-input");
        ASSERT_EQ(e.size(), circuit == 10 ? 1u : 2u);
        EXPECT_EQ(e[line]["kind"], "line");
        EXPECT_EQ(e[line]["zo"], d["zo"]);
        EXPECT_EQ(e[line]["deg"], d["bo"]);
        if (circuit != 10) {
            const json& stub = e[1 - line];
            EXPECT_EQ(stub["kind"], d["stub"]["kind"] == "open" ? "open_stub" : "shorted_stub");
            EXPECT_EQ(stub["zo"], d["stub"]["zs"]);
            EXPECT_EQ(stub["deg"], d["stub"]["bs"]);
        }
    }
    const std::vector<std::string> args = {
        "design", "--load", "60-j80", "--freq", "2GHz", "--circuits", "10,stepped-line,binomial"};
    const json band = jsonOf(args);
    std::vector<std::string> csv = args;
    csv.push_back("--csv");
    const ProgramRun table = ran(csv);
    std::istringstream lines(table.out);
    std::string head;
    std::getline(lines, head);
    EXPECT_EQ(head,
              "rank,name,topology,elements,band_low_hz,band_high_hz,band_fraction,band_clipped,"
              "corners_fraction,worst_mismatch,worst_return_loss_db,bode_fano_fraction,"
              "outside_zo_limits,note");
    std::size_t rows = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.find(band["band_designs"][rows]["name"].get<std::string>()),
                  std::string::npos)
            << line;
        ++rows;
    }
    EXPECT_EQ(rows, band["band_designs"].size());
    EXPECT_EQ(rows, 5u);  // c10, stepped-line and three binomials
}

// --plot draws every design for the band: one row each, titled with its elements from the input,
// with its band figures.
TEST(BandDesigns, PlotDrawsEachDesign) {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "mivok-band-plot-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string svg = folder + "/x.svg";
    const json out = jsonOf({"design", "--load-file", resonant, "--freq", "1GHz", "--optimise",
                             "--circuits", "double-stub", "--plot", svg});
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove_all(folder);
    ASSERT_FALSE(out["band_designs"].empty());
    std::vector<std::string> designed;
    for (const json& d : out["band_designs"]) {
        if (!d["elements"].empty()) {
            designed.push_back(d["name"]);
        }
    }
    ASSERT_FALSE(designed.empty());
    std::smatch size;
    ASSERT_TRUE(
        std::regex_search(text, size, std::regex(R"re(<svg[^>]* height="([0-9.]+)(pt)?")re")))
        << text.substr(0, 400);
    EXPECT_DOUBLE_EQ(std::stod(size[1].str()), 480.0 * static_cast<double>(designed.size()));
    for (const std::string& name : designed) {
        EXPECT_NE(text.find(">" + name + "   from the input: open stub "), std::string::npos)
            << name;
    }
    // The optimised double stub matches at f0, so its band is drawn.
    EXPECT_NE(text.find(">VSWR &lt;= 2: 0."), std::string::npos);
}

}  // namespace
