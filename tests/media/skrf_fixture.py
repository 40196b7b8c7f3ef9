#!/usr/bin/python3
"""The oracle's table of microstrip widths and effective permittivities, computed with scikit-rf's
MLine (Hammerstad and Jensen with Kirschning and Jansen's dispersion, t = 0).

Usage: skrf_fixture.py            prints the table (the fixture tests/data/media/mline.csv)
       skrf_fixture.py TOOL CSV   compares the table in CSV (made once) with scikit-rf now, and the
                                  widths and permittivities that TOOL prints with both.
Exit status 0 when they agree, 1 when not, 77 (a skip for CTest) where scikit-rf cannot be
imported.
"""

import subprocess
import sys

try:
    import numpy as np
    import skrf
    from skrf.media.mline import MLine
    from scipy.optimize import brentq
except Exception as error:  # an ImportError, or a module that fails as it loads
    print(f"SKIP: scikit-rf cannot be imported ({error}); install Debian's python3-scikit-rf")
    sys.exit(77)

SUBSTRATES = [("FR-4", 4.4, 1.6e-3), ("RO4003C", 3.55, 0.508e-3), ("alumina", 9.8, 0.635e-3)]
IMPEDANCES = [25.0, 50.0, 75.0, 100.0]
FREQUENCIES = [1e9, 10e9]
WIDTH_TOLERANCE = 0.005
EEFF_TOLERANCE = 0.002


def mline(er, h, w, f):
    frequency = skrf.Frequency(f, f, 1, unit="Hz")
    return MLine(frequency=frequency, w=w, h=h, t=0, ep_r=er, tand=0, rho=None,
                            diel="frequencyinvariant", disp="kirschningjansen")


def table():
    rows = []
    for name, er, h in SUBSTRATES:
        for zo in IMPEDANCES:
            # The width by the quasi-static Zo (the same width at both frequencies).
            width = brentq(lambda w: float(np.real(mline(er, h, w, 1e9).Z0)) - zo,
                           h * 1e-3, h * 100, xtol=1e-15, rtol=1e-14)
            for f in FREQUENCIES:
                eeff = float(np.real(mline(er, h, width, f).ep_reff_f[0]))
                rows.append((name, er, h, zo, f, width, eeff))
    return rows


def write():
    print("substrate,er,h_m,zo_ohm,f_hz,width_m,eeff")
    for name, er, h, zo, f, width, eeff in table():
        print(f"{name},{er},{h!r},{zo},{f:.0f},{width:.12g},{eeff:.12g}")


def read(path):
    rows = []
    with open(path) as lines:
        next(lines)
        for line in lines:
            name, er, h, zo, f, width, eeff = line.strip().split(",")
            rows.append((name, float(er), float(h), float(zo), float(f), float(width),
                         float(eeff)))
    return rows


def main():
    if len(sys.argv) == 1:
        write()
        return 0
    tool, path = sys.argv[1], sys.argv[2]
    stored = read(path)
    live = table()
    failures = 0
    for s, l in zip(stored, live):
        if abs(s[5] / l[5] - 1) > 1e-9 or abs(s[6] / l[6] - 1) > 1e-9:
            print(f"FAIL: the fixture's row {s} is not scikit-rf's {l}")
            failures += 1
    ours = subprocess.run([tool, path], check=True, capture_output=True, text=True).stdout
    worst_w = worst_e = 0.0
    for line, l in zip(ours.splitlines(), live):
        width, eeff = (float(x) for x in line.split(","))
        dw = abs(width / l[5] - 1)
        de = abs(eeff / l[6] - 1)
        worst_w, worst_e = max(worst_w, dw), max(worst_e, de)
        if dw > WIDTH_TOLERANCE or de > EEFF_TOLERANCE:
            print(f"FAIL: {l[0]} {l[3]} Ohm {l[4]:.0f} Hz: width {width} eeff {eeff}, "
                  f"scikit-rf {l[5]} {l[6]}")
            failures += 1
    print(f"{len(live)} cases, worst width {worst_w:.2e}, worst eeff {worst_e:.2e}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
