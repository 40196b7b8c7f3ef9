#include "frontend/teletype.h"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mivok::frontend {

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The descriptor was left non-blocking by whoever opened it: wait until it drains.
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, -1) < 0 && errno != EINTR) {
                return false;
            }
        } else {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
    }
    return true;
}

TeletypeOutput::TeletypeOutput(int fd, bool echoAnswers) : fd_(fd), echoAnswers_(echoAnswers) {}

void TeletypeOutput::append(std::string_view s) {
    if (failed_) {
        return;
    }
    buffer_.append(s);
    // Long stretches of output without a prompt do not pile up in memory.
    if (buffer_.size() >= 8192) {
        flush();
    }
}

void TeletypeOutput::text(std::string_view shown) { append(shown); }
void TeletypeOutput::lineAdvance() { append("\n"); }

void TeletypeOutput::answer(std::string_view echoed) {
    if (!echoAnswers_) {
        return;
    }
    append(echoed);
    append("\n");
}

bool TeletypeOutput::flush() {
    if (!failed_ && !buffer_.empty() && !writeAll(fd_, buffer_)) {
        failed_ = true;
        errorNumber_ = errno;
    }
    buffer_.clear();
    return !failed_;
}

bool terminalEchoes(int in, int out) {
    struct stat inStatus {};
    struct stat outStatus {};
    termios settings{};
    return isatty(in) != 0 && isatty(out) != 0 && fstat(in, &inStatus) == 0 &&
           fstat(out, &outStatus) == 0 && inStatus.st_rdev == outStatus.st_rdev &&
           tcgetattr(in, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

std::string outputFailedLine(int errorNumber) {
    return std::string("mivok: cannot write the output: ") + std::strerror(errorNumber) + "\n";
}

FdLineSource::FdLineSource(int fd, TeletypeOutput* output) : fd_(fd), output_(output) {}

bool FdLineSource::fill() {
    if (finished_) {
        return false;
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        if (n > 0) {
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, -1) >= 0 || errno == EINTR) {
                continue;
            }
        }
        finished_ = true;
        return false;
    }
}

console::TypedLine FdLineSource::readLine(video::Screen&) {
    if (output_ != nullptr && !output_->flush()) {
        return {console::LineStatus::endOfInput, {}};
    }

    console::TypedLine typed{console::LineStatus::line, {}};
    std::size_t length = 0;  // characters of the line so far, kept or not
    char last = '\0';
    bool any = false;
    for (;;) {
        if (begin_ == end_ && !fill()) {
            if (!any) {
                return {console::LineStatus::endOfInput, {}};
            }
            break;
        }
        any = true;
        const char c = buffer_[begin_++];
        if (c == '\n') {
            break;
        }
        if (length < console::maxLineLength + 1) {
            typed.text.push_back(c);
        }
        ++length;
        last = c;
    }
    // One character beyond the limit is held back so that a carriage return ending a full line
    // can be dropped; otherwise the held character is cut like the rest of the line.
    if (last == '\r' && length <= console::maxLineLength + 1) {
        typed.text.pop_back();
    }
    if (typed.text.size() > console::maxLineLength) {
        typed.text.resize(console::maxLineLength);
    }
    return typed;
}

}  // namespace mivok::frontend
