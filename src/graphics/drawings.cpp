#include "graphics/drawings.h"

#include <string_view>

#include "graphics/symbols.h"

namespace mivok::graphics {
namespace {

constexpr std::int16_t numberColour = 3;

void label(video::Screen& screen, std::string_view text, std::int16_t x, std::int16_t y) {
    screen.drawText(static_cast<std::int16_t>(text.size()), text, numberColour, x, y, 0);
}

}  // namespace

void drawCatalogue(video::Screen& screen) {
    screen.setVideoMode(4);
    // 10: the line section alone.
    drawLineSection(screen, 42, 190);
    label(screen, "Cct.# 10", 170, 170);
    // 20: an open stub at the load.
    drawLineSection(screen, 42, 130);
    drawStub(screen, 122, 130);
    label(screen, "#", 170, 110);
    label(screen, "20", 170, 102);
    // 25: a shortened picture, conductors from x 210, the stub at the load with its short bar.
    screen.drawLine(210, 130, 252, 130, 2);
    drawLoad(screen, 252, 130);
    screen.drawLine(210, 90, 252, 90, 2);
    drawStub(screen, 252, 130);
    drawShortBar(screen, 252, 130);
    label(screen, "#", 300, 110);
    label(screen, "25", 300, 102);
    // 30: an open stub at the input.
    drawLineSection(screen, 42, 60);
    drawStub(screen, 42, 60);
    label(screen, "#30", 122, 64);
    // 35: the short bar and the stub come first, so the line section's labels blank the stub
    // lines that run through them.
    drawShortBar(screen, 212, 60);
    drawStub(screen, 212, 60);
    drawLineSection(screen, 212, 60);
    label(screen, "#35", 292, 64);
}

void drawSynthesisPictures(video::Screen& screen, std::int16_t stubX) {
    // Above the shorted stub, below the open one.
    drawShortBar(screen, stubX, 124);
    drawStub(screen, stubX, 124);
    drawLineSection(screen, 50, 124);
    drawLineSection(screen, 50, 60);
    drawStub(screen, stubX, 60);
}

void drawAnalysisCircuit(video::Screen& screen, std::int16_t analysisCircuit,
                         std::int16_t circuitClass, std::int16_t analysisMode) {
    drawLineSection(screen, 190, 179);
    // The short bar follows the circuit number as offered in the catalogue, not the stub kind
    // the computation derives from its units digit.
    if (circuitClass == 2) {
        drawStub(screen, 270, 179);
        if (analysisCircuit == 25) {
            drawShortBar(screen, 270, 179);
        }
    } else if (circuitClass == 3) {
        drawStub(screen, 190, 179);
        if (analysisCircuit == 35) {
            drawShortBar(screen, 190, 179);
        }
    }
    if (analysisMode == 3) {
        label(screen, "<--Zg           <--Zf", 148, 128);
    }
}

}  // namespace mivok::graphics
