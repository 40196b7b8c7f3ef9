// What a snapshot costs: the time to save one screen (PNG and text) at the pixel scales 1, 4
// and 16, for the text screen and for a graphics screen with the catalogue.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "frontend/snapshot.h"
#include "graphics/drawings.h"
#include "video/screen.h"

namespace {

using mivok::video::Screen;

std::string scratchDir() {
    std::string dir = "/tmp/mivok-snapshot-bench-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
        std::abort();
    }
    return dir;
}

void screenFor(Screen& screen, bool graphics) {
    if (graphics) {
        mivok::graphics::drawCatalogue(screen);
        return;
    }
    for (const char c :
         std::string("     Progr. MIVOK for simple transmission line transformers")) {
        screen.put(c);
    }
}

void savedScreen(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const bool graphics = state.range(1) != 0;
    Screen screen;
    screenFor(screen, graphics);
    const std::string dir = scratchDir();
    const std::string path = dir + "/0001.png";
    for (auto _ : state) {
        std::string error;
        if (!mivok::frontend::writeScreenPng(path, screen, scale, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    unlink(path.c_str());
    rmdir(dir.c_str());
    state.SetLabel(graphics ? "graphics screen" : "text screen");
}
BENCHMARK(savedScreen)->ArgsProduct({{1, 4, 16}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
