// The analysis dialogue: the catalogue, the last parameters of a synthesis, the compute menu,
// the circuit screen with entry or echo, the termination prompts and the pause after the
// results.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "dialogue/dialogue_run.h"
#include "model/line.h"
#include "support/texts.h"

namespace mivok::testing {
namespace {

using S = Station;

TEST(AnalysisDialogue, WithoutSolutionTheCatalogueComesAtOnce) {
    DialogueRun r({"x", "10", "4", "50,90", "", "7"});
    r.state.frequency.frequencyGHz = 1;
    EXPECT_EQ(r.run(S::analysisStart), 0);
    EXPECT_EQ(stationList(r.stations),
              stationList({S::analysisStart, S::transformerChoice, S::catalogue, S::circuitNumber,
                           S::circuitNumber, S::computeStep, S::circuitScreen, S::parameterEntry,
                           S::terminationStep, S::terminationPrompt, S::results, S::continuePause,
                           S::finalMenu, S::stop}));
    EXPECT_EQ(r.recorder.transcript.find("Use last"), std::string::npos);
    ASSERT_EQ(r.recorder.screens.size(), 6u);
    const auto& screens = r.recorder.screens;

    // The prompt on the bottom row of the catalogue; a bad answer scrolls the screen and asks
    // again on the bottom row, without drawing the catalogue anew.
    EXPECT_TRUE(screens[0].graphics());
    EXPECT_EQ(trimmedRow(screens[0], 24), "Circuit # =");
    EXPECT_EQ(screens[0].cursorColumn(), 12);
    EXPECT_TRUE(screens[1].graphics());
    EXPECT_EQ(trimmedRow(screens[1], 23), "Circuit # = x");
    EXPECT_EQ(trimmedRow(screens[1], 24), "Circuit # =");

    // The compute menu on the cleared text screen.
    EXPECT_FALSE(screens[2].graphics());
    const char* menu[] = {"", "Compute: input impedance for given load (1)",
                          "         load from measured input impedance (2)",
                          "         source impedance seen by load for given generator (3)",
                          "         or set of S-parameters (4) ?"};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(trimmedRow(screens[2], row), menu[row]) << "row " << row;
    }

    // The circuit screen: header at the top, the first prompt on row 11 below the picture.
    EXPECT_TRUE(screens[3].graphics());
    EXPECT_EQ(trimmedRow(screens[3], 0), "Circuit 10");
    EXPECT_EQ(trimmedRow(screens[3], 1), "f= 1.000 GHz");
    EXPECT_EQ(trimmedRow(screens[3], 2), "");
    EXPECT_EQ(trimmedRow(screens[3], 11), "Zo/Ohm, bo/deg =");
    EXPECT_EQ(r.recorder.transcript.find("Zs/Ohm"), std::string::npos);

    // The S-parameters of the entered line prove that Zo and bo reached the computation.
    EXPECT_EQ(r.count("S21/dB=   .00     @S21/deg= -90.0"), 1) << r.recorder.transcript;

