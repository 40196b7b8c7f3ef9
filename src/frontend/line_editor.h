#pragma once
// The line being typed at a prompt of the full-screen terminal, edited by the program itself: a
// state machine fed one byte at a time, which shows every change on the Screen at its cursor.

#include <cstddef>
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
    // Printable characters and bytes above 127 are kept and shown at the cursor (a byte above
    // 127 as '?', as the console echoes it); a tab is kept as a blank. The keys: DEL and BS
    // remove the last character, Ctrl-U the whole line, Ctrl-W the last word (and the blanks
    // after it); CR or LF end the line (an LF right after a CR that ended one is the same key);
    // any other control character is ignored, so that none ever becomes part of an answer. At
    // most maxLineLength characters are kept and further ones are ignored. Escape sequences
    // (arrow and function keys) are swallowed whole, and a control character cuts one short and
    // acts at once: Enter, BS or Ctrl-D right after a lone Esc are not lost.
    //
    // On the graphics screen the picture never scrolls while a line is typed: in the last cell
    // of the bottom row, where the next character would scroll it, the cell shows the latest
    // character and the cursor stays.
    EditStatus feed(unsigned char byte, video::Screen& screen);
    const std::string& line() const { return line_; }
    // How many of the last characters of the line share that last cell (0 while the line fits).
    std::size_t held() const { return held_; }

private:
    enum class State { text, escape, controlSequence, singleShift };

    void insert(char c, video::Screen& screen);
    void erase(video::Screen& screen);
    void eraseWord(video::Screen& screen);

    State state_ = State::text;
    std::string line_;
    std::size_t held_ = 0;
    bool afterCarriageReturn_ = false;
};

}  // namespace mivok::frontend
