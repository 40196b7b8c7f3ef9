// The final analysis menu, the continuation of a synthesis, the reads that have no resume
// point, and the end of input at them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/dialogue_run.h"

namespace mivok::testing {
namespace {

using S = Station;
using model::int16;

TEST(FinalMenu, ListsItsLinesByModeAndSynthesis) {
    struct Case {
        int line;
        int16 analysisMode, solutionCount, synthCircuit;
        std::vector<std::string> rows;
    };
    const std::string second = "     different analysis/ same trf. (2)";
    const std::vector<std::string> tail = {"     analyze new trf. (4)",
                                           "     start trf. synthesis (5)", "     start fresh (6)",
                                           "     or quit (7) ? ="};
    const auto menu = [&](std::vector<std::string> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const Case cases[] = {
        {__LINE__, 1, 0, 0, menu({"     new termination (1)", second})},
        {__LINE__, 3, 0, 21, menu({"     new termination (1)", second})},
        {__LINE__, 4, 1, 21, menu({second, "     continue synthesis (3)"})},
        {__LINE__, 2, 2, 31,
         menu({"     new termination (1)", second, "     continue synthesis (3)"})},
        {__LINE__, 5, 2, 32, menu({second, "     review synthesis (3)"})},
        // Mode -1 computes the S-parameters but is below 4; a review number above 32 lists no
        // third line.
        {__LINE__, -1, 1, 40, menu({"     new termination (1)", second})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r({"7"});
        auto& d = r.state.dialogue;
        d.analysisMode = c.analysisMode;
        d.solutionCount = c.solutionCount;
        d.synthCircuit = c.synthCircuit;
        EXPECT_EQ(r.run(S::finalMenu), 0);
        const video::Screen& atMenu = r.recorder.screens.at(0);
        for (std::size_t row = 0; row < c.rows.size(); ++row) {
            EXPECT_EQ(trimmedRow(atMenu, static_cast<int>(row)), c.rows[row]) << "row " << row;
        }
        EXPECT_EQ(trimmedRow(atMenu, static_cast<int>(c.rows.size())), "");
        EXPECT_EQ(atMenu.cursorColumn(), 21);  // behind "or quit (7) ? = "
        EXPECT_EQ(r.lines().end()[-2], "Stop - Program terminated.");
    }
}

TEST(FinalMenu, EachAnswerLeadsOnAndSetsNewParameters) {
    struct Case {
        int line;
        const char* answer;
        int16 synthCircuit, solutionCount;
        Station next, thereafter;  // thereafter: the station after `next`, end if not checked
        int16 newParameters;       // 5 was set before: unchanged
    };
    const Case cases[] = {
        {__LINE__, "1", 21, 1, S::circuitScreen, S::echo, 0},
        {__LINE__, "2", 21, 1, S::computeStep, S::end, 0},
        // With no synthesis since the start, RET and 3 stop the program.
        {__LINE__, "", 0, 0, S::continueSynthesis, S::stop, 0},
        {__LINE__, "3", 0, 0, S::continueSynthesis, S::stop, 5},
        {__LINE__, "3", 21, 1, S::continueSynthesis, S::circuit22, 5},
        {__LINE__, "3", 32, 2, S::review, S::end, 5},
        // RET continues after circuit 21 even when it had no solution and line 3 was not shown.
        {__LINE__, "", 21, 0, S::continueSynthesis, S::circuit22, 0},
        {__LINE__, "", 10, 1, S::continueSynthesis, S::circuit21, 0},
        {__LINE__, "", 22, 1, S::continueSynthesis, S::circuit31, 0},
        {__LINE__, "", 31, 2, S::continueSynthesis, S::circuit32, 0},
        {__LINE__, "", 32, 2, S::continueSynthesis, S::circuit32, 0},
        {__LINE__, "-3", 21, 1, S::continueSynthesis, S::circuit22, 0},
        {__LINE__, "4", 21, 1, S::transformerChoice, S::catalogue, 1},
        {__LINE__, "5", 21, 1, S::synthesisStart, S::inputStep, 1},
        {__LINE__, "6", 21, 1, S::formatStep, S::end, 1},
        {__LINE__, "7", 21, 1, S::stop, S::end, 1},
        {__LINE__, "9", 21, 1, S::continueSynthesis, S::circuit22, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r({c.answer});
        setResistiveTerminations(r.state, 50, 0, 100, 0);
        auto& d = r.state.dialogue;
        d.synthCircuit = c.synthCircuit;
        d.solutionCount = c.solutionCount;
        d.newParameters = 5;
        d.analysisCircuit = 10;
        d.analysisMode = 4;
        EXPECT_EQ(r.run(S::finalMenu), 0);
        EXPECT_EQ(r.after(S::finalMenu), c.next) << stationList(r.stations);
        if (c.thereafter != S::end) {
            EXPECT_EQ(r.after(c.next), c.thereafter) << stationList(r.stations);
        }
        EXPECT_EQ(d.newParameters, c.newParameters);
    }
}

TEST(FinalMenu, NewTerminationAfterSParametersComputesThemAgain) {
    // "new termination (1)" is not listed after the S-parameters, yet it redraws the circuit
    // screen and computes them again without asking for a termination.
    DialogueRun r({"10", "4", "50,90", "", "1", "", "7"});
    r.run(S::analysisStart);
    EXPECT_EQ(r.count("     S-Parameters (ref. to 50 Ohm)"), 2);
    EXPECT_EQ(r.count("     new termination (1)"), 0);
    EXPECT_EQ(r.count("Zo= 50.0 Ohm     bo= 90.0 deg"), 1);  // the echo of the second screen
}

// The six reads without a resume point; each script reaches its read, whose answer is then
// appended.
struct NoResumeCase {
    int line;
    Station start;
    std::vector<std::string> script;
    Station reading;  // the station of the read
    int code;
};

TEST(ReadsWithoutResumePoint, BadAnswerPrintsTheReportAndEnds) {
    const NoResumeCase cases[] = {
        {__LINE__, S::circuit22, {}, S::circuit22, 1236},
        {__LINE__, S::computeStep, {"3"}, S::generatorFormat, 1274},
        {__LINE__, S::circuit10, {}, S::circuit10, 1274},    // the foot message
        {__LINE__, S::circuit10, {""}, S::circuit10, 1274},  // the synthesis menu
        {__LINE__, S::computeStep, {"4", "50,90"}, S::continuePause, 1274},
        {__LINE__, S::computeStep, {"4", "50,90", ""}, S::finalMenu, 1274},
    };
    for (const NoResumeCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> script = c.script;
        script.push_back("x");
        script.push_back("never read");
        DialogueRun r(script);
        setResistiveTerminations(r.state, 50, 0, 100, 0);
        r.state.dialogue.analysisCircuit = 10;
        r.state.dialogue.newParameters = 1;
        EXPECT_EQ(r.run(c.start), 0);
        EXPECT_EQ(r.stations.back(), c.reading) << stationList(r.stations);
        EXPECT_EQ(r.source.linesRead(), c.script.size() + 1);
        const auto lines = r.lines();
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines.end()[-5].back(), 'x');
        EXPECT_EQ(lines.end()[-4], "");
        EXPECT_EQ(lines.end()[-3], "? Error: Data format error in file USER");
        EXPECT_EQ(lines.end()[-2], "  Error Code " + std::to_string(c.code) + ", Status  000E");
        EXPECT_EQ(lines.end()[-1], "");
        EXPECT_EQ(r.recorder.transcript.find("Stop - Program terminated."), std::string::npos);
    }
}

TEST(ReadsWithoutResumePoint, EndOfInputThereEndsAsQuit) {
    const NoResumeCase cases[] = {
        {__LINE__, S::circuit22, {}, S::circuit22, 0},
        {__LINE__, S::computeStep, {"3"}, S::generatorFormat, 0},
        {__LINE__, S::circuit10, {}, S::circuit10, 0},
        {__LINE__, S::circuit10, {""}, S::circuit10, 0},
        {__LINE__, S::computeStep, {"4", "50,90"}, S::continuePause, 0},
        {__LINE__, S::computeStep, {"4", "50,90", ""}, S::finalMenu, 0},
    };
    for (const NoResumeCase& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r(c.script);
        setResistiveTerminations(r.state, 50, 0, 100, 0);
        r.state.dialogue.analysisCircuit = 10;
        r.state.dialogue.newParameters = 1;
        EXPECT_EQ(r.run(c.start), 0);
        EXPECT_EQ(r.stations.back(), c.reading) << stationList(r.stations);
        const auto lines = r.lines();
        EXPECT_EQ(lines.end()[-2], "Stop - Program terminated.");
        EXPECT_EQ(r.recorder.transcript.find("Error"), std::string::npos);
    }
}

}  // namespace
}  // namespace mivok::testing
