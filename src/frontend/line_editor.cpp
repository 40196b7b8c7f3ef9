#include "frontend/line_editor.h"

#include <string_view>

#include "console/line_source.h"

namespace mivok::frontend {

namespace {
constexpr unsigned char ctrlC = 0x03;
constexpr unsigned char ctrlD = 0x04;
constexpr unsigned char backspace = 0x08;
constexpr unsigned char ctrlL = 0x0c;
constexpr unsigned char escape = 0x1b;
constexpr unsigned char del = 0x7f;
}  // namespace

void LineEditor::start() {
    state_ = State::text;
    line_.clear();
}

void LineEditor::erase(video::Screen& screen) {
    if (line_.empty())
        return;
    line_.pop_back();
    if (screen.cursorColumn() > 0) {
        screen.eraseBack();
        return;
    }
    // A long answer wrapped onto the next row: its last character stands at the end of the row
    // above, which eraseBack does not reach. Blanking it with put() wraps the cursor back to this
    // row, so it is placed again afterwards.
    if (screen.cursorRow() == 0)
        return;
    const auto column = static_cast<std::int16_t>(screen.columns() - 1);
    const auto rowFromBottom = static_cast<std::int16_t>(video::Screen::rows - screen.cursorRow());
    screen.setCursor(column, rowFromBottom);
    screen.put(' ');
    screen.setCursor(column, rowFromBottom);
}

EditStatus LineEditor::feed(unsigned char byte, video::Screen& screen) {
    const bool lineFeedOfEnter = afterCarriageReturn_ && byte == '\n';
    afterCarriageReturn_ = false;
    switch (state_) {
    case State::escape:
        // ESC [ starts a control sequence, ESC O a single-shift key (SS3 arrows, F1 to F4);
        // any other byte after ESC is an Alt-key and goes with it.
        state_ = byte == '['   ? State::controlSequence
                 : byte == 'O' ? State::singleShift
                               : State::text;
        if (byte != escape)
            return EditStatus::more;
        break;
    case State::controlSequence:
        // Parameters and intermediates until the final byte; a control character cuts the
        // sequence short and counts as typed.
        if (byte >= 0x40 && byte <= 0x7e)
            state_ = State::text;
        if (byte >= 0x20)
            return EditStatus::more;
        state_ = State::text;
        break;
    case State::singleShift: state_ = State::text; return EditStatus::more;
    case State::text: break;
    }

    switch (byte) {
    case '\r': afterCarriageReturn_ = true; return EditStatus::done;
    case '\n': return lineFeedOfEnter ? EditStatus::more : EditStatus::done;
    case del:
    case backspace: erase(screen); return EditStatus::more;
    case ctrlC: return EditStatus::interrupted;
    case ctrlD: return line_.empty() ? EditStatus::endOfInput : EditStatus::more;
    case ctrlL: return EditStatus::redraw;
    case escape: state_ = State::escape; return EditStatus::more;
    default: break;
    }
    if (line_.size() >= console::maxLineLength)
        return EditStatus::more;
    const char c = static_cast<char>(byte);
    line_.push_back(c);
    screen.put(console::echoText(std::string_view(&c, 1))[0]);
    return EditStatus::more;
}

}  // namespace mivok::frontend
