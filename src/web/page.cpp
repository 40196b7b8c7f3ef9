#include "web/page.h"

#include "frontend/detect.h"
#include "frontend/escapes.h"
#include "web/host.h"

namespace mivok::web {

namespace {

int latestScale = 1;
int linesAwaited = 0;

void show(std::string_view bytes) {
    if (!bytes.empty()) {
        mivok_host_write(bytes.data(), bytes.size());
    }
}

}  // namespace

frontend::RenderSettings pageSettings(int columns, int rows, int cellWidth, int cellHeight) {
    frontend::RenderSettings settings;
    if (columns > 0 && rows > 0) {
        settings.size = {columns, rows};
    }
    const int scale =
        cellWidth > 0 && cellHeight > 0
            ? frontend::sixelScale(cellWidth, cellHeight, settings.size.columns, settings.size.rows)
            : 0;
    settings.sixel = scale > 0;
    settings.sixelScale = scale > 0 ? scale : 1;
    // A changed picture is sent whole: the page's cells need not be whole pixels.
    settings.cellWidth = 0;
    settings.cellHeight = 0;
    settings.colour = true;
    return settings;
}

int pageSixelScale() { return latestScale; }
int pageLinesAwaited() { return linesAwaited; }

PageFrontEnd::PageFrontEnd() {
    std::string enter(frontend::escapes::enterAlternate);
    enter += frontend::escapes::hideCursor;
    show(enter);
    updateSettings();
}

void PageFrontEnd::updateSettings() {
    int columns = 0;
    int rows = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    mivok_host_size(&columns, &rows, &cellWidth, &cellHeight);
    settings_ = pageSettings(columns, rows, cellWidth, cellHeight);
    latestScale = settings_.sixelScale;
    frame_.valid = false;
}

console::TypedLine PageFrontEnd::readLine(video::Screen& screen) {
    using console::LineStatus;
    using frontend::EditStatus;
    ++linesAwaited;
    editor_.start();
    for (;;) {
        // Every key already here goes to the editor before the page is drawn once.
        std::size_t used = 0;
        while (used < pending_.size()) {
            const auto byte = static_cast<unsigned char>(pending_[used++]);
            const EditStatus status = editor_.feed(byte, screen);
            if (status == EditStatus::more) {
                continue;
            }
            if (status == EditStatus::redraw) {
                updateSettings();
                continue;
            }
            pending_.erase(0, used);
            switch (status) {
            case EditStatus::done: return {LineStatus::line, editor_.line()};
            case EditStatus::interrupted: return {LineStatus::interrupted, {}};
            default: return {LineStatus::endOfInput, {}};
            }
        }
        pending_.clear();
        show(frontend::render(screen, settings_, frame_));
        // An open escape sequence waits a little for the rest of its key.
        char buffer[1024];
        const int n =
            mivok_host_read(buffer, sizeof buffer,
                            editor_.inSequence() ? frontend::LineEditor::sequenceTimeoutMs : -1);
        if (n == hostResized) {
            updateSettings();
        } else if (n == hostTimeout) {
            editor_.expire();
        } else if (n > 0) {
            pending_.append(buffer, static_cast<std::size_t>(n));
        } else {
            return {LineStatus::endOfInput, {}};
        }
    }
}

void PageFrontEnd::finish(std::string_view epilogue) {
    std::string out(frontend::escapes::restore);
    out += epilogue;
    show(out);
}

}  // namespace mivok::web
