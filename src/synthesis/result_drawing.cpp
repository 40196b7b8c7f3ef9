// The values beside the pictures of a synthesis result. They are written as console records
// after a setCursor: since the header was written after the last answer, each block begins on
// the text row below the cursor row.

#include "synthesis/result_drawing.h"

#include <string_view>

#include "graphics/drawings.h"
#include "graphics/symbols.h"

namespace mivok::synthesis {

using model::atanR;
using model::ext;
using model::int16;
using model::real;

namespace {

const console::Layout& lineValuesLayout() {
    static const console::Layout layout("(26X,'Zo=',F5.1,' Ohm'/26X,'bo=',F5.1,' deg')");
    return layout;
}

void writeLineValues(console::Console& console, const model::DesignState& state) {
    console.write(lineValuesLayout(), {state.transformer.Zo, state.transformer.bo});
}

void writeNoSolution(console::Console& console) {
    static const console::Layout layout("(26X,A)");
    console.write(layout, {std::string_view{"No solution"}});
}

// One value block: the stub length brought into 0..180 and stored, then the line and the stub.
void writeStubBlock(console::Console& console, video::Screen& screen,
                    const model::DesignState& state, real& length, const real& Zs,
                    int16 rowFromBottom) {
    static const console::Layout stubValues("(26X,'Zs=',F5.1,' Ohm'/26X,'bs=',F5.1,' deg')");
    if (length < 0) {
        length = static_cast<real>(static_cast<ext>(length) + 180);
    }
    screen.setCursor(0, rowFromBottom);
    writeLineValues(console, state);
    console.write(stubValues, {Zs, length});
}

}  // namespace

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
                         model::DesignState& state, const model::int16& solutionCount,
                         const model::real& B, const model::real& Zs, const model::int16& stubX) {
    auto& t = state.transformer;
    if (solutionCount == 0) {
        // The stub lengths of the last solution stay for a later analysis.
        screen.setCursor(0, t.firstValueRow);
        writeNoSolution(console);
    } else {
        // A shorted stub of admittance 1/Zs shows -(1/Zs)/tan(bs). For Zs = 0 the quotient is
        // infinite and the arc tangent +-90, which the range makes 90: the limit as Zs goes to
        // 0. An open stub shows tan(bs)/Zs, so Zs = 0 gives the length 0.
        t.bsShorted =
            B == 0 ? real{90}
                   : static_cast<real>(static_cast<ext>(t.degPerRad) *
                                       atanR(static_cast<real>(-(1 / static_cast<ext>(Zs)) / B)));
        t.bsOpen = static_cast<real>(static_cast<ext>(t.degPerRad) *
                                     atanR(static_cast<real>(static_cast<ext>(Zs) * B)));
        writeStubBlock(console, screen, state, t.bsShorted, Zs, t.firstValueRow);
        writeStubBlock(console, screen, state, t.bsOpen, Zs, t.secondValueRow);
    }
    graphics::drawSynthesisPictures(screen, stubX);
}

}  // namespace mivok::synthesis
