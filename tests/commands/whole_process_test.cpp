// `mivok design` and `mivok analyze` as whole processes: the JSON parsed back, the text and CSV
// forms, help and version, and for every kind of bad input one line on standard error, exit
// status 2 and nothing on standard output.

#include <gtest/gtest.h>
#include <cmath>

#include <nlohmann/json.hpp>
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

json jsonOf(const std::vector<std::string>& args) {
    const ProgramRun run = runProgram(args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return json::parse(run.out);
}

TEST(WholeProcess, DesignJsonIsParsedBackWithTheIssuesShape) {
    const json out =
        jsonOf({"design", "--load", "60-j80", "--freq", "2GHz", "--vf", "0.66", "--json"});
    EXPECT_EQ(out["mivok"], 1);
    EXPECT_EQ(out["frequency_hz"], 2e9);
    EXPECT_EQ(out["input"], (json{{"r", 50.0}, {"x", 0.0}}));
    EXPECT_EQ(out["load"], (json{{"r", 60.0}, {"x", -80.0}}));
    EXPECT_EQ(out["no_solution"], json::array());
    std::vector<int> circuits;
    for (const json& d : out["designs"]) {
        circuits.push_back(d["circuit"]);
        EXPECT_LT(d["mismatch"].get<double>(), 1e-5);
        EXPECT_TRUE(d["zin"]["r"].is_number());
        EXPECT_TRUE(d["length_mm"]["line"].is_number());
        const int c = d["circuit"];
        if (c == 10) {
            EXPECT_TRUE(d["stub"].is_null());
        } else {
            EXPECT_EQ(d["stub"]["at"], c < 30 ? "load" : "input");
            EXPECT_EQ(d["stub"]["zs"], 50.0);
        }
    }
    EXPECT_EQ(circuits, (std::vector<int>{10, 21, 21, 22, 22, 31, 31, 32, 32}));
    // Solver floats as their shortest decimals: 124.19086, not 124.19086456298828.
    const json& open31 = out["designs"][5];
    EXPECT_EQ(open31["stub"]["kind"], "open");
    // The short decimal reads back as the solver's float, and is not that float's long form.
    const double bs = open31["stub"]["bs"].get<double>();
    EXPECT_NE(bs, static_cast<double>(static_cast<float>(bs)));
    const std::string text = runProgram({"design", "--load", "60-j80", "--json"}).out;
    EXPECT_NE(text.find("\"bs\": 124.19086"), std::string::npos) << text;
    EXPECT_EQ(text.find("124.190864"), std::string::npos);
}

TEST(WholeProcess, ACpLoadAndCircuitsWithoutASolution) {
    const json out = jsonOf({"design", "--load-format", "rpcp", "--load", "100,3.3", "--freq",
                             "1GHz", "--line-zo", "200", "--json"});
    // 100 Ohm in parallel with 3.3 pF at 1 GHz.
    const double B = 2 * 3.14159265358979 * 1e9 * 3.3e-12;
    const double S = 1e-4 + B * B;
    EXPECT_NEAR(out["load"]["r"].get<double>(), 0.01 / S, 1e-3);
    EXPECT_NEAR(out["load"]["x"].get<double>(), -B / S, 1e-3);
    EXPECT_EQ(out["load_given"], (json{{"format", "rpcp"}, {"values", {100.0, 3.3}}}));
    for (const json& d : out["designs"]) {
        EXPECT_LT(d["mismatch"].get<double>(), 1e-5);
    }
    ASSERT_EQ(out["no_solution"].size(), out["no_solution_reasons"].size());
    for (const json& r : out["no_solution_reasons"]) {
        EXPECT_FALSE(r["reason"].get<std::string>().empty());
    }
}

TEST(WholeProcess, ATouchstoneLoadSaysWhichPointsItUsed) {
    const json exact = jsonOf({"design", "--load-file", dataPath("s_ri_hz.s1p"), "--freq", "1GHz",
                               "--circuits", "10", "--json"});
    EXPECT_NEAR(exact["load"]["r"].get<double>(), 60, 1e-9);
    EXPECT_NEAR(exact["load"]["x"].get<double>(), -80, 1e-9);
    EXPECT_EQ(exact["load_file"]["interpolated"], false);
    EXPECT_EQ(exact["load_file"]["used"][0]["line"], 3);

    const json between =
        jsonOf({"design", "--load-file", dataPath("z_ri_r75.s1p"), "--freq", "1.5GHz", "--json"});
    EXPECT_EQ(between["load_file"]["interpolated"], true);
    EXPECT_EQ(between["load_file"]["used"].size(), 2u);
    EXPECT_NEAR(between["load"]["r"].get<double>(), 42.5, 1e-9);
    EXPECT_NEAR(between["load"]["x"].get<double>(), -35, 1e-9);

    const ProgramRun text = runProgram({"design", "--load-file", dataPath("z_ri_r75.s1p"), "--freq",
                                        "1.5GHz", "--circuits", "10"});
    EXPECT_NE(text.out.find("interpolated between 1 GHz (line 3) and 2 GHz (line 4)"),
              std::string::npos)
        << text.out;
}

TEST(WholeProcess, LosslessAndNearlyLosslessMeasuredLoads) {
    const json lossless = jsonOf({"design", "--load-file", dataPath("lossless_delay_short.s1p"),
                                  "--freq", "2GHz", "--json"});
    EXPECT_EQ(lossless["designs"], json::array());
    EXPECT_EQ(lossless["no_solution"], (json{10, 21, 22, 31, 32}));
    for (const json& r : lossless["no_solution_reasons"]) {
        EXPECT_NE(r["reason"].get<std::string>().find("lossless"), std::string::npos);
    }
    // An open circuit (S11 = 1 at 3 GHz) is echoed as null: JSON has no infinity.
    const json open = jsonOf({"design", "--load-file", dataPath("lossless_delay_short.s1p"),
                              "--freq", "3GHz", "--json"});
    EXPECT_TRUE(open["load"]["r"].is_null());

    // At a data point: between the two, the interpolation of S's real and imaginary parts
    // reflects less.
    const json nearly = jsonOf(
        {"design", "--load-file", dataPath("nearly_lossless.s1p"), "--freq", "1GHz", "--json"});
    ASSERT_EQ(nearly["warnings"].size(), 1u);
    EXPECT_NE(nearly["warnings"][0].get<std::string>().find("0.99"), std::string::npos);
    EXPECT_FALSE(nearly["designs"].empty());
}

TEST(WholeProcess, ADesignWhosePrintedValuesDoNotMatchIsFlagged) {
    // A load of extreme VSWR on a 10 Ohm line, which single precision left off by 0.2 %: the
    // command's double designs give the input, without a warning.
    const json exact =
        jsonOf({"design", "--load", "1-291j", "--line-zo", "10", "--circuits", "31", "--json"});
    ASSERT_EQ(exact["designs"].size(), 2u);
    EXPECT_TRUE(exact["warnings"].empty());
    EXPECT_LT(exact["designs"][0]["mismatch"].get<double>(), 1e-9);
    // A load within 1e-12 Ohm of lossless (|S11| 1 - 4e-14): double storage misses with the
    // open stub, which says so with its |Gamma|, measured against the typed numbers.
    const json out = jsonOf({"design", "--load", "1e-12-50j", "--circuits", "21", "--json"});
    ASSERT_EQ(out["designs"].size(), 2u);
    ASSERT_EQ(out["warnings"].size(), 1u);
    EXPECT_NE(out["warnings"][0].get<std::string>().find(
                  "circuit 21 with the open stub: its values do not give the input (|Gamma| = 4.2"),
              std::string::npos);
    EXPECT_GT(out["designs"][0]["mismatch"].get<double>(), 1e-6);
    EXPECT_LT(out["designs"][1]["mismatch"].get<double>(), 1e-6);
    EXPECT_TRUE(jsonOf({"design", "--load", "60-j80", "--json"})["warnings"].empty());

    // A line of 3e38 Ohm: the designs' values are shown as they are, never as inf or nan, and
    // as they miss, each says so.
    for (const char* zo : {"3e38"}) {
        const ProgramRun huge =
            runProgram({"design", "--load", "50", "--line-zo", zo, "--circuits", "32"});
        EXPECT_EQ(huge.exitStatus, 0);
        EXPECT_EQ(huge.out.find("nan"), std::string::npos) << huge.out;
        EXPECT_EQ(huge.out.find("inf "), std::string::npos) << huge.out;
        EXPECT_NE(huge.out.find("warning: circuit 32"), std::string::npos) << huge.out;
    }
}

TEST(WholeProcess, AnOpenLoadAndAZeroAngleReadAsWhatTheyAre) {
    // S11 = 1 at 0 degrees is an open end: no finite impedance, and no number is made up.
    const ProgramRun open =
        runProgram({"design", "--load-format", "s11mag", "--load", "1,0", "--circuits", "10"});
    EXPECT_EQ(open.exitStatus, 0) << open.err;
    EXPECT_NE(open.out.find("load       open circuit\n"), std::string::npos) << open.out;
    EXPECT_EQ(open.out.find("nan"), std::string::npos) << open.out;
    // The reflection of a quarter-wave line is real: its angle is 0, never -0.
    const ProgramRun quarter =
        runProgram({"analyze", "--circuit", "10", "--line", "70.71,90", "--mode", "sparams"});
    EXPECT_NE(quarter.out.find("S11  -9.542647 dB   0 deg"), std::string::npos) << quarter.out;
    EXPECT_EQ(quarter.out.find("-0 "), std::string::npos) << quarter.out;
    const json q =
        jsonOf({"analyze", "--circuit", "10", "--line", "70.71,90", "--mode", "sparams", "--json"});
    EXPECT_FALSE(std::signbit(q["result"]["s11"]["deg"].get<double>()));
}

TEST(WholeProcess, AnalyzeJson) {
    const json input = jsonOf({"analyse", "--circuit", "25", "--line", "50,45", "--stub", "50,45",
                               "--mode", "input", "--load", "50", "--json"});
    EXPECT_EQ(input["mivok"], 1);
    EXPECT_EQ(input["circuit"], 25);
    EXPECT_EQ(input["mode"], "input");
    EXPECT_NEAR(input["result"]["r"].get<double>(), 100, 1e-3);
    EXPECT_NEAR(input["result"]["x"].get<double>(), 50, 1e-3);
    EXPECT_EQ(input["stub"]["kind"], "shorted");

    const json sparams =
        jsonOf({"analyze", "--circuit", "10", "--line", "70.71,90", "--mode", "sparams", "--json"});
    EXPECT_NEAR(sparams["result"]["s11"]["db"].get<double>(), -9.54, 0.005);
    EXPECT_NEAR(sparams["result"]["s21"]["deg"].get<double>(), -90, 0.05);
    EXPECT_TRUE(sparams["result"]["s22"]["db"].is_number());
}

TEST(WholeProcess, CsvAndTextHaveOneRowPerDesign) {
    const ProgramRun csv = runProgram({"design", "--load", "60-j80", "--csv"});
    EXPECT_EQ(csv.exitStatus, 0);
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 10);  // a header and 9 designs
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "circuit,name,zo_ohm,bo_deg,stub_kind,stub_at,zs_ohm,bs_deg,zin_r_ohm,zin_x_ohm,"
              "mismatch,line_mm,stub_mm,rank,vswr2_low_hz,vswr2_high_hz,vswr2_fraction,"
              "vswr2_low_clipped,vswr2_high_clipped,vswr1_5_low_hz,vswr1_5_high_hz,"
              "vswr1_5_fraction,vswr1_5_low_clipped,vswr1_5_high_clipped,note");
    const ProgramRun text = runProgram({"design", "--load=-j25", "--input", "50"});
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_NE(text.out.find("load       0-25j Ohm"), std::string::npos) << text.out;
    const ProgramRun negative = runProgram({"design", "--load", "-j25"});
    EXPECT_EQ(negative.out, text.out);
}

