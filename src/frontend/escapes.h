#pragma once
// Every escape sequence the full-screen front end sends, in one place.
//
//   ESC [ ? 1049 h / l   enter / leave the alternate screen (the shell's screen is kept aside)
//   ESC [ ? 25 l / h     hide / show the text cursor
//   ESC [ ? 7 l / h      automatic wrap off / on: a character in the last column never scrolls
//   ESC [ 2 J            erase the whole screen (in xterm this also removes sixel images)
//   ESC [ K              erase from the cursor to the end of its row
//   ESC [ row ; col H    cursor to a row and column (1-based)
//   ESC [ 0 m            all character attributes off (default colours)
//   ESC [ 0 ; 7 m        reverse video only (the hint about a too small terminal)
//   ESC [ 0 ; f ; b m    a foreground and/or background colour alone (either may be left out):
//                        the bright colours 96, 95, 97 for pixel values 1, 2, 3 and the
//                        background 40 of the graphics screen, all from the palette
//   ESC [ 16 t           query: cell size in pixels; a terminal that answers says
//                        ESC [ 6 ; height ; width t
//   ESC [ c              query: primary device attributes (DA1), answered ESC [ ? params c;
//                        parameter 4 means sixel graphics
//   ESC P ... ESC \      a sixel image (written by encodeSixel)
//
// Nothing else is sent: the terminal receives no other control characters than these, line
// feeds never (rows are placed with the cursor address), and the user's typing only as the
// printable characters of the Screen.

#include <string>
#include <string_view>

namespace mivok::frontend::escapes {

inline constexpr std::string_view enterAlternate = "\x1b[?1049h";
inline constexpr std::string_view leaveAlternate = "\x1b[?1049l";
inline constexpr std::string_view hideCursor = "\x1b[?25l";
inline constexpr std::string_view showCursor = "\x1b[?25h";
inline constexpr std::string_view wrapOff = "\x1b[?7l";
inline constexpr std::string_view wrapOn = "\x1b[?7h";
inline constexpr std::string_view eraseScreen = "\x1b[2J";
inline constexpr std::string_view eraseToEnd = "\x1b[K";
inline constexpr std::string_view attributesOff = "\x1b[0m";
inline constexpr std::string_view reverse = "\x1b[0;7m";
inline constexpr std::string_view queries = "\x1b[16t\x1b[c";

// All attributes off, then the given SGR colour parameters (0: none).
inline std::string colours(int foreground, int background) {
    std::string out = "\x1b[0";
    for (const int parameter : {foreground, background}) {
        if (parameter != 0) {
            out += ';';
            out += std::to_string(parameter);
        }
    }
    out += 'm';
    return out;
}

// Cursor to terminal row `row` and column `column`, both counted from 0.
inline std::string cursorTo(int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// Everything that gives the terminal back from any state the front end left it in.
inline constexpr std::string_view restore = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

}  // namespace mivok::frontend::escapes
