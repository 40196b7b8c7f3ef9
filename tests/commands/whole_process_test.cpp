// `mivok design` and `mivok analyze` as whole processes: the JSON parsed back, the text and CSV
// forms, help and version, and for every kind of bad input one line on standard error, exit
// status 2 and nothing on standard output.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "commands/run_program.h"

namespace {

using mivok::testing::ProgramRun;
using mivok::testing::runProgram;
using mivok::testing::usageLine;
using nlohmann::json;

std::string dataPath(const std::string& name) {
    return std::string(MIVOK_SOURCE_DIR) + "/tests/data/touchstone/" + name;
}

json jsonOf(const std::vector<std::string>& args) {
    const ProgramRun run = runProgram(args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    json out = json::parse(run.out);
    // The document's warnings, each also on standard error.
    std::string warnings;
    for (const auto& w : out.value("warnings", json::array())) {
        warnings += "mivok: warning: " + w.get<std::string>() + "\n";
    }
    EXPECT_EQ(run.err, warnings);
    return out;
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
        EXPECT_EQ(huge.out.find("warning"), std::string::npos) << huge.out;
        EXPECT_EQ(huge.err.rfind("mivok: warning: circuit 32", 0), 0u) << huge.err;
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
    // The input of a quarter wave into a real load is real: its reactance reads +0, never -0.
    const ProgramRun input = runProgram(
        {"analyze", "--circuit", "10", "--line", "70.71,90", "--mode", "input", "--load", "100"});
    EXPECT_NE(input.out.find("input  49.999043+0j Ohm\n"), std::string::npos) << input.out;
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

// Help for people: 80 columns behind a pipe, in groups, without the parser's decoration, the
// same from `mivok help design` and from a --help anywhere; every option it lists is in the
// manual page.
TEST(WholeProcess, HelpIsWrappedGroupedAndInTheManual) {
    std::ifstream in(std::string(MIVOK_SOURCE_DIR) + "/doc/mivok.1");
    const std::string manual(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(manual.empty());
    for (const char* command : {"design", "analyze"}) {
        const ProgramRun help = runProgram({command, "--help"});
        EXPECT_EQ(help.exitStatus, 0);
        EXPECT_EQ(help.out, runProgram({"help", command}).out);
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 80u) << line;
            // An option's entry: its name in the manual too.
            if (line.starts_with("  --") || line.starts_with("  -h, --")) {
                std::string name = line.substr(line.find("--"));
                name = name.substr(0, name.find(' '));
                std::string escaped;
                for (const char c : name) {
                    escaped += c == '-' ? std::string("\\-") : std::string(1, c);
                }
                EXPECT_NE(manual.find(escaped), std::string::npos) << name;
            }
        }
        for (const char* decoration : {"REQUIRED", "Excludes", "Print this help"}) {
            EXPECT_EQ(help.out.find(decoration), std::string::npos) << decoration;
        }
    }
    const ProgramRun design = runProgram({"design", "--load", "50", "--help"});
    for (const char* group :
         {"\nLoad and input:\n", "\nCircuits:\n", "\nBand:\n", "\nFiles:\n", "\nOutput:\n"}) {
        EXPECT_NE(design.out.find(group), std::string::npos) << group;
    }
    EXPECT_EQ(design.out, runProgram({"design", "--help"}).out);
    const ProgramRun misspelt = runProgram({"help", "desgn"});
    EXPECT_EQ(misspelt.exitStatus, 2);
    EXPECT_EQ(misspelt.err,
              "mivok: help: \"desgn\" is not a subcommand: did you mean "
              "'design'? (try 'mivok --help')\n");
    EXPECT_EQ(runProgram({"help"}).out, runProgram({"--help"}).out);
}

TEST(WholeProcess, EveryBadInputIsOneLineAndStatusTwo) {
    const std::string antenna = dataPath("s_ri_hz.s1p");
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"design", "--load", "60-80"},
         "--load: \"60-80\" is not an impedance: expected R+jX, e.g. 60-80j"},
        {{"design", "--load", "60-j80", "--freq", "2.4"}, "--freq 2.4: did you mean 2.4GHz?"},
        {{"design", "--load-format", "rpcp", "--load", "100,3.3"},
         "--freq: needed with the rpcp format of --load, expected e.g. --freq 2.4GHz"},
        {{"design", "--load-format", "polar", "--load", "1,2"},
         "--load-format: \"polar\" is not a format: expected s11db, s11mag, zpolar, "
         "ypolar, rx, gb, rpcp, rsls or 1 to 8"},
        {{"design"}, "no load, expected --load Z or --load-file FILE"},
        // A flag takes no value: a word after it that begins with '-' is not joined to it.
        {{"design", "--load", "50", "--json", "-j25"}, "unexpected argument \"-j25\""},
        {{"design", "--load", "50", "--load-file", antenna},
         "--load and --load-file: two loads, expected one of them"},
        {{"design", "--load-file", antenna},
         "--freq: needed with --load-file, expected the design frequency, e.g. --freq "
         "2.4GHz"},
        {{"design", "--load-file", antenna, "--freq", "5GHz"},
         "--freq 5GHz is outside " + antenna + " (1 to 3 GHz)"},
        {{"design", "--load-file", dataPath("missing.s1p"), "--freq", "1GHz"},
         "" + dataPath("missing.s1p") + ": cannot be read: No such file or directory"},
        {{"design", "--load-file", dataPath("bad_row_with_two_numbers.s1p"), "--freq", "1GHz"},
         "" + dataPath("bad_row_with_two_numbers.s1p") + ":3: 2 numbers where a 1-port row has 3"},
        {{"design", "--load-file", dataPath("bad_two_port.s2p"), "--freq", "1GHz"},
         "" + dataPath("bad_two_port.s2p") +
             ": a 2-port file, expected a 1-port file (.s1p) as a load"},
        {{"design", "--load", "50", "--circuits", "10,11"},
         "--circuits: \"11\" is not a circuit or a topology: expected some of 10,21,22,31,32 or "
         "line, stub-at-load, shortest-line, stub-at-input, double-stub, stepped-line, "
         "binomial-N, chebyshev-N (N 2 to 4)"},
        {{"design", "--load", "50", "--circuits", "binomial-5", "--freq", "1GHz"},
         "--circuits: \"binomial-5\" is not a circuit or a topology: expected some of "
         "10,21,22,31,32 or line, stub-at-load, shortest-line, stub-at-input, double-stub, "
         "stepped-line, binomial-N, chebyshev-N (N 2 to 4)"},
        // The designs for the band.
        {{"design", "--load", "50", "--optimise"},
         "--freq: needed with --optimise, whose designs are chosen over a band around the "
         "design frequency, expected e.g. --freq 2.4GHz"},
        {{"design", "--load", "50", "--freq", "2.4GHz", "--optimise", "--band", "2.48GHz"},
         "--band: \"2.48GHz\" is not a band: expected START:STOP, e.g. 2.40GHz:2.48GHz"},
        {{"design", "--load", "50", "--freq", "2.4GHz", "--band", "2.48GHz:2.40GHz"},
         "--band: \"2.48GHz:2.40GHz\" does not end above its start: expected START:STOP, e.g. "
         "2.40GHz:2.48GHz"},
        {{"design", "--load", "50", "--freq", "2.4GHz", "--band", "2.4:2.5GHz"},
         "--band 2.4: did you mean 2.4GHz?"},
        {{"design", "--load", "50", "--freq", "2.4GHz", "--optimise", "--vswr", "1"},
         "--vswr: \"1\" is not a VSWR threshold: expected a number above 1 and below 100, e.g. "
         "1.5"},
        {{"design", "--load", "50", "--vswr", "1.5"},
         "--vswr: used by the designs for the band, expected --optimise, --band or a topology "
         "in --circuits (e.g. double-stub)"},
        {{"design", "--load", "50", "--freq", "2.4GHz", "--optimise", "--tolerance", "1,1"},
         "--tolerance: \"1,1\" is not a tolerance: expected ZO%,DEG (the impedances' in "
         "percent below 100, the lengths' in degrees below 90), e.g. 1%,1deg"},
        {{"design", "--load", "50", "--freq", "2.4GHz", "--optimise", "--resolution", "0.1"},
         "--resolution: \"0.1\" is not a resolution: expected OHM,DEG, each above 0 and at "
         "most 10, e.g. 0.1,0.1"},
        {{"design", "--load", "50", "--freq", "2.4GHz", "--optimise", "--ripple", "1.2"},
         "--ripple: \"1.2\" is not a ripple: expected |Gamma| above 0 and below 1, e.g. 0.05"},
        {{"design", "--load", "50", "--freq", "2.4GHz", "--optimise", "--max-length", "0"},
         "--max-length: \"0\" is not a length: expected degrees above 0 and at most 360, e.g. "
         "120"},
        {{"design", "--load", "50", "--freq", "1GHz", "--optimise", "--zo-limits", "0,150"},
         "--zo-limits: a Zomin of 0: the designs for the band need lines of Zo above 0, "
         "expected e.g. --zo-limits 15,150"},
        {{"design", "--load", "50", "--freq", "1GHz", "--optimise", "--input", "-j50"},
         "--input: a desired input without resistance: the designs for the band are matched to "
         "R > 0, expected e.g. --input 50"},
        {{"design", "--load-file", antenna, "--freq", "1GHz", "--optimise", "--band",
          "0.5GHz:2GHz"},
         "--band 0.5GHz:2GHz is outside " + antenna + " (1 to 3 GHz)"},
        {{"design", "--load", "50", "--vf", "1.5"},
         "--vf: \"1.5\" is above 1: expected a velocity factor above 0 and at most 1, "
         "e.g. 0.66"},
        {{"design", "--load", "50", "--stub-zo", "0"},
         "--stub-zo: \"0\" is not a number above 0: expected the stub's Zs in Ohm, e.g. "
         "50"},
        {{"design", "--load", "50", "--json", "--csv"},
         "--json and --csv: exclude each other, expected one of them"},
        {{"design", "--load", "50", "--colour"}, "unknown option \"--colour\""},
        {{"design", "--load", "50", "--fraq", "2GHz"},
         "unknown option \"--fraq\": did you mean '--freq'?"},
        // A word that names an option is never the value of the one before it.
        {{"design", "--load", "--freq", "2GHz"}, "--load: expected a value, e.g. 60-80j"},
        {{"design", "--load", "50", "--freq"}, "--freq: expected a value, e.g. 2.4GHz"},
        {{"design", "--load", "50", "--json=yes"}, "--json: takes no value"},
        {{"design", "--load", "50", "extra"}, "unexpected argument \"extra\""},
        {{"analyse", "--circuit", "10", "--line", "50,90", "--mode", "gain"},
         "--mode: \"gain\" is not a computation: expected input, load, source or sparams"},
        {{"analyze", "--line", "50,90", "--mode", "sparams"},
         "--circuit: missing, expected e.g. --circuit 10 (or --design FILE.json)"},
        {{"analyze", "--circuit", "21", "--line", "50,90", "--mode", "sparams"},
         "--circuit: \"21\" is not a circuit of the analysis: expected 10, 20, 25, 30 or "
         "35, or line, open-at-load, shorted-at-load, open-at-input, shorted-at-input"},
        {{"analyze", "--circuit", "20", "--line", "50,90", "--mode", "sparams"},
         "--stub: needed for circuit 20, expected Zs,bs in Ohm and degrees, e.g. --stub "
         "50,45"},
        {{"analyze", "--circuit", "20", "--line", "50,90", "--stub", "50,45", "--stub-kind",
          "shorted", "--mode", "sparams"},
         "--stub-kind shorted: circuit 20 has an open stub, expected --circuit 25 for a "
         "shorted one"},
        {{"analyze", "--circuit", "10", "--line", "50", "--mode", "sparams"},
         "--line: \"50\" is not two numbers: expected Zo,bo in Ohm and degrees, e.g. "
         "50,90"},
        {{"analyze", "--circuit", "10", "--line", "50,90", "--mode", "input"},
         "--load: needed by --mode input, expected an impedance, e.g. --load 60-80j"},
        {{"analyze", "--circuit", "10", "--line", "50,90", "--mode", "load", "--load", "50"},
         "--load: not used by --mode load, expected --measured"},
        {{"analyze", "--circuit", "10", "--line", "50,90", "--mode", "gain"},
         "--mode: \"gain\" is not a computation: expected input, load, source or sparams"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runProgram(c.args);
        EXPECT_EQ(run.exitStatus, 2) << c.line;
        EXPECT_EQ(run.out, "") << c.line;
        EXPECT_EQ(run.err, usageLine(c.args.empty() ? "" : c.args.front(), c.line));
    }
}

