#pragma once
// Where typed lines come from: the keyboard of a terminal, a pipe, or a test's script.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "video/screen.h"

namespace mivok::console {

inline constexpr std::size_t maxLineLength = 126;  // characters kept of a typed line

enum class LineStatus {
    line,         // a typed line (without its line end), at most maxLineLength characters
    endOfInput,   // nothing more will come: the run ends as the answer "quit" does
    interrupted,  // the interrupt key: the run ends at once with exit status 130
};

struct TypedLine {
    LineStatus status = LineStatus::endOfInput;
    std::string text;
};

class LineSource {
public:
    virtual ~LineSource() = default;
    // Waits for one typed line. A source that edits the line on the screen itself (an interactive
    // terminal) shows the characters on `screen` at the cursor as they are typed and leaves the
    // cursor behind them; it does not end the line.
    virtual TypedLine readLine(video::Screen& screen) = 0;
    // True when readLine already showed the typed characters on the screen; otherwise the
    // console writes the echo itself.
    virtual bool echoes() const { return false; }
};

// The echo of a typed line: printable ASCII as typed, a tab as a blank, every other byte as '?'.
std::string echoText(std::string_view typed);

// A source that hands out a fixed list of lines, then the end of input. Lines longer than
// maxLineLength are cut as a keyboard would cut them. Used by the tests, the fuzzers and the
// benchmarks.
class ScriptedSource : public LineSource {
public:
    explicit ScriptedSource(std::vector<std::string> lines);
    TypedLine readLine(video::Screen& screen) override;
    std::size_t linesRead() const { return next_; }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

}  // namespace mivok::console
