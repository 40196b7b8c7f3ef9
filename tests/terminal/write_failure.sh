#!/bin/bash
# A full-screen run whose terminal output stops taking frames (here: the screen side is a second
# pseudo-terminal whose other end is closed while the keyboard side goes on) ends with exit
# status 1 and one message on standard error, as the teletype stream does.
MIVOK=$1
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || { echo "no $PYTHON"; exit 77; }
exec "$PYTHON" - "$MIVOK" <<'PY'
import fcntl, os, select, subprocess, sys, tempfile, termios, time

mivok = sys.argv[1]
keys_master, keys = os.openpty()      # the keyboard: the controlling terminal of the run
screen_master, screen = os.openpty()  # where the frames go
err = tempfile.TemporaryFile()

def take_terminal():
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)

env = {"PATH": "/usr/bin:/bin", "TERM": "xterm", "LANG": "C.UTF-8"}
proc = subprocess.Popen([mivok, "--graphics=symbols"], stdin=keys, stdout=screen, stderr=err,
                        env=env, start_new_session=True, preexec_fn=take_terminal)
os.close(keys)
os.close(screen)

def fail(message):
    print("FAIL:", message)
    proc.kill()
    sys.exit(1)

# The first frame arrives: the banner and the format prompt.
shown = b""
deadline = time.time() + 10
while b"Format of input" not in shown:
    left = deadline - time.time()
    if left <= 0:
        fail("no first frame")
    ready, _, _ = select.select([screen_master], [], [], left)
    if ready:
        shown += os.read(screen_master, 65536)
os.close(screen_master)  # the screen goes away; the keyboard stays
os.write(keys_master, b"5")  # a key makes the program draw again
try:
    status = proc.wait(timeout=10)
except subprocess.TimeoutExpired:
    fail("the run did not end when its frames could not be written")
err.seek(0)
message = err.read().decode(errors="replace")
if status != 1:
    fail("exit status %d, not 1 (stderr: %r)" % (status, message))
if message != "mivok: cannot write the output: Input/output error\n":
    fail("standard error: %r" % message)
print("PASS")
PY
