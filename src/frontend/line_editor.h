#pragma once
// The line being typed at a prompt of the full-screen terminal, edited by the program itself: a
// state machine fed one byte at a time, which shows every change on the Screen at its cursor.

#include <string>

#include "video/screen.h"

namespace mivok::frontend {

enum class EditStatus {
    more,         // go on feeding
    done,         // Enter: line() holds the typed line
    interrupted,  // Ctrl-C
    endOfInput,   // Ctrl-D on an empty line
    redraw,       // Ctrl-L: the terminal should be drawn afresh; the line goes on
};

class LineEditor {
public:
    // Begins a new line at the Screen's cursor.
    void start();
    // Printable characters are kept and shown at the cursor; a tab is kept and shown as a blank,
    // and any other byte that is not a key below (a control character, a byte above 127) is kept
    // and shown as '?', just as the console echoes answers it did not see typed. DEL and BS
    // remove the last character; CR or LF end the line (an LF right after a CR that ended one is
    // the same key); at most maxLineLength characters are kept and further ones are ignored.
    // Escape sequences (arrow and function keys) are swallowed whole.
    EditStatus feed(unsigned char byte, video::Screen& screen);
    const std::string& line() const { return line_; }

private:
    enum class State { text, escape, controlSequence, singleShift };

    void erase(video::Screen& screen);

    State state_ = State::text;
    std::string line_;
    bool afterCarriageReturn_ = false;
};

}  // namespace mivok::frontend
