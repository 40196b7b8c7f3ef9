#pragma once
// What the program wrote last, for the normal screen after the full-screen terminal is gone.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "console/console.h"

namespace mivok::frontend {

// The last lines of what the console wrote, kept so that they can be shown on the normal screen
// after the alternate screen is gone (the stop line, the error report). Memory stays bounded.
class TranscriptTail : public console::ConsoleListener {
public:
    explicit TranscriptTail(std::size_t keep = 4);
    void text(std::string_view shown) override;
    void lineAdvance() override;
    void answer(std::string_view echoed) override;
    // The kept lines, trailing empty lines left out, each ending in "\n"; every byte that
    // is not printable is shown as '?' so that nothing typed can act on the terminal.
    std::string lastLines() const;

private:
    void push(std::string line);

    std::size_t keep_;
    std::deque<std::string> done_;  // finished lines, the last keep_ of them
    std::size_t blanks_ = 0;        // empty lines after them, counted until text follows
    std::string current_;
};

}  // namespace mivok::frontend
