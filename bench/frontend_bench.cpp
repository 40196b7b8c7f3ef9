// What the full-screen terminal sends: the bytes of a first frame and of each small update
// (a typed character, an erased one, a written line, a graphics screen that changed), and the
// time to render them. The byte counts are the figures that matter over a slow line.

#include <benchmark/benchmark.h>

#include <string>

#include "frontend/line_editor.h"
#include "frontend/renderer.h"
#include "frontend/sixel.h"
#include "graphics/drawings.h"
#include "video/screen.h"

namespace {

using mivok::frontend::Frame;
using mivok::frontend::render;
using mivok::frontend::RenderSettings;
using mivok::video::Screen;

RenderSettings settings(bool sixel) {
    RenderSettings s;
    s.size = {80, 24};
    s.sixel = sixel;
    s.sixelScale = 1;
    return s;
}

void write(Screen& screen, std::string_view text) {
    for (const char c : text) {
        screen.put(c);
    }
}

// A text screen with a prompt, brought up to date once; each iteration types one character
// and renders, then erases it and renders.
void typedCharacterOnTheTextScreen(benchmark::State& state) {
    Screen screen;
    write(screen, "     Format of input, load = ");
    Frame frame;
    const std::string first = render(screen, settings(false), frame);
    std::size_t typed = 0;
    std::size_t erased = 0;
    for (auto _ : state) {
        screen.put('5');
        typed = render(screen, settings(false), frame).size();
        screen.eraseBack();
        erased = render(screen, settings(false), frame).size();
    }
    state.counters["first_frame_bytes"] = static_cast<double>(first.size());
    state.counters["typed_char_bytes"] = static_cast<double>(typed);
    state.counters["erased_char_bytes"] = static_cast<double>(erased);
}
BENCHMARK(typedCharacterOnTheTextScreen);

// One more line of text on the text screen.
void writtenLineOnTheTextScreen(benchmark::State& state) {
    Screen screen;
    Frame frame;
    render(screen, settings(false), frame);
    std::size_t bytes = 0;
    int row = 0;
    for (auto _ : state) {
        screen.setCursor(0, static_cast<std::int16_t>(24 - row));
        write(screen, "     Transformer synthesis for given impedance (RET)");
        bytes = render(screen, settings(false), frame).size();
        row = (row + 1) % 20;
        state.PauseTiming();
        screen.setVideoMode(3);
        render(screen, settings(false), frame);
        state.ResumeTiming();
    }
    state.counters["line_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(writtenLineOnTheTextScreen);

// The catalogue on the graphics screen: the first frame, then a character typed at the prompt,
// as symbols and as sixel (a sixel frame is sent again only when pixels changed).
void catalogueFrames(benchmark::State& state) {
    const bool sixel = state.range(0) != 0;
    Screen screen;
    mivok::graphics::drawCatalogue(screen);
    screen.setCursor(0, 0);
    write(screen, "Circuit # = ");
    std::size_t first = 0;
    std::size_t typed = 0;
    for (auto _ : state) {
        Frame frame;
        first = render(screen, settings(sixel), frame).size();
        screen.put('2');
        typed = render(screen, settings(sixel), frame).size();
        screen.eraseBack();
        render(screen, settings(sixel), frame);
    }
    state.SetLabel(sixel ? "sixel" : "symbols");
    state.counters["first_frame_bytes"] = static_cast<double>(first);
    state.counters["typed_char_bytes"] = static_cast<double>(typed);
}
BENCHMARK(catalogueFrames)->Arg(0)->Arg(1);

// A result screen in sixel at scale 2 on a terminal that stated its cell size (xterm's 6 x 13):
// the bytes of one typed character at "Circuit # =" and at the foot message, cursor moves
// included, after the first frame.
void typedCharacterInSixel(benchmark::State& state) {
    const bool footMessage = state.range(0) != 0;
    Screen screen;
    mivok::graphics::drawCatalogue(screen);
    if (footMessage) {
        screen.setCursor(1, 0);
        write(screen, "To continue hit RET (or 0 to stop):   ");
    } else {
        screen.setCursor(0, 0);
        write(screen, "Circuit # = ");
    }
    RenderSettings s = settings(true);
    s.sixelScale = 2;
    s.cellWidth = 6;
    s.cellHeight = 13;
    s.size = {80, 40};
    Frame frame;
    const std::size_t first = render(screen, s, frame).size();
    mivok::frontend::LineEditor editor;
    std::size_t typed = 0;
    std::size_t erased = 0;
    for (auto _ : state) {
        editor.start();
        editor.feed('2', screen);
        typed = render(screen, s, frame).size();
        editor.feed(0x7f, screen);
        erased = render(screen, s, frame).size();
    }
    state.SetLabel(footMessage ? "foot message" : "Circuit # =");
    state.counters["first_frame_bytes"] = static_cast<double>(first);
    state.counters["typed_char_bytes"] = static_cast<double>(typed);
    state.counters["erased_char_bytes"] = static_cast<double>(erased);
}
BENCHMARK(typedCharacterInSixel)->Arg(0)->Arg(1);

// The sixel image of the catalogue alone, at scales 1 and 2.
void sixelOfTheCatalogue(benchmark::State& state) {
    Screen screen;
    mivok::graphics::drawCatalogue(screen);
    const int scale = static_cast<int>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = mivok::frontend::encodeSixel(screen, scale).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(sixelOfTheCatalogue)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
