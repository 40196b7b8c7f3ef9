"""Re-checks the designs chosen for the band outside the program. Each NAME.design file (written
by designs_for_band) gives a printed design, its load, the sweep and the band edges found.

  recheck.py scikit-rf DIR   cascades the printed values in scikit-rf, terminated by the load
                             (the Touchstone file itself, or the typed load's circuit), and finds
                             the band edges on its own grid: each within one sweep step
  recheck.py ngspice DIR     runs the netlist of each typed-load design in ngspice and compares
                             V(in) for 1 A in with the program's Zin: within 1e-9 relative

Exit 0 when everything agrees, 1 when not, 77 (skipped) when the tool is missing."""

import glob
import os
import re
import shutil
import subprocess
import sys


def read_design(path):
    d = {"elements": [], "zin": []}
    with open(path) as f:
        for line in f:
            key, _, value = line.partition("=")
            key, value = key.strip(), value.strip()
            if key == "element":
                kind, zo, deg = value.split()
                d["elements"].append((kind, float(zo), float(deg)))
            elif key == "zin":
                f_, re, im = value.split()
                d["zin"].append((float(f_), complex(float(re), float(im))))
            elif key in ("load", "clipped"):
                d[key] = value
            else:
                d[key] = float(value)
    return d


# --- scikit-rf -----------------------------------------------------------------------------

def band_edges(f, g, f0, limit):
    """The contiguous band around f0 where |G| <= limit, edges interpolated linearly."""
    k0 = min(range(len(f)), key=lambda k: abs(f[k] - f0))
    if g[k0] > limit:
        return None

    def walk(step):
        k = k0
        while 0 <= k + step < len(f):
            n = k + step
            if g[n] > limit:
                t = (limit - g[k]) / (g[n] - g[k])
                return f[k] + t * (f[n] - f[k])
            k = n
        return f[k]
    return walk(-1), walk(+1)


def skrf_check(directory):
    try:
        import numpy as np
        if not hasattr(np, "complex"):
            np.complex = complex  # scikit-rf 0.15.4 still names numpy's removed alias
        import skrf
    except ImportError as e:
        print("scikit-rf is not importable (" + str(e) + "): skipped")
        return 77
    worst_steps = 0.0
    files = sorted(glob.glob(os.path.join(directory, "*.design")))
    if not files:
        print("FAIL: no designs in " + directory)
        return 1
    for path in files:
        d = read_design(path)
        f0 = d["f0"]
        kind, *values = d["load"].split()
        if kind == "touchstone":
            load = skrf.Network(values[0])
            load.z0 = 50
            frequency = load.frequency
        else:
            frequency = skrf.Frequency(d["start"], d["stop"], 4001, unit="hz")
        gamma = 1j * np.pi / 180 * frequency.f / f0  # one metre is one degree at f0
        media = skrf.media.DefinedGammaZ0(frequency=frequency, z0=50, gamma=gamma, Z0=50)
        if kind == "series_c":
            load = media.resistor(float(values[0])) ** media.capacitor(float(values[1])) ** media.short()
        elif kind == "resistor":
            load = media.resistor(float(values[0])) ** media.short()
        net = None
        for k, zo, deg in d["elements"]:
            line = media.line(deg, "m", z0=zo, embed=True)
            if k == "line":
                part = line
            else:
                part = media.shunt(line ** (media.open() if k == "open_stub" else media.short()))
            net = part if net is None else net ** part
        whole = net ** load if net is not None else load
        g = list(abs(whole.s[:, 0, 0]))
        limit = (d["vswr"] - 1) / (d["vswr"] + 1)
        edges = band_edges(list(frequency.f), g, f0, limit)
        name = os.path.basename(path)[:-7]
        if edges is None:
            print("FAIL %s: scikit-rf finds no band at f0" % name)
            return 1
        steps = max(abs(edges[0] - d["low"]), abs(edges[1] - d["high"])) / d["step"]
        print("%-24s ours %.6g..%.6g GHz, scikit-rf %.6g..%.6g GHz: %.3f sweep steps apart"
              % (name, d["low"] / 1e9, d["high"] / 1e9, edges[0] / 1e9, edges[1] / 1e9, steps))
        worst_steps = max(worst_steps, steps)
    if not worst_steps <= 1:
        print("FAIL: an edge differs by %.3f sweep steps" % worst_steps)
        return 1
    return 0


# --- ngspice -------------------------------------------------------------------------------

def netlist(d, f):
    f0 = d["f0"]
    out = ["* printed design", "I1 0 n0 AC 1"]
    node = "n0"
    for k, (kind, zo, deg) in enumerate(d["elements"]):
        td = deg / (360 * f0)
        if deg == 0:
            # No length: a line or an open stub is nothing, a shorted stub a short.
            if kind == "shorted_stub":
                out += ["V%d %s 0 0" % (k, node)]
            continue
        model = ".model m%d LTRA R=0 G=0 L=%.17g C=%.17g LEN=1" % (k, zo * td, td / zo)
        if kind == "line":
            nxt = "n%d" % (k + 1)
            out += ["O%d %s 0 %s 0 m%d" % (k, node, nxt, k), model]
            node = nxt
        else:
            far = "e%d" % k if kind == "open_stub" else "0"
            out += ["O%d %s 0 %s 0 m%d" % (k, node, far, k), model]
    kind, *values = d["load"].split()
    if kind == "series_c":
        out += ["R1 %s lm %.17g" % (node, float(values[0])), "C1 lm 0 %.17g" % float(values[1])]
    else:
        out += ["R1 %s 0 %.17g" % (node, float(values[0]))]
    out += [".control", "set numdgt=12", "ac lin 1 %.17g %.17g" % (f, f),
            "print vr(n0) vi(n0)", ".endc", ".end"]
    return "\n".join(out) + "\n"


def ngspice_check(directory):
    if shutil.which("ngspice") is None:
        print("ngspice is not installed (Debian package ngspice): skipped")
        return 77
    overall = 0.0
    checked = 0
    for path in sorted(glob.glob(os.path.join(directory, "*.design"))):
        d = read_design(path)
        if d["load"].startswith("touchstone"):
            continue
        name = os.path.basename(path)[:-7]
        worst = 0.0
        for f, ours in d["zin"]:
            text = netlist(d, f)
            # ngspice 39 crashes at start when HOME is unset: the work folder is its home.
            run = subprocess.run(["ngspice", "-b"], input=text, capture_output=True, text=True,
                                 timeout=60, env=dict(os.environ, HOME=directory))
            found = dict(re.findall(r"^(v[ri])\(n0\)\s*=\s*(\S+)", run.stdout, re.M))
            if "vr" not in found or "vi" not in found:
                print("FAIL %s: no result from ngspice\n%s\n%s" % (name, text, run.stdout[-2000:]))
                return 1
            theirs = complex(float(found["vr"]), float(found["vi"]))
            rel = abs(theirs - ours) / abs(ours)
            worst = max(worst, rel)
            checked += 1
        print("%-24s Zin at %d frequencies: worst relative difference %.3g"
              % (name, len(d["zin"]), worst))
        overall = max(overall, worst)
    if checked == 0:
        print("FAIL: no typed-load designs in " + directory)
        return 1
    if not overall <= 1e-9:
        print("FAIL: ngspice and the program differ by %.3g (relative)" % overall)
        return 1
    return 0


if __name__ == "__main__":
    tool, directory = sys.argv[1], sys.argv[2]
    sys.exit(skrf_check(directory) if tool == "scikit-rf" else ngspice_check(directory))
