#pragma once
// The full-screen terminal: the thin shell around the renderer and the line editor that owns
// the terminal while the program runs. It saves the terminal's settings before changing
// anything, switches to raw input on the alternate screen, draws the Screen whenever the program
// waits for a line and whenever a key changed it, and gives the terminal back on every way out:
// the end of the run, Ctrl-C, every signal that ends the process (SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGALRM, SIGXCPU, the real-time signals ...), a crash, and Ctrl-Z (until SIGCONT).

#include <signal.h>
#include <termios.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/line_source.h"
#include "frontend/detect.h"
#include "frontend/line_editor.h"
#include "frontend/renderer.h"
#include "video/screen.h"

namespace mivok::frontend {

class TerminalFrontEnd : public console::LineSource {
public:
    // `in` must be a terminal; `out` is where the frames go (the same terminal, as a rule).
    TerminalFrontEnd(int in, int out, const FrontEndChoice& choice);
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    // Takes the terminal and asks it what it can show; false with `error` set when its settings
    // cannot be read or changed (nothing was changed then).
    bool start(std::string* error);
    console::TypedLine readLine(video::Screen& screen) override;
    bool echoes() const override { return true; }
    // Gives the terminal back, then writes `epilogue` on the normal screen.
    void finish(std::string_view epilogue);

    bool interrupted() const { return interrupted_; }
    // A frame could not be written to the terminal: the run ended there (as at the end of
    // input), and the program must say so and end with a failure.
    bool writeFailed() const { return writeErrno_ != 0; }
    int writeErrno() const { return writeErrno_; }

    // One more than the highest signal number: the earlier actions a run restores are kept by
    // signal number.
    static constexpr std::size_t signalLimit = 65;

private:
    enum class Wait { input, signal, timeout, closed };

    void updateSettings();
    // Acts on the flags the signal handlers set; true on an interrupt.
    bool handleSignals();
    bool draw(const video::Screen& screen);
    // Waits for bytes (at most `timeoutMs`, or without end when it is negative) or a signal.
    Wait waitForInput(int timeoutMs);
    void askTerminal();

    int in_;
    int out_;
    FrontEndChoice choice_;
    bool started_ = false;
    bool interrupted_ = false;
    int writeErrno_ = 0;
    bool sixelCapable_ = false;
    int replyCellWidth_ = 0;
    int replyCellHeight_ = 0;
    RenderSettings settings_;
    Frame frame_;
    LineEditor editor_;
    std::string pending_;  // bytes read but not yet fed to the editor
    std::size_t pendingUsed_ = 0;
    std::array<struct sigaction, signalLimit> previousActions_{};
};

// The terminal's settings changed for a short exchange outside the full-screen run (the query
// that `--plot -` sends): the settings as they were are given back when the guard ends and on
// every signal whose default action ends the process, the interrupt key included. Nothing is
// written to the terminal on the way out.
class TerminalModeGuard {
public:
    // Reads the settings of `in`, installs the handlers, then applies `change` to a copy and sets
    // it; `active()` is false when the settings could not be read or set (nothing changed then).
    TerminalModeGuard(int in, void (*change)(termios&));
    ~TerminalModeGuard();
    TerminalModeGuard(const TerminalModeGuard&) = delete;
    TerminalModeGuard& operator=(const TerminalModeGuard&) = delete;

    bool active() const { return active_; }

private:
    int in_;
    bool active_ = false;
    bool handlers_ = false;
    std::array<struct sigaction, TerminalFrontEnd::signalLimit> previousActions_{};
};

}  // namespace mivok::frontend
