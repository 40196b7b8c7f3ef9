"""--plot - in a terminal that does not answer its query: Ctrl-C or a signal while the program
waits for the reply ends the run by that signal with the terminal's settings given back (its
echo and line editing on again), never left in the mode of the query."""

import os
import pty
import signal
import sys
import termios
import time

QUERY_END = b"\x1b[c"  # the device attributes request closes the exchange


def run(exe, interrupt):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.clear()
        os.environ.update({"TERM": "xterm-256color", "PATH": "/usr/bin:/bin"})
        os.execv(exe, [exe, "design", "--load", "60-j80", "--freq", "2GHz", "--circuits", "10",
                       "--plot", "-"])
    seen = b""
    deadline = time.time() + 10
    while QUERY_END not in seen and time.time() < deadline:
        try:
            seen += os.read(fd, 4096)
        except OSError:
            break
    failures = []
    if QUERY_END not in seen:
        failures.append("the query never came: %r" % seen[-200:])
    flags = termios.tcgetattr(fd)[3]
    if flags & (termios.ECHO | termios.ICANON):
        failures.append("the query did not turn echo and line editing off")
    interrupt(pid, fd)
    _, status = os.waitpid(pid, 0)
    flags = termios.tcgetattr(fd)[3]
    if not (flags & termios.ECHO and flags & termios.ICANON):
        failures.append("echo or line editing left off after the run")
    os.close(fd)
    return status, failures


def main():
    exe = sys.argv[1]
    cases = [
        ("Ctrl-C", lambda pid, fd: os.write(fd, b"\x03"), signal.SIGINT),
        ("SIGTERM", lambda pid, fd: os.kill(pid, signal.SIGTERM), signal.SIGTERM),
        ("SIGHUP", lambda pid, fd: os.kill(pid, signal.SIGHUP), signal.SIGHUP),
    ]
    bad = 0
    for name, interrupt, expected in cases:
        status, failures = run(exe, interrupt)
        if not (os.WIFSIGNALED(status) and os.WTERMSIG(status) == expected):
            failures.append("ended with status %d, not by %s" % (status, expected.name))
        for failure in failures:
            print("FAIL %s: %s" % (name, failure))
        bad += 1 if failures else 0
        if not failures:
            print("ok   %s during the query gives the terminal back" % name)
    print("%d passed, %d failed" % (len(cases) - bad, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
