// The frame of a synthesis result screen: the four header lines, the foot message on the bottom
// row and the synthesis menu for each message index.

#include <gtest/gtest.h>

#include "dialogue/dialogue_run.h"
#include "dialogue/result_frame.h"

namespace mivok::testing {
namespace {

using dialogue::askSynthesisNext;
using dialogue::showResultHeader;
using model::int16;

TEST(ResultFrame, HeaderShowsTheTerminationsAsTyped) {
    struct Case {
        int line;
        int16 inputFormat, loadFormat;
        float input[2], load[2], frequency;
        int16 circuit;
        const char* rows[4];
    };
    // clang-format off
    const Case cases[] = {
        //         formats input                load           f      circuit
        //         the four header rows
        {__LINE__, 5, 5,   {50, 0},             {100, 50},     1,     10,
         {"Input R/Ohm   =  50.0   X/Ohm   =    .0",
          "Load  R/Ohm   = 100.0   X/Ohm   =  50.0",
          "",
          "     Circuit 10         f= 1.000 GHz"}},
        {__LINE__, 1, 7,   {-6.0206f, 90},      {50, 3.1831f}, 2.45f, 32,
         {"Input S11/dB  =  -6.0   @S11/deg=  90.0",
          "Load  Rp/Ohm  =  50.0   Cp/pF   =   3.2",
          "",
          "     Circuit 32         f= 2.450 GHz"}},
        // Values too wide for their fields show as asterisks and the lines keep their width; a
        // format outside 1..8 has blank labels.
        {__LINE__, 5, 0,   {12345.6f, -0.04f},  {1e6f, 0.25f}, 0.9f,  -5,
         {"Input R/Ohm   =******   X/Ohm   =    .0",
          "Load          =******           =    .3",
          "",
          "     Circuit -5         f=  .900 GHz"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DialogueRun r({});
        auto& t = r.state.terminations;
        t.inputFormat = c.inputFormat;
        t.loadFormat = c.loadFormat;
        t.inputValues = {c.input[0], c.input[1]};
        t.loadValues = {c.load[0], c.load[1]};
        r.state.frequency.frequencyGHz = c.frequency;
        t.entered = {c.inputFormat, c.loadFormat, c.frequency};
        r.screen.setCursor(10, 3);  // the mode switch must put the header at the top left
        showResultHeader(r.console, r.screen, r.state, c.circuit);
        EXPECT_TRUE(r.screen.graphics());
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(trimmedRow(r.screen, row), c.rows[row]) << "row " << row;
        }
        EXPECT_EQ(trimmedRow(r.screen, 4), "");
        // 39 columns for the termination lines, 36 for the circuit line.
        EXPECT_EQ(r.screen.rowText(0).find_last_not_of(' '), 38u);
        EXPECT_EQ(r.screen.rowText(1).find_last_not_of(' '), 38u);
    }
}

TEST(ResultFrame, FootMessageOnTheBottomRowThenTheMenuOfItsIndex) {
    struct Case {
        int line;
        int16 index;
        const char* message;
        std::vector<std::string> menu;
    };
    // clang-format off
    const Case cases[] = {
        {__LINE__, 1, "     To continue hit RET               ",
         {"     next circuit (RET)",
          "     new terminations (1)",
          "     transformer analysis (2)",
          "     start fresh (4)",
          "     or quit (5) ? ="}},
        {__LINE__, 2, "Unique solution.  RET to continue      ",
         {"     new terminations (1)",
          "     transformer analysis (2)",
          "     start fresh (4)",
          "     or quit (5) ? ="}},
        {__LINE__, 3, "Solution for smaller bo. RET to contin.",
         {"     next circuit (RET)",
          "     new terminations (1)",
          "     transformer analysis (2)",
          "     start fresh (4)",
          "     or quit (5) ? ="}},
        {__LINE__, 4, "Solution for larger bo. RET to contin. ",
         {"     new terminations (1)",
          "     transformer analysis (2)",
          "     review synthesis (3)",
          "     start fresh (4)",
          "     or quit (5) ? ="}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The first answer only ends the viewing; the menu answer is the one returned.
        DialogueRun r({"9", "4"});
        showResultHeader(r.console, r.screen, r.state, 10);
        int16 answer = -1;
        EXPECT_EQ(askSynthesisNext(r.console, r.screen, c.index, answer),
                  console::ReadOutcome::accepted);
        EXPECT_EQ(answer, 4);
        ASSERT_EQ(r.recorder.screens.size(), 2u);

        const video::Screen& atMessage = r.recorder.screens[0];
        EXPECT_TRUE(atMessage.graphics());
        EXPECT_EQ(atMessage.rowText(24).substr(0, 39), c.message);
        EXPECT_EQ(atMessage.cursorRow(), 24);
        EXPECT_EQ(atMessage.cursorColumn(), 39);
        EXPECT_EQ(trimmedRow(atMessage, 23), "");

        const video::Screen& atMenu = r.recorder.screens[1];
        EXPECT_FALSE(atMenu.graphics());
        for (std::size_t row = 0; row < c.menu.size(); ++row) {
            EXPECT_EQ(trimmedRow(atMenu, static_cast<int>(row)), c.menu[row]) << "row " << row;
        }
        EXPECT_EQ(trimmedRow(atMenu, static_cast<int>(c.menu.size())), "");
        EXPECT_EQ(atMenu.cursorRow(), static_cast<int>(c.menu.size()) - 1);
        EXPECT_EQ(atMenu.cursorColumn(), 21);  // behind "or quit (5) ? = "
    }
}

TEST(ResultFrame, MessageIndexOutsideTheTableShowsTheFirstMessage) {
    EXPECT_EQ(dialogue::resultMessage(0), dialogue::resultMessage(1));
    EXPECT_EQ(dialogue::resultMessage(5), dialogue::resultMessage(1));
    EXPECT_EQ(dialogue::resultMessage(4).size(), 39u);
}

}  // namespace
}  // namespace mivok::testing
