/*
 * Keeps a fixed table of file names and unlinks those still entered when an ending signal arrives,
 * then lets the signal take the course it had before. The first name entered installs the handlers
 * and the last one taken out puts the earlier ones back. The handler reads the same table that add
 * and remove change, so changes are made with the signals blocked: add relies on its caller's
 * SignalBlock, remove makes its own.
 */
#include "files/cleanup.h"

#include <limits.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace mivok::files::cleanup {

namespace {

// The signals whose default action ends the process and that code can catch.
constexpr std::array<int, 14> endingSignals{SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,
                                            SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                            SIGXFSZ, SIGPIPE, SIGABRT,   SIGPOLL};

constexpr std::size_t slots = 128;

char names[slots][PATH_MAX];
// Says which names the handler may read; a name counts only while its flag is set.
volatile sig_atomic_t used[slots];
int inUse = 0;  // changed only with the signals blocked

struct sigaction previous[endingSignals.size()];
bool installed[endingSignals.size()];

std::size_t indexOf(int signal) {
    for (std::size_t i = 0; i < endingSignals.size(); ++i) {
        if (endingSignals[i] == signal) {
            return i;
        }
    }
    return 0;
}

// Leaves the flags set: if an earlier handler lets the program go on, remove still finds its slot
// marked and the count stays right.
void removeAll() {
    for (std::size_t i = 0; i < slots; ++i) {
        if (used[i] != 0) {
            (void)unlink(names[i]);
        }
    }
}

extern "C" void onSignal(int signal, siginfo_t* info, void* context) {
    // The interrupted code may be about to read errno from a call of its own.
    const int savedErrno = errno;
    removeAll();
    const std::size_t i = indexOf(signal);
    // Puts the earlier action back while it runs and keeps ours, to be set again if that handler
    // returns.
    struct sigaction ours {};
    (void)sigaction(signal, &previous[i], &ours);
    const struct sigaction& before = previous[i];
    if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
        before.sa_sigaction(signal, info, context);
        (void)sigaction(signal, &ours, nullptr);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(signal);
        (void)sigaction(signal, &ours, nullptr);
    } else {
        // The default action, once this handler has returned and the signal is unblocked.
        (void)raise(signal);
    }
    errno = savedErrno;
}

void install() {
    for (std::size_t i = 0; i < endingSignals.size(); ++i) {
        struct sigaction current {};
        installed[i] = false;
        if (sigaction(endingSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;  // an ignored signal ends nothing
        }
        struct sigaction ours {};
        ours.sa_sigaction = onSignal;
        ours.sa_flags = SA_SIGINFO | SA_RESTART;
        // No other signal can enter the handler while it walks the table and swaps actions.
        sigfillset(&ours.sa_mask);
        installed[i] = sigaction(endingSignals[i], &ours, &previous[i]) == 0;
    }
}

void uninstall() {
    for (std::size_t i = 0; i < endingSignals.size(); ++i) {
        if (!installed[i]) {
            continue;
        }
        struct sigaction current {};
        // A handler set since (the terminal's) stays; it has ours to call no more, though.
        if (sigaction(endingSignals[i], nullptr, &current) == 0 &&
            (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == onSignal) {
            (void)sigaction(endingSignals[i], &previous[i], nullptr);
        }
        installed[i] = false;
    }
}

}  // namespace

// Saves the caller's mask, so blocks nest: remove inside FileSet::commit restores a mask that
// still has these signals blocked.
SignalBlock::SignalBlock() {
    sigset_t all;
    sigemptyset(&all);
    for (const int signal : endingSignals) {
        sigaddset(&all, signal);
    }
    (void)pthread_sigmask(SIG_BLOCK, &all, &previous_);
}

SignalBlock::~SignalBlock() { (void)pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

int add(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX) {
        return -1;
    }
    for (std::size_t i = 0; i < slots; ++i) {
        if (used[i] == 0) {
            if (inUse == 0) {
                install();
            }
            std::memcpy(names[i], path, length + 1);
            // Keeps the compiler from setting the flag before the whole name is copied.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            used[i] = 1;
            ++inUse;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void remove(int slot) {
    // Accepts the -1 that add gave for a name it did not enter.
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots) {
        return;
    }
    const SignalBlock block;
    if (used[slot] != 0) {
        used[slot] = 0;
        if (--inUse == 0) {
            uninstall();
        }
    }
}

}  // namespace mivok::files::cleanup
