// `mivok design` and `mivok analyze` over a band, as whole processes: the bandwidths, the ranks
// and the sweep in the JSON, the table and the CSV; the files the exports and the plot write;
// and every bad band, folder or file: one line, its status, nothing on standard output and no
// file (or temporary) left behind.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "commands/run_program.h"

namespace {

namespace fs = std::filesystem;
using mivok::testing::ProgramRun;
using mivok::testing::runProgram;
using mivok::testing::usageLine;
using nlohmann::json;

json jsonOf(const std::vector<std::string>& args) {
    const ProgramRun run = runProgram(args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return run.exitStatus == 0 ? json::parse(run.out) : json();
}

// Every entry under `dir`, so that a test sees a temporary file left behind.
std::vector<std::string> entriesOf(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        names.push_back(fs::relative(e.path(), dir).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class BandFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mivok-band-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            if (e.is_directory()) {
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
            }
        }
        fs::remove_all(dir_);
    }
    std::string at(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST(BandCommand, QuarterWaveTextbookFiguresThroughTheCommand) {
    // 10 Ohm to 50 Ohm at 3 GHz: Zo = sqrt(500). Eleven points only: the edges are found between
    // them, so the figures do not depend on the step.
    const json out = jsonOf({"design", "--load", "10", "--input", "50", "--freq", "3GHz",
                             "--circuits", "10", "--sweep", "1.5GHz:4.5GHz:11", "--json"});
    ASSERT_EQ(out["designs"].size(), 1u);
    const json& b = out["designs"][0]["bandwidth"];
    const double f0 = 3e9;
    EXPECT_NEAR(b["vswr_1_5"]["fraction"].get<double>(), 0.29316, 1e-5);
    EXPECT_NEAR(b["vswr_1_5"]["low_hz"].get<double>() / f0, 0.85342, 1e-5);
    EXPECT_NEAR(b["vswr_1_5"]["high_hz"].get<double>() / f0, 1.14658, 1e-5);
    EXPECT_NEAR(b["vswr_2"]["fraction"].get<double>(), 0.5174, 1e-4);
    EXPECT_EQ(b["vswr_2"]["low_clipped"], false);
    EXPECT_EQ(b["vswr_2"]["high_clipped"], false);
    EXPECT_EQ(out["designs"][0]["rank"], 1);

    // The table gives the same figures, in percent, with or without --sweep.
    const ProgramRun table = runProgram(
        {"design", "--load", "10", "--input", "50", "--freq", "3GHz", "--circuits", "10"});
    ASSERT_EQ(table.exitStatus, 0) << table.err;
    EXPECT_NE(table.out.find("VSWR<=2/%  VSWR<=1.5/%"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("51.7       29.3\n"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("band       1.5 GHz to 4.5 GHz, 201 points"), std::string::npos);
}

TEST(BandCommand, SweepJsonRanksTheDesignsAndCarriesEveryPoint) {
    const json out = jsonOf(
        {"design", "--load", "60-j80", "--freq", "2GHz", "--sweep", "1.5GHz:2.5GHz:41", "--json"});
    EXPECT_EQ(out["band"]["points"], 41);
    const json& designs = out["designs"];
    ASSERT_EQ(designs.size(), 9u);
    // The designs stay in the circuits' order; the ranks follow their VSWR <= 2 bands.
    std::vector<int> circuits, ranks;
    double widest = 0;
    for (const json& d : designs) {
        circuits.push_back(d["circuit"]);
        ASSERT_TRUE(d["rank"].is_number()) << d["circuit"];
        ranks.push_back(d["rank"]);
        widest = std::max(widest, d["bandwidth"]["vswr_2"]["fraction"].get<double>());
    }
    EXPECT_EQ(circuits, (std::vector<int>{10, 21, 21, 22, 22, 31, 31, 32, 32}));
    std::vector<int> sorted = ranks;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (const json& a : designs) {
        for (const json& b : designs) {
            if (a["rank"] < b["rank"]) {
                EXPECT_GE(a["bandwidth"]["vswr_2"]["fraction"].get<double>(),
                          b["bandwidth"]["vswr_2"]["fraction"].get<double>());
            }
        }
        if (a["rank"] == 1) {
            EXPECT_EQ(a["bandwidth"]["vswr_2"]["fraction"].get<double>(), widest);
        }
    }

    for (const json& d : designs) {
        const json& sweep = d["sweep"];
        ASSERT_EQ(sweep.size(), 41u);
        for (std::size_t k = 0; k < sweep.size(); ++k) {
            const json& p = sweep[k];
            EXPECT_DOUBLE_EQ(p["f_hz"].get<double>(), 1.5e9 + static_cast<double>(k) * 1e9 / 40);
            // Return loss and VSWR are two forms of one |Gamma|.
            const double g = std::pow(10, -p["return_loss_db"].get<double>() / 20);
            const double vswr = p["vswr"].get<double>();
            EXPECT_NEAR((vswr - 1) / (vswr + 1), g, 1e-12);
        }
        // The point at f0 is the design's own input.
        const json& mid = sweep[20];
        EXPECT_NEAR(mid["zin"]["r"].get<double>(), d["zin"]["r"].get<double>(), 1e-5);
        EXPECT_NEAR(mid["zin"]["x"].get<double>(), d["zin"]["x"].get<double>(), 1e-5);
        EXPECT_GT(mid["return_loss_db"].get<double>(), 100);
        // An edge lies where the mismatch reaches 1/3 (VSWR 2).
        const double low = d["bandwidth"]["vswr_2"]["low_hz"];
        EXPECT_LT(low, 2e9);
        EXPECT_GT(d["bandwidth"]["vswr_2"]["high_hz"].get<double>(), 2e9);
    }

    // Without --sweep: the bands over 0.5 f0 to 1.5 f0, no sweep array; without --freq no band.
    const json plain = jsonOf({"design", "--load", "60-j80", "--freq", "2GHz", "--json"});
    EXPECT_EQ(plain["band"]["start_hz"], 1e9);
    EXPECT_EQ(plain["band"]["stop_hz"], 3e9);
    EXPECT_EQ(plain["band"]["points"], 201);
    EXPECT_FALSE(plain["designs"][0].contains("sweep"));
    EXPECT_TRUE(plain["designs"][0]["bandwidth"]["vswr_2"].is_object());
    const json none = jsonOf({"design", "--load", "60-j80", "--json"});
    EXPECT_TRUE(none["band"].is_null());
    EXPECT_TRUE(none["designs"][0]["bandwidth"].is_null());
    EXPECT_TRUE(none["designs"][0]["rank"].is_null());
}

TEST(BandCommand, BandsMissingClippedOrOutsideTheSweep) {
    // f0 outside the sweep: no band, no rank. A band reaching an end of the sweep is clipped.
    const json outside = jsonOf({"design", "--load", "100", "--freq", "1GHz", "--circuits", "10",
                                 "--sweep", "1.2GHz:2GHz:11", "--json"});
    EXPECT_TRUE(outside["designs"][0]["bandwidth"]["vswr_2"].is_null());
    EXPECT_TRUE(outside["designs"][0]["rank"].is_null());
    const json clipped = jsonOf({"design", "--load", "100", "--freq", "1GHz", "--circuits", "10",
                                 "--sweep", "0.9GHz:1.1GHz:11", "--json"});
    const json& b = clipped["designs"][0]["bandwidth"]["vswr_2"];
    EXPECT_EQ(b["low_clipped"], true);
    EXPECT_EQ(b["high_clipped"], true);
    EXPECT_DOUBLE_EQ(b["low_hz"].get<double>(), 0.9e9);
    EXPECT_DOUBLE_EQ(b["high_hz"].get<double>(), 1.1e9);
    // A desired input without a positive real part has no mismatch, so no band.
    const json reactive = jsonOf({"design", "--load", "100", "--input", "-j50", "--freq", "1GHz",
                                  "--sweep", "0.5GHz:1.5GHz:5", "--json"});
    for (const json& d : reactive["designs"]) {
        EXPECT_TRUE(d["bandwidth"]["vswr_2"].is_null());
        EXPECT_TRUE(d["sweep"][0]["vswr"].is_null());
    }
}

// The rows of a table printed in parts (each a header and its rows, a blank line between), as
// one row per design: column name to cell.
std::vector<std::map<std::string, std::string>> tableRows(const std::string& out) {
    std::vector<std::map<std::string, std::string>> rows;
    std::istringstream lines(out);
    std::string line;
    std::vector<std::string> head;
    std::size_t row = 0;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            head.clear();
            continue;
        }
        if (line.starts_with("rank") || line.starts_with("circuit  ")) {
            std::istringstream names(line);
            head.clear();
            for (std::string name; names >> name;) {
                head.push_back(name);
            }
            row = 0;
            continue;
        }
        if (head.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) {
            continue;
        }
        std::istringstream cells(line);
        std::vector<std::string> cell;
        for (std::string c; cells >> c;) {
            cell.push_back(c);
        }
        if (head.front() == "rank" && cell.size() == head.size() + 1) {  // "1 *"
            cell[0] += " " + cell[1];
            cell.erase(cell.begin() + 1);
        }
        if (rows.size() <= row) {
            rows.resize(row + 1);
        }
        for (std::size_t i = 0; i < head.size() && i < cell.size(); ++i) {
            rows[row][head[i]] = cell[i];
        }
        ++row;
    }
    return rows;
}

// A figure of the table is the JSON's value rounded to the place of its last digit.
void expectRounded(const std::string& shown, double value, int digits, bool significant,
                   const std::string& what) {
    const double place =
        significant ? std::pow(10.0, std::floor(std::log10(std::fabs(value))) - (digits - 1))
                    : std::pow(10.0, -digits);
    EXPECT_LE(std::fabs(std::stod(shown) - value), place / 2 * (1 + 1e-9)) << what << " " << shown;
    if (!significant) {
        EXPECT_EQ(shown.size() - shown.find('.') - 1, static_cast<std::size_t>(digits)) << shown;
    }
}

TEST(BandCommand, TableForPeopleRoundsTheJsonAndFitsEightyColumns) {
    const std::vector<std::string> args{"design", "--load",  "60-j80",         "--freq",
                                        "2.4GHz", "--sweep", "2GHz:2.8GHz:101"};
    const ProgramRun table = runProgram(args);
    ASSERT_EQ(table.exitStatus, 0) << table.err;
    std::istringstream lines(table.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) {
            return c >= ' ' && c <= '~';
        })) << line;
    }
    EXPECT_NE(table.out.find("101 points (series R-C model of the load)\n"), std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find("* the widest band of VSWR <= 2\n"), std::string::npos);
    std::vector<std::string> jsonArgs = args;
    jsonArgs.push_back("--json");
    const json out = jsonOf(jsonArgs);
    const auto rows = tableRows(table.out);
    ASSERT_EQ(rows.size(), 9u) << table.out;
    std::vector<double> bands;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto& row = rows[k];
        ASSERT_EQ(row.size(), 14u) << table.out;
        const std::string stub = row.at("stub");
        const auto d =
            std::find_if(out["designs"].begin(), out["designs"].end(), [&](const json& j) {
                return std::to_string(j["circuit"].get<int>()) == row.at("circuit") &&
                       (j["stub"].is_null() ? "-" : j["stub"]["kind"].get<std::string>()) == stub;
            });
        ASSERT_NE(d, out["designs"].end()) << row.at("circuit") << " " << stub;
        const json& j = *d;
        EXPECT_EQ(row.at("rank").substr(0, row.at("rank").find(' ')),
                  std::to_string(j["rank"].get<int>()));
        const std::string what = row.at("circuit") + " " + stub;
        expectRounded(row.at("Zo/Ohm"), j["zo"], 6, true, what);
        expectRounded(row.at("bo/deg"), j["bo"], 6, true, what);
        expectRounded(row.at("line/mm"), j["length_mm"]["line"], 2, false, what);
        if (!j["stub"].is_null()) {
            expectRounded(row.at("Zs/Ohm"), j["stub"]["zs"], 6, true, what);
            expectRounded(row.at("bs/deg"), j["stub"]["bs"], 6, true, what);
            expectRounded(row.at("stub/mm"), j["length_mm"]["stub"], 2, false, what);
        }
        // Zin as R+jX to four places, never a -0.
        const std::string zin = row.at("Zin/Ohm");
        const std::size_t j0 = zin.find('j');
        ASSERT_NE(j0, std::string::npos) << zin;
        expectRounded(zin.substr(0, j0 - 1), j["zin"]["r"], 4, false, what);
        const double x = j["zin"]["x"];
        expectRounded((zin[j0 - 1] == '-' ? "-" : "") + zin.substr(j0 + 1), x, 4, false, what);
        EXPECT_EQ(zin.find("-0.0000"), std::string::npos) << zin;
        expectRounded(row.at("|Gamma|"), j["mismatch"], 2, true, what);
        EXPECT_EQ(row.at("RL/dB"), ">60");
        const json& b = j["bandwidth"]["vswr_2"];
        const std::string band = row.at("VSWR<=2/%");
        EXPECT_EQ(band[0] == '>', b["low_clipped"].get<bool>() || b["high_clipped"].get<bool>());
        expectRounded(band.substr(band[0] == '>' ? 1 : 0), b["fraction"].get<double>() * 100, 1,
                      false, what);
        bands.push_back(b["fraction"]);
    }
    EXPECT_TRUE(std::is_sorted(bands.rbegin(), bands.rend())) << table.out;

    // More digits on asking: Zo of circuit 10 (187.08286933869707) to 9 of them.
    const ProgramRun more =
        runProgram({"design", "--load", "60-j80", "--circuits", "10", "--digits", "9"});
    EXPECT_NE(more.out.find("187.082869  "), std::string::npos) << more.out;
    const ProgramRun bad = runProgram({"design", "--load", "60-j80", "--digits", "2"});
    EXPECT_EQ(bad.exitStatus, 2);
    EXPECT_EQ(bad.err, usageLine("design",
                                 "--digits: \"2\" is not a number of digits: expected a whole "
                                 "number from 3 to 17"));
}

