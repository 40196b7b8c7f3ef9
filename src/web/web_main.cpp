// The program compiled for the web: one module for the page and for node.
//
// main() is the teletype stream on standard input and output, as the native program runs
// behind a pipe (node runs it: mivok-node.js). The page calls mivok_page_run instead, which runs
// the dialogue in the page's terminal and keeps the run's teletype text for "save transcript".

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "console/console.h"
#include "dialogue/dialogue.h"
#include "frontend/snapshot.h"
#include "frontend/teletype.h"
#include "frontend/transcript.h"
#include "model/design_state.h"
#include "video/screen.h"
#include "web/page.h"

namespace {

using namespace mivok;

constexpr int exitOutputFailed = 1;
constexpr int exitUsage = 2;
// Where the page's run keeps its teletype text (in the module's own memory file system).
constexpr const char* transcriptPath = "/transcript.txt";

// Both listeners of a page run: the whole teletype text and the last lines for the end.
class PageListener : public console::ConsoleListener {
public:
    PageListener(frontend::TeletypeOutput& teletype, frontend::TranscriptTail& tail)
        : teletype_(teletype), tail_(tail) {}
    void text(std::string_view shown) override {
        teletype_.text(shown);
        tail_.text(shown);
    }
    void lineAdvance() override {
        teletype_.lineAdvance();
        tail_.lineAdvance();
    }
    void answer(std::string_view echoed) override {
        teletype_.answer(echoed);
        tail_.answer(echoed);
    }
    void waiting() override { teletype_.flush(); }

private:
    frontend::TeletypeOutput& teletype_;
    frontend::TranscriptTail& tail_;
};

// The Screen of the page's run, kept after the run for "save screen as PNG".
std::unique_ptr<video::Screen> pageScreen;
frontend::Image pageImage;

}  // namespace

// The functions the page calls; the web build exports them by name (cmake/web).
extern "C" {

// Runs the dialogue once in the page's terminal; returns its exit status.
int mivok_page_run() {
    pageScreen = std::make_unique<video::Screen>();
    model::DesignState state;
    const int transcript = ::open(transcriptPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    frontend::TeletypeOutput teletype(transcript);
    frontend::TranscriptTail tail;
    PageListener listener(teletype, tail);
    web::PageFrontEnd page;
    console::Console console(*pageScreen, page, &listener);
    const int status = dialogue::runDialogue(console, *pageScreen, state);
    (void)teletype.flush();
    if (transcript >= 0) {
        ::close(transcript);
    }
    page.finish(tail.lastLines());
    return status;
}

// The screen as an RGB image at `scale` (as the --screens PNG shows it), width times height
// pixels, rows from the top; null before the first run.
const std::uint8_t* mivok_page_image(int scale) {
    if (!pageScreen) {
        return nullptr;
    }
    pageImage = frontend::renderImage(*pageScreen, scale);
    return pageImage.rgb.data();
}
// The text cursor of the page's screen: its row times 256 plus its column (0 before any run).
int mivok_page_cursor() {
    return pageScreen ? pageScreen->cursorRow() * 256 + pageScreen->cursorColumn() : 0;
}

// How many answers the page's runs have waited for.
int mivok_page_waits() { return web::pageLinesAwaited(); }

// The scale of the page's sixel pictures: "save screen as PNG" uses the same.
int mivok_page_scale() { return web::pageSixelScale(); }
int mivok_page_image_width() { return pageImage.width; }
int mivok_page_image_height() { return pageImage.height; }
}

int main(int argc, char**) {
    if (argc > 1) {
        (void)frontend::writeAll(STDERR_FILENO,
                                 "mivok: the web build takes no options: answers come on "
                                 "standard input\n");
        return exitUsage;
    }
    video::Screen screen;
    model::DesignState state;
    frontend::TeletypeOutput output(STDOUT_FILENO);
    frontend::FdLineSource lines(STDIN_FILENO, &output);
    console::Console console(screen, lines, &output);
    const int status = dialogue::runDialogue(console, screen, state);
    if (!output.flush()) {
        (void)frontend::writeAll(STDERR_FILENO, frontend::outputFailedLine(output.errorNumber()));
        return exitOutputFailed;
    }
    return status;
}
