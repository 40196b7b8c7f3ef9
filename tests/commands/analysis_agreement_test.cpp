// `mivok analyze` agrees with the dialogue's result lines: the built program runs the analysis
// dialogue behind a pipe and the command for the same transformer and termination, and the
// command's values, rounded as the result lines round them (F6.1, the S-parameters' dB F6.2),
// are the values those lines show.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "commands/run_program.h"

namespace {

using mivok::testing::roundedAsShown;
using mivok::testing::runProgram;

struct Case {
    int circuit;
    const char* line;         // Zo,bo
    const char* stub;         // Zs,bs or "" for circuit 10
    int mode;                 // 1 input, 2 load, 3 source, 4 S-parameters
    const char* termination;  // R,X, or G,B in mS with format 6
    int format = 5;           // of the termination; the generator's result is shown in it
};

// The numbers after each '=' of the lines that hold a result.
std::vector<double> resultValues(const std::string& transcript) {
    std::vector<double> values;
    std::istringstream lines(transcript);
    std::string line;
    while (std::getline(lines, line)) {
        const bool result = line.rfind("Input ", 0) == 0 || line.rfind("Load R", 0) == 0 ||
                            line.rfind("Source ", 0) == 0 || line.rfind("S11/dB", 0) == 0 ||
                            line.rfind("S21/dB", 0) == 0 || line.rfind("S22/dB", 0) == 0;
        if (!result || line.find('(') != std::string::npos) {
            continue;  // a prompt, not a result
        }
        std::size_t at = 0;
        while ((at = line.find('=', at)) != std::string::npos) {
            ++at;
            values.push_back(std::stod(line.substr(at, 6)));
        }
    }
    return values;
}

TEST(AnalysisAgreement, TheCommandsResultsAreTheDialoguesLines) {
    const Case cases[] = {
        {25, "50,45", "50,45", 1, "50,0"},
        {25, "50,45", "50,45", 2, "100,50"},
        {25, "50,45", "50,45", 3, "50,0"},
        {25, "50,45", "50,45", 4, ""},
        {30, "60,70", "40,110", 1, "30,-20"},
        {30, "60,70", "40,110", 4, ""},
        {10, "70.71,90", "", 4, ""},
        {10, "70.71,90", "", 2, "25,10"},
        {35, "75,30", "50,60", 3, "40,15"},
        {20, "35,120", "80,20", 2, "20,-45"},
        // An open generator (G = B = 0): the source seen by the load is the line's and the
        // stub's reactance, -j50 Ohm (20 mS) through 50 Ohm at 45 degrees.
        {10, "50,45", "", 3, "0,0", 6},
        {25, "50,30", "50,45", 3, "0,0", 6},
        {30, "60,70", "40,110", 3, "0,0", 6},
        {35, "75,120", "50,60", 3, "0,0", 6},
    };
    const char* modes[] = {"", "input", "load", "source", "sparams"};
    const char* options[] = {"", "--load", "--measured", "--generator"};
    for (const Case& c : cases) {
        const std::string name =
            "circuit " + std::to_string(c.circuit) + " mode " + std::to_string(c.mode);
        std::string script =
            "5,5\n2\n1\n" + std::to_string(c.circuit) + "\n" + std::to_string(c.mode) + "\n";
        if (c.mode == 3) {
            script += std::to_string(c.format) + "\n";  // the generator's format
        }
        script += std::string(c.line) + "\n";
        if (c.circuit != 10) {
            script += std::string(c.stub) + "\n";
        }
        if (c.mode != 4) {
            script += std::string(c.termination) + "\n";
        }
        script += "\n7\n";  // the pause, then quit
        const auto dialogue = runProgram({}, script);
        ASSERT_EQ(dialogue.exitStatus, 0) << name;
        const std::vector<double> lines = resultValues(dialogue.out);

        std::vector<std::string> args{"analyze",     "--circuit", std::to_string(c.circuit),
                                      "--line",      c.line,      "--mode",
                                      modes[c.mode], "--json"};
        if (c.circuit != 10) {
            args.insert(args.end(), {"--stub", c.stub});
        }
        if (c.mode != 4) {
            const std::string option = options[c.mode];
            const std::string format = c.mode == 1   ? "--load-format"
                                       : c.mode == 2 ? "--input-format"
                                                     : "--generator-format";
            args.insert(args.end(), {option, c.termination, format, c.format == 6 ? "gb" : "rx"});
        }
        const auto command = runProgram(args);
        ASSERT_EQ(command.exitStatus, 0) << name << ": " << command.err;
        const auto result = nlohmann::json::parse(command.out)["result"];
        std::vector<double> ours;
        if (c.mode == 4) {
            for (const char* s : {"s11", "s21", "s22"}) {
                ours.push_back(roundedAsShown(result[s]["db"].get<double>(), 2));
                ours.push_back(roundedAsShown(result[s]["deg"].get<double>(), 1));
            }
        } else if (c.format == 6) {
            // The command gives R and X; the dialogue shows the generator's format, G and B.
            const double r = result["r"].get<double>();
            const double x = result["x"].get<double>();
            ours = {roundedAsShown(1000 * r / (r * r + x * x), 1),
                    roundedAsShown(-1000 * x / (r * r + x * x), 1)};
        } else {
            ours = {roundedAsShown(result["r"].get<double>(), 1),
                    roundedAsShown(result["x"].get<double>(), 1)};
        }
        ASSERT_EQ(lines.size(), ours.size()) << name << "\n" << dialogue.out;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            EXPECT_NEAR(ours[i], lines[i], 1e-9) << name << " value " << i;
        }
    }
}

}  // namespace