    // The pause on the bottom row of the graphics screen, then the final menu on text.
    EXPECT_TRUE(screens[4].graphics());
    EXPECT_EQ(trimmedRow(screens[4], 24), "     To continue hit RET");
    EXPECT_FALSE(screens[5].graphics());
    EXPECT_EQ(trimmedRow(screens[5], 0), "     different analysis/ same trf. (2)");
}

// The last solution of a synthesis: line 70.71 Ohm, 90 degrees; stub 50 Ohm, 100 degrees if
// shorted, 30 if open.
void setLastSolution(model::DesignState& state, model::int16 synthCircuit) {
    state.frequency.frequencyGHz = 1;
    state.dialogue.solutionCount = 1;
    state.dialogue.synthCircuit = synthCircuit;
    state.transformer.Zo = 70.71f;
    state.transformer.bo = 90;
    state.dialogue.Zs = 50;
    state.transformer.bsShorted = 100;
    state.transformer.bsOpen = 30;
}

TEST(AnalysisDialogue, LastParametersAskOnlyForTheStubKind) {
    struct Case {
        int line;
        model::int16 synthCircuit;
        std::vector<std::string> stubAnswers;
        model::int16 circuit;
        const char* stubEcho;  // row 12 of the circuit screen
        float bs;
    };
    const Case cases[] = {
        {__LINE__, 21, {""}, 20, "Zs= 50.0 Ohm     bs= 30.0 deg", 30},
        {__LINE__, 22, {"5"}, 25, "Zs= 50.0 Ohm     bs=100.0 deg", 100},
        {__LINE__, 21, {"3", "x", "-5", "5"}, 25, "Zs= 50.0 Ohm     bs=100.0 deg", 100},
        {__LINE__, 32, {""}, 30, "Zs= 50.0 Ohm     bs= 30.0 deg", 30},
        {__LINE__, 31, {"5"}, 35, "Zs= 50.0 Ohm     bs=100.0 deg", 100},
        // A line alone: no stub question, no stub line.
        {__LINE__, 10, {}, 10, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> script = {""};
        script.insert(script.end(), c.stubAnswers.begin(), c.stubAnswers.end());
        script.insert(script.end(), {"4", "", "7"});
        DialogueRun r(script);
        setLastSolution(r.state, c.synthCircuit);
        EXPECT_EQ(r.run(S::analysisStart), 0);
        const auto& d = r.state.dialogue;
        EXPECT_EQ(d.analysisCircuit, c.circuit);
        EXPECT_EQ(std::count(r.stations.begin(), r.stations.end(), S::stubQuestion),
                  static_cast<long>(c.stubAnswers.size()));
        EXPECT_EQ(std::count(r.stations.begin(), r.stations.end(), S::catalogue), 0);
        EXPECT_EQ(std::count(r.stations.begin(), r.stations.end(), S::parameterEntry), 0);
        const video::Screen& atPause = r.recorder.screens[r.recorder.screens.size() - 2];
        EXPECT_EQ(trimmedRow(atPause, 0), "Circuit " + std::to_string(c.circuit));
        EXPECT_EQ(trimmedRow(atPause, 11), "Zo= 70.7 Ohm     bo= 90.0 deg");
        EXPECT_EQ(trimmedRow(atPause, 12), c.stubEcho);
        if (c.circuit != 10) {
            EXPECT_EQ(d.bsInUse, c.bs);
            EXPECT_EQ(d.stubB, model::stubSusceptance(50.0f, c.bs, d.stubKind));
        }
    }
}

TEST(AnalysisDialogue, ComputeMenuRepeatsForRetAndUnreadableAnswers) {
    struct Case {
        int line;
        std::vector<std::string> answers;
        model::int16 mode;
    };
    const Case cases[] = {
        {__LINE__, {"", "x", "7"}, 7},  // 7 means the S-parameters
        {__LINE__, {"-1"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> script = {"10"};
        script.insert(script.end(), c.answers.begin(), c.answers.end());
        script.insert(script.end(), {"50,90", "", "7"});
        DialogueRun r(script);
        r.run(S::analysisStart);
        EXPECT_EQ(r.state.dialogue.analysisMode, c.mode);
        EXPECT_EQ(r.count("Compute: input impedance for given load (1)"),
                  static_cast<long>(c.answers.size()));
        EXPECT_EQ(r.count("     S-Parameters (ref. to 50 Ohm)"), 1);
        EXPECT_EQ(r.after(S::parameterEntry), S::terminationStep);
        EXPECT_EQ(r.after(S::terminationPrompt), S::results);
    }
}

TEST(AnalysisDialogue, AnswerTwoShowsTheCatalogueButEchoesTheLastParameters) {
    DialogueRun r({"?", "2", "25", "4", "", "7"});
    setLastSolution(r.state, 21);
    r.run(S::analysisStart);
    EXPECT_EQ(r.count("Use last transformer parameters (RET) or enter new (1)  ? ?"), 1);
    EXPECT_EQ(r.after(S::analysisStart), S::analysisStart);
    EXPECT_EQ(r.after(S::transformerChoice), S::catalogue);
    EXPECT_EQ(r.after(S::circuitScreen), S::echo);
    EXPECT_EQ(r.state.dialogue.analysisCircuit, 25);
    const video::Screen& atPause = r.recorder.screens[r.recorder.screens.size() - 2];
    EXPECT_EQ(trimmedRow(atPause, 12), "Zs= 50.0 Ohm     bs=100.0 deg");
}

TEST(AnalysisDialogue, EnteredStubLengthIsKeptForItsKind) {
    struct Case {
        int line;
        const char* circuit;
        float bsOpen, bsShorted;
        model::int16 kindOfComputation;  // the stub the susceptance is formed for
    };
    const Case cases[] = {
        {__LINE__, "20", 45, 22, 0},
        {__LINE__, "25", 11, 45, 5},
        {__LINE__, "24", 45, 22, 4},  // outside the catalogue: 0 to 4 store as open
        {__LINE__, "27", 11, 45, 7},
        // A negative number names neither kind: the length is stored nowhere and the stub is
        // computed as a shorted one.
        {__LINE__, "-25", 11, 22, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r({c.circuit, "4", "sixty", "60,30", "x", "50,45", "", "7"});
        r.state.transformer.bsOpen = 11;
        r.state.transformer.bsShorted = 22;
        r.run(S::analysisStart);
        const auto& d = r.state.dialogue;
        EXPECT_EQ(r.count("Zo/Ohm, bo/deg = sixty"), 1);  // asked again
        EXPECT_EQ(r.count("Zo/Ohm, bo/deg = 60,30"), 1);
        EXPECT_EQ(r.count("Zs/Ohm, bs/deg = x"), 1);  // asked again: only the stub prompt
        EXPECT_EQ(r.count("Zs/Ohm, bs/deg = 50,45"), 1);
        EXPECT_EQ(r.state.transformer.Zo, 60.0f);
        EXPECT_EQ(r.state.transformer.bo, 30.0f);
        EXPECT_EQ(d.Zs, 50.0f);
        EXPECT_EQ(d.bsInUse, 45.0f);
        EXPECT_EQ(r.state.transformer.bsOpen, c.bsOpen);
        EXPECT_EQ(r.state.transformer.bsShorted, c.bsShorted);
        EXPECT_EQ(d.stubB, model::stubSusceptance(50.0f, 45.0f, c.kindOfComputation));
        EXPECT_EQ(r.after(S::results), S::continuePause);
    }
}

TEST(AnalysisDialogue, TerminationPromptNamesTheQuantitiesOfItsMode) {
    struct Case {
        int line;
        std::vector<std::string> modeAnswers;
        const char* prompt;
    };
    const Case cases[] = {
        {__LINE__, {"1"}, "Load  (R/Ohm   ,X/Ohm   ) = "},
        {__LINE__, {"2"}, "Inp. (S11/dB  ,@S11/deg) = "},
        {__LINE__, {"3", "3"}, "Gen. (Z/Ohm   ,@Z/deg  ) = "},
        {__LINE__, {"3", "12"}, "Gen. (        ,        ) = "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> script = {"10"};
        script.insert(script.end(), c.modeAnswers.begin(), c.modeAnswers.end());
        script.insert(script.end(), {"50,45", "x", "100,0", "", "7"});
        DialogueRun r(script);
        r.state.terminations.inputFormat = 1;
        r.state.terminations.loadFormat = 5;
        r.run(S::analysisStart);
        // One empty line, the prompt, and after a bad answer the prompt alone again.
        const std::string prompt = c.prompt;
        const video::Screen& again = r.recorder.screens[c.modeAnswers.size() + 3];
        EXPECT_EQ(trimmedRow(again, 11), "Zo/Ohm, bo/deg = 50,45");
        EXPECT_EQ(trimmedRow(again, 12), "");
        EXPECT_EQ(again.rowText(13).substr(0, prompt.size() + 1), prompt + "x");
        EXPECT_EQ(again.rowText(14).substr(0, prompt.size() + 1), prompt + " ");
        EXPECT_EQ(again.cursorRow(), 14);
        EXPECT_EQ(again.cursorColumn(), static_cast<int>(prompt.size()));
        EXPECT_EQ(r.after(S::terminationPrompt), S::terminationPrompt);
    }
}

TEST(AnalysisDialogue, GeneratorFormatIsAskedAfterTheTableOfFormats) {
    DialogueRun r({"10", "3", "7", "50,45", "100,5", "", "7"});
    r.state.frequency.frequencyGHz = 1;
    r.run(S::analysisStart);
    EXPECT_EQ(r.state.dialogue.generatorFormat, 7);
    const auto lines = r.lines();
    std::vector<std::string> expected = {"         or set of S-parameters (4) ? 3"};
    expected.insert(expected.end(), std::begin(support::formatTableRows),
                    std::end(support::formatTableRows));
    expected.emplace_back("     Format of generator source impedance = 7");
    EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()),
              lines.end())
        << r.recorder.transcript;
    EXPECT_EQ(r.count("Gen. (Rp/Ohm  ,Cp/pF   ) = 100,5"), 1);
}

TEST(AnalysisDialogue, TerminationsThatCannotBeFormedShowNoNumberAndTheDialogueGoesOn) {
    // RET at the termination prompt: a short circuit, at a quarter-wave line of 50 Ohm.
    struct Case {
        int line;
        std::vector<std::string> script;
        const char* result;
    };
    const Case cases[] = {
        {__LINE__, {"10", "1", "50,90", "", "", "7"}, "Input R/Ohm   =******  X/Ohm   =******"},
        {__LINE__, {"10", "2", "50,90", "", "", "7"}, "Load R/Ohm   =******  X/Ohm   =******"},
        {__LINE__,
         {"10", "3", "5", "50,90", "", "", "7"},
         "Source R/Ohm   =******  X/Ohm   =******"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r(c.script);
        r.state.terminations.inputFormat = 5;
        r.state.terminations.loadFormat = 5;
        EXPECT_EQ(r.run(S::analysisStart), 0);
        EXPECT_EQ(r.count(c.result), 1) << r.recorder.transcript;
        EXPECT_EQ(r.after(S::results), S::continuePause);
        EXPECT_EQ(r.lines().end()[-2], "Stop - Program terminated.");
    }
}

}  // namespace
}  // namespace mivok::testing