TEST(BandCommand, TableListsTheWidestBandFirstAndCsvCarriesTheSweep) {
    const ProgramRun csv = runProgram(
        {"design", "--load", "60-j80", "--freq", "2GHz", "--sweep", "1GHz:3GHz:7", "--csv"});
    ASSERT_EQ(csv.exitStatus, 0) << csv.err;
    // A header, then each of the nine designs at each of the seven points.
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 1 + 9 * 7);
    EXPECT_NE(csv.out.find(",f_hz,sweep_zin_r_ohm,sweep_zin_x_ohm,return_loss_db,vswr,note\n"),
              std::string::npos);
    EXPECT_NE(csv.out.find("\n31,c31-shorted,"), std::string::npos);
}

TEST(BandCommand, TouchstoneLoadSweepsItsOwnPointsAndNoFurther) {
    const std::string file = std::string(MIVOK_SOURCE_DIR) + "/tests/data/touchstone/s_ma_mhz.s1p";
    const json own = jsonOf({"design", "--load-file", file, "--freq", "1.5GHz", "--json"});
    EXPECT_EQ(own["band"]["points"], 3);
    EXPECT_EQ(own["band"]["load_file_points"], true);
    // Inside the data the band is found between the file's points.
    const json inside = jsonOf({"design", "--load-file", file, "--freq", "1.5GHz", "--sweep",
                                "1GHz:3GHz:5", "--circuits", "10", "--json"});
    EXPECT_EQ(inside["designs"][0]["sweep"].size(), 5u);
    EXPECT_TRUE(inside["designs"][0]["sweep"][4]["zin"]["r"].is_number());
}

