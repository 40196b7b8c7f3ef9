// The synthesis result screens. The values beside the pictures are written as console records
// after a setCursor: since the header was written after the last answer, each block begins on
// the text row below the cursor row.

#include "dialogue/result_frame.h"

#include <array>

#include "console/layout.h"
#include "graphics/drawings.h"
#include "graphics/symbols.h"
#include "model/display.h"

namespace mivok::dialogue {

using console::Layout;
using console::ReadOutcome;
using model::int16;
using model::real;

namespace {

const Layout& lineValuesLayout() {
    static const Layout layout("(26X,'Zo=',F5.1,' Ohm'/26X,'bo=',F5.1,' deg')");
    return layout;
}

// A length of 0..180 as shown: one that would round to 180.0 shows as the 0.0 it equals.
real shownLength(real length) { return model::shownInRange(length, 180, 0, 1); }

void writeLineValues(console::Console& console, const model::DesignState& state) {
    console.write(lineValuesLayout(), {state.transformer.Zo, shownLength(state.transformer.bo)});
}

void writeNoSolution(console::Console& console) {
    static const Layout layout("(26X,A)");
    console.write(layout, {std::string_view{"No solution"}});
}

// One value block: the line and the stub of one kind.
void writeStubBlock(console::Console& console, video::Screen& screen,
                    const model::DesignState& state, const real& length, const real& Zs,
                    int16 rowFromBottom) {
    static const Layout stubValues("(26X,'Zs=',F5.1,' Ohm'/26X,'bs=',F5.1,' deg')");
    screen.setCursor(0, rowFromBottom);
    writeLineValues(console, state);
    console.write(stubValues, {Zs, shownLength(length)});
}

}  // namespace

std::string_view resultMessage(int16 messageIndex) {
    // Blanks belong to the texts: each fills 39 columns, the last but one of the graphics line.
    static constexpr std::array<std::string_view, 4> messages{
        "     To continue hit RET               ",
        "Unique solution.  RET to continue      ",
        "Solution for smaller bo. RET to contin.",
        "Solution for larger bo. RET to contin. ",
    };
    if (messageIndex < 1 || messageIndex > 4) {
        return messages[0];
    }
    return messages[static_cast<std::size_t>(messageIndex - 1)];
}

void showResultHeader(console::Console& console, video::Screen& screen,
                      const model::DesignState& state, const int16& circuit) {
    static const Layout header(
        "(' Input ',A8,'=',F6.1,3X,A8,'=',F6.1/' Load  ',A8,'=',     F6.1,3X,A8,'=',F6.1"
        "//6X,'Circuit',I3,9X,'f=',F6.3,' GHz')");
    // The terminations as they were typed, with the formats and the frequency of their entry.
    const auto& t = state.terminations;
    const auto& entered = t.entered;
    const auto& labels = state.formatLabels;
    screen.setVideoMode(4);
    console.write(header, {labels.label(entered.inputFormat, 1), t.inputValues[0],
                           labels.label(entered.inputFormat, 2), t.inputValues[1],
                           labels.label(entered.loadFormat, 1), t.loadValues[0],
                           labels.label(entered.loadFormat, 2), t.loadValues[1], circuit,
                           entered.frequencyGHz});
}

void showCascadeLineResult(console::Console& console, video::Screen& screen,
                           const model::DesignState& state) {
    screen.setCursor(0, 19);
    if (state.dialogue.solutionCount == 0) {
        writeNoSolution(console);
    } else {
        writeLineValues(console, state);
    }
    graphics::drawLineSection(screen, 64, 152);
}

void drawSynthesisResult(console::Console& console, video::Screen& screen,
                         model::DesignState& state, const int16& solutionCount, const real& B,
                         const real& Zs, const int16& stubX) {
    auto& t = state.transformer;
    if (solutionCount == 0) {
        // The stub lengths of the last solution stay for a later analysis.
        screen.setCursor(0, t.firstValueRow);
        writeNoSolution(console);
    } else {
        const synthesis::StubLengths lengths = synthesis::stubLengths(B, Zs, t.degPerRad);
        t.bsShorted = lengths.shorted;
        t.bsOpen = lengths.open;
        writeStubBlock(console, screen, state, t.bsShorted, Zs, t.firstValueRow);
        writeStubBlock(console, screen, state, t.bsOpen, Zs, t.secondValueRow);
    }
    graphics::drawSynthesisPictures(screen, stubX);
}

ReadOutcome askSynthesisNext(console::Console& console, video::Screen& screen,
                             const int16& messageIndex, int16& answer) {
    static const Layout message(R"((1X,A39\))");
    static const Layout menuLine("(6X,A)");
    static const Layout menuPrompt(R"((6X,A,1X\))");
    static const Layout integers("(2I4)");

    // Lines were written since the last answer, so the message lands one row lower: row 24.
    screen.setCursor(0, 1);
    console.write(message, {resultMessage(messageIndex)});
    // This answer only ends the viewing of the screen; the menu answer below replaces it.
    if (console.readNoResume(integers, {&answer}) == ReadOutcome::ended) {
        return ReadOutcome::ended;
    }
    screen.setVideoMode(3);
    if (messageIndex == 1 || messageIndex == 3) {
        console.write(menuLine, {"next circuit (RET)"});
    }
    console.write(menuLine, {"new terminations (1)", "transformer analysis (2)"});
    if (messageIndex == 4) {
        console.write(menuLine, {"review synthesis (3)"});
    }
    console.write(menuLine, {"start fresh (4)"});
    console.write(menuPrompt, {"or quit (5) ? ="});
    return console.readNoResume(integers, {&answer});
}

ReadOutcome presentSynthesisResult(console::Console& console, video::Screen& screen,
                                   model::DesignState& state, std::string_view description,
                                   const synthesis::StubScreen& result, const int16& stubX) {
    static const Layout line("(1X,A)");
    showResultHeader(console, screen, state, state.dialogue.synthCircuit);
    if (result.withDescription) {
        console.write(line, {" ", description});
    }
    drawSynthesisResult(console, screen, state, state.dialogue.solutionCount,
                        result.stubSusceptance, state.dialogue.Zs, stubX);
    return askSynthesisNext(console, screen, result.messageIndex, state.dialogue.menuAnswer);
}

}  // namespace mivok::dialogue
