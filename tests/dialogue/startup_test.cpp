// The opening of the dialogue: banner, formats, frequency, the choice, and the termination
// entry of a synthesis, on the screen and in the transcript, with each prompt's resume point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "dialogue/dialogue.h"
#include "dialogue/dialogue_run.h"
#include "support/texts.h"

namespace mivok::testing {
namespace {

TEST(StartUp, TranscriptUpToTheLoadPrompt) {
    DialogueRun r({"5,6", "2.5", "", "50,0"});
    EXPECT_EQ(r.run(), 0);
    // The end of input at the load prompt ends the run as "quit" does.
    EXPECT_EQ(r.recorder.transcript, support::banner + support::formatHeading +
                                         support::formatTable +
                                         "     Format of input, load = 5,6\n"
                                         "Frequency/GHz (required with Cp, Ls) = 2.5\n"
                                         "     Transformer synthesis for given impedance (RET)\n"
                                         "     or analysis of a given transformer (1) ?       = \n"
                                         "Desired transformer input (R/Ohm   ,X/Ohm   ) = 50,0\n"
                                         "   Given transformer load (G/mS    ,B/mS    ) = \n"
                                         "Stop - Program terminated.\n");
    const auto& s = r.state;
    EXPECT_EQ(s.terminations.inputFormat, 5);
    EXPECT_EQ(s.terminations.loadFormat, 6);
    EXPECT_EQ(s.frequency.frequencyGHz, 2.5f);
    EXPECT_EQ(s.dialogue.synthCircuit, 10);
    // The input was converted before the load was asked for.
    EXPECT_EQ(s.dialogue.inputImmittance.R, 50.0f);
    EXPECT_EQ(s.dialogue.inputImmittance.G, 0.02f);
}

TEST(StartUp, TerminationPromptsOnTheScreen) {
    // The text in columns 1 to 25, "(" in column 27, the labels in 28 to 35 and 37 to 44, the
    // answer from column 49 (0-based: 26, 27..34, 36..43, 48).
    struct Case {
        int line;
        const char* formats;
        const char* input;
        const char* load;
    };
    const Case cases[] = {
        {__LINE__, "5,6", "Desired transformer input (R/Ohm   ,X/Ohm   ) = 50,25",
         "   Given transformer load (G/mS    ,B/mS    ) = 7"},
        {__LINE__, "1,8", "Desired transformer input (S11/dB  ,@S11/deg) = 50,25",
         "   Given transformer load (Rs/Ohm  ,Ls/nH   ) = 7"},
        // Formats outside 1..8 are accepted and have no labels of their own.
        {__LINE__, "0,9", "Desired transformer input (        ,        ) = 50,25",
         "   Given transformer load (        ,        ) = 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r({c.formats, "1", "", "50,25", "7"});
        r.run();
        // The wait after the load answer is the first synthesis prompt's; the screen at the
        // load prompt still shows both termination lines with their answers but the last.
        ASSERT_GE(r.recorder.screens.size(), 5u);
        const video::Screen& atLoad = r.recorder.screens[4];
        EXPECT_FALSE(atLoad.graphics());
        EXPECT_EQ(trimmedRow(atLoad, 18), c.input);
        EXPECT_EQ(atLoad.rowText(19).substr(0, 48), std::string(c.load).substr(0, 48));
        EXPECT_EQ(atLoad.charAt(26, 18), '(');
        EXPECT_EQ(atLoad.charAt(26, 19), '(');
        EXPECT_EQ(atLoad.cursorColumn(), 48);
        EXPECT_EQ(atLoad.cursorRow(), 19);
        EXPECT_EQ(r.count(c.load), 1) << r.recorder.transcript;
    }
}

TEST(StartUp, FormatAnswersFollowTheFieldRules) {
    struct Case {
        int line;
        const char* answer;
        model::int16 input, load;
    };
    const Case cases[] = {
        {__LINE__, "5,6", 5, 6},
        {__LINE__, "   5   6", 5, 6},  // 5 in column 4, 6 in column 8
        {__LINE__, "5", 5, 0},
        {__LINE__, "-3,12", -3, 12},  // not checked against 1..8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r({c.answer});
        r.run();
        EXPECT_EQ(r.state.terminations.inputFormat, c.input);
        EXPECT_EQ(r.state.terminations.loadFormat, c.load);
        EXPECT_EQ(r.after(Station::formatStep), Station::frequencyStep);
    }
}

TEST(StartUp, ChoiceRetMeansSynthesisAnyNumberAnalysis) {
    struct Case {
        int line;
        const char* answer;
        Station next;
    };
    const Case cases[] = {
        {__LINE__, "", Station::synthesisStart},
        {__LINE__, "1", Station::analysisStart},
        {__LINE__, "2", Station::analysisStart},
        {__LINE__, "-7", Station::analysisStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r({"5,5", "1", c.answer});
        r.run();
        EXPECT_EQ(r.after(Station::choiceStep), c.next) << stationList(r.stations);
        EXPECT_EQ(r.state.dialogue.menuAnswer, std::atoi(c.answer));
    }
}

TEST(StartUp, UnreadableAnswersResumeAsEachPromptSays) {
    struct Case {
        int line;
        std::vector<std::string> script;
        std::vector<Station> stations;  // from the banner until the run ends
    };
    using S = Station;
    const Case cases[] = {
        {__LINE__, {"x"}, {S::banner, S::formatStep, S::formatStep}},
        {__LINE__, {"5,x"}, {S::banner, S::formatStep, S::formatStep}},
        // No second frequency prompt: straight to the choice.
        {__LINE__, {"5,5", "1.5.2"}, {S::banner, S::formatStep, S::frequencyStep, S::choiceStep}},
        {__LINE__,
         {"5,5", "1", "a"},
         {S::banner, S::formatStep, S::frequencyStep, S::choiceStep, S::choiceStep}},
        {__LINE__,
         {"5,5", "1", "", "5o"},
         {S::banner, S::formatStep, S::frequencyStep, S::choiceStep, S::synthesisStart,
          S::inputStep, S::inputStep}},
        // The load again, not the input.
        {__LINE__,
         {"5,5", "1", "", "50", "1,2x"},
         {S::banner, S::formatStep, S::frequencyStep, S::choiceStep, S::synthesisStart,
          S::inputStep, S::loadStep, S::loadStep}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r(c.script);
        EXPECT_EQ(r.run(), 0);
        EXPECT_EQ(stationList(r.stations), stationList(c.stations));
        // Nothing but the prompt again: no error report.
        EXPECT_EQ(r.recorder.transcript.find("Error"), std::string::npos);
        EXPECT_EQ(r.lines().end()[-2], "Stop - Program terminated.");
    }
}

TEST(StartUp, UnreadableAnswersShowOnlyThePromptAgain) {
    DialogueRun r({"5,5", "1", "", "50,0", "x", "100,0"});
    r.run();
    const auto lines = r.lines();
    // After the load's rejected answer its prompt comes back on the next line.
    const std::vector<std::string> expected = {
        "Desired transformer input (R/Ohm   ,X/Ohm   ) = 50,0",
        "   Given transformer load (R/Ohm   ,X/Ohm   ) = x",
        "   Given transformer load (R/Ohm   ,X/Ohm   ) = 100,0",
    };
    const auto at = std::search(lines.begin(), lines.end(), expected.begin(), expected.end());
    EXPECT_NE(at, lines.end()) << r.recorder.transcript;
    EXPECT_EQ(r.state.terminations.loadValues[0], 100.0f);
    EXPECT_EQ(r.state.terminations.inputValues[0], 50.0f);
}

TEST(StartUp, FrequencyEntrySetsSolutionCountOnlyWhenRead) {
    struct Case {
        int line;
        const char* frequency;
        float frequencyGHz;
        model::int16 solutionCount;
    };
    const Case cases[] = {
        {__LINE__, "3", 3.0f, 0},
        {__LINE__, "", 0.0f, 0},      // RET reads as 0 and is taken
        {__LINE__, "3GHz", 1.5f, 2},  // unreadable: both kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r({"5,5", c.frequency});
        r.state.frequency.frequencyGHz = 1.5f;
        r.state.dialogue.solutionCount = 2;
        r.run(Station::formatStep);
        EXPECT_EQ(r.state.frequency.frequencyGHz, c.frequencyGHz);
        EXPECT_EQ(r.state.dialogue.solutionCount, c.solutionCount);
        EXPECT_EQ(r.count("Frequency/GHz (required with Cp, Ls) = " + std::string(c.frequency)), 1);
    }
}

TEST(StartUp, EndOfInputAtEveryStartUpPromptStops) {
    // Each script ends at a later prompt; every run ends with the stop line and status 0.
    const std::vector<std::string> answers = {"5,5", "1", "", "50,0"};
    for (std::size_t n = 0; n <= answers.size(); ++n) {
        SCOPED_TRACE(n);
        DialogueRun r(std::vector<std::string>(answers.begin(),
                                               answers.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_EQ(r.run(), 0);
        EXPECT_EQ(r.source.linesRead(), n);
        const auto lines = r.lines();
        EXPECT_EQ(lines.end()[-2], "Stop - Program terminated.");
        EXPECT_EQ(lines.back(), "");
    }
}

}  // namespace
}  // namespace mivok::testing