TEST(BandCommand, AnalysisOverABand) {
    // Circuit 10 as a quarter wave of sqrt(500) Ohm ending in 10 Ohm, against a 50 Ohm reference:
    // the textbook band again.
    const json out =
        jsonOf({"analyze", "--circuit", "10", "--line", "22.36068,90", "--mode", "input", "--load",
                "10", "--freq", "3GHz", "--sweep", "1.5GHz:4.5GHz:11", "--json"});
    EXPECT_NEAR(out["bandwidth"]["vswr_1_5"]["fraction"].get<double>(), 0.29316, 1e-5);
    EXPECT_EQ(out["sweep"].size(), 11u);
    // S-parameters mode: the transformer ended in the reference itself.
    const json s = jsonOf({"analyze", "--circuit", "10", "--line", "50,90", "--mode", "sparams",
                           "--freq", "1GHz", "--sweep", "0.5GHz:1.5GHz:3", "--json"});
    for (const json& p : s["sweep"]) {
        EXPECT_NEAR(p["zin"]["r"].get<double>(), 50, 1e-9);
        EXPECT_TRUE(p["return_loss_db"].is_null());  // |Gamma| = 0: an infinite return loss
    }
}

TEST_F(BandFiles, ExportsAndPlotAreWritten) {
    const ProgramRun run = runProgram({"design", "--load", "60-j80", "--freq", "2GHz", "--circuits",
                                       "10,21", "--sweep", "1.5GHz:2.5GHz:11", "--touchstone",
                                       at("ts"), "--spice", at("sp"), "--plot", at("chart.png")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(entriesOf(dir_),
              (std::vector<std::string>{"chart.png", "sp", "sp/c10.cir", "sp/c21-open.cir",
                                        "sp/c21-shorted.cir", "ts", "ts/c10.s1p", "ts/c10.s2p",
                                        "ts/c21-open.s1p", "ts/c21-open.s2p", "ts/c21-shorted.s1p",
                                        "ts/c21-shorted.s2p"}));
    std::ifstream s2p(at("ts/c21-open.s2p"));
    std::string line;
    int rows = 0;
    bool option = false;
    while (std::getline(s2p, line)) {
        if (line == "# Hz S RI R 50") {
            option = true;
        } else if (!line.empty() && line[0] != '!') {
            std::istringstream numbers(line);
            double v;
            int count = 0;
            while (numbers >> v) {
                ++count;
            }
            EXPECT_EQ(count, 9) << line;  // f, then S11 S21 S12 S22 on one line
            ++rows;
        }
    }
    EXPECT_TRUE(option);
    EXPECT_EQ(rows, 11);
    // One sheet of the three designs, a row of 960 x 480 each: the PNG header says so.
    std::ifstream png(at("chart.png"), std::ios::binary);
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), sizeof head);
    const auto word = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    EXPECT_EQ(word(16), 960);
    EXPECT_EQ(word(20), 3 * 480);

    // Without a design there is nothing to write: said so, and no empty sheet or folder.
    fs::remove_all(dir_ / "ts");
    fs::remove(dir_ / "chart.png");
    const ProgramRun none =
        runProgram({"design", "--load", "50+30j", "--freq", "1GHz", "--circuits", "10",
                    "--touchstone", at("ts"), "--plot", at("chart.png")});
    EXPECT_EQ(none.exitStatus, 0) << none.err;
    EXPECT_EQ(none.err,
              "mivok: warning: --touchstone: no design, nothing written\n"
              "mivok: warning: --plot: no design, nothing written\n");
    EXPECT_FALSE(fs::exists(dir_ / "ts"));
    EXPECT_FALSE(fs::exists(dir_ / "chart.png"));
}

