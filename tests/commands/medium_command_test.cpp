// `mivok design` and `mivok analyze` with --medium and --feed, as whole processes: the physical
// lines of each design checked against the medium's own formulas, a cable's designs, the match
// reached with a lossy cable and the mismatch of the same hardware designed without its loss,
// the dissipated loss of a matched line, and every bad option in one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
using mivok::testing::usageLine;
using nlohmann::json;
namespace media = mivok::media;

const std::string rg58Lossless = "cable:zo=50,vf=0.66";

TEST(MediumCommand, WithoutAMediumTheOutputIsAsBefore) {
    // The options add nothing to any form when they are not given.
    for (const std::string form : {"", "--json", "--csv"}) {
        std::vector<std::string> args{"design", "--load", "60-j80", "--freq", "2.4GHz"};
        if (!form.empty()) {
            args.push_back(form);
        }
        const ProgramRun run = runProgram(args);
        EXPECT_EQ(run.out.find("medium"), std::string::npos) << form;
        EXPECT_EQ(run.out.find("physical"), std::string::npos) << form;
        EXPECT_EQ(run.out.find("eeff"), std::string::npos) << form;
    }
}

// Each line and stub of each design on FR-4: its width gives the design's Zo at f0 by the
// medium's own formulas, its eeff is that width's at f0, its length is the electrical length at
// that eeff, an open stub is shorter by Hammerstad's extension; a Zo the board cannot make is
// refused with the range, and the document holds no NaN or infinity.
TEST(MediumCommand, EveryLineOnABoardHasTheWidthAndLengthOfItsZoAndDegrees) {
    const double f0 = 2.4e9;
    const json out =
        jsonOf({"design", "--load", "60-j80", "--freq", "2.4GHz", "--medium", fr4, "--json"});
    const media::Medium m = mediumOf(fr4);
    ASSERT_EQ(out["designs"].size(), 9u);
    EXPECT_EQ(out["medium"]["width_for"], "zo_at_f0");
    int made = 0;
    int refused = 0;
    int openEnds = 0;
    for (const json& d : out["designs"]) {
        ASSERT_TRUE(d.contains("physical"));
        for (const json& p : d["physical"]) {
            if (p.contains("refusal")) {
                ++refused;
                EXPECT_NE(p["refusal"].get<std::string>().find("<= W/h <="), std::string::npos);
                continue;
            }
            ++made;
            const double w = p["width_mm"].get<double>() / 1e3;
            const media::LineProperties at = media::atFrequency(m, w, f0);
            EXPECT_NEAR(at.zo, p["zo"].get<double>(), 1e-9 * at.zo);
            EXPECT_NEAR(at.eeff, p["eeff"].get<double>(), 1e-12);
            EXPECT_NEAR(media::quasiStatic(m, w).zo, p["zo_quasi_static"].get<double>(), 1e-9);
            double length = media::physicalLength(p["deg"].get<double>(), at.eeff, f0);
            if (p["kind"] == "open stub") {
                ++openEnds;
                length -= *media::openEndExtension(m, w);
                EXPECT_NEAR(p["open_end_mm"].get<double>(), 0.62, 0.01);  // 50 Ohm on FR-4
            } else {
                EXPECT_FALSE(p.contains("open_end_mm"));
            }
            EXPECT_NEAR(p["length_mm"].get<double>(), length * 1e3, 1e-9);
        }
    }
    EXPECT_EQ(made, 16);
    EXPECT_EQ(refused, 1);  // the line of circuit 10, 187 Ohm
    EXPECT_EQ(openEnds, 4);
    const std::string text = out.dump();
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);

    const ProgramRun table =
        runProgram({"design", "--load", "60-j80", "--freq", "2.4GHz", "--medium", fr4});
    EXPECT_EQ(table.exitStatus, 0);
    EXPECT_NE(table.out.find("circuit 10: cannot be made: the line of 187.083 Ohm: W/h = "),
              std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find("Hammerstad's open-end extension"), std::string::npos);
    std::size_t said = 0;
    for (std::size_t at = 0;
         (at = table.out.find("T-junction and via not modelled", at)) != std::string::npos; ++at) {
        ++said;
    }
    EXPECT_EQ(said, 1u);
    for (std::size_t start = 0, end; (end = table.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        // The table's rows within 80 columns; a reason is one line, as the other reasons are.
        const std::string row = table.out.substr(start, end - start);
        if (!std::regex_search(row, std::regex("^circuits? [0-9][^:]*: "))) {
            EXPECT_LE(row.size(), 80u) << row;
        }
    }
}

