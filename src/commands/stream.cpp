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

bool writePieces(const std::vector<Piece>& pieces, std::size_t threads, OutputStream& out) {
    if (threads <= 1 || pieces.size() <= 1) {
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
    // Piece k is formed into slot k % window; a worker takes piece k only once piece
    // k - window has been written, so a slot is never filled twice before it is written.
    const std::size_t window = 2 * threads;
    std::vector<std::string> slots(window);
    std::vector<bool> ready(window, false);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;     // the next piece a worker takes
    std::size_t written = 0;  // the pieces written so far
    bool stop = false;
    std::exception_ptr failed;
    const auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock,
                         [&] { return stop || next >= pieces.size() || next < written + window; });
            if (stop || next >= pieces.size()) {
                return;
            }
            const std::size_t k = next++;
            lock.unlock();
            std::string text;
            try {
                formPiece(pieces[k], text);
            } catch (...) {
                // Out of memory in a worker: handed to the writing thread, which throws it once
                // every worker has ended (thrown here, it would end the process).
                lock.lock();
                failed = std::current_exception();
                stop = true;
                changed.notify_all();
                return;
            }
            lock.lock();
            slots[k % window] = std::move(text);
            ready[k % window] = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads already started form every piece
        }
    }
    if (workers.empty()) {
        return writePieces(pieces, 1, out);
    }
    bool ok = true;
    for (std::size_t k = 0; k < pieces.size() && ok; ++k) {
        std::string text;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return ready[k % window] || failed; });
            if (failed) {
                break;
            }
            text = std::move(slots[k % window]);
            slots[k % window] = std::string();
            ready[k % window] = false;
            written = k + 1;
        }
        changed.notify_all();
        ok = out.write(text);
    }
    {
        const std::lock_guard lock(mutex);
        stop = true;
    }
    changed.notify_all();
    for (std::thread& w : workers) {
        w.join();
    }
    if (failed) {
        std::rethrow_exception(failed);
    }
    return ok && out.flush();
}

}  // namespace mivok::commands