TEST_F(BandFiles, BadBandsAndPlotsAreOneLineStatusTwoAndWriteNothing) {
    const std::string file = std::string(MIVOK_SOURCE_DIR) + "/tests/data/touchstone/s_ri_hz.s1p";
    const std::vector<std::string> load{"design", "--load", "60-j80", "--freq", "2GHz"};
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = load;
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), {"--touchstone", at("ts")});
        return args;
    };
    const std::string expected = ": expected START:STOP[:N], e.g. 1.8GHz:2.2GHz:401";
    const std::vector<Case> cases = {
        {{"design", "--load", "50", "--sweep", "1GHz:2GHz"},
         "--freq: needed with --sweep, which works over a band around the design frequency, "
         "expected e.g. --freq 2.4GHz"},
        {{"design", "--load", "50", "--plot", at("p.svg")},
         "--freq: needed with --plot, which works over a band around the design frequency, "
         "expected e.g. --freq 2.4GHz"},
        {with({"--sweep", "2GHz:1GHz"}), "--sweep 2GHz:1GHz: STOP must be above START"},
        {with({"--sweep", "1GHz:1GHz"}), "--sweep 1GHz:1GHz: STOP must be above START"},
        {with({"--sweep", "1GHz:2GHz:1"}), "--sweep 1GHz:2GHz:1: N must be from 2 to 1000000"},
        {with({"--sweep", "1GHz:2GHz:1000001"}),
         "--sweep 1GHz:2GHz:1000001: N must be from 2 to 1000000"},
        {with({"--sweep", "1GHz:2GHz:99999999999999999999"}),
         "--sweep 1GHz:2GHz:99999999999999999999: N must be from 2 to 1000000"},
        {with({"--sweep=-1GHz:2GHz"}), "--sweep -1GHz:2GHz: a negative frequency" + expected},
        {with({"--sweep", "1GHz"}), "--sweep: \"1GHz\" is not a band" + expected},
        {with({"--sweep", "1GHz:2GHz:ten"}),
         "--sweep 1GHz:2GHz:ten: \"ten\" is not a number of points" + expected},
        {with({"--sweep", "1:2GHz"}), "--sweep 1: did you mean 1GHz?"},
        {with({"--ref", "0"}),
         "--ref: \"0\" is not a number above 0: expected the reference impedance in Ohm, e.g. 50"},
        {with({"--plot", at("p.gif")}),
         "--plot: \"" + at("p.gif") +
             "\" is not a picture's name: expected FILE.svg, FILE.png, FILE.pdf or - for the "
             "terminal"},
        {with({"--plot", "-"}),
         "--plot -: standard output is not a terminal, expected --plot FILE.svg, FILE.png or "
         "FILE.pdf"},
        {with({"--plot", "-", "--json"}),
         "--plot - and --json: the picture would be mixed with the data, expected --plot "
         "FILE.svg"},
        {{"design", "--load-file", file, "--freq", "2GHz", "--sweep", "0.5GHz:2.5GHz",
          "--touchstone", at("ts")},
         "--sweep 0.5GHz:2.5GHz is outside " + file + " (1 to 3 GHz)"},
        {{"design", "--load-file", file, "--freq", "2GHz", "--spice", at("sp")},
         "--spice: a Touchstone load has no netlist form, expected a typed load (--load)"},
        {{"analyze", "--circuit", "10", "--line", "50,90", "--mode", "load", "--measured", "50",
          "--freq", "1GHz", "--sweep", "0.5GHz:1.5GHz"},
         "--mode load: a band needs --mode input or sparams, whose transformer ends in a known "
         "load"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runProgram(c.args);
        EXPECT_EQ(run.exitStatus, 2) << c.line;
        EXPECT_EQ(run.out, "") << c.line;
        EXPECT_EQ(run.err, usageLine(c.args.front(), c.line));
    }
    EXPECT_EQ(entriesOf(dir_), std::vector<std::string>{});
}

