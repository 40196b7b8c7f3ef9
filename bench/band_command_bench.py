"""Times a whole MIVOK command against the same job done by scikit-rf in one Python process
(bench/band_skrf_sweep.py), both including their start, and prints the ratio. The command is
given after --, for instance the case's nine designs over 10,001 points:

    /usr/bin/python3 bench/band_command_bench.py -- build/bench/mivok design --load 60-80j \\
        --freq 2GHz --sweep 1GHz:3GHz:10001 --json

Each side runs --repeats times (default 5); the best wall time counts. Output goes to /dev/null.
"""

import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def best_wall_time(argv, repeats):
    best = float("inf")
    for _ in range(repeats):
        t = time.perf_counter()
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
        best = min(best, time.perf_counter() - t)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--python", default="/usr/bin/python3",
                        help="the Python that has scikit-rf (Debian's)")
    parser.add_argument("command", nargs=argparse.REMAINDER,
                        help="-- followed by the MIVOK command line")
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("the MIVOK command line is missing (give it after --)")

    t_mivok = best_wall_time(command, args.repeats)
    t_skrf = best_wall_time([args.python, os.path.join(HERE, "band_skrf_sweep.py")], args.repeats)
    print("MIVOK command:           %9.1f ms   %s" % (t_mivok * 1e3, " ".join(command)))
    print("scikit-rf process:       %9.1f ms" % (t_skrf * 1e3))
    print("scikit-rf / MIVOK:       %9.1f" % (t_skrf / t_mivok))


if __name__ == "__main__":
    sys.exit(main())
