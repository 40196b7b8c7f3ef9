// The command and the dialogue agree: the built program runs the dialogue's synthesis behind a
// pipe (every screen in its teletype stream) and `mivok design --json` for the same case, and
// the designs of the command, rounded as the screens round them (F5.1), are the values the
// screens show, circuit by circuit, shorted stub then open stub.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "commands/run_program.h"

namespace {

using mivok::testing::roundedAsShown;
using mivok::testing::runProgram;

struct Case {
    const char* name;
    const char* formats;    // the dialogue's "input, load" format numbers
    const char* frequency;  // GHz, as typed in the dialogue
    const char* input;      // as typed in the dialogue, in its format
    const char* load;
    const char* Zs;                    // circuit 21's stub impedance
    const char* limits;                // circuit 22's answer ("" for the defaults)
    const char* lineZo;                // circuit 31's line impedance
    std::vector<std::string> command;  // the same case for `mivok design`
};

// What a screen shows: the values after Zo=, bo=, Zs=, bs= in order, or none for
// "No solution". Asterisks (a value too wide for its field) are kept as NaN.
using Screens = std::map<int, std::vector<double>>;

Screens screensOf(const std::string& transcript) {
    Screens screens;
    std::istringstream lines(transcript);
    std::string line;
    int circuit = 0;
    while (std::getline(lines, line)) {
        const auto at = line.find("Circuit ");
        if (at != std::string::npos && line.find("f=") != std::string::npos) {
            circuit = std::stoi(line.substr(at + 8, 3));
            screens[circuit];  // a screen without values is "No solution"
            continue;
        }
        if (circuit == 0) {
            continue;
        }
        if (line.find("RET") != std::string::npos) {
            circuit = 0;  // the foot message ends the screen
            continue;
        }
        for (const char* label : {"Zo=", "bo=", "Zs=", "bs="}) {
            const auto pos = line.find(label);
            if (pos != std::string::npos) {
                const std::string field = line.substr(pos + 3, 5);
                screens[circuit].push_back(field.find('*') != std::string::npos ? std::nan("")
                                                                                : std::stod(field));
            }
        }
    }
    return screens;
}

Screens screensOfCommand(const nlohmann::json& out) {
    Screens screens;
    for (const auto& none : out["no_solution"]) {
        screens[none.get<int>()];
    }
    std::map<int, std::vector<double>> open;
    for (const auto& d : out["designs"]) {
        const int circuit = d["circuit"];
        const std::vector<double> values{d["zo"], d["bo"]};
        if (d["stub"].is_null()) {
            screens[circuit] = values;
            continue;
        }
        std::vector<double> block = values;
        block.push_back(d["stub"]["zs"]);
        block.push_back(d["stub"]["bs"]);
        auto& target = d["stub"]["kind"] == "open" ? open[circuit] : screens[circuit];
        target.insert(target.end(), block.begin(), block.end());
    }
    // The screens show the shorted stub's block first, then the open stub's.
    for (auto& [circuit, values] : open) {
        screens[circuit].insert(screens[circuit].end(), values.begin(), values.end());
    }
    return screens;
}

TEST(DialogueAgreement, TheCommandsDesignsAreTheDialoguesScreens) {
    // clang-format off
    const Case cases[] = {
        // name,
        //  formats  f    input     load       Zs    limits    Zo,
        //  the command's arguments
        {"textbook single stub 60-j80 into 50",
         "5,5",     "2", "50,0",   "60,-80",  "50", "",       "50",
         {"--load", "60-j80", "--input", "50"}},
        {"quarter wave 100 into 50",
         "5,5",     "2", "50,0",   "100,0",   "50", "",       "50",
         {"--load", "100"}},
        {"Cp load 100 Ohm || 3.3 pF at 1 GHz",
         "5,7",     "1", "50,0",   "100,3.3", "50", "",       "50",
         {"--load-format", "rpcp", "--load", "100,3.3", "--freq", "1GHz"}},
        {"complex input, other Zs, Zo and limits",
         "5,5",     "2", "25,-10", "75,30",   "75", "20,120", "60",
         {"--input", "25-j10", "--load", "75+30j", "--stub-zo", "75", "--line-zo", "60",
          "--zo-limits", "20,120"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::string script = std::string(c.formats) + "\n" + c.frequency + "\n\n" + c.input +
                                   "\n" + c.load + "\n" + "\n\n" +  // circuit 10, next circuit
                                   c.Zs + "\n\n\n" +                // circuit 21
                                   c.limits + "\n\n\n" +            // circuit 22
                                   c.lineZo + "\n\n\n" +            // circuit 31
                                   "\n5\n";                         // circuit 32, quit
        const auto dialogue = runProgram({}, script);
        ASSERT_EQ(dialogue.exitStatus, 0) << c.name;
        const Screens shown = screensOf(dialogue.out);
        ASSERT_EQ(shown.size(), 5u) << c.name << "\n" << dialogue.out;

        std::vector<std::string> args{"design"};
        args.insert(args.end(), c.command.begin(), c.command.end());
        args.push_back("--json");
        const auto command = runProgram(args);
        ASSERT_EQ(command.exitStatus, 0) << c.name << ": " << command.err;
        const Screens designed = screensOfCommand(nlohmann::json::parse(command.out));
        ASSERT_EQ(designed.size(), 5u) << c.name;

        for (const auto& [circuit, values] : shown) {
            const auto& ours = designed.at(circuit);
            ASSERT_EQ(ours.size(), values.size()) << c.name << " circuit " << circuit;
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (std::isnan(values[i])) {
                    EXPECT_GE(std::fabs(roundedAsShown(ours[i], 1)), 999.95) << c.name;
                    continue;
                }
                EXPECT_NEAR(roundedAsShown(ours[i], 1), values[i], 1e-9)
                    << c.name << " circuit " << circuit << " value " << i;
            }
        }
    }
}

}  // namespace