TEST_F(BandFiles, AFolderThatCannotBeWrittenIsStatusOneAndLeavesNothing) {
    // Under a regular file no folder can be made, even by root.
    std::ofstream(at("plain")) << "x\n";
    const std::vector<std::string> design{"design", "--load", "60-j80", "--freq", "2GHz"};
    auto args = design;
    args.insert(args.end(), {"--touchstone", at("plain/sub")});
    ProgramRun run = runProgram(args);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "mivok: " + at("plain/sub") + ": cannot be written: Not a directory\n");
    args = design;
    args.insert(args.end(), {"--spice", at("plain")});
    run = runProgram(args);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "mivok: " + at("plain") + ": cannot be written: it is not a folder\n");

    // One file of the set cannot be written (a folder stands at its name): none of the set is
    // put in place, no temporary is left, and the plot of the same run is not written either.
    fs::create_directories(dir_ / "ts" / "c21-open.s1p");
    args = design;
    args.insert(args.end(), {"--touchstone", at("ts"), "--plot", at("chart.svg")});
    run = runProgram(args);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "mivok: " + at("ts/c21-open.s1p") +
                           ": cannot be written: it exists and is not a regular file\n");
    EXPECT_EQ(entriesOf(dir_), (std::vector<std::string>{"plain", "ts", "ts/c21-open.s1p"}));

    // A folder the program made for a set that then failed is removed again.
    args = design;
    args.insert(args.end(), {"--spice", at("new"), "--plot", at("plain/chart.svg")});
    run = runProgram(args);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(entriesOf(dir_), (std::vector<std::string>{"plain", "ts", "ts/c21-open.s1p"}));

    if (geteuid() != 0) {
        // Root ignores permission bits; for anyone else a folder without write permission fails.
        fs::create_directory(dir_ / "locked");
        fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        args = design;
        args.insert(args.end(), {"--touchstone", at("locked")});
        run = runProgram(args);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err.rfind("mivok: " + at("locked/c10.s2p") + ": cannot be written: ", 0), 0u)
            << run.err;
    }
}

}  // namespace
