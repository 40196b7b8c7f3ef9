#include "frontend/line_editor.h"

#include <cstdint>

#include "console/line_source.h"

namespace mivok::frontend {

namespace {
constexpr unsigned char ctrlC = 0x03;
constexpr unsigned char ctrlD = 0x04;
constexpr unsigned char backspace = 0x08;
constexpr unsigned char tab = 0x09;
constexpr unsigned char ctrlL = 0x0c;
constexpr unsigned char ctrlU = 0x15;
constexpr unsigned char ctrlW = 0x17;
constexpr unsigned char escape = 0x1b;
constexpr unsigned char del = 0x7f;

constexpr bool isControl(unsigned char byte) { return byte < 0x20 || byte == del; }

bool atLastCell(const video::Screen& screen) {
    return screen.graphics() && screen.cursorRow() == video::Screen::rows - 1 &&
           screen.cursorColumn() == screen.columns() - 1;
}
}  // namespace

void LineEditor::start() {
    state_ = State::text;
    line_.clear();
    held_ = 0;
}

void LineEditor::insert(char c, video::Screen& screen) {
    if (line_.size() >= console::maxLineLength) {
        return;
    }
    line_.push_back(c);
    if (held_ > 0 || atLastCell(screen)) {
        // put() would scroll the whole picture up one text row while it is being looked at.
        screen.putInPlace(c);
        ++held_;
        return;
    }
    screen.put(c);
}

void LineEditor::erase(video::Screen& screen) {
    if (line_.empty()) {
        return;
    }
    line_.pop_back();
    if (held_ > 0) {
        --held_;
        screen.putInPlace(held_ > 0 ? line_.back() : ' ');
        return;
    }
    if (screen.cursorColumn() > 0) {
        screen.eraseBack();
        return;
    }
    // A long answer wrapped onto the next row: its last character stands at the end of the row
    // above, which eraseBack does not reach. Blanking it with put() wraps the cursor back to this
    // row, so it is placed again afterwards.
    if (screen.cursorRow() == 0) {
        return;
    }
    const auto column = static_cast<std::int16_t>(screen.columns() - 1);
    const auto rowFromBottom = static_cast<std::int16_t>(video::Screen::rows - screen.cursorRow());
    screen.setCursor(column, rowFromBottom);
    screen.put(' ');
    screen.setCursor(column, rowFromBottom);
}

void LineEditor::eraseWord(video::Screen& screen) {
    while (!line_.empty() && line_.back() == ' ') {
        erase(screen);
    }
    while (!line_.empty() && line_.back() != ' ') {
        erase(screen);
    }
}

EditStatus LineEditor::feed(unsigned char byte, video::Screen& screen) {
    const bool lineFeedOfEnter = afterCarriageReturn_ && byte == '\n';
    afterCarriageReturn_ = false;
    // Inside a sequence, a control character cuts it short and counts as typed.
    if (state_ != State::text && isControl(byte)) {
        state_ = State::text;
    }
    switch (state_) {
    case State::escape:
        // ESC [ starts a control sequence, ESC O a single-shift key (SS3 arrows, F1 to F4);
        // any other byte after ESC is an Alt-key and goes with it.
        state_ = byte == '['   ? State::controlSequence
                 : byte == 'O' ? State::singleShift
                               : State::text;
        return EditStatus::more;
    case State::controlSequence:
        // Parameters and intermediates until the final byte.
        if (byte >= 0x40 && byte <= 0x7e) {
            state_ = State::text;
        }
        return EditStatus::more;
    case State::singleShift: state_ = State::text; return EditStatus::more;
    case State::text: break;
    }

    switch (byte) {
    case '\r': afterCarriageReturn_ = true; return EditStatus::done;
    case '\n': return lineFeedOfEnter ? EditStatus::more : EditStatus::done;
    case del:
    case backspace: erase(screen); return EditStatus::more;
    case ctrlU:
        while (!line_.empty()) {
            erase(screen);
        }
        return EditStatus::more;
    case ctrlW: eraseWord(screen); return EditStatus::more;
    case ctrlC: return EditStatus::interrupted;
    case ctrlD: return line_.empty() ? EditStatus::endOfInput : EditStatus::more;
    case ctrlL: return EditStatus::redraw;
    case escape: state_ = State::escape; return EditStatus::more;
    case tab: insert(' ', screen); return EditStatus::more;
    default: break;
    }
    if (!isControl(byte)) {
        insert(static_cast<char>(byte), screen);
    }
    return EditStatus::more;
}

}  // namespace mivok::frontend
