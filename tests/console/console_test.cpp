#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/screen_text.h"
#include "support/teletype_recorder.h"

namespace mivok::console {
namespace {

using namespace std::string_view_literals;

struct Rig {
    explicit Rig(std::vector<std::string> lines = {}) : source(std::move(lines)) {}
    video::Screen screen;
    ScriptedSource source;
    support::TeletypeRecorder recorder;
    Console console{screen, source, &recorder};
};

// The screen's rows down to the last one that holds anything, trailing blanks cut, one "\n"
// between rows: for a run that did not scroll it reads like the teletype stream.
std::string screenText(const video::Screen& screen) {
    std::vector<std::string> rows;
    rows.reserve(video::Screen::rows);
    for (int r = 0; r < video::Screen::rows; ++r) {
        rows.push_back(support::trimmedRow(screen, r));
    }
    while (!rows.empty() && rows.back().empty()) {
        rows.pop_back();
    }
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out += (i == 0 ? "" : "\n") + rows[i];
    }
    return out;
}

std::string trimmedLines(const std::string& stream) {
    std::string out;
    std::size_t start = 0;
    while (start <= stream.size()) {
        std::size_t end = stream.find('\n', start);
        if (end == std::string::npos) {
            end = stream.size();
        }
        out += (start == 0 ? "" : "\n") + support::trimmed(stream.substr(start, end - start));
        start = end + 1;
    }
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

struct Statement {
    const char* layout;
    std::vector<Item> items;
};

TEST(ConsoleWrite, RecordsOfTheDialoguesLayouts) {
    struct Case {
        int line;
        std::vector<Statement> statements;
        const char* expected;  // the teletype stream
    };
    const Case cases[] = {
        {__LINE__, {{"(6X,A)", {"Progr. MIVOK"sv, "======"sv}}}, "     Progr. MIVOK\n     ======"},
        {__LINE__,
         {{"(1X,A)", {" "sv, "Choose format of input and load impedance:"sv, " "sv}}},
         " \nChoose format of input and load impedance:\n "},
        // Reversion: three rows of one integer and two labels give three lines.
        {__LINE__,
         {{"(I6,2A12)",
           {std::int16_t{1}, "S11/dB"sv, "ang/deg"sv, std::int16_t{2}, "|S11|"sv, "ang/deg"sv,
            std::int16_t{10}, "a label longer"sv, "x"sv}}},
         "    1      S11/dB     ang/deg\n"
         "    2       |S11|     ang/deg\n"
         "   10a label long           x"},
        {__LINE__,
         {{"(' Input ',A8,'=',F6.1,3X,A8,'=',F6.1/' Load  ',A8,'=',     F6.1,3X,A8,'=',F6.1//"
           "6X,'Circuit',I3,9X,'f=',F6.3,' GHz')",
           {"   R/Ohm"sv, 50.0f, "   X/Ohm"sv, 0.0f, "   R/Ohm"sv, 100.0f, "   X/Ohm"sv, -25.0f,
            std::int16_t{10}, 1.0f}}},
         "Input    R/Ohm=  50.0      X/Ohm=    .0\n"
         "Load     R/Ohm= 100.0      X/Ohm= -25.0\n"
         "\n"
         "     Circuit 10         f= 1.000 GHz"},
        {__LINE__,
         {{"(26X,'Zo=',F5.1,' Ohm'/26X,'bo=',F5.1,' deg')", {70.71068f, 90.0f}}},
         "                         Zo= 70.7 Ohm\n                         bo= 90.0 deg"},
        {__LINE__, {{"(26X,A)", {"No solution"sv}}}, "                         No solution"},
        // "/" at the very end leaves an empty line behind the text.
        {__LINE__,
         {{"(' Circuit',I3/' f=',F6.3,' GHz'/)", {std::int16_t{25}, 2.5f}}, {"(1X,A)", {"next"sv}}},
         "Circuit 25\nf= 2.500 GHz\n\nnext"},
        // On a fresh line the empty first record makes no advance: one empty line, then the text.
        {__LINE__,
         {{"(1X/1X,A,A9,'=',F6.1,A10,'=',F6.1)", {"Zin:"sv, "R/Ohm"sv, 50.0f, "X/Ohm"sv, 0.0f}}},
         "\nZin:    R/Ohm=  50.0     X/Ohm=    .0"},
        // A six-character A7 item at the start of a record shows from the first column.
        {__LINE__,
         {{"(A7,'=',F6.2,A13,'=',F6.1)", {"S11/dB"sv, -20.0f, "arg(S11)"sv, -45.0f}}},
         "S11/dB=-20.00     arg(S11)= -45.0"},
        {__LINE__,
         {{"(1X,'Zo=',F5.1,' Ohm',5X,'bo=',F5.1,' deg')", {50.0f, 1234.5f}}},
         "Zo= 50.0 Ohm     bo=***** deg"},
        // Items run out: the literals before the next data descriptor are still written.
        {__LINE__,
         {{"(1X,'Zo=',F5.1,' Ohm',5X,'bo=',F5.1,' deg')", {50.0f}}},
         "Zo= 50.0 Ohm     bo="},
        {__LINE__, {{"(1X,A//1X,A)", {"one"sv, "two"sv}}}, "one\n\ntwo"},
        // A record without items shows as an empty line.
        {__LINE__, {{"(1X,A)", {"a"sv}}, {"(1X,A)", {}}, {"(1X,A)", {"b"sv}}}, "a\n\nb"},
        // A write after an open prompt begins a new record on a new line.
        {__LINE__, {{"(1X,A,1X\\)", {"p ="sv}}, {"(6X,A)", {"x"sv}}}, "p = \n     x"},
        // Without a data descriptor the layout is gone through once, whatever the items.
        {__LINE__, {{"(1X,'only')", {"ignored"sv, "too"sv}}}, "only"},
        // An item of the wrong kind shows as asterisks, never as another number.
        {__LINE__,
         {{"(1X,I3,F5.1,A4,A)", {1.5f, std::int16_t{2}, std::int16_t{3}, 4.0f}}},
         "*************"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Rig rig;
        for (const Statement& s : c.statements) {
            rig.console.write(Layout(s.layout), std::span<const Item>(s.items));
        }
        EXPECT_EQ(rig.recorder.transcript, c.expected);
        EXPECT_EQ(screenText(rig.screen), trimmedLines(c.expected));
    }
}

TEST(ConsoleWrite, ThePromptLeavesTheCursorBehindIt) {
    Rig rig({"50,10"});
    static const Layout prompt{"(1X,A,' (',A8,','A8,') = '\\)"};
    rig.console.write(prompt, {"Desired transformer input"sv, "   R/Ohm"sv, "   X/Ohm"sv});
    const std::string row = rig.screen.rowText(0);
    // Columns counted from 1 as a person counts them.
    EXPECT_EQ(row.substr(0, 25), "Desired transformer input");
    EXPECT_EQ(row.substr(26 - 1, 2), " (");
    EXPECT_EQ(row.substr(28 - 1, 8), "   R/Ohm");
    EXPECT_EQ(row.substr(36 - 1, 1), ",");
    EXPECT_EQ(row.substr(37 - 1, 8), "   X/Ohm");
    EXPECT_EQ(row.substr(45 - 1, 4), ") = ");
    EXPECT_EQ(rig.screen.cursorRow(), 0);
    EXPECT_EQ(rig.screen.cursorColumn(), 49 - 1);

    float r = 0.0f;
    float x = 0.0f;
    EXPECT_EQ(rig.console.read(Layout("(2F10.0)"), {&r, &x}), ReadOutcome::accepted);
    EXPECT_EQ(rig.screen.rowText(0).substr(49 - 1, 6), "50,10 ");
    EXPECT_EQ(r, 50.0f);
    EXPECT_EQ(x, 10.0f);
}

TEST(ConsoleWrite, FirstResultLineStandsDirectlyBelowTheAnswer) {
    Rig rig({"5,6"});
    std::int16_t a = 0;
    std::int16_t b = 0;
    rig.console.write(Layout("(6X,A,1X\\)"), {"Format of input, load ="sv});
    ASSERT_EQ(rig.console.read(Layout("(2I4)"), {&a, &b}), ReadOutcome::accepted);
    rig.console.write(Layout("(6X,A)"), {"result"sv});
    EXPECT_EQ(rig.recorder.transcript, "     Format of input, load = 5,6\n     result");
    EXPECT_EQ(screenText(rig.screen), "     Format of input, load = 5,6\n     result");
}

// The advance rule follows only the console's own writes and reads: moving the cursor or
// switching the mode leaves the fresh-line state alone.
TEST(ConsoleWrite, SetCursorAndModeSwitchKeepTheFreshLineState) {
    struct Case {
        int line;
        bool answerFirst;  // the last statement was a read, not a write
        bool graphics;     // switch to the graphics screen instead of moving the cursor
        int expectedRow;
    };
    const Case cases[] = {
        {__LINE__, false, false, 8},
        {__LINE__, true, false, 7},
        {__LINE__, false, true, 1},
        {__LINE__, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Rig rig({""});
        rig.console.write(Layout("(1X,A)"), {"some output"sv});
        if (c.answerFirst) {
            std::int16_t a = 0;
            ASSERT_EQ(rig.console.read(Layout("(2I4)"), {&a}), ReadOutcome::accepted);
        }
        if (c.graphics) {
            rig.screen.setVideoMode(4);
        } else {
            rig.screen.setCursor(0, 17);
        }
        rig.console.write(Layout("(1X,A)"), {"record"sv});
        EXPECT_EQ(rig.screen.rowText(c.expectedRow).substr(0, 7), "record ");
    }
}

TEST(ConsoleRead, FieldsOfTwoIntegers) {
    struct Case {
        int line;
        const char* typed;
        ReadOutcome outcome;
        std::int16_t first;
        std::int16_t second;
    };
    constexpr std::int16_t untouched = 99;
    const Case cases[] = {
        {__LINE__, "", ReadOutcome::accepted, 0, 0},
        {__LINE__, "3,5", ReadOutcome::accepted, 3, 5},
        {__LINE__, "   3   5", ReadOutcome::accepted, 3, 5},
        {__LINE__, "35", ReadOutcome::accepted, 35, 0},
        {__LINE__, "3 5", ReadOutcome::accepted, 305, 0},
        {__LINE__, "3\t5", ReadOutcome::accepted, 305, 0},
        // A full field does not look behind itself: the comma ends the second one at once.
        {__LINE__, "1234,5", ReadOutcome::accepted, 1234, 0},
        {__LINE__, "70000", ReadOutcome::accepted, 7000, 0},
        {__LINE__, ",7", ReadOutcome::accepted, 0, 7},
        {__LINE__, "-7", ReadOutcome::accepted, -7, 0},
        {__LINE__, "1,2,3", ReadOutcome::accepted, 1, 2},  // behind the last field: ignored
        {__LINE__, "   1   2x", ReadOutcome::accepted, 1, 2},
        {__LINE__, "x", ReadOutcome::resume, untouched, untouched},
        {__LINE__, "12,x", ReadOutcome::resume, 12, untouched},  // the first target keeps its value
        {__LINE__, "5,4-", ReadOutcome::resume, 5, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Rig rig({c.typed});
        std::int16_t first = untouched;
        std::int16_t second = untouched;
        EXPECT_EQ(rig.console.read(Layout("(2I4)"), {&first, &second}), c.outcome);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        EXPECT_FALSE(rig.console.ended());
    }
}

TEST(ConsoleRead, FieldsOfTwoReals) {
    struct Case {
        int line;
        const char* typed;
        ReadOutcome outcome;
        float first;
        float second;
    };
    constexpr float untouched = -99.0f;
    const Case cases[] = {
        {__LINE__, "", ReadOutcome::accepted, 0.0f, 0.0f},
        {__LINE__, "50,25", ReadOutcome::accepted, 50.0f, 25.0f},
        {__LINE__, "50 25", ReadOutcome::accepted, 50025.0f, 0.0f},
        {__LINE__, "50 ,25", ReadOutcome::accepted, 500.0f, 25.0f},
        {__LINE__, ",25", ReadOutcome::accepted, 0.0f, 25.0f},
        {__LINE__, "1.5-3", ReadOutcome::accepted, 0.0015f, 0.0f},
        {__LINE__, "2E3", ReadOutcome::accepted, 2000.0f, 0.0f},
        {__LINE__, "2d3", ReadOutcome::accepted, 2000.0f, 0.0f},
        {__LINE__, "-.5", ReadOutcome::accepted, -0.5f, 0.0f},
        {__LINE__, "        50        -3", ReadOutcome::accepted, 50.0f, -3.0f},
        {__LINE__, "1234567890123", ReadOutcome::accepted, 1234567890.0f, 123.0f},
        {__LINE__, "abc", ReadOutcome::resume, untouched, untouched},
        {__LINE__, "2.5,abc", ReadOutcome::resume, 2.5f, untouched},
        {__LINE__, "1,1E39", ReadOutcome::resume, 1.0f, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Rig rig({c.typed});
        float first = untouched;
        float second = untouched;
        EXPECT_EQ(rig.console.read(Layout("(2F10.0)"), {&first, &second}), c.outcome);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(ConsoleRead, ABadAnswerWithAResumePointPrintsNothing) {
    Rig rig({"x", "5"});
    static const Layout prompt{"(6X,A,1X\\)"};
    static const Layout twoIntegers{"(2I4)"};
    std::int16_t a = 1;
    rig.console.write(prompt, {"Format of input, load ="sv});
    EXPECT_EQ(rig.console.read(twoIntegers, {&a}), ReadOutcome::resume);
    // The question again, on the line right below the rejected answer.
    rig.console.write(prompt, {"Format of input, load ="sv});
    EXPECT_EQ(rig.console.read(twoIntegers, {&a}), ReadOutcome::accepted);
    EXPECT_EQ(a, 5);
    const char* expected = "     Format of input, load = x\n     Format of input, load = 5\n";
    EXPECT_EQ(rig.recorder.transcript, expected);
    EXPECT_EQ(screenText(rig.screen), trimmedLines(expected));
}

TEST(ConsoleRead, ABadAnswerWithoutAResumePointEndsWithTheReport) {
    struct Case {
        int line;
        const char* layout;
        const char* typed;
        const char* codeLine;
    };
    const Case cases[] = {
        {__LINE__, "(2I4)", "x", "  Error Code 1274, Status  000E"},
        {__LINE__, "(2I4)", "1,2.5", "  Error Code 1274, Status  000E"},
        {__LINE__, "(2F10.0)", "abc", "  Error Code 1236, Status  000E"},
        {__LINE__, "(2F10.0)", "1E40", "  Error Code 1236, Status  000E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Rig rig({c.typed, "never read"});
        std::int16_t i = 0;
        float f = 0.0f;
        rig.console.write(Layout("(1X,A,1X\\)"), {"Zomin, Zomax ="sv});
        const std::string layout = c.layout;
        const ReadOutcome outcome = layout == "(2I4)"
                                        ? rig.console.readNoResume(Layout(c.layout), {&i, &i})
                                        : rig.console.readNoResume(Layout(c.layout), {&f, &f});
        EXPECT_EQ(outcome, ReadOutcome::ended);
        EXPECT_TRUE(rig.console.ended());
        EXPECT_EQ(rig.console.exitStatus(), 0);
        const std::string expected = std::string("Zomin, Zomax = ") + c.typed +
                                     "\n\n? Error: Data format error in file USER\n" + c.codeLine +
                                     "\n";
        EXPECT_EQ(rig.recorder.transcript, expected);
        EXPECT_EQ(screenText(rig.screen), trimmedLines(expected));
        EXPECT_EQ(rig.screen.cursorRow(), 4);
        EXPECT_EQ(rig.screen.cursorColumn(), 0);

        // The run is over: nothing more is written or read.
        rig.console.write(Layout("(1X,A)"), {"more"sv});
        EXPECT_EQ(rig.console.read(Layout("(2I4)"), {&i}), ReadOutcome::ended);
        rig.console.stop();
        EXPECT_EQ(rig.recorder.transcript, expected);
        EXPECT_EQ(rig.source.linesRead(), 1u);
    }
}

TEST(ConsoleRead, AGoodAnswerWithoutAResumePointIsTakenAsAnyOther) {
    Rig rig({"3"});
    std::int16_t a = 0;
    EXPECT_EQ(rig.console.readNoResume(Layout("(2I4)"), {&a}), ReadOutcome::accepted);
    EXPECT_EQ(a, 3);
    EXPECT_FALSE(rig.console.ended());
}

TEST(ConsoleRead, TheEndOfInputStopsTheRun) {
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume);
        Rig rig;
        std::int16_t a = 4;
        rig.console.write(Layout("(6X,A,1X\\)"), {"Your choice ="sv});
        const ReadOutcome outcome = resume ? rig.console.read(Layout("(2I4)"), {&a})
                                           : rig.console.readNoResume(Layout("(2I4)"), {&a});
        EXPECT_EQ(outcome, ReadOutcome::ended);
        EXPECT_EQ(a, 4);
        EXPECT_EQ(rig.console.exitStatus(), 0);
        const char* expected = "     Your choice = \nStop - Program terminated.\n";
        EXPECT_EQ(rig.recorder.transcript, expected);
        EXPECT_EQ(screenText(rig.screen), trimmedLines(expected));
    }
}

class InterruptedSource : public LineSource {
public:
    TypedLine readLine(video::Screen&) override { return {LineStatus::interrupted, {}}; }
};

TEST(ConsoleRead, AnInterruptEndsAtOnceWithoutAWord) {
    video::Screen screen;
    InterruptedSource source;
    support::TeletypeRecorder recorder;
    Console console(screen, source, &recorder);
    console.write(Layout("(1X,A,1X\\)"), {"Zo, bo ="sv});
    float f = 1.0f;
    EXPECT_EQ(console.read(Layout("(2F10.0)"), {&f}), ReadOutcome::ended);
    EXPECT_TRUE(console.ended());
    EXPECT_EQ(console.exitStatus(), 130);
    EXPECT_EQ(recorder.transcript, "Zo, bo = ");
    EXPECT_EQ(f, 1.0f);
}

TEST(ConsoleRead, AfterAClosedRecordTheAnswerGoesOnTheNextLine) {
    Rig rig({"7", "8"});
    std::int16_t a = 0;
    rig.console.write(Layout("(1X,A)"), {"a question"sv});
    ASSERT_EQ(rig.console.read(Layout("(2I4)"), {&a}), ReadOutcome::accepted);
    // Two reads in a row: the second needs no advance, the first answer already ended its line.
    ASSERT_EQ(rig.console.read(Layout("(2I4)"), {&a}), ReadOutcome::accepted);
    EXPECT_EQ(rig.recorder.transcript, "a question\n7\n8\n");
    EXPECT_EQ(screenText(rig.screen), "a question\n7\n8");
    // The advance is made before the wait, so a screen shown while waiting has the new line.
    EXPECT_EQ(rig.recorder.waitedAt, (std::vector<std::size_t>{11, 13}));
}

TEST(ConsoleRead, TypedBytesOutsidePrintableAsciiAreSafe) {
    struct Case {
        int line;
        std::string typed;
        ReadOutcome outcome;
        const char* echo;
    };
    const Case cases[] = {
        {__LINE__, std::string("5\0", 2), ReadOutcome::resume, "5?"},
        {__LINE__, "\xe9\xff", ReadOutcome::resume, "??"},
        {__LINE__, "\x1b[A", ReadOutcome::resume, "?[A"},
        {__LINE__, "\t5", ReadOutcome::accepted, " 5"},
        {__LINE__, "5\r", ReadOutcome::resume, "5?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Rig rig({c.typed});
        std::int16_t a = 0;
        EXPECT_EQ(rig.console.read(Layout("(2I4)"), {&a}), c.outcome);
        EXPECT_EQ(rig.recorder.transcript, std::string(c.echo) + "\n");
        const std::string echo = c.echo;
        EXPECT_EQ(rig.screen.rowText(0).substr(0, echo.size() + 1), echo + " ");
    }
}

TEST(ConsoleRead, ALongerLineIsCutAt126) {
    // Behind the comma the second field runs over the rest of the line: cut at 126 it holds
    // blanks only and reads as 0; uncut it would reach the 999.
    const std::string typed = "1," + std::string(124, ' ') + "999";
    Rig rig({typed});
    float first = -1.0f;
    float second = -1.0f;
    EXPECT_EQ(rig.console.read(Layout("(F10.0,F200.0)"), {&first, &second}), ReadOutcome::accepted);
    EXPECT_EQ(first, 1.0f);
    EXPECT_EQ(second, 0.0f);
    EXPECT_EQ(rig.recorder.transcript, typed.substr(0, 126) + "\n");
}

// A source that hands out one overlong line and shows it itself, as a terminal's line editor does.
class EchoingSource : public LineSource {
public:
    TypedLine readLine(video::Screen& screen) override {
        const std::string typed = std::string(130, '1');
        for (const char c : typed.substr(0, maxLineLength)) {
            screen.put(c);
        }
        return {LineStatus::line, typed};
    }
    bool echoes() const override { return true; }
};

TEST(ConsoleRead, ASourceThatEchoesIsNotEchoedTwice) {
    video::Screen screen;
    EchoingSource source;
    support::TeletypeRecorder recorder;
    Console console(screen, source, &recorder);
    float f = 0.0f;
    EXPECT_EQ(console.read(Layout("(F10.0)"), {&f}), ReadOutcome::accepted);
    EXPECT_EQ(f, 1111111111.0f);
    EXPECT_EQ(recorder.transcript, std::string(126, '1') + "\n");
    // 126 characters fill row 0 and 46 columns of row 1; Enter leaves the cursor on row 2.
    EXPECT_EQ(screen.rowText(1), std::string(46, '1') + std::string(34, ' '));
    EXPECT_EQ(screen.cursorRow(), 2);
}

TEST(ConsoleStop, TheClosingLine) {
    struct Case {
        int line;
        std::vector<std::string> lines;
        const char* expected;
    };
    const Case cases[] = {
        // After an answer the cursor already stands at the start of a line.
        {__LINE__, {"0"}, "     quit (0) ? = 0\nStop - Program terminated.\n"},
        // Without an answer it begins a line of its own.
        {__LINE__, {}, "     quit (0) ? = \nStop - Program terminated.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Rig rig(c.lines);
        rig.console.write(Layout("(6X,A,1X\\)"), {"quit (0) ? ="sv});
        if (!c.lines.empty()) {
            std::int16_t a = 0;
            ASSERT_EQ(rig.console.read(Layout("(2I4)"), {&a}), ReadOutcome::accepted);
        }
        rig.console.stop();
        EXPECT_TRUE(rig.console.ended());
        EXPECT_EQ(rig.console.exitStatus(), 0);
        EXPECT_EQ(rig.recorder.transcript, c.expected);
        EXPECT_EQ(screenText(rig.screen), trimmedLines(c.expected));
        rig.console.stop();
        EXPECT_EQ(rig.recorder.transcript, c.expected);
    }
}

TEST(ConsoleStop, WorksWithoutAListener) {
    video::Screen screen;
    ScriptedSource source({});
    Console console(screen, source);
    console.write(Layout("(1X,A)"), {"text"sv});
    console.stop();
    EXPECT_EQ(screen.rowText(1).substr(0, 27), "Stop - Program terminated. ");
    EXPECT_EQ(screen.cursorRow(), 2);
}

TEST(EchoText, ShowsWhatWasTyped) {
    EXPECT_EQ(echoText("50, 25"), "50, 25");
    EXPECT_EQ(echoText(" ~"), " ~");
    EXPECT_EQ(echoText("\t1\x7f\x1f\x80"), " 1???");
    EXPECT_EQ(echoText(std::string("\0", 1)), "?");
}

TEST(ScriptedSource, HandsOutItsLinesThenTheEnd) {
    video::Screen screen;
    ScriptedSource source({"one", std::string(200, 'x')});
    const TypedLine first = source.readLine(screen);
    EXPECT_EQ(first.status, LineStatus::line);
    EXPECT_EQ(first.text, "one");
    EXPECT_EQ(source.readLine(screen).text, std::string(maxLineLength, 'x'));
    EXPECT_EQ(source.readLine(screen).status, LineStatus::endOfInput);
    EXPECT_EQ(source.readLine(screen).status, LineStatus::endOfInput);
    EXPECT_EQ(source.linesRead(), 2u);
}

}  // namespace
}  // namespace mivok::console
