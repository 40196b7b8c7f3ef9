#!/usr/bin/env python3
"""Plots drawn in the environments a program meets outside a login shell (no HOME, a HOME that
cannot be written, cron's few variables) print nothing but the program's own output: no line
from the font or drawing libraries on standard error.

  quiet_environment.py MIVOK WORKDIR
"""
import os
import shutil
import subprocess
import sys

ARGS = ["design", "--load", "60-j80", "--freq", "2GHz", "--sweep", "1.8GHz:2.2GHz:41",
        "--circuits", "10,31"]


def main(argv):
    if len(argv) != 3:
        print("usage: quiet_environment.py MIVOK WORKDIR")
        return 2
    mivok, work = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    readonly_home = os.path.join(work, "readonly-home")
    for folder in (readonly_home, os.path.join(readonly_home, ".cache")):
        if os.path.isdir(folder):
            os.chmod(folder, 0o755)  # left read-only by a run that stopped midway
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(readonly_home, ".cache"))
    os.chmod(os.path.join(readonly_home, ".cache"), 0o555)
    os.chmod(readonly_home, 0o555)
    base = {"PATH": "/usr/bin:/bin"}
    environments = [
        ("no HOME", base),
        ("a read-only HOME", dict(base, HOME=readonly_home)),
        ("cron's", dict(base, HOME=readonly_home, LOGNAME="nobody", SHELL="/bin/sh")),
        ("a HOME that does not exist", dict(base, HOME=os.path.join(work, "missing"))),
    ]
    failures = 0
    for what, env in environments:
        for ext in ("png", "svg", "pdf"):
            out = os.path.join(work, "plot-%d.%s" % (len(what), ext))
            run = subprocess.run([mivok] + ARGS + ["--plot", out], capture_output=True, text=True,
                                 env=env, cwd=work)
            if run.returncode != 0 or run.stderr or not os.path.getsize(out):
                print("with %s environment, --plot %s: status %d, stderr: %r"
                      % (what, ext, run.returncode, run.stderr))
                failures += 1
    os.chmod(readonly_home, 0o755)
    os.chmod(os.path.join(readonly_home, ".cache"), 0o755)
    if failures:
        print("FAIL: %d plots were not quiet" % failures)
        return 1
    print("every plot quiet in %d environments" % len(environments))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
