#include "frontend/line_editor.h"

#include <algorithm>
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
    characterBytes_.clear();
    continuations_ = 0;
    held_ = 0;
}

void LineEditor::expire() { state_ = State::text; }

namespace {
// The continuation bytes a UTF-8 lead byte announces; 0 for a byte that starts no sequence.
int continuationsAfter(unsigned char byte) {
    if (byte >= 0xc2 && byte <= 0xdf) {
        return 1;
    }
    if (byte >= 0xe0 && byte <= 0xef) {
        return 2;
    }
    if (byte >= 0xf0 && byte <= 0xf4) {
        return 3;
    }
    return 0;
}

// What the screen shows for the character that starts at `first` and has `bytes` bytes.
char shownFor(const std::string& line, std::size_t first, std::size_t bytes) {
    return bytes == 1 ? video::shownChar(line[first]) : '?';
}
}  // namespace

// A byte above 127: the next byte of the UTF-8 sequence being typed, or the start of a new
// character (a '?' on the screen).
void LineEditor::insertByte(unsigned char byte, video::Screen& screen) {
    const bool continuation = byte >= 0x80 && byte <= 0xbf;
    if (continuations_ > 0 && continuation) {
        if (line_.size() >= console::maxLineLength) {
            return;
        }
        line_.push_back(static_cast<char>(byte));
        ++characterBytes_.back();
        --continuations_;
        return;
    }
    const std::size_t before = line_.size();
    insert(static_cast<char>(byte), '?', screen);
    continuations_ = line_.size() > before ? continuationsAfter(byte) : 0;
}

void LineEditor::insert(char c, char shown, video::Screen& screen) {
    continuations_ = 0;
    if (line_.size() >= console::maxLineLength) {
        return;
    }
    line_.push_back(c);
    characterBytes_.push_back(1);
    if (held_ > 0 || atLastCell(screen)) {
        // put() would scroll the whole picture up one text row while it is being looked at.
        screen.putInPlace(shown);
        ++held_;
        return;
    }
    screen.put(shown);
}

void LineEditor::erase(video::Screen& screen) {
    if (line_.empty()) {
        return;
    }
    line_.resize(line_.size() - characterBytes_.back());
    characterBytes_.pop_back();
    // A sequence cut short before the erased character goes on with the next byte, so that the
    // characters shown depend on the bytes kept alone, not on how they were typed.
    continuations_ = 0;
    if (!characterBytes_.empty()) {
        const std::size_t bytes = characterBytes_.back();
        const int wanted =
            continuationsAfter(static_cast<unsigned char>(line_[line_.size() - bytes]));
        continuations_ = std::max(0, wanted - static_cast<int>(bytes - 1));
    }
    if (held_ > 0) {
        --held_;
        screen.putInPlace(held_ > 0 ? shownFor(line_, line_.size() - characterBytes_.back(),
                                               characterBytes_.back())
                                    : ' ');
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
        // ESC [ starts a control sequence, ESC O a single-shift key (SS3 arrows, F1 to F4); after
        // a lone Esc any other byte is typed as it is.
        if (byte == '[' || byte == 'O') {
            state_ = byte == '[' ? State::controlSequence : State::singleShift;
            return EditStatus::more;
        }
        state_ = State::text;
        break;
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
    case tab: insert(' ', ' ', screen); return EditStatus::more;
    default: break;
    }
    if (byte >= 0x80) {
        insertByte(byte, screen);
    } else if (!isControl(byte)) {
        insert(static_cast<char>(byte), static_cast<char>(byte), screen);
    }
    return EditStatus::more;
}

}  // namespace mivok::frontend
