#pragma once
// The teletype stream: the front end behind a pipe or a file. Typed lines come from a file
// descriptor; the console's records, line advances and echoed answers go to another one as
// plain text, with no escape sequences.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_source.h"
#include "video/screen.h"

namespace mivok::frontend {

// Writes every byte of `data` to `fd`, going on after short writes and interrupted calls and
// waiting while a non-blocking descriptor is full. False (errno set) when the data cannot go out.
bool writeAll(int fd, std::string_view data);

// The plain text the console produced, written to a descriptor: the characters of the records in
// order, "\n" for every line advance and, after each read, the echoed answer and "\n". Mode
// switches and cursor moves show nothing. The text is buffered; the line source that waits for
// the answer flushes it (FdLineSource), so that a partner at the other end of a pipe sees the
// prompt it must answer, and the program flushes the rest at the end.
class TeletypeOutput : public console::ConsoleListener {
public:
    // `echoAnswers` false: the terminal on the other side shows the typed answers itself (see
    // terminalEchoes), so they are not written a second time.
    explicit TeletypeOutput(int fd, bool echoAnswers = true);
    void text(std::string_view shown) override;
    void lineAdvance() override;
    void answer(std::string_view echoed) override;

    // Writes what is buffered; false once any write has failed (the rest is dropped).
    bool flush();
    bool failed() const { return failed_; }
    int errorNumber() const { return errorNumber_; }  // errno of the failed write

private:
    void append(std::string_view s);

    int fd_;
    bool echoAnswers_;
    std::string buffer_;
    bool failed_ = false;
    int errorNumber_ = 0;
};

// True when `in` and `out` are the same terminal and it echoes what is typed: the answers are
// then on the screen already, with the line end of Enter.
bool terminalEchoes(int in, int out);

// The line for standard error when the output could not be written, errno `errorNumber`.
std::string outputFailedLine(int errorNumber);

// Typed lines read from a descriptor one at a time. Memory stays bounded however long a line is:
// the first maxLineLength characters are kept and the rest of the line is discarded. A carriage
// return right before the line feed is dropped; a last line without a line feed still counts;
// a read error ends the input like the end of the file.
class FdLineSource : public console::LineSource {
public:
    // `output`, when given, is flushed before every wait, and a failed output ends the input:
    // nobody sees the prompts any more.
    explicit FdLineSource(int fd, TeletypeOutput* output = nullptr);
    console::TypedLine readLine(video::Screen& screen) override;

private:
    // Refills the buffer; false at the end of input or on an error.
    bool fill();

    int fd_;
    TeletypeOutput* output_;
    char buffer_[4096];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool finished_ = false;
};

}  // namespace mivok::frontend