// A cable makes its own Zo only: circuits 31 and 32 of its Zo are built, circuits 10, 21 and
// 22 are named with the Zo they need (the one the design without a medium has).
TEST(MediumCommand, ACableBuildsOnlyItsOwnZo) {
    const std::vector<std::string> base{"design", "--load", "200+100j", "--freq", "14.2MHz"};
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--medium", rg58Lossless});
    const ProgramRun run = runProgram(args);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::string> plain = base;
    plain.push_back("--json");
    const json free = jsonOf(plain);
    for (const json& d : free["designs"]) {
        const int circuit = d["circuit"];
        char line[120];
        std::snprintf(line, sizeof line,
                      "circuit %d: no solution: needs Zo = %.6g Ohm: not this cable", circuit,
                      d["zo"].get<double>());
        if (circuit == 21 || circuit == 22) {
            EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
        }
    }
    args.push_back("--json");
    const json cable = jsonOf(args);
    ASSERT_EQ(cable["designs"].size(), 4u);
    for (const json& d : cable["designs"]) {
        EXPECT_GE(d["circuit"].get<int>(), 31);
        EXPECT_EQ(d["zo"], 50);
        EXPECT_EQ(d["stub"]["zs"], 50);
        EXPECT_LE(d["mismatch"].get<double>(), 1e-9);
    }
}

// The input of the HF transformer: the feed from the load, then the line, the stub across the
// input, each length (m) as the JSON gives it, in the cable's lossy line.
std::complex<double> hfInput(const media::Medium& m, double lineM, double stubM, bool open) {
    const media::Propagation p = media::propagation(m, 0, 14.2e6);
    media::Port port = media::throughLine(p, 20, media::Port::impedance({200, 100}));
    port = media::throughLine(p, lineM, port);
    port = media::inParallel(
        port, media::stubInput(p, stubM, open ? media::StubEnd::open : media::StubEnd::shorted));
    return port.v / port.i;
}

