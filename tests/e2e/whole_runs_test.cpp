// Whole runs of the built program behind pipes: the typed lines go to its standard input, and
// its standard output is the teletype stream (every record's characters, "\n" for each line
// advance, after each read the answer as typed and "\n"). The expected streams are written from
// the program's texts and layouts and checked by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/texts.h"

#ifndef MIVOK_EXE
#error "MIVOK_EXE names the program under test"
#endif

namespace mivok {
namespace {

using support::banner;
using support::formatTable;

// Runs the program with `lines` as its input, each ended by "\n" (see support::runProcess).
// With `readOutput` false nobody reads its output: the reading end is closed at once.
support::ProcessRun runProgram(const std::vector<std::string>& lines, bool readOutput = true) {
    std::string input;
    for (const std::string& line : lines) {
        input += line;
        input += '\n';
    }
    return support::runProcess(MIVOK_EXE, {}, input, readOutput);
}

std::string formatStep(const std::string& formats, const std::string& frequency,
                       const std::string& choice) {
    return support::formatHeading + formatTable + "     Format of input, load = " + formats + "\n" +
           "Frequency/GHz (required with Cp, Ls) = " + frequency + "\n" +
           "     Transformer synthesis for given impedance (RET)\n"
           "     or analysis of a given transformer (1) ?       = " +
           choice + "\n";
}

const std::string nextCircuitMenu =
    "     next circuit (RET)\n"
    "     new terminations (1)\n"
    "     transformer analysis (2)\n"
    "     start fresh (4)\n"
    "     or quit (5) ? = ";

const std::string largerBoMenu =
    "     new terminations (1)\n"
    "     transformer analysis (2)\n"
    "     review synthesis (3)\n"
    "     start fresh (4)\n"
    "     or quit (5) ? = ";

const std::string computeMenu =
    " \n"
    "Compute: input impedance for given load (1)\n"
    "         load from measured input impedance (2)\n"
    "         source impedance seen by load for given generator (3)\n"
    "         or set of S-parameters (4) ? ";

const std::string toContinue = "     To continue hit RET               \n";
const std::string stopLine = "Stop - Program terminated.\n";

// Zo, bo, Zs and bs beside a synthesis drawing, from column 25.
std::string valueBlock(const char* Zo, const char* bo, const char* Zs, const char* bs) {
    const std::string at(25, ' ');
    return at + "Zo=" + Zo + " Ohm\n" + at + "bo=" + bo + " deg\n" + at + "Zs=" + Zs + " Ohm\n" +
           at + "bs=" + bs + " deg\n";
}

const std::string header50To100 =
    "Input R/Ohm   =  50.0   X/Ohm   =    .0\n"
    "Load  R/Ohm   = 100.0   X/Ohm   =    .0\n"
    "\n";

std::string circuit32Screen() {
    return header50To100 + "     Circuit 32         f= 1.000 GHz\n" + " \n" +
           "Line bo transforms real load comp. -> G1\n" +
           valueBlock(" 50.0", "125.3", " 50.0", "125.3") +
           valueBlock(" 50.0", "125.3", " 50.0", " 35.3") +
           "Solution for larger bo. RET to contin. ";
}

TEST(WholeRuns, SynthesisThroughEveryCircuitIntoTheAnalysisAndBack) {
    const support::ProcessRun run = runProgram({
        "5,5", "1", "",  "50,0",  "100,0",  // start-up: synthesis of 50 Ohm from 100 Ohm
        "",    "",                          // circuit 10
        "50",  "",  "",                     // circuit 21 with a 50 Ohm stub
        "",    "",  "",                     // circuit 22 with the default limits
        "50",  "",  "",                     // circuit 31 with a 50 Ohm line
        "",    "2",                         // circuit 32, then the analysis
        "",    "5", "1", "100,0", "",       // its solution with a shorted stub, for 100 Ohm
        "",                                 // the final menu: continue the synthesis
        "",    "5",                         // circuit 32 again, then quit
    });
    const std::string expected =
        banner + formatStep("5,5", "1", "") +
        "Desired transformer input (R/Ohm   ,X/Ohm   ) = 50,0\n"
        "   Given transformer load (R/Ohm   ,X/Ohm   ) = 100,0\n" +
        // Circuit 10: the quarter-wave line.
        header50To100 + "     Circuit 10         f= 1.000 GHz\n" +
        "                         Zo= 70.7 Ohm\n"
        "                         bo= 90.0 deg\n" +
        toContinue + nextCircuitMenu + "\n" +
        // Circuit 21: the load has no susceptance to tune out.
        "Preferred stub char. impedance [Ohm]= 50\n" + header50To100 +
        "     Circuit 21         f= 1.000 GHz\n" + " \n" + "Load susceptance tuned out by stub\n" +
        valueBlock(" 70.7", " 90.0", " 50.0", " 90.0") +
        valueBlock(" 70.7", " 90.0", " 50.0", "   .0") + toContinue + nextCircuitMenu + "\n" +
        // Circuit 22: the shortest line within 15 to 150 Ohm.
        "Limits for Zo are 15...150 Ohm (RET)\n" + "or enter new Zomin,Zomax = \n" + header50To100 +
        "     Circuit 22         f= 1.000 GHz\n" + " \n" + "Line length bo minimized by stub\n" +
        valueBlock("105.7", " 32.5", " 50.0", "110.4") +
        valueBlock("105.7", " 32.5", " 50.0", " 20.4") + toContinue + nextCircuitMenu + "\n" +
        // Circuit 31: the smaller of its two lengths.
        "Preferred char. impedance of cascade line [Ohm]= 50\n" + header50To100 +
        "     Circuit 31         f= 1.000 GHz\n" + " \n" +
        "Line bo transforms real load comp. -> G1\n" +
        valueBlock(" 50.0", " 54.7", " 50.0", " 54.7") +
        valueBlock(" 50.0", " 54.7", " 50.0", "144.7") +
        "Solution for smaller bo. RET to contin.\n" + nextCircuitMenu + "\n" +
        // Circuit 32: the larger length; then the analysis of this solution.
        circuit32Screen() + "\n" + largerBoMenu + "2\n" +
        "Use last transformer parameters (RET) or enter new (1)  ? \n"
        "Utilize open (RET) or shorted (5) stub ? 5\n" +
        computeMenu + "1\n" +
        "Circuit 35\n"
        "f= 1.000 GHz\n"
        "\n"
        "Zo= 50.0 Ohm     bo=125.3 deg\n"
        "Zs= 50.0 Ohm     bs=125.3 deg\n"
        " \n"
        "Load  (R/Ohm   ,X/Ohm   ) = 100,0\n"
        "\n"
        // The transformer designed for 50 Ohm from 100 Ohm gives 50 Ohm.
        "Input R/Ohm   =  50.0  X/Ohm   =    .0\n"
        "     To continue hit RET \n"
        "     new termination (1)\n"
        "     different analysis/ same trf. (2)\n"
        "     review synthesis (3)\n"
        "     analyze new trf. (4)\n"
        "     start trf. synthesis (5)\n"
        "     start fresh (6)\n"
        "     or quit (7) ? = \n" +
        // Continued: the larger-bo screen of circuit 31 as before the analysis.
        circuit32Screen() + "\n" + largerBoMenu + "5\n" + stopLine;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(WholeRuns, AnalysisWithoutSynthesis) {
    const support::ProcessRun run = runProgram({
        "5,5", "2",  "1",                               // start-up: analysis at 2 GHz
        "25",  "1",  "50,45",  "50,45",    "50,0", "",  // circuit 25: the input for a 50 Ohm load
        "2",   "2",  "100,50", "",                      // the same transformer: the load from it
        "2",   "3",  "5",      "50,0",     "",          // the source seen from a 50 Ohm generator
        "4",   "10", "4",      "70.71,90", "",          // a new transformer: a line's S-parameters
        "",                                             // RET with no synthesis: the stop
    });
    const std::string circuit25 =
        "Circuit 25\n"
        "f= 2.000 GHz\n"
        "\n";
    const std::string echo25 =
        "Zo= 50.0 Ohm     bo= 45.0 deg\n"
        "Zs= 50.0 Ohm     bs= 45.0 deg\n"
        " \n";
    const std::string menuAfterTermination =
        "     To continue hit RET \n"
        "     new termination (1)\n"
        "     different analysis/ same trf. (2)\n"
        "     analyze new trf. (4)\n"
        "     start trf. synthesis (5)\n"
        "     start fresh (6)\n"
        "     or quit (7) ? = ";
    const std::string expected =
        banner + formatStep("5,5", "2", "1") + "Circuit # = 25\n" + computeMenu + "1\n" +
        circuit25 +
        "Zo/Ohm, bo/deg = 50,45\n"
        "Zs/Ohm, bs/deg = 50,45\n"
        " \n"
        "Load  (R/Ohm   ,X/Ohm   ) = 50,0\n"
        "\n"
        "Input R/Ohm   = 100.0  X/Ohm   =  50.0\n" +
        menuAfterTermination + "2\n" + computeMenu + "2\n" + circuit25 + echo25 +
        "Inp. (R/Ohm   ,X/Ohm   ) = 100,50\n"
        "\n"
        "Load R/Ohm   =  50.0  X/Ohm   =    .0\n" +
        menuAfterTermination + "2\n" + computeMenu + "3\n" + formatTable +
        "     Format of generator source impedance = 5\n" + circuit25 + echo25 +
        "Gen. (R/Ohm   ,X/Ohm   ) = 50,0\n"
        "\n"
        "Source R/Ohm   =  25.0  X/Ohm   =  25.0\n" +
        menuAfterTermination + "4\n" + "Circuit # = 10\n" + computeMenu + "4\n" +
        "Circuit 10\n"
        "f= 2.000 GHz\n"
        "\n"
        "Zo/Ohm, bo/deg = 70.71,90\n"
        " \n"
        "      \n"
        "     S-Parameters (ref. to 50 Ohm)\n"
        "      \n"
        "S11/dB= -9.54     @S11/deg=    .0\n"
        "S21/dB=  -.51     @S21/deg= -90.0\n"
        "S22/dB= -9.54     @S22/deg=    .0\n"
        "S12 = S21\n"
        "     To continue hit RET \n"
        "     different analysis/ same trf. (2)\n"
        "     analyze new trf. (4)\n"
        "     start trf. synthesis (5)\n"
        "     start fresh (6)\n"
        "     or quit (7) ? = \n" +
        stopLine;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(WholeRuns, StartFreshWithOtherFormatsAndFrequency) {
    const support::ProcessRun run = runProgram({
        "1,3", "2.4", "", "-9.5424,0", "25,0",   // S11 in dB into |Z| and angle
        "", "4",                                 // circuit 10, then start fresh
        "7,8", "0.5", "", "100,0", "25,7.9577",  // Rp, Cp into Rs, Ls at 0.5 GHz
        "", "5",                                 // circuit 10, then quit
    });
    const std::string expected =
        banner + formatStep("1,3", "2.4", "") +
        "Desired transformer input (S11/dB  ,@S11/deg) = -9.5424,0\n"
        "   Given transformer load (Z/Ohm   ,@Z/deg  ) = 25,0\n"
        // -9.5424 dB at 0 degrees is 100 Ohm: the quarter-wave line of 50 Ohm.
        "Input S11/dB  =  -9.5   @S11/deg=    .0\n"
        "Load  Z/Ohm   =  25.0   @Z/deg  =    .0\n"
        "\n"
        "     Circuit 10         f= 2.400 GHz\n"
        "                         Zo= 50.0 Ohm\n"
        "                         bo= 90.0 deg\n" +
        toContinue + nextCircuitMenu + "4\n" +
        // The formats and the frequency again, without the banner.
        formatStep("7,8", "0.5", "") +
        "Desired transformer input (Rp/Ohm  ,Cp/pF   ) = 100,0\n"
        "   Given transformer load (Rs/Ohm  ,Ls/nH   ) = 25,7.9577\n"
        // 7.9577 nH at 0.5 GHz is 25 Ohm: 100 Ohm from 25 + j25 Ohm.
        "Input Rp/Ohm  = 100.0   Cp/pF   =    .0\n"
        "Load  Rs/Ohm  =  25.0   Ls/nH   =   8.0\n"
        "\n"
        "     Circuit 10         f=  .500 GHz\n"
        "                         Zo= 40.8 Ohm\n"
        "                         bo= 50.8 deg\n" +
        toContinue + nextCircuitMenu + "5\n" + stopLine;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.exitStatus, 0);
}

// After "start fresh" with other formats and another frequency, a synthesis continued from the
// analysis menu works on the terminations entered before, and its header restates them with the
// formats and the frequency they were typed and converted with.
TEST(WholeRuns, ContinuedSynthesisRestatesTheTerminationsAsEntered) {
    const support::ProcessRun run = runProgram({
        "5,5", "1", "", "50,0", "20,30",  // R and X at 1 GHz: circuit 10
        "", "4",                          // RET at the foot message, then start fresh
        "3,3", "2", "1",                  // |Z| and angle at 2 GHz, analysis
        "10", "4", "50,90", "",           // a line's S-parameters, RET at the pause
        "3", "50",                        // continue synthesis: circuit 21, Zs = 50
        "", "5",                          // RET at the foot message, then quit
    });
    const std::string circuit21 =
        "     or quit (7) ? = 3\n"
        "Preferred stub char. impedance [Ohm]= 50\n"
        "Input R/Ohm   =  50.0   X/Ohm   =    .0\n"
        "Load  R/Ohm   =  20.0   X/Ohm   =  30.0\n"
        "\n"
        "     Circuit 21         f= 1.000 GHz\n"
        " \n"
        "Load susceptance tuned out by stub\n"
        // Rp = 1300/20 = 65 Ohm into 50 Ohm: Zo = sqrt(3250), a quarter wave; the stub takes
        // 30/1300 S away.
        "                         Zo= 57.0 Ohm\n"
        "                         bo= 90.0 deg\n"
        "                         Zs= 50.0 Ohm\n"
        "                         bs=139.1 deg\n"
        "                         Zo= 57.0 Ohm\n"
        "                         bo= 90.0 deg\n"
        "                         Zs= 50.0 Ohm\n"
        "                         bs= 49.1 deg\n";
    EXPECT_NE(run.out.find(circuit21), std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - stopLine.size()), stopLine);
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(WholeRuns, BadAnswerWithoutResumePointEndsWithTheReport) {
    const support::ProcessRun run = runProgram({"5,5", "1", "", "50,0", "100,0", "RET"});
    const std::string tail =
        "     To continue hit RET               RET\n"
        "\n"
        "? Error: Data format error in file USER\n"
        "  Error Code 1274, Status  000E\n";
    ASSERT_GE(run.out.size(), tail.size());
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
    EXPECT_EQ(run.exitStatus, 0);
}

// A reader that has gone away is an output that cannot be written: the program ends with its
// own status 1, not killed by SIGPIPE.
TEST(WholeRuns, OutputNobodyReadsEndsWithStatusOne) {
    const support::ProcessRun outcome = runProgram({"5,5", "1", "", "50", "100", "5", "5"}, false);
    EXPECT_EQ(outcome.exitStatus, 1);
}

}  // namespace
}  // namespace mivok