TEST(WholeProcess, CircuitsByNameAreTheirNumbers) {
    struct Case {
        std::vector<std::string> byName;
        std::vector<std::string> byNumber;
    };
    const std::vector<Case> cases = {
        {{"design", "--load", "60-j80", "--circuits", "line,stub-at-input"},
         {"design", "--load", "60-j80", "--circuits", "10,31,32"}},
        {{"design", "--load", "60-j80", "--circuits", "Shortest-Line, stub-at-load"},
         {"design", "--load", "60-j80", "--circuits", "22,21"}},
        {{"analyze", "--circuit", "shorted-at-input", "--line", "50,40", "--stub", "50,34",
          "--mode", "sparams"},
         {"analyze", "--circuit", "35", "--line", "50,40", "--stub", "50,34", "--mode", "sparams"}},
        {{"analyze", "--circuit", "open-at-load", "--line", "50,40", "--stub", "50,34", "--mode",
          "sparams"},
         {"analyze", "--circuit", "20", "--line", "50,40", "--stub", "50,34", "--mode", "sparams"}},
    };
    for (const Case& c : cases) {
        const ProgramRun named = runProgram(c.byName);
        EXPECT_EQ(named.exitStatus, 0) << named.err;
        EXPECT_NE(named.out, "");
        EXPECT_EQ(named.out, runProgram(c.byNumber).out);
    }
}