// 20 m of lossy cable between a 200+100j load and the transformer at 14.2 MHz: designed with
// the loss, circuits 31 and 32 match (checked again with the cable's own lossy lines); the
// same hardware designed without the loss, analysed with it, leaves VSWR about 1.65.
TEST(MediumCommand, ALossyFeedIsMatchedOnlyWhenDesignedWithItsLoss) {
    const std::vector<std::string> hf{"--load", "200+100j", "--freq", "14.2MHz", "--feed", "20m"};
    std::vector<std::string> lossy{"design", "--medium", rg58, "--json"};
    lossy.insert(lossy.end(), hf.begin(), hf.end());
    const json withLoss = jsonOf(lossy);
    const media::Medium cable = mediumOf(rg58);
    ASSERT_EQ(withLoss["designs"].size(), 4u);
    for (const json& d : withLoss["designs"]) {
        const double mismatch = d["mismatch"];
        EXPECT_LE(mismatch, 1e-6);
        const json& parts = d["physical"];
        ASSERT_EQ(parts.size(), 3u);  // stub, line, feed
        EXPECT_EQ(parts[2]["kind"], "feed");
        const std::complex<double> zin =
            hfInput(cable, parts[1]["length_mm"].get<double>() / 1e3,
                    parts[0]["length_mm"].get<double>() / 1e3, d["stub"]["kind"] == "open");
        EXPECT_LE(std::abs((zin - 50.0) / (zin + 50.0)), 1e-6) << zin;
    }
    std::vector<std::string> table{"design", "--medium", rg58, "--circuits", "31"};
    table.insert(table.end(), hf.begin(), hf.end());
    const ProgramRun printed = runProgram(table);
    EXPECT_NE(printed.out.find("31       shorted  50.0000+j0.0000  >60"), std::string::npos)
        << printed.out;

    // The lossless design of the same hardware, and its input with the cable's loss.
    std::vector<std::string> lossless{"design",     "--medium", rg58Lossless,
                                      "--circuits", "31",       "--json"};
    lossless.insert(lossless.end(), hf.begin(), hf.end());
    const json without = jsonOf(lossless);
    ASSERT_EQ(without["designs"].size(), 2u);
    const json& shorted = without["designs"][1];
    ASSERT_EQ(shorted["stub"]["kind"], "shorted");
    char line[64];
    char stub[64];
    std::snprintf(line, sizeof line, "50,%.17g", shorted["bo"].get<double>());
    std::snprintf(stub, sizeof stub, "50,%.17g", shorted["stub"]["bs"].get<double>());
    std::vector<std::string> analyze{"analyze", "--circuit", "35",    "--line",   line, "--stub",
                                     stub,      "--mode",    "input", "--medium", rg58};
    analyze.insert(analyze.end(), hf.begin(), hf.end());
    const ProgramRun analysed = runProgram(analyze);
    ASSERT_EQ(analysed.exitStatus, 0) << analysed.err;
    std::smatch z;
    ASSERT_TRUE(
        std::regex_search(analysed.out, z, std::regex("input +([-0-9.e]+)([-+][0-9.e]+)j Ohm")))
        << analysed.out;
    const std::complex<double> zin{std::stod(z[1]), std::stod(z[2])};
    const double gamma = std::abs((zin - 50.0) / (zin + 50.0));
    const double vswr = (1 + gamma) / (1 - gamma);
    EXPECT_GT(vswr, 1.60) << analysed.out;
    EXPECT_LT(vswr, 1.70) << analysed.out;
}

// A matched line dissipates alpha * length: 90 degrees of the cable at 14.2 MHz, the cable's
// loss fitted to its two datasheet points as k1 sqrt(f) + k2 f. Terminated in its Zo and
// between 50 Ohm ports the two forms of the loss agree; a lossless medium dissipates nothing.
TEST(MediumCommand, AMatchedLineDissipatesItsAttenuation) {
    const double dbPerNp = 20 / std::log(10.0);
    const double a1 = 4.3 / 100 / dbPerNp;  // Np/m at 10 MHz
    const double a2 = 14.6 / 100 / dbPerNp;
    // a1 = k1 sqrt(1e7) + k2 1e7, a2 = k1 sqrt(1e8) + k2 1e8
    const double s1 = std::sqrt(1e7);
    const double s2 = std::sqrt(1e8);
    const double k2 = (a2 - a1 * s2 / s1) / (1e8 - 1e7 * s2 / s1);
    const double k1 = (a1 - k2 * 1e7) / s1;
    const double f = 14.2e6;
    const double length = 0.25 * 299792458.0 * 0.66 / f;
    const double expected = (k1 * std::sqrt(f) + k2 * f) * length * dbPerNp;
    for (const std::string mode : {"input", "sparams"}) {
        std::vector<std::string> args{"analyze", "--circuit", "10", "--line",
                                      "50,90",   "--mode",    mode, "--freq",
                                      "14.2MHz", "--medium",  rg58, "--json"};
        if (mode == "input") {
            args.insert(args.end(), {"--load", "50"});
        }
        const json out = jsonOf(args);
        EXPECT_NEAR(out["medium"]["dissipated_db"].get<double>(), expected, 1e-9) << mode;
    }
    const json none = jsonOf({"analyze", "--circuit", "30", "--line", "50,40", "--stub", "50,30",
                              "--mode", "input", "--load", "20-30j", "--freq", "14.2MHz",
                              "--medium", rg58Lossless, "--json"});
    EXPECT_NEAR(none["medium"]["dissipated_db"].get<double>(), 0, 1e-12);
}