TEST(WholeProcess, HelpAndVersionExitZero) {
    const ProgramRun help = runProgram({"design", "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    for (const char* option :
         {"--load", "--load-format", "--load-file", "--input", "--freq", "--stub-zo", "--line-zo",
          "--zo-limits", "--circuits", "--vf", "--json", "--csv"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const ProgramRun analyzeHelp = runProgram({"analyze", "--help"});
    EXPECT_EQ(analyzeHelp.exitStatus, 0);
    EXPECT_NE(analyzeHelp.out.find("--generator"), std::string::npos);
    const ProgramRun version = runProgram({"analyze", "--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, runProgram({"--version"}).out);
}

TEST(WholeProcess, EveryBadInputIsOneLineAndStatusTwo) {
    const std::string antenna = dataPath("s_ri_hz.s1p");
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"design", "--load", "60-80"},
         "mivok: --load: \"60-80\" is not an impedance: expected R+jX, e.g. 60-80j"},
        {{"design", "--load", "60-j80", "--freq", "2.4"},
         "mivok: --freq 2.4: did you mean 2.4GHz?"},
        {{"design", "--load-format", "rpcp", "--load", "100,3.3"},
         "mivok: --freq: needed with the rpcp format of --load, expected e.g. --freq 2.4GHz"},
        {{"design", "--load-format", "polar", "--load", "1,2"},
         "mivok: --load-format: \"polar\" is not a format: expected s11db, s11mag, zpolar, "
         "ypolar, rx, gb, rpcp, rsls or 1 to 8"},
        {{"design"}, "mivok: design: no load, expected --load Z or --load-file FILE"},
        // A flag takes no value: a word after it that begins with '-' is not joined to it.
        {{"design", "--load", "50", "--json", "-j25"},
         "mivok: The following argument was not expected: -j25"},
        {{"design", "--load", "50", "--load-file", antenna},
         "mivok: --load and --load-file: two loads, expected one of them"},
        {{"design", "--load-file", antenna},
         "mivok: --freq: needed with --load-file, expected the design frequency, e.g. --freq "
         "2.4GHz"},
        {{"design", "--load-file", antenna, "--freq", "5GHz"},
         "mivok: --freq 5GHz is outside " + antenna + " (1 to 3 GHz)"},
        {{"design", "--load-file", dataPath("missing.s1p"), "--freq", "1GHz"},
         "mivok: " + dataPath("missing.s1p") + ": cannot be read: No such file or directory"},
        {{"design", "--load-file", dataPath("bad_row_with_two_numbers.s1p"), "--freq", "1GHz"},
         "mivok: " + dataPath("bad_row_with_two_numbers.s1p") +
             ":3: 2 numbers where a 1-port row has 3"},
        {{"design", "--load-file", dataPath("bad_two_port.s2p"), "--freq", "1GHz"},
         "mivok: " + dataPath("bad_two_port.s2p") +
             ": a 2-port file, expected a 1-port file (.s1p) as a load"},
        {{"design", "--load", "50", "--circuits", "10,11"},
         "mivok: --circuits: \"11\" is not a synthesis circuit: expected some of 10,21,22,31,32"},
        {{"design", "--load", "50", "--vf", "1.5"},
         "mivok: --vf: \"1.5\" is above 1: expected a velocity factor above 0 and at most 1, "
         "e.g. 0.66"},
        {{"design", "--load", "50", "--stub-zo", "0"},
         "mivok: --stub-zo: \"0\" is not a number above 0: expected the stub's Zs in Ohm, e.g. "
         "50"},
        {{"design", "--load", "50", "--json", "--csv"}, "mivok: --json excludes --csv"},
        {{"design", "--load", "50", "--colour"},
         "mivok: The following argument was not expected: --colour"},
        {{"analyze", "--line", "50,90", "--mode", "sparams"}, "mivok: --circuit is required"},
        {{"analyze", "--circuit", "21", "--line", "50,90", "--mode", "sparams"},
         "mivok: --circuit: \"21\" is not a circuit of the analysis: expected 10, 20, 25, 30 or "
         "35"},
        {{"analyze", "--circuit", "20", "--line", "50,90", "--mode", "sparams"},
         "mivok: --stub: needed for circuit 20, expected Zs,bs in Ohm and degrees, e.g. --stub "
         "50,45"},
        {{"analyze", "--circuit", "20", "--line", "50,90", "--stub", "50,45", "--stub-kind",
          "shorted", "--mode", "sparams"},
         "mivok: --stub-kind shorted: circuit 20 has an open stub, expected --circuit 25 for a "
         "shorted one"},
        {{"analyze", "--circuit", "10", "--line", "50", "--mode", "sparams"},
         "mivok: --line: \"50\" is not two numbers: expected Zo,bo in Ohm and degrees, e.g. "
         "50,90"},
        {{"analyze", "--circuit", "10", "--line", "50,90", "--mode", "input"},
         "mivok: --load: needed by --mode input, expected an impedance, e.g. --load 60-80j"},
        {{"analyze", "--circuit", "10", "--line", "50,90", "--mode", "load", "--load", "50"},
         "mivok: --load: not used by --mode load, expected --measured"},
        {{"analyze", "--circuit", "10", "--line", "50,90", "--mode", "gain"},
         "mivok: --mode: \"gain\" is not a computation: expected input, load, source or sparams"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runProgram(c.args);
        EXPECT_EQ(run.exitStatus, 2) << c.line;
        EXPECT_EQ(run.out, "") << c.line;
        EXPECT_EQ(run.err, c.line + "\n");
    }
}

}  // namespace