// A load and a desired input on different sides of R = 0: one reason for every circuit, and
// status 0, as for any run without a design. On the same side the designs are computed.
TEST(WholeProcess, ALosslessOrActiveLoadAgainstTheInputHasOneReason) {
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{"design", "--load", "-j25"}, "the load is lossless (R = 0)"},
        {{"design", "--load", "-10+5j"}, "the load is active (R < 0)"},
        {{"design", "--load", "50", "--input", "-j20"}, "the desired input is lossless (R = 0)"},
        {{"design", "--load", "-j25", "--input", "-5-j5"}, "the load is lossless (R = 0)"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runProgram(c.args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.out.find("\ncircuits 10, 21, 22, 31 and 32: no solution: " + c.reason + "\n"),
                  std::string::npos)
            << run.out;
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        const json out = json::parse(runProgram(args).out);
        ASSERT_EQ(out["no_solution_reasons"].size(), 5u);
        for (const auto& r : out["no_solution_reasons"]) {
            EXPECT_EQ(r["reason"], c.reason);
        }
    }
    const ProgramRun active = runProgram({"design", "--load", "-10+5j", "--input", "-50"});
    EXPECT_EQ(active.exitStatus, 0);
    EXPECT_NE(active.out.find("-50.0000+j0.0000"), std::string::npos) << active.out;
}