// On a lossy board both stub kinds of circuits 31 and 32 are designed with the loss: the
// input of each, rebuilt from the printed widths and lengths (an open stub's electrical length
// is its cut length and its open end), is the desired one; circuit 21, designed without the
// loss, shows the mismatch the loss leaves.
TEST(MediumCommand, ALossyBoardsInputStubsMatchWithTheirOpenEnds) {
    const std::string board = fr4 + ",tand=0.02,sigma=5.8e7";
    const double f0 = 2.4e9;
    const json out = jsonOf({"design", "--load", "60-j80", "--freq", "2.4GHz", "--medium", board,
                             "--circuits", "21,31,32", "--json"});
    const media::Medium m = mediumOf(board);
    int matched = 0;
    for (const json& d : out["designs"]) {
        const json& parts = d["physical"];
        const auto lineOf = [&](const json& p) {
            return media::propagation(m, p["width_mm"].get<double>() / 1e3, f0);
        };
        const bool open = d["stub"]["kind"] == "open";
        const auto end = open ? media::StubEnd::open : media::StubEnd::shorted;
        const json& stub = d["circuit"] == 21 ? parts[1] : parts[0];
        const json& line = d["circuit"] == 21 ? parts[0] : parts[1];
        const double stubM =
            (stub["length_mm"].get<double>() + stub.value("open_end_mm", 0.0)) / 1e3;
        const media::Port stubPort = media::stubInput(lineOf(stub), stubM, end);
        media::Port port = media::Port::impedance({60, -80});
        if (d["circuit"] == 21) {
            port = media::inParallel(port, stubPort);
        }
        port = media::throughLine(lineOf(line), line["length_mm"].get<double>() / 1e3, port);
        if (d["circuit"] != 21) {
            port = media::inParallel(port, stubPort);
        }
        const std::complex<double> zin = port.v / port.i;
        const double gamma = std::abs((zin - 50.0) / (zin + 50.0));
        EXPECT_NEAR(gamma, d["mismatch"].get<double>(), 1e-9) << d.dump();
        if (d["circuit"] == 21) {
            EXPECT_GT(gamma, 0.01);
        } else {
            EXPECT_LE(gamma, 1e-9);
            ++matched;
        }
    }
    EXPECT_EQ(matched, 4);
}

