// The line editor of the full-screen terminal fed arbitrary key bytes: control keys, escape
// sequences cut anywhere, bytes above 127, erasing across a wrapped row and past the start.
// The first two bytes place the prompt (screen mode, row, column); the rest are typed. After
// every byte the screen must show what the editor keeps, the way a person reads it:
// - the line holds at most 126 bytes, and never a control character (C0 or DEL);
// - the cursor stands on the screen, right behind the shown line, and the cell under it is
//   blank (nothing left over from an erased character); on the graphics screen, characters
//   typed into the last cell of the bottom row share it (the picture never scrolls while a line
//   is typed), and the cell shows the latest of them;
// - reading back from the cursor, the cells show the line as echoed (a tab as a blank, one '?'
//   for each UTF-8 sequence or other byte that is not printable), and before it the prompt,
//   untouched by erasing;
// - every cell holds printable ASCII.
// Enter, Ctrl-C and Ctrl-D on an empty line end the line; the next one starts on a new row.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/line_source.h"
#include "frontend/line_editor.h"
#include "video/screen.h"

namespace {

using mivok::frontend::EditStatus;
using mivok::video::Screen;

constexpr std::string_view prompt = "x = ";

[[noreturn]] void breach(const char* what, const Screen& screen, const std::string& line) {
    std::fprintf(stderr, "line editor: %s\ncursor column %d, row %d; line (%zu):", what,
                 screen.cursorColumn(), screen.cursorRow(), line.size());
    for (const char c : line) {
        std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
    }
    std::fprintf(stderr, "\n");
    for (int row = 0; row < Screen::rows; ++row) {
        std::fprintf(stderr, "%2d|%s|\n", row, screen.rowText(row).c_str());
    }
    std::abort();
}

char cellAt(const Screen& screen, int position) {
    return screen.charAt(position % screen.columns(), position / screen.columns());
}

// The line as the screen shows it: ASCII as echoed, and one '?' for each UTF-8 sequence (a lead
// byte and as many of the continuation bytes it announces as follow it) or any other byte.
std::string shownLine(const std::string& line) {
    std::string shown;
    for (std::size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i++]);
        if (lead < 0x80) {
            shown += mivok::console::echoText(std::string_view(&line[i - 1], 1));
            continue;
        }
        shown += '?';
        int wanted = lead >= 0xc2 && lead <= 0xdf   ? 1
                     : lead >= 0xe0 && lead <= 0xef ? 2
                     : lead >= 0xf0 && lead <= 0xf4 ? 3
                                                    : 0;
        while (wanted > 0 && i < line.size() &&
               (static_cast<unsigned char>(line[i]) & 0xc0) == 0x80) {
            ++i;
            --wanted;
        }
    }
    return shown;
}

void checkShownLine(const Screen& screen, const mivok::frontend::LineEditor& editor) {
    const std::string& line = editor.line();
    if (line.size() > mivok::console::maxLineLength) {
        breach("the line holds more than 126 characters", screen, line);
    }
    for (const char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            breach("a control character is part of the answer", screen, line);
        }
    }
    const int columns = screen.columns();
    if (screen.cursorColumn() < 0 || screen.cursorColumn() >= columns || screen.cursorRow() < 0 ||
        screen.cursorRow() >= Screen::rows) {
        breach("the cursor is off the screen", screen, line);
    }
    const int cursor = screen.cursorRow() * columns + screen.cursorColumn();
    std::string shown = shownLine(line);
    const std::size_t held = editor.held();
    if (held > 0) {
        if (!screen.graphics() || cursor != Screen::rows * columns - 1 || held > shown.size()) {
            breach("characters are held outside the last cell of the graphics screen", screen,
                   line);
        }
        if (cellAt(screen, cursor) != shown.back()) {
            breach("the last cell does not show the latest character", screen, line);
        }
        shown.resize(shown.size() - held);
    } else if (cellAt(screen, cursor) != ' ') {
        breach("the cell under the cursor is not blank", screen, line);
    }
    const int start = cursor - static_cast<int>(shown.size());
    if (start - static_cast<int>(prompt.size()) < 0) {
        breach("the shown line does not end at the cursor", screen, line);
    }
    for (std::size_t k = 0; k < shown.size(); ++k) {
        if (cellAt(screen, start + static_cast<int>(k)) != shown[k]) {
            breach("the screen does not show the line that is kept", screen, line);
        }
    }
    for (std::size_t k = 0; k < prompt.size(); ++k) {
        const int position = start - static_cast<int>(prompt.size()) + static_cast<int>(k);
        if (cellAt(screen, position) != prompt[k]) {
            breach("the prompt before the line was changed", screen, line);
        }
    }
}

void showPrompt(Screen& screen) {
    for (const char c : prompt) {
        screen.put(c);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    Screen screen;
    // The graphics screen when the high bit is set; the prompt on any row, at a column that
    // leaves it on one row (as the program's prompts are).
    screen.setVideoMode(data[0] & 0x80 ? 4 : 3);
    const int row = (data[0] & 0x7f) % Screen::rows;
    const int column = data[1] % (screen.columns() - static_cast<int>(prompt.size()));
    screen.setCursor(static_cast<std::int16_t>(column),
                     static_cast<std::int16_t>(Screen::rows - 1 - row));
    showPrompt(screen);

    mivok::frontend::LineEditor editor;
    editor.start();
    for (std::size_t i = 2; i < size; ++i) {
        const EditStatus status = editor.feed(data[i], screen);
        switch (status) {
        case EditStatus::more:
        case EditStatus::redraw: checkShownLine(screen, editor); break;
        case EditStatus::done:
        case EditStatus::interrupted:
        case EditStatus::endOfInput:
            checkShownLine(screen, editor);
            screen.newLine();
            showPrompt(screen);
            editor.start();
            break;
        }
    }
    for (int r = 0; r < Screen::rows; ++r) {
        for (const char c : screen.rowText(r)) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u >= 0x7f) {
                breach("a cell holds a byte that is not printable", screen, editor.line());
            }
        }
    }
    return 0;
}
