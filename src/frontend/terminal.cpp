#include "frontend/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "frontend/escapes.h"
#include "frontend/teletype.h"

namespace mivok::frontend {

namespace {

// ---- What the signal handlers may touch ----------------------------------------------------
// A handler can only reach data with static storage. These are written by the front end before
// any handler is installed (or with the handlers' signals blocked) and read by the handlers,
// which use nothing but async-signal-safe calls: write, tcsetattr, sigaction, sigprocmask, raise.
struct HandlerData {
    int in = -1;
    int out = -1;
    termios saved{};
    volatile sig_atomic_t active = 0;  // the terminal is ours and must be given back
};
HandlerData handlerData;
volatile sig_atomic_t interruptFlag = 0;
volatile sig_atomic_t resizeFlag = 0;
volatile sig_atomic_t continueFlag = 0;

void restoreTerminal() {
    if (handlerData.active == 0) {
        return;
    }
    const char* p = escapes::restore.data();
    std::size_t left = escapes::restore.size();
    while (left > 0) {
        const ssize_t n = ::write(handlerData.out, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::tcsetattr(handlerData.in, TCSANOW, &handlerData.saved);
}

void setAction(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(sig, &action, nullptr);
}

// Gives the terminal back, then lets the signal do what it does by default (end the process,
// with a core where that is the default), so that the parent sees the true cause.
void reraiseDefault(int sig) {
    setAction(sig, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

void onFatal(int sig) {
    const int savedErrno = errno;
    restoreTerminal();
    handlerData.active = 0;
    reraiseDefault(sig);
    errno = savedErrno;
}

void onStop(int sig) {
    const int savedErrno = errno;
    restoreTerminal();
    reraiseDefault(sig);  // stops here until SIGCONT
    setAction(SIGTSTP, onStop, 0);
    continueFlag = 1;
    errno = savedErrno;
}

void onFlag(int sig) {
    switch (sig) {
    case SIGINT: interruptFlag = 1; break;
    case SIGWINCH: resizeFlag = 1; break;
    case SIGCONT: continueFlag = 1; break;
    default: break;
    }
}

void restoreAtExit() { restoreTerminal(); }

enum class Handling { none, flag, ending, crash, stop };
struct HandledSignal {
    int sig;
    Handling handling;
};
constexpr HandledSignal handledSignals[] = {
    {SIGINT, Handling::flag},
    {SIGWINCH, Handling::flag},
    {SIGCONT, Handling::flag},
    // Every signal whose default action ends the process (some with a core) gives the terminal
    // back first: those sent by a user or a parent, timers and resource limits.
    {SIGTERM, Handling::ending},
    {SIGHUP, Handling::ending},
    {SIGQUIT, Handling::ending},
    {SIGUSR1, Handling::ending},
    {SIGUSR2, Handling::ending},
    {SIGALRM, Handling::ending},
    {SIGVTALRM, Handling::ending},
    {SIGPROF, Handling::ending},
    {SIGXCPU, Handling::ending},
    {SIGXFSZ, Handling::ending},
    {SIGPIPE, Handling::ending},
    {SIGIO, Handling::ending},
    {SIGPWR, Handling::ending},
    {SIGSTKFLT, Handling::ending},
    {SIGSYS, Handling::ending},
    {SIGTRAP, Handling::ending},
    // Faults of the program's own making: the terminal is given back before the core is written.
    {SIGSEGV, Handling::crash},
    {SIGBUS, Handling::crash},
    {SIGFPE, Handling::crash},
    {SIGILL, Handling::crash},
    {SIGABRT, Handling::crash},
    {SIGTSTP, Handling::stop},
};
static_assert(NSIG <= TerminalFrontEnd::signalLimit);

// How a run handles signal `sig`; the real-time signals end the process by default too.
Handling handlingOf(int sig) {
    for (const auto& [handled, handling] : handledSignals) {
        if (handled == sig) {
            return handling;
        }
    }
    return sig >= SIGRTMIN && sig <= SIGRTMAX ? Handling::ending : Handling::none;
}

using PreviousActions = std::array<struct sigaction, TerminalFrontEnd::signalLimit>;

// Installs the handlers and keeps what was there before. A signal the parent chose to ignore
// (SIGHUP under nohup, SIGPIPE as the program itself sets it, for two) stays ignored; only a
// crash is always caught.
void installHandlers(PreviousActions& previous) {
    for (int sig = 1; sig < NSIG; ++sig) {
        const Handling handling = handlingOf(sig);
        if (handling == Handling::none) {
            continue;
        }
        auto& before = previous[static_cast<std::size_t>(sig)];
        ::sigaction(sig, nullptr, &before);
        if (before.sa_handler == SIG_IGN && handling != Handling::crash) {
            continue;
        }
        switch (handling) {
        case Handling::none: break;
        case Handling::flag:
            // No SA_RESTART: a flag signal must wake the wait for a key.
            setAction(sig, onFlag, 0);
            break;
        case Handling::ending: setAction(sig, onFatal, 0); break;
        case Handling::crash: setAction(sig, onFatal, static_cast<int>(SA_RESETHAND)); break;
        case Handling::stop: setAction(sig, onStop, 0); break;
        }
    }
}

void removeHandlers(const PreviousActions& previous) {
    for (int sig = 1; sig < NSIG; ++sig) {
        if (handlingOf(sig) != Handling::none) {
            ::sigaction(sig, &previous[static_cast<std::size_t>(sig)], nullptr);
        }
    }
}

sigset_t flagSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const auto& [sig, handling] : handledSignals) {
        if (handling == Handling::flag) {
            sigaddset(&set, sig);
        }
    }
    return set;
}

bool enterRawMode(int in, const termios& saved) {
    termios raw = saved;
    // ICANON off: bytes arrive as typed, not a line at a time; the program edits the line.
    // ECHO off: the terminal does not show keys; the program draws them on the Screen.
    // IEXTEN off: Ctrl-V and Ctrl-O reach the program instead of being acted on by the driver.
    // ISIG stays on: Ctrl-C, Ctrl-Z and Ctrl-\ become SIGINT, SIGTSTP and SIGQUIT, whose handlers
    // give the terminal back.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    // ICRNL, INLCR, IGNCR off: Enter arrives as the carriage return it is. IXON off: Ctrl-S does
    // not freeze the output. ISTRIP off: bytes above 127 arrive whole.
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
    // A read returns as soon as one byte is there; the waiting is done by poll.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return ::tcsetattr(in, TCSANOW, &raw) == 0;
}

long long millisecondsNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

constexpr int replyDeadlineMs = 1000;
constexpr int defaultCellWidth = 8;
constexpr int defaultCellHeight = 16;

}  // namespace

// ---- TerminalFrontEnd -------------------------------------------------------------------------

TerminalFrontEnd::TerminalFrontEnd(int in, int out, const FrontEndChoice& choice)
    : in_(in), out_(out), choice_(choice) {}

TerminalFrontEnd::~TerminalFrontEnd() { finish({}); }

bool TerminalFrontEnd::start(std::string* error) {
    termios saved{};
    if (::tcgetattr(in_, &saved) != 0) {
        if (error != nullptr) {
            *error = "cannot read the terminal settings";
        }
        return false;
    }
    // Handler data first, then the handlers, then the changes they will have to undo.
    handlerData.in = in_;
    handlerData.out = out_;
    handlerData.saved = saved;
    interruptFlag = 0;
    resizeFlag = 0;
    continueFlag = 0;
    static const bool backstop = std::atexit(restoreAtExit) == 0;
    (void)backstop;
    installHandlers(previousActions_);
    handlerData.active = 1;
    started_ = true;
    if (!enterRawMode(in_, saved)) {
        finish({});
        if (error != nullptr) {
            *error = "cannot change the terminal settings";
        }
        return false;
    }
    std::string enter(escapes::enterAlternate);
    enter += escapes::hideCursor;
    const bool ask = choice_.pixels == PixelMode::ask;
    if (ask) {
        enter += terminalQueries();
    }
    if (!writeAll(out_, enter)) {
        finish({});
        if (error != nullptr) {
            *error = "cannot write to the terminal";
        }
        return false;
    }
    sixelCapable_ = choice_.pixels == PixelMode::sixel;
    if (ask) {
        askTerminal();
    }
    updateSettings();
    return true;
}

void TerminalFrontEnd::askTerminal() {
    ReplyReader reader;
    const long long deadline = millisecondsNow() + replyDeadlineMs;
    while (!reader.complete()) {
        const long long left = deadline - millisecondsNow();
        if (left <= 0) {
            break;
        }
        pollfd p{in_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || (p.revents & POLLIN) == 0) {
            break;
        }
        char buffer[256];
        const ssize_t n = ::read(in_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    if (reader.da1()) {
        sixelCapable_ = da1HasSixel(*reader.da1());
    }
    replyCellWidth_ = reader.cellWidth().value_or(0);
    replyCellHeight_ = reader.cellHeight().value_or(0);
    pending_ += reader.typeAhead();
}

void TerminalFrontEnd::updateSettings() {
    winsize ws{};
    TerminalSize size;
    // The cell size the terminal stated; else the one its window size in pixels gives (xterm
    // counts its border in, 2 pixels on each side by default, which rounding down takes out).
    int cellWidth = replyCellWidth_;
    int cellHeight = replyCellHeight_;
    if (::ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        size = {ws.ws_col, ws.ws_row};
        const CellSize cell = cellSize(cellWidth > 0 ? std::optional(cellWidth) : std::nullopt,
                                       cellHeight > 0 ? std::optional(cellHeight) : std::nullopt,
                                       ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel);
        cellWidth = cell.width;
        cellHeight = cell.height;
    }
    settings_.size = size;
    settings_.colour = choice_.colour;
    const int scale = sixelCapable_ ? sixelScale(cellWidth > 0 ? cellWidth : defaultCellWidth,
                                                 cellHeight > 0 ? cellHeight : defaultCellHeight,
                                                 size.columns, size.rows)
                                    : 0;
    // An image that does not fit would scroll the screen: such a terminal gets the symbols.
    settings_.sixel = scale > 0;
    settings_.sixelScale = scale > 0 ? scale : 1;
    // With the cell size known, an update is placed exactly on its cells.
    settings_.cellWidth = cellWidth;
    settings_.cellHeight = cellHeight;
}

bool TerminalFrontEnd::handleSignals() {
    if (interruptFlag != 0) {
        interrupted_ = true;
        return true;
    }
    if (continueFlag != 0) {
        continueFlag = 0;
        // Back from the background: the shell had the terminal, so it is taken again.
        if (enterRawMode(in_, handlerData.saved)) {
            std::string enter(escapes::enterAlternate);
            enter += escapes::hideCursor;
            (void)writeAll(out_, enter);
        }
        frame_.valid = false;
        frame_.cursorShown = false;
        resizeFlag = 1;
    }
    if (resizeFlag != 0) {
        resizeFlag = 0;
        updateSettings();
        frame_.valid = false;
    }
    return false;
}

bool TerminalFrontEnd::draw(const video::Screen& screen) {
    const std::string bytes = render(screen, settings_, frame_);
    if (writeAll(out_, bytes)) {
        return true;
    }
    writeErrno_ = errno != 0 ? errno : EIO;
    return false;
}

TerminalFrontEnd::Wait TerminalFrontEnd::waitForInput(int timeoutMs) {
    // The flag signals stay blocked from the look at the flags until ppoll unblocks them, so
    // that one arriving in between still wakes the wait.
    const sigset_t flags = flagSignalSet();
    sigset_t original;
    ::sigprocmask(SIG_BLOCK, &flags, &original);
    if (interruptFlag != 0 || resizeFlag != 0 || continueFlag != 0) {
        ::sigprocmask(SIG_SETMASK, &original, nullptr);
        return Wait::signal;
    }
    pollfd p{in_, POLLIN, 0};
    const timespec timeout{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1'000'000L};
    const int ready = ::ppoll(&p, 1, timeoutMs >= 0 ? &timeout : nullptr, &original);
    const int pollErrno = errno;
    ::sigprocmask(SIG_SETMASK, &original, nullptr);
    if (ready < 0) {
        return pollErrno == EINTR || pollErrno == EAGAIN ? Wait::signal : Wait::closed;
    }
    if (ready == 0) {
        return Wait::timeout;
    }
    if ((p.revents & POLLIN) == 0) {
        return Wait::closed;  // hung up or in error
    }
    char buffer[4096];
    const ssize_t n = ::read(in_, buffer, sizeof buffer);
    if (n > 0) {
        pending_.append(buffer, static_cast<std::size_t>(n));
        return Wait::input;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        return Wait::signal;
    }
    return Wait::closed;
}

console::TypedLine TerminalFrontEnd::readLine(video::Screen& screen) {
    using console::LineStatus;
    editor_.start();
    for (;;) {
        if (handleSignals()) {
            return {LineStatus::interrupted, {}};
        }
        // Every byte already here goes to the editor before the terminal is drawn once: a
        // paste or fast typing costs one frame, not one per key.
        while (pendingUsed_ < pending_.size()) {
            const auto byte = static_cast<unsigned char>(pending_[pendingUsed_++]);
            switch (editor_.feed(byte, screen)) {
            case EditStatus::more: break;
            case EditStatus::redraw:
                // Ctrl-L: the terminal's size is read again and everything drawn afresh.
                updateSettings();
                frame_.valid = false;
                break;
            case EditStatus::done: return {LineStatus::line, editor_.line()};
            case EditStatus::interrupted: interrupted_ = true; return {LineStatus::interrupted, {}};
            case EditStatus::endOfInput: return {LineStatus::endOfInput, {}};
            }
        }
        pending_.clear();
        pendingUsed_ = 0;
        if (!draw(screen)) {
            return {LineStatus::endOfInput, {}};
        }
        // An open escape sequence waits a little for the rest of its key; the whole wait
        // begins again after a signal, which does no harm.
        const bool sequence = editor_.inSequence();
        switch (waitForInput(sequence ? LineEditor::sequenceTimeoutMs : -1)) {
        case Wait::input:
        case Wait::signal: break;
        case Wait::timeout: editor_.expire(); break;
        case Wait::closed: return {LineStatus::endOfInput, {}};
        }
    }
}

void TerminalFrontEnd::finish(std::string_view epilogue) {
    if (!started_) {
        return;
    }
    started_ = false;
    restoreTerminal();
    handlerData.active = 0;
    removeHandlers(previousActions_);
    if (!epilogue.empty()) {
        (void)writeAll(out_, epilogue);
    }
}

}  // namespace mivok::frontend
