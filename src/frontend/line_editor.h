#pragma once
// The line being typed at a prompt of the full-screen terminal, edited by the program itself: a
// state machine fed one byte at a time, which shows every change on the Screen at its cursor.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    // Printable characters are kept and shown at the cursor. Bytes above 127 are kept as typed
    // and shown one '?' for each UTF-8 sequence (a byte that belongs to none is a '?' of its
    // own), which one erase removes whole. A tab is kept as a blank. The keys: DEL and BS remove
    // the last character, Ctrl-U the whole line, Ctrl-W the last word (and the blanks after it);
    // CR or LF end the line (an LF right after a CR that ended one is the same key); any other
    // control character is ignored, so that none ever becomes part of an answer. At most
    // maxLineLength bytes are kept, as a pipe keeps them, and further ones are ignored.
    //
    // Esc followed by '[' or 'O' starts an escape sequence (arrow and function keys), which is
    // swallowed whole; Esc followed by any other byte is a lone Esc, and that byte counts as
    // typed. A control character cuts a sequence short and acts at once: Enter, BS or Ctrl-D
    // right after a lone Esc are not lost. A sequence (or a lone Esc) that is still open when
    // no byte has come for sequenceTimeoutMs is dropped through expire(), so that the keys
    // typed after it count, however long after they come.
    //
    // On the graphics screen the picture never scrolls while a line is typed: in the last cell
    // of the bottom row, where the next character would scroll it, the cell shows the latest
    // character and the cursor stays.
    EditStatus feed(unsigned char byte, video::Screen& screen);
    // An escape sequence (or a lone Esc) is open: the next byte continues it.
    bool inSequence() const { return state_ != State::text; }
    // No byte came for sequenceTimeoutMs: the open sequence is dropped unrecognised.
    void expire();
    const std::string& line() const { return line_; }
    // How many of the last characters of the line share that last cell (0 while the line fits).
    std::size_t held() const { return held_; }

    // How long an open escape sequence waits for its next byte: long enough for the bytes of
    // one key split by a slow link, short against a person's typing.
    static constexpr int sequenceTimeoutMs = 100;

private:
    enum class State { text, escape, controlSequence, singleShift };

    void insertByte(unsigned char byte, video::Screen& screen);
    void insert(char c, char shown, video::Screen& screen);
    void erase(video::Screen& screen);
    void eraseWord(video::Screen& screen);

    State state_ = State::text;
    std::string line_;
    // The bytes of each character shown, in order: 1 for ASCII, up to 4 for a UTF-8 sequence.
    std::vector<std::uint8_t> characterBytes_;
    // Continuation bytes the UTF-8 sequence of the last character still expects.
    int continuations_ = 0;
    std::size_t held_ = 0;
    bool afterCarriageReturn_ = false;
};

}  // namespace mivok::frontend
