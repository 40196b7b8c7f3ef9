#pragma once
// The console: every line of the dialogue is written by a statement (a layout and its items),
// every answer is read by a statement (a layout and its targets). The console keeps its own
// fresh-line state: moving the cursor or switching the screen mode does not change it.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "console/layout.h"
#include "console/line_source.h"
#include "video/screen.h"

namespace mivok::console {

// An item of a write statement: a text (with its length), a 16-bit integer or a real.
using Item = std::variant<std::string_view, std::int16_t, float>;
// A target of a read statement.
using Target = std::variant<std::int16_t*, float*>;

enum class ReadOutcome {
    accepted,  // every target holds its new value
    resume,    // a bad answer at a read with a resume point: nothing printed, the targets before
               // the bad field hold their new values, the cursor stands on the line after the
               // answer; the caller goes to its resume point
    ended,     // the run is over: the error report, the stop line (end of input) or an interrupt
               // has ended it; the caller goes to the end station
};

// What the console tells a front end beside the Screen: the teletype stream prints exactly this.
class ConsoleListener {
public:
    virtual ~ConsoleListener() = default;
    // Characters of a record as shown (the carriage-control character is not shown).
    virtual void text(std::string_view shown) { (void)shown; }
    // An advance to a new line made before a record (or by a read after a closed record).
    virtual void lineAdvance() {}
    // The answer that was read, as echoed (control characters and bytes outside printable ASCII
    // as '?', a tab as a blank); the line end that Enter makes follows it implicitly.
    virtual void answer(std::string_view echoed) { (void)echoed; }
    // An answer is about to be waited for (after the prompt has been written).
    virtual void waiting() {}
};

class Console {
public:
    static constexpr int errorRealField = 1236;
    static constexpr int errorIntegerField = 1274;

    // `listener` may be null.
    Console(video::Screen& screen, LineSource& source, ConsoleListener* listener = nullptr);

    // Write statement: the items in order through the layout, producing one or more records.
    void write(const Layout& layout, std::initializer_list<Item> items);
    void write(const Layout& layout, std::span<const Item> items);

    // Read statement with a resume point: one typed line split into the layout's fields.
    // A bad answer gives ReadOutcome::resume; the end of input prints the stop line and gives
    // ReadOutcome::ended.
    ReadOutcome read(const Layout& layout, std::initializer_list<Target> targets);
    // Read statement without a resume point: a bad answer prints the two-line error report and
    // ends the run (ReadOutcome::ended, exit status 0); otherwise as read().
    ReadOutcome readNoResume(const Layout& layout, std::initializer_list<Target> targets);

    // The stop: "Stop - Program terminated." at the start of a line, the line ended, the run
    // over with exit status 0.
    void stop();

    bool ended() const { return ended_; }
    int exitStatus() const { return exitStatus_; }

private:
    ReadOutcome readLine(const Layout& layout, std::initializer_list<Target> targets, bool resume);
    void reportError(int code);
    void showRecord(std::string_view record);  // the advance rule, then the shown characters
    void advance();                            // a new line on the Screen and to the listener
    void endLine();                            // ends the current line: a fresh line follows

    video::Screen& screen_;
    LineSource& source_;
    ConsoleListener* listener_;
    bool freshLine_ = true;    // the cursor stands at the start of a fresh line
    bool recordOpen_ = false;  // the last statement ended with "\"
    bool ended_ = false;
    int exitStatus_ = 0;
};

}  // namespace mivok::console
