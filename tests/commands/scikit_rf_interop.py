#!/usr/bin/python3
"""scikit-rf writes 1-port Touchstone files of known loads in every data format (RI, MA, DB) and
for several references; `mivok design --load-file ... --json` must read the same impedances.

Debian's scikit-rf 0.15.4 writes only version 1.1 S-parameter files, and its files in MHz or GHz
keep the values in Hz under the unit's name, so it writes in Hz only here: the Z, Y, version 2.0
and unit files are made by hand (tests/data/touchstone) and read by the reader's own tests.

Usage: scikit_rf_interop.py MIVOK. Exit status 0 when every file agrees, 1 when one does not,
77 (a skip for CTest) where scikit-rf cannot be imported.
"""

import json
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
    import skrf
except Exception as error:  # an ImportError, or a module that fails as it loads
    print(f"SKIP: scikit-rf cannot be imported ({error}); install Debian's python3-scikit-rf")
    sys.exit(77)

# scikit-rf 0.15.4 still names numpy's removed alias for complex when it converts S to Z.
if not hasattr(np, "complex"):
    np.complex = complex

LOADS = np.array([60 - 80j, 25 + 10j, 100 + 0j, 5 + 0.5j, 1000 - 300j, 50 + 0j])
FREQUENCIES = [1e9, 1.5e9, 2e9, 2.5e9, 3e9, 3.5e9]
TOLERANCE = 1e-9


def main():
    mivok = sys.argv[1]
    failures = 0
    checked = 0
    with tempfile.TemporaryDirectory() as folder:
        for reference in (50.0, 75.0, 100.0, 12.5):
            for form in ("ri", "ma", "db"):
                name = f"loads_{form}_r{reference * 10:.0f}"
                s = (LOADS - reference) / (LOADS + reference)
                frequency = skrf.Frequency.from_f(FREQUENCIES, unit="hz")
                network = skrf.Network(frequency=frequency, s=s.reshape(-1, 1, 1), z0=reference,
                                       name=name)
                network.write_touchstone(filename=name, dir=folder, form=form)
                path = os.path.join(folder, name + ".s1p")
                # What scikit-rf itself reads back from its file.
                own = skrf.Network(path).z[:, 0, 0]
                for f, load, skrf_z in zip(FREQUENCIES, LOADS, own):
                    run = subprocess.run([mivok, "design", "--load-file", path, "--freq",
                                          repr(f), "--circuits", "10", "--json"],
                                         capture_output=True, text=True, check=False)
                    checked += 1
                    if run.returncode != 0:
                        print(f"FAIL {name} at {f:g} Hz: exit {run.returncode}: {run.stderr}")
                        failures += 1
                        continue
                    echo = json.loads(run.stdout)["load"]
                    read = complex(echo["r"], echo["x"])
                    for what, expected in (("the load", load), ("scikit-rf's reading", skrf_z)):
                        if abs(read - expected) > TOLERANCE * abs(expected):
                            print(f"FAIL {name} at {f:g} Hz: MIVOK read {read}, {what} is "
                                  f"{expected}")
                            failures += 1
    print(f"{checked} points of {checked // len(LOADS)} files written by scikit-rf "
          f"{skrf.__version__}: {failures} disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
