#include "commands/stream.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "frontend/teletype.h"

namespace mivok::commands {

namespace {

// Large enough that a write call carries many lines, small enough to stay out of the way.
constexpr std::size_t bufferBytes = 1 << 16;

void formPiece(const Piece& piece, std::string& out) {
    out += piece.text;
    if (piece.form) {
        piece.form(out);
    }
}

}  // namespace

bool OutputStream::write(std::string_view text) {
    if (failed_) {
        return false;
    }
    if (buffer_.size() + text.size() < bufferBytes) {
        buffer_ += text;
        return true;
    }
    if (!flush()) {
        return false;
    }
    if (text.size() >= bufferBytes) {
        if (!frontend::writeAll(fd_, text)) {
            failed_ = true;
            errorNumber_ = errno;
            return false;
        }
        return true;
    }
    buffer_ += text;
    return true;
}

bool OutputStream::flush() {
    if (failed_) {
        return false;
    }
    if (!buffer_.empty() && !frontend::writeAll(fd_, buffer_)) {
        failed_ = true;
        errorNumber_ = errno;
    }
    buffer_.clear();
    return !failed_;
}

std::size_t formingThreads(std::size_t points, unsigned asked) {
    // Below this the threads cost more than they save. A few threads keep up with the writing;
    // each more would add a thread stack and a malloc arena to the address space.
    constexpr std::size_t manyPoints = 20000;
    constexpr std::size_t mostThreads = 8;
    if (points < manyPoints) {
        return 1;
    }
    return std::clamp<std::size_t>(asked != 0 ? asked : std::thread::hardware_concurrency(), 1,
                                   mostThreads);
}

namespace {

bool writeOneByOne(const std::vector<Piece>& pieces, OutputStream& out) {
    std::string text;
    for (const Piece& piece : pieces) {
        text.clear();
        formPiece(piece, text);
        if (!out.write(text)) {
            return false;
        }
    }
    return out.flush();
}

// The pieces in flight between the threads that form them and the one that writes them. Piece k
// is formed into slot k % size; a worker takes piece k only once piece k - size has been
// written, so a slot is never filled twice before it is written.
class Window {
public:
    Window(const std::vector<Piece>& pieces, std::size_t threads)
        : pieces_(pieces), size_(2 * threads), slots_(size_), ready_(size_, false) {}

    // A worker: forms pieces until there are none left or the writing stops. Out of memory is
    // handed to the writing thread, which throws it once every worker has ended (thrown here,
    // it would end the process).
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(
                lock, [&] { return stop_ || next_ >= pieces_.size() || next_ < written_ + size_; });
            if (stop_ || next_ >= pieces_.size()) {
                return;
            }
            const std::size_t k = next_++;
            lock.unlock();
            std::string text;
            try {
                formPiece(pieces_[k], text);
            } catch (...) {
                lock.lock();
                failed_ = std::current_exception();
                stop_ = true;
                changed_.notify_all();
                return;
            }
            lock.lock();
            slots_[k % size_] = std::move(text);
            ready_[k % size_] = true;
            changed_.notify_all();
        }
    }

    // The writing thread: each piece in order as it is ready; false once a write fails.
    bool write(OutputStream& out) {
        for (std::size_t k = 0; k < pieces_.size(); ++k) {
            std::string text;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return ready_[k % size_] || failed_; });
                if (failed_) {
                    return false;
                }
                text.swap(slots_[k % size_]);
                ready_[k % size_] = false;
                written_ = k + 1;
            }
            changed_.notify_all();
            if (!out.write(text)) {
                return false;
            }
        }
        return true;
    }

    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
    }

    std::exception_ptr failure() const { return failed_; }

private:
    const std::vector<Piece>& pieces_;
    const std::size_t size_;
    std::vector<std::string> slots_;
    std::vector<bool> ready_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;     // the next piece a worker takes
    std::size_t written_ = 0;  // the pieces written so far
    bool stop_ = false;
    std::exception_ptr failed_;
};

}  // namespace

bool writePieces(const std::vector<Piece>& pieces, std::size_t threads, OutputStream& out) {
    if (threads <= 1 || pieces.size() <= 1) {
        return writeOneByOne(pieces, out);
    }
    Window window(pieces, threads);
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        try {
            workers.emplace_back([&window] { window.work(); });
        } catch (const std::system_error&) {
            break;  // the threads already started form every piece
        }
    }
    if (workers.empty()) {
        return writeOneByOne(pieces, out);
    }
    const bool written = window.write(out);
    window.stop();
    for (std::thread& w : workers) {
        w.join();
    }
    if (window.failure()) {
        std::rethrow_exception(window.failure());
    }
    return written && out.flush();
}

}  // namespace mivok::commands
