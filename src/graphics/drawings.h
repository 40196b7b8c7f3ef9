#pragma once
// The three screens of pictures: the circuit catalogue of the analysis, the two circuit pictures
// of a synthesis result, and the picture of an analysed circuit. Text lines beside them are the
// console's; these draw only.

#include <cstdint>

#include "video/screen.h"

namespace mivok::graphics {

// The catalogue of circuits 10, 20, 25, 30, 35: setVideoMode 4 and the fixed sequence of symbols
// and numbers, up to and including "#35". The cursor and the prompt are the dialogue's.
void drawCatalogue(video::Screen& screen);

// The pictures of a synthesis result with a stub whose reference point is at x = stubX (130:
// load end, 50: input end): the short bar of the upper stub, the upper stub, the line sections
// at (50, 124) and (50, 60), the lower stub.
void drawSynthesisPictures(video::Screen& screen, std::int16_t stubX);

// The analysed circuit in the upper right: the line section at (190, 179), the stub by
// circuitClass (2 at the load, 3 at the input) with the short bar when analysisCircuit is
// exactly 25 or 35, and the generator marks "<--Zg           <--Zf" when analysisMode is 3.
void drawAnalysisCircuit(video::Screen& screen, std::int16_t analysisCircuit,
                         std::int16_t circuitClass, std::int16_t analysisMode);

}  // namespace mivok::graphics