// --load-file - reads the Touchstone data from standard input, named so in messages.
TEST(WholeProcess, ALoadFileFromStandardInput) {
    std::ifstream in(dataPath("s_ma_mhz.s1p"));
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const std::vector<std::string> args{"design", "--load-file", "-", "--freq", "1.5GHz", "--json"};
    const ProgramRun piped = runProgram(args, text);
    ASSERT_EQ(piped.exitStatus, 0) << piped.err;
    const json fromInput = json::parse(piped.out);
    EXPECT_EQ(fromInput["load_file"]["name"], "standard input");
    const json fromFile =
        jsonOf({"design", "--load-file", dataPath("s_ma_mhz.s1p"), "--freq", "1.5GHz", "--json"});
    EXPECT_EQ(fromInput["designs"], fromFile["designs"]);
    const ProgramRun empty = runProgram(args, "");
    EXPECT_EQ(empty.exitStatus, 2);
    EXPECT_EQ(
        empty.err,
        usageLine("design", "standard input: an empty file, expected a Touchstone 1-port file"));
}

// analyze --design FILE.json --pick N: the design in the row N of its table (by rank after a
// sweep) analysed with its load at its frequency: it gives the desired input back.
TEST(WholeProcess, ADesignFromItsJsonIsAnalysed) {
    const std::vector<std::string> design{"design", "--load",  "60-j80",         "--freq",
                                          "2.4GHz", "--sweep", "2GHz:2.8GHz:11", "--json"};
    const ProgramRun designed = runProgram(design);
    ASSERT_EQ(designed.exitStatus, 0) << designed.err;
    const json designs = json::parse(designed.out)["designs"];
    // Every design, by its rank: the topology, the values and the match of each.
    const int stubCircuit[2][2] = {{20, 25}, {30, 35}};  // [at input][shorted]
    for (const json& d : designs) {
        const int rank = d["rank"];
        const ProgramRun run = runProgram(
            {"analyze", "--design", "-", "--pick", std::to_string(rank), "--json"}, designed.out);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const json a = json::parse(run.out);
        const int circuit = d["circuit"];
        const int expected =
            circuit == 10 ? 10 : stubCircuit[circuit / 10 == 3][d["stub"]["kind"] == "shorted"];
        EXPECT_EQ(a["circuit"], expected) << rank;
        EXPECT_EQ(a["mode"], "input");
        EXPECT_EQ(a["frequency_hz"], 2.4e9);
        EXPECT_NEAR(a["line"]["zo"].get<double>(), d["zo"].get<double>(), 1e-4);
        EXPECT_NEAR(a["result"]["r"].get<double>(), 50, 1e-3) << rank;
        EXPECT_NEAR(a["result"]["x"].get<double>(), 0, 1e-3) << rank;
        // Its band as the design's, within the single precision of the analysis' values.
        const json& narrow = d["bandwidth"]["vswr_1_5"];
        if (!narrow.is_null() && !narrow["low_clipped"] && !narrow["high_clipped"]) {
            EXPECT_NEAR(a["bandwidth"]["vswr_1_5"]["fraction"].get<double>(),
                        narrow["fraction"].get<double>(), 1e-5)
                << rank;
        }
    }
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string line;
    };
    const std::vector<Case> bad = {
        {{"analyze", "--design", "-"},
         designed.out,
         "--pick: needed with a file of 9 designs, expected e.g. --pick 1 (the first row of its "
         "table)"},
        {{"analyze", "--design", "-", "--pick", "10"},
         designed.out,
         "--pick: \"10\" is not a design of standard input: expected 1 to 9"},
        {{"analyze", "--design", "-", "--pick", "1", "--circuit", "10"},
         designed.out,
         "--circuit and --design: two transformers, expected one of them"},
        {{"analyze", "--design", "-"},
         "{\"mivok\": 2, \"command\": \"design\", \"designs\": []}",
         "--design: standard input has layout version 2, expected 1"},
        {{"analyze", "--design", "-"},
         "[1, 2",
         "--design: standard input is not the JSON of a "
         "design: expected the output of mivok design --json"},
        {{"analyze", "--design", "-"},
         runProgram({"design", "--load-file", dataPath("s_ma_mhz.s1p"), "--freq", "1.5GHz",
                     "--circuits", "10", "--json"})
             .out,
         "--design: the load of standard input is the Touchstone file " + dataPath("s_ma_mhz.s1p") +
             ", which analyze does not take: expected --load Z for it"},
    };
    for (const Case& c : bad) {
        const ProgramRun run = runProgram(c.args, c.input);
        EXPECT_EQ(run.exitStatus, 2) << c.line;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, usageLine("analyze", c.line));
    }
}

TEST(WholeProcess, AMisspeltSubcommandGetsTheNearest) {
    const ProgramRun run = runProgram({"desing", "--load", "50"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "mivok: unexpected argument 'desing': did you mean 'design'? (try 'mivok --help')\n");
    EXPECT_EQ(runProgram({"anlayze"}).err.find("did you mean 'analyze'?") != std::string::npos,
              true);
    // A word far from every subcommand is the dialogue's to refuse.
    EXPECT_EQ(runProgram({"xyz"}).err, "mivok: unexpected argument 'xyz' (try 'mivok --help')\n");
}

}  // namespace
