#pragma once
// The full-screen front end of the web page: the renderer and the line editor of the terminal
// front end, with the page's terminal (xterm.js and its image add-on) in place of a descriptor.
// The page echoes nothing itself: every typed key goes to the line editor, which shows it on the
// Screen, and the next frame brings it to the page.

#include <string>
#include <string_view>

#include "console/line_source.h"
#include "frontend/line_editor.h"
#include "frontend/renderer.h"
#include "video/screen.h"

namespace mivok::web {

class PageFrontEnd : public console::LineSource {
public:
    // Takes the page's terminal: the alternate screen, the cursor hidden.
    PageFrontEnd();
    console::TypedLine readLine(video::Screen& screen) override;
    bool echoes() const override { return true; }
    // Gives the terminal back, then shows `epilogue` (the last lines of the run) on its normal
    // screen.
    void finish(std::string_view epilogue);

private:
    void updateSettings();

    frontend::RenderSettings settings_;
    frontend::Frame frame_;
    frontend::LineEditor editor_;
    std::string pending_;
};

// The frame settings for a page terminal of the given size: the graphics screen always as a
// sixel image, at the largest scale that fits (symbols where even scale 1 does not).
frontend::RenderSettings pageSettings(int columns, int rows, int cellWidth, int cellHeight);

// The scale of the sixel pictures of the latest page run (1 before any, or without sixel).
int pageSixelScale();
// How many answers the page runs have waited for, in all.
int pageLinesAwaited();

}  // namespace mivok::web
