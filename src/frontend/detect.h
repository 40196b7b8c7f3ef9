#pragma once
// Which front end a run gets, and what the terminal can show: pure functions of what the
// program was told (environment, descriptors, the command line, the terminal's replies), so that
// every combination can be tested without a terminal.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/options.h"

namespace mivok::frontend {

// The environment variables that matter, as set (a missing name is not set).
using Environment = std::map<std::string, std::string, std::less<>>;
// The variables of this process that detection reads.
Environment processEnvironment();

enum class FrontEnd { teletype, fullScreen };

// How the pixels of the graphics screen are shown.
enum class PixelMode {
    ask,  // ask the terminal (DA1) and use sixel where it lists it
    sixel,
    symbols,
};

struct FrontEndChoice {
    FrontEnd frontEnd = FrontEnd::teletype;
    PixelMode pixels = PixelMode::symbols;
    bool colour = true;  // SGR colours allowed (NO_COLOR not set, or empty)
};

// Full screen only when both standard input and output are terminals, TERM names a real
// terminal and the process is in the terminal's foreground group (a background process that
// touches the terminal is stopped). Everything else gets the teletype stream, which sends no
// escape sequences and asks the terminal nothing.
FrontEndChoice chooseFrontEnd(const Environment& env, bool stdinIsTty, bool stdoutIsTty,
                              bool foreground, const Options& options);

// ---- Replies of the terminal -----------------------------------------------------------------

// The queries sent at start in one write, the primary device attributes (DA1) last: every
// terminal answers DA1, so its reply closes the exchange.
std::string_view terminalQueries();

// Collects what the terminal sends after the queries. Bytes that are not part of a reply are
// the user's type-ahead and are kept in order for the line editor.
class ReplyReader {
public:
    void feed(std::string_view bytes);
    // The DA1 reply has arrived: nothing more is waited for.
    bool complete() const { return da1_.has_value(); }
    // The parameters of the DA1 reply ("63;1;2;4" of "ESC [ ? 63;1;2;4 c").
    const std::optional<std::string>& da1() const { return da1_; }
    // Cell size in pixels from the reply to CSI 16 t, when the terminal gave one.
    std::optional<int> cellWidth() const { return cellWidth_; }
    std::optional<int> cellHeight() const { return cellHeight_; }
    // From the replies to XTSMGRAPHICS (CSI ? 1 ; 1 ; 0 S and CSI ? 2 ; 1 ; 0 S), when the
    // terminal gave them: its number of colour registers and the largest sixel image it shows.
    std::optional<int> colourRegisters() const { return colourRegisters_; }
    std::optional<int> largestImageWidth() const { return largestImageWidth_; }
    std::optional<int> largestImageHeight() const { return largestImageHeight_; }
    // What was not a reply; an unfinished sequence at the deadline is type-ahead too.
    std::string typeAhead() const { return typeAhead_ + pending_; }

private:
    void finishSequence();

    std::string pending_;  // an escape sequence being collected
    std::string typeAhead_;
    std::optional<std::string> da1_;
    std::optional<int> cellWidth_;
    std::optional<int> cellHeight_;
    std::optional<int> colourRegisters_;
    std::optional<int> largestImageWidth_;
    std::optional<int> largestImageHeight_;
};

// The terminal's cell in pixels: as the terminal stated it (the reply to CSI 16 t), else its
// window's size in pixels (TIOCGWINSZ's ws_xpixel, ws_ypixel) over its columns and rows, rounded
// down (xterm counts its border in: 484 x 329 pixels for 80 x 25 cells of 6 x 13); 0 x 0 when
// neither is known.
struct CellSize {
    int width = 0;
    int height = 0;
    bool operator==(const CellSize&) const = default;
};
CellSize cellSize(std::optional<int> statedWidth, std::optional<int> statedHeight, int columns,
                  int rows, int xpixel, int ypixel);

// True when the DA1 parameters list attribute 4 (sixel graphics) as a whole parameter.
bool da1HasSixel(std::string_view parameters);

// The largest integer scale (at most maxScale) at which the 320 x 200 image fits a terminal of
// `columns` x `rows` cells of the given size in pixels, its last row left free (an image that
// reaches it scrolls the terminal); 0 when even scale 1 does not fit.
int sixelScale(int cellWidth, int cellHeight, int columns, int rows);

}  // namespace mivok::frontend
