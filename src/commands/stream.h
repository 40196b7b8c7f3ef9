#pragma once
// The output of a command written as it is formed: a buffered stream to a file descriptor, and
// a document as a list of pieces, formed on several threads and written in their order, with only
// a few of them in memory at a time.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mivok::commands {

// Writes to a file descriptor through a buffer. After the first failed write nothing more is
// written and every call returns false; errorNumber() tells why.
class OutputStream {
public:
    explicit OutputStream(int fd) : fd_(fd) {}
    bool write(std::string_view text);
    bool flush();
    bool failed() const { return failed_; }
    int errorNumber() const { return errorNumber_; }

private:
    int fd_;
    std::string buffer_;
    bool failed_ = false;
    int errorNumber_ = 0;
};

// A piece of a document: fixed text, then what `form` appends (a block of a sweep).
struct Piece {
    std::string text;
    std::function<void(std::string&)> form;
};

// Forms the pieces on up to `threads` threads, at most two pieces per thread ahead of the
// writing, and writes them to `out` in order. False once a write fails: the pieces after it
// are not formed.
bool writePieces(const std::vector<Piece>& pieces, std::size_t threads, OutputStream& out);

// How many threads form a document of `points` sweep points: one for a short one, else as many
// as the sweep may use (`asked`, 0 for the machine's cores), at most 8.
std::size_t formingThreads(std::size_t points, unsigned asked);

}  // namespace mivok::commands