// Over the band each line is the medium's own at each frequency: the sweep of every design on a
// lossy FR-4 board is the input rebuilt from its printed widths and lengths with the board's
// dispersion and loss; the design the board cannot make (circuit 10) is not ranked, the others
// ranked from 1.
TEST(MediumCommand, TheBandOnABoardIsTheBoardsDispersiveLossyLines) {
    const std::string board = fr4 + ",tand=0.02,sigma=5.8e7";
    const json out = jsonOf({"design", "--load", "60-j80", "--freq", "2.4GHz", "--medium", board,
                             "--sweep", "2GHz:2.8GHz:5", "--json"});
    const media::Medium m = mediumOf(board);
    std::vector<int> ranks;
    for (const json& d : out["designs"]) {
        if (d["circuit"] == 10) {
            EXPECT_TRUE(d["rank"].is_null());
            continue;
        }
        ranks.push_back(d["rank"].get<int>());
        const json& parts = d["physical"];
        const bool atLoad = d["stub"]["at"] == "load";
        const json& stub = atLoad ? parts[1] : parts[0];
        const json& line = atLoad ? parts[0] : parts[1];
        const auto end =
            d["stub"]["kind"] == "open" ? media::StubEnd::open : media::StubEnd::shorted;
        for (const json& point : d["sweep"]) {
            const double f = point["f_hz"];
            const auto lineOf = [&](const json& p) {
                return media::propagation(m, p["width_mm"].get<double>() / 1e3, f);
            };
            const double stubM =
                (stub["length_mm"].get<double>() + stub.value("open_end_mm", 0.0)) / 1e3;
            const media::Port stubPort = media::stubInput(lineOf(stub), stubM, end);
            // The series R-C model of the load.
            const double c = 1 / (2 * std::numbers::pi * 2.4e9 * 80);
            media::Port port = media::Port::impedance({60, -1 / (2 * std::numbers::pi * f * c)});
            if (atLoad) {
                port = media::inParallel(port, stubPort);
            }
            port = media::throughLine(lineOf(line), line["length_mm"].get<double>() / 1e3, port);
            if (!atLoad) {
                port = media::inParallel(port, stubPort);
            }
            const std::complex<double> zin = port.v / port.i;
            const std::complex<double> swept{point["zin"]["r"].get<double>(),
                                             point["zin"]["x"].get<double>()};
            EXPECT_LE(std::abs(swept - zin), 1e-9 * std::abs(zin)) << d["circuit"] << " " << f;
        }
    }
    std::sort(ranks.begin(), ranks.end());
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The HF design's circuit 31 exported into a fresh `dir` over `sweep`.
ProgramRun hfExport(const std::string& option, const std::string& dir, const std::string& sweep) {
    std::filesystem::remove_all(dir);
    return runProgram({"design", "--load", "200+100j", "--freq", "14.2MHz", "--medium", rg58,
                       "--feed", "20m", "--circuits", "31", "--sweep", sweep, option, dir});
}

// The Touchstone export of the HF design carries the feed and the cable's loss: its input
// reflection at 14.2 MHz is the match the design reached.
TEST(MediumCommand, TheExportedReflectionCarriesTheFeedAndTheLoss) {
    const std::string dir = ::testing::TempDir() + "/medium_touchstone";
    const ProgramRun run = hfExport("--touchstone", dir, "14MHz:14.4MHz:5");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::ifstream file(dir + "/c31-shorted.s1p");
    std::string row;
    bool seen = false;
    while (std::getline(file, row)) {
        double f = 0;
        double re = 0;
        double im = 0;
        if (row.empty() || row[0] == '!' || row[0] == '#' ||
            std::sscanf(row.c_str(), "%lf %lf %lf", &f, &re, &im) != 3) {
            continue;
        }
        if (f == 14.2e6) {
            seen = true;
            EXPECT_LE(std::hypot(re, im), 1e-6) << row;
        } else {
            EXPECT_GT(std::hypot(re, im), 1e-3) << row;
        }
    }
    EXPECT_TRUE(seen);
    std::filesystem::remove_all(dir);
}

// The netlist of the HF design carries the stub, the line and the 20 m feed as lossy LTRA
// lines of the printed lengths; in ngspice (where it is installed) its input at 14.2 MHz is near
// the match (the netlist carries the cable's loss only to first order at f0).
TEST(MediumCommand, TheNetlistCarriesTheFeedAsALossyLine) {
    const std::string dir = ::testing::TempDir() + "/medium_spice";
    const ProgramRun run = hfExport("--spice", dir, "14.1MHz:14.3MHz:3");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::ifstream file(dir + "/c31-shorted.cir");
    std::stringstream text;
    text << file.rdbuf();
    const std::string netlist = text.str();
    std::vector<double> lengths;
    const std::regex model("LTRA R=([0-9.e+-]+) G=0 .* LEN=([0-9.e+-]+)");
    for (auto at = std::sregex_iterator(netlist.begin(), netlist.end(), model);
         at != std::sregex_iterator(); ++at) {
        EXPECT_GT(std::stod((*at)[1]), 0) << netlist;
        lengths.push_back(std::stod((*at)[2]));
    }
    ASSERT_EQ(lengths.size(), 3u) << netlist;
    EXPECT_NEAR(lengths[0], 1.575, 5e-4);  // the shorted stub, as the table prints it
    EXPECT_NEAR(lengths[1], 3.44113, 5e-5);
    EXPECT_EQ(lengths[2], 20);
    if (!std::filesystem::exists("/usr/bin/ngspice")) {
        GTEST_SKIP() << "ngspice is not installed: the netlist was not run";
    }
    const ProgramRun spice = mivok::support::runProcess(
        "/usr/bin/env", {"HOME=" + dir, "/usr/bin/ngspice", "-b", dir + "/c31-shorted.cir"}, "");
    std::smatch row;
    ASSERT_TRUE(std::regex_search(spice.out, row,
                                  std::regex("\\n1\\s+1\\.420000e\\+07\\s+(\\S+)\\s+(\\S+)")))
        << spice.out << spice.err;
    const std::complex<double> zin{std::stod(row[1]), std::stod(row[2])};
    EXPECT_LT(std::abs((zin - 50.0) / (zin + 50.0)), 0.02) << zin;
    std::filesystem::remove_all(dir);
}

TEST(MediumCommand, BadMediaAndFeedsAreOneLine) {
    const std::vector<std::string> design{"design", "--load", "60-j80", "--freq", "2.4GHz"};
    struct Case {
        std::vector<std::string> extra;
        std::string line;
    };
    const auto notALength = [](const std::string& text) {
        return "--feed: \"" + text +
               "\" is not a length above 0 and up to 1000 km: expected a length with its unit, "
               "e.g. 20m, 65ft or 300mm";
    };
    const Case cases[] = {
        {{"--medium", "wire:er=2"}, ""},  // the medium's own error, checked by its start
        {{"--feed", "20m"},
         "--feed: needs --medium, the line the feed is made of, e.g. --medium cable:zo=50,vf=0.66"},
        {{"--medium", rg58, "--feed", "20"}, notALength("20")},
        {{"--medium", rg58, "--feed", "-3m"}, notALength("-3m")},
        {{"--medium", rg58, "--feed", "2000km"}, notALength("2000km")},
        {{"--medium", rg58, "--feed", "10km"},
         "--feed: 10000 m of this medium lose 9952 dB at --freq, expected a feed of at most 200 "
         "dB"},
        {{"--medium", fr4, "--vf", "0.66"},
         "--vf: not used with --medium, whose lines have their own velocity"},
        {{"--medium", rg58, "--line-zo", "75"},
         "--line-zo: \"75\" is not the cable's Zo: expected 50 Ohm or no --line-zo with --medium "
         "cable:"},
        {{"--medium", fr4, "--feed", "10mm", "--ref", "500"}, "--feed: a feed of 500 Ohm (--ref) "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = design;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ProgramRun run = runProgram(args);
        EXPECT_EQ(run.exitStatus, 2) << c.line;
        EXPECT_EQ(run.out, "") << c.line;
        const std::string start = "mivok: design: " + (c.line.empty() ? "--medium: " : c.line);
        EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    const ProgramRun noFrequency = runProgram({"design", "--load", "60-j80", "--medium", fr4});
    EXPECT_EQ(noFrequency.err,
              usageLine("design",
                        "--medium: needs --freq, expected the design frequency, e.g. --freq "
                        "2.4GHz"));
    // A line so long that nothing of its load is seen is refused, never an open or a NaN.
    const ProgramRun endless =
        runProgram({"analyze", "--circuit", "10", "--line", "50,1e9", "--mode", "input", "--load",
                    "60-j80", "--freq", "2.4GHz", "--medium", fr4 + ",tand=0.02"});
    EXPECT_EQ(endless.exitStatus, 2);
    EXPECT_EQ(endless.err.rfind("mivok: analyze: --medium: the transformer cannot be made in it: "
                                "the line of 50 Ohm: it loses ",
                                0),
              0u)
        << endless.err;
    const ProgramRun mode =
        runProgram({"analyze", "--circuit", "10", "--line", "50,90", "--mode", "load", "--measured",
                    "50", "--freq", "1GHz", "--medium", fr4});
    EXPECT_EQ(mode.err, usageLine("analyze",
                                  "--medium: with --mode input or sparams, whose "
                                  "transformer ends in a known load"));
}

}  // namespace
