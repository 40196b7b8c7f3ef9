// The synthesis stations: the walk through the circuits, where each answer of a result prompt
// leads, the prompts of circuits 21, 22 and 31, and the review prompt.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "dialogue/dialogue_run.h"

namespace mivok::testing {
namespace {

using S = Station;

// A value line beside a drawing: the text from column 25, where the values start. The columns
// before it hold the labels of the pictures.
std::string valueLine(const video::Screen& screen, int row) {
    const std::string text = trimmedRow(screen, row);
    EXPECT_EQ(screen.rowText(row).substr(22, 3), "   ") << "row " << row;
    return text.size() > 25 ? text.substr(25) : "";
}

TEST(SynthesisDialogue, RetAtEveryPromptWalksThroughTheCircuitsToTheReview) {
    DialogueRun r({"5,5", "1", "", "50,0", "100,0",  // start-up
                   "", "",                           // circuit 10
                   "50", "", "",                     // circuit 21
                   "", "", "",                       // circuit 22
                   "50", "", "",                     // circuit 31
                   "", ""});                         // circuit 32, then the review prompt
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(
        stationList(r.stations),
        stationList({S::banner, S::formatStep, S::frequencyStep, S::choiceStep, S::synthesisStart,
                     S::inputStep, S::loadStep, S::resumeSynthesis, S::circuit10, S::circuit21,
                     S::circuit22, S::circuit31, S::circuit32, S::review}));
    EXPECT_EQ(r.lines().end()[-3], "Review circuit # (10,21,22,31) = ");
    ASSERT_EQ(r.recorder.screens.size(), 19u);
    EXPECT_EQ(r.count("Preferred stub char. impedance [Ohm]= 50"), 1);
    EXPECT_EQ(r.count("Limits for Zo are 15...150 Ohm (RET)"), 1);
    EXPECT_EQ(r.count("or enter new Zomin,Zomax = "), 1);
    EXPECT_EQ(r.count("Preferred char. impedance of cascade line [Ohm]= 50"), 1);

    // What each result screen shows at its foot message. Rows beside a drawing are compared
    // from column 25, where the values start.
    struct Line {
        int line;
        std::size_t wait;
        int row;
        bool beside;
        const char* text;
    };
    const Line shown[] = {
        // Circuit 10: its values on rows 6 and 7, under the header.
        {__LINE__, 5, 3, false, "     Circuit 10         f= 1.000 GHz"},
        {__LINE__, 5, 6, true, "Zo= 70.7 Ohm"},
        {__LINE__, 5, 7, true, "bo= 90.0 deg"},
        {__LINE__, 5, 24, false, "     To continue hit RET"},
        // Circuit 21 with Zs = 50: the description after an empty line, the shorted-stub block
        // on rows 8 to 11, the open-stub block on rows 16 to 19.
        {__LINE__, 8, 3, false, "     Circuit 21         f= 1.000 GHz"},
        {__LINE__, 8, 4, false, ""},
        {__LINE__, 8, 5, false, "Load susceptance tuned out by stub"},
        {__LINE__, 8, 8, true, "Zo= 70.7 Ohm"},
        {__LINE__, 8, 10, true, "Zs= 50.0 Ohm"},
        {__LINE__, 8, 11, true, "bs= 90.0 deg"},
        {__LINE__, 8, 19, true, "bs=   .0 deg"},
        // Circuit 22 with the default limits, starting from circuit 21's 90 degrees.
        {__LINE__, 11, 5, false, "Line length bo minimized by stub"},
        {__LINE__, 11, 8, true, "Zo=105.7 Ohm"},
        {__LINE__, 11, 9, true, "bo= 32.5 deg"},
        // Circuit 31 with Zo = 50: the smaller length, then the larger on the screen of 32.
        {__LINE__, 14, 5, false, "Line bo transforms real load comp. -> G1"},
        {__LINE__, 14, 9, true, "bo= 54.7 deg"},
        {__LINE__, 14, 24, false, "Solution for smaller bo. RET to contin."},
        {__LINE__, 16, 3, false, "     Circuit 32         f= 1.000 GHz"},
        {__LINE__, 16, 9, true, "bo=125.3 deg"},
        {__LINE__, 16, 24, false, "Solution for larger bo. RET to contin."},
        // The menu after the larger-bo screen.
        {__LINE__, 17, 2, false, "     review synthesis (3)"},
    };
    for (const Line& l : shown) {
        SCOPED_TRACE(l.line);
        const video::Screen& screen = r.recorder.screens[l.wait];
        EXPECT_EQ(l.beside ? valueLine(screen, l.row) : trimmedRow(screen, l.row), l.text);
    }
}

// Terminations 50 + j0 into 100 + j0; the script of each start station reaches its menu.
struct DispatchCase {
    int line;
    Station start;
    std::vector<std::string> script;
    Station shown;  // the screen whose menu is answered
    Station next;
};

TEST(SynthesisDialogue, EachMenuAnswerLeadsWhereTheOrderOfCircuitsSays) {
    const DispatchCase cases[] = {
        {__LINE__, S::circuit10, {"", ""}, S::circuit10, S::circuit21},
        {__LINE__, S::circuit10, {"", "1"}, S::circuit10, S::inputStep},
        {__LINE__, S::circuit10, {"", "2"}, S::circuit10, S::analysisStart},
        {__LINE__, S::circuit10, {"", "3"}, S::circuit10, S::circuit10},
        {__LINE__, S::circuit10, {"", "4"}, S::circuit10, S::formatStep},
        {__LINE__, S::circuit10, {"", "5"}, S::circuit10, S::stop},
        {__LINE__, S::circuit10, {"", "7"}, S::circuit10, S::circuit21},
        {__LINE__, S::circuit10, {"", "-1"}, S::circuit10, S::circuit21},
        {__LINE__, S::circuit21, {"50", "", "3"}, S::circuit21, S::circuit10},
        {__LINE__, S::circuit21, {"50", "", ""}, S::circuit21, S::circuit22},
        {__LINE__, S::circuit21, {"50", "", "6"}, S::circuit21, S::circuit22},
        {__LINE__, S::circuit22, {"", "", ""}, S::circuit22, S::circuit31},
        {__LINE__, S::circuit22, {"", "", "1"}, S::circuit22, S::inputStep},
        {__LINE__, S::circuit31, {"50", "", ""}, S::circuit31, S::circuit32},
        {__LINE__, S::circuit31, {"50", "", "3"}, S::circuit31, S::circuit10},
        {__LINE__, S::circuit31, {"50", "", "", "", ""}, S::circuit32, S::review},
        {__LINE__, S::circuit31, {"50", "", "", "", "7"}, S::circuit32, S::review},
        {__LINE__, S::circuit31, {"50", "", "", "", "3"}, S::circuit32, S::review},
        {__LINE__, S::circuit31, {"50", "", "", "", "1"}, S::circuit32, S::inputStep},
        {__LINE__, S::circuit31, {"50", "", "", "", "2"}, S::circuit32, S::analysisStart},
        {__LINE__, S::circuit31, {"50", "", "", "", "4"}, S::circuit32, S::formatStep},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r(c.script);
        setResistiveTerminations(r.state, 50, 0, 100, 0);
        r.state.transformer.bo = 90;  // circuit 22 starts from circuit 21's length
        EXPECT_EQ(r.run(c.start), 0);
        EXPECT_EQ(r.after(c.shown), c.next) << stationList(r.stations);
    }
}

TEST(SynthesisDialogue, NewTerminationsOnCircuit22ComputeCircuit22Again) {
    DialogueRun r({"", "", "1", "20,0", "80,0", "", "", "5"});
    setResistiveTerminations(r.state, 50, 0, 100, 0);
    r.state.transformer.bo = 90;
    r.state.dialogue.synthCircuit = 22;
    r.run(S::circuit22);
    EXPECT_EQ(stationList(r.stations), stationList({S::circuit22, S::inputStep, S::loadStep,
                                                    S::resumeSynthesis, S::circuit22, S::stop}));
    // Its limits are asked again, and the header shows the new terminations.
    EXPECT_EQ(r.count("Limits for Zo are 15...150 Ohm (RET)"), 2);
    EXPECT_EQ(r.state.dialogue.loadImmittance.R, 80.0f);
    EXPECT_EQ(trimmedRow(r.recorder.screens[6], 0), "Input R/Ohm   =  20.0   X/Ohm   =    .0");
    EXPECT_EQ(trimmedRow(r.recorder.screens[6], 3), "     Circuit 22         f= 1.000 GHz");
}

TEST(SynthesisDialogue, ZoLimitsAnswerSetsTheLimitsOfCircuit22) {
    struct Case {
        int line;
        const char* answer;
        float Zomin, Zomax;
        const char* row8;  // the first value line of the screen
    };
    const Case cases[] = {
        {__LINE__, "", 15.0f, 150.0f, "Zo=105.7 Ohm"},
        {__LINE__, "20", 20.0f, 150.0f, "Zo=105.7 Ohm"},
        {__LINE__, ",120", 15.0f, 120.0f, "Zo=105.7 Ohm"},
        {__LINE__, "150,15", 150.0f, 15.0f, "No solution"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r({c.answer});
        setResistiveTerminations(r.state, 50, 0, 100, 0);
        r.state.transformer.bo = 90;
        r.run(S::circuit22);
        EXPECT_EQ(r.state.dialogue.Zomin, c.Zomin);
        EXPECT_EQ(r.state.dialogue.Zomax, c.Zomax);
        ASSERT_EQ(r.recorder.screens.size(), 2u);
        EXPECT_EQ(valueLine(r.recorder.screens[1], 8), c.row8);
    }
}

TEST(SynthesisDialogue, UnreadableImpedanceOfCircuit21Or31IsAskedAgain) {
    struct Case {
        int line;
        Station circuit;
        const char* prompt;
    };
    const Case cases[] = {
        {__LINE__, S::circuit21, "Preferred stub char. impedance [Ohm]="},
        {__LINE__, S::circuit31, "Preferred char. impedance of cascade line [Ohm]="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r({"fifty", "50"});
        setResistiveTerminations(r.state, 50, 0, 100, 0);
        r.run(c.circuit);
        EXPECT_EQ(stationList(r.stations), stationList({c.circuit, c.circuit}));
        EXPECT_EQ(r.count(std::string(c.prompt) + " fifty"), 1);
        EXPECT_EQ(r.count(std::string(c.prompt) + " 50"), 1);
        EXPECT_EQ(r.recorder.transcript.find("Error"), std::string::npos);
    }
}

TEST(SynthesisDialogue, StubImpedanceOfZeroIsUsedAndNeverShownAsANumberItIsNot) {
    // RET at the stub prompt: Zs = 0; the load 50 + j50 needs a stub, whose shorted length
    // cannot be formed with Zs = 0.
    DialogueRun r({"", ""});
    setResistiveTerminations(r.state, 50, 0, 50, 50);
    r.run(S::circuit21);
    EXPECT_EQ(r.state.dialogue.Zs, 0.0f);
    const video::Screen& atFoot = r.recorder.screens[1];
    EXPECT_EQ(valueLine(atFoot, 8), "Zo= 70.7 Ohm");
    EXPECT_EQ(valueLine(atFoot, 10), "Zs=   .0 Ohm");
    for (int row = 0; row < video::Screen::rows; ++row) {
        const std::string text = atFoot.rowText(row);
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    }
}

TEST(SynthesisDialogue, CircuitWithoutSolutionStillShowsItsScreen) {
    // Circuit 10 with equal resistances; then the analysis asks nothing about last parameters.
    DialogueRun r({"", "2"});
    setResistiveTerminations(r.state, 50, 0, 50, 30);
    r.run(S::circuit10);
    EXPECT_EQ(valueLine(r.recorder.screens[0], 6), "No solution");
    EXPECT_EQ(r.state.dialogue.solutionCount, 0);
    EXPECT_EQ(r.after(S::analysisStart), S::transformerChoice);
    EXPECT_EQ(r.recorder.transcript.find("Use last"), std::string::npos);
}

TEST(SynthesisDialogue, Circuit31WithoutSolutionLeavesOutItsDescriptionLine) {
    DialogueRun r({"100", "", "", "", ""});
    setResistiveTerminations(r.state, 50, 0, 100, 0);
    r.run(S::circuit31);
    const auto& screens = r.recorder.screens;
    ASSERT_EQ(screens.size(), 6u);  // prompt; 31 foot, menu; 32 foot, menu; review
    EXPECT_TRUE(screens[1].graphics());
    EXPECT_EQ(trimmedRow(screens[1], 3), "     Circuit 31         f= 1.000 GHz");
    EXPECT_EQ(trimmedRow(screens[1], 5), "");
    EXPECT_EQ(valueLine(screens[1], 8), "No solution");
    EXPECT_EQ(trimmedRow(screens[1], 24), "     To continue hit RET");
    EXPECT_EQ(trimmedRow(screens[2], 0), "     next circuit (RET)");
    // The larger-bo screen has its description and no solution either.
    EXPECT_EQ(trimmedRow(screens[3], 5), "Line bo transforms real load comp. -> G1");
    EXPECT_EQ(valueLine(screens[3], 8), "No solution");
}

TEST(SynthesisDialogue, ReviewAnswerChoosesTheCircuitByItsIndex) {
    struct Case {
        int line;
        const char* answer;
        Station next;
    };
    const Case cases[] = {
        {__LINE__, "11", S::circuit10},     {__LINE__, "19", S::circuit10},
        {__LINE__, "10", S::circuit10},     {__LINE__, "20", S::circuit21},
        {__LINE__, "21", S::circuit21},     {__LINE__, "25", S::circuit22},
        {__LINE__, "22", S::circuit22},     {__LINE__, "35", S::circuit31},
        {__LINE__, "32", S::circuit31},     {__LINE__, "40", S::analysisStart},
        {__LINE__, "50", S::analysisStart}, {__LINE__, "", S::analysisStart},
        {__LINE__, "9", S::analysisStart},  {__LINE__, "-12", S::analysisStart},
        {__LINE__, "x", S::review},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r({c.answer});
        setResistiveTerminations(r.state, 50, 0, 100, 0);
        r.state.dialogue.synthCircuit = 77;
        r.run(S::review);
        EXPECT_EQ(r.after(S::review), c.next) << stationList(r.stations);
        if (c.next == S::analysisStart) {
            // The number stays as typed.
            EXPECT_EQ(r.state.dialogue.synthCircuit, std::atoi(c.answer));
        }
    }
}

}  // namespace
}  // namespace mivok::testing
