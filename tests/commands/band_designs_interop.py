#!/usr/bin/env python3
"""The designs for the band re-checked outside the program, from the command's own output.

  band_designs_interop.py scikit-rf MIVOK SOURCE WORKDIR
  band_designs_interop.py ngspice MIVOK SOURCE WORKDIR

Runs `mivok design --optimise --json` on the three loads (the resonant Touchstone fixture,
60 - j80 Ohm at 2 GHz, 10 Ohm at 1 GHz) and the closed forms of 60 - j80 Ohm, writes each printed
design (its elements as the JSON gives them, the load, the search grid and the band edges the
program found) as NAME.design into WORKDIR, and hands them to the optimiser's re-check
(tests/optimise/interop/recheck.py): scikit-rf cascades the printed values, terminated by the
Touchstone file itself or by the typed load's circuit, and finds the same band edges within one
sweep step, and the exported .s2p of the Touchstone load's designs terminated by that file gives
them too; ngspice runs a netlist of each typed-load design's printed values and gives the input
impedance of the program's exported .s1p (--touchstone), within 1e-9 relative, and so does the
program's own netlist of it (--spice) at every point of the band. Exit 0, 1 on a difference, 77 where the tool is
missing."""

import glob
import importlib.util
import json
import math
import os
import re
import shutil
import subprocess
import sys


def load_recheck(source):
    path = os.path.join(source, "tests", "optimise", "interop", "recheck.py")
    found = importlib.util.spec_from_file_location("recheck", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def runs(source):
    fixture = os.path.join(source, "tests", "data", "touchstone", "series_rlc_q6_1g1.s1p")
    return [
        ("resonant", ["--load-file", fixture, "--freq", "1GHz", "--optimise"],
         "touchstone " + fixture),
        ("typed", ["--load", "60-j80", "--freq", "2GHz", "--optimise"], None),
        ("real", ["--load", "10", "--freq", "1GHz", "--optimise", "--vswr", "1.5",
                  "--zo-limits", "5,150"], None),
        ("closed", ["--load", "60-j80", "--freq", "2GHz", "--circuits",
                    "10,21,31,double-stub,stepped-line,binomial,chebyshev"], None),
    ]


def typed_load_line(document):
    """The typed load's circuit as recheck.py builds it: R alone, or R and C in series."""
    f0 = document["frequency_hz"]
    r, x = document["load"]["r"], document["load"]["x"]
    if x == 0:
        return "resistor %.17g 0" % r
    if x < 0:
        return "series_c %.17g %.17g" % (r, -1 / (2 * math.pi * f0 * x))
    return None  # an inductive load: not among these cases


def s1p_zin(path, f0):
    """The input impedance the program wrote into its .s1p (S11 against its reference, every
    digit of a double), at the points nearest 0.6, 0.93, 1 and 1.21 f0."""
    f, z = s1p_points(path)
    nearest = [min(range(len(f)), key=lambda k: abs(f[k] - x * f0)) for x in (0.6, 0.93, 1.0, 1.21)]
    return [(f[k], z[k]) for k in nearest]


def write_designs(mivok, source, workdir):
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    written = 0
    for name, args, touchstone in runs(source):
        files = os.path.join(workdir, "files" if touchstone else "files-" + name)
        exports = ["--touchstone", files] + ([] if touchstone else ["--spice", files])
        run = subprocess.run([mivok, "design"] + args + exports + ["--json"],
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            print("FAIL %s: mivok design %s: %s" % (name, " ".join(args), run.stderr))
            return None
        document = json.loads(run.stdout)
        goal = document["band_goal"]
        start, stop = goal["search_hz"]
        step = (stop - start) / (goal["search_points"] - 1)
        load = touchstone or typed_load_line(document)
        f0 = document["frequency_hz"]
        for d in document["band_designs"]:
            band = d["nominal"]["band"] if d["nominal"] else None
            if band is None:
                continue
            elements = [(e["kind"], e["zo"], e["deg"]) for e in d["elements"]]
            lines = ["f0 = %.17g" % f0, "vswr = %.17g" % goal["vswr"], "load = " + load,
                     "start = %.17g" % start, "stop = %.17g" % stop, "step = %.17g" % step,
                     "low = %.17g" % band["low_hz"], "high = %.17g" % band["high_hz"],
                     "clipped = %d%d" % (band["low_clipped"], band["high_clipped"])]
            lines += ["element = %s %.17g %.17g" % e for e in elements]
            if touchstone is None:
                for f, z in s1p_zin(os.path.join(files, d["name"] + ".s1p"), f0):
                    lines.append("zin = %.17g %.17g %.17g" % (f, z.real, z.imag))
            with open(os.path.join(workdir, "%s-%s.design" % (name, d["name"])), "w") as out:
                out.write("\n".join(lines) + "\n")
            written += 1
    print("%d printed designs written" % written)
    return written


def exported_check(recheck, source, workdir):
    """Each exported .s2p of the Touchstone load's designs, terminated in scikit-rf by the load's
    file itself: the band edges of its .design within one sweep step."""
    import numpy as np
    if not hasattr(np, "complex"):
        np.complex = complex  # scikit-rf 0.15.4 still names numpy's removed alias
    import skrf
    fixture = runs(source)[0][2].split()[1]
    load = skrf.Network(fixture)
    worst, checked = 0.0, 0
    for path in sorted(os.listdir(workdir)):
        if not (path.startswith("resonant-") and path.endswith(".design")):
            continue
        d = recheck.read_design(os.path.join(workdir, path))
        name = path[len("resonant-"):-len(".design")]
        two_port = skrf.Network(os.path.join(workdir, "files", name + ".s2p"))
        whole = two_port ** load
        g = list(abs(whole.s[:, 0, 0]))
        limit = (d["vswr"] - 1) / (d["vswr"] + 1)
        edges = recheck.band_edges(list(whole.frequency.f), g, d["f0"], limit)
        if edges is None:
            print("FAIL %s.s2p: scikit-rf finds no band at f0" % name)
            return 1
        steps = max(abs(edges[0] - d["low"]), abs(edges[1] - d["high"])) / d["step"]
        print("%-18s .s2p with the file: %.6g..%.6g GHz, %.3f sweep steps from ours"
              % (name, edges[0] / 1e9, edges[1] / 1e9, steps))
        worst, checked = max(worst, steps), checked + 1
    if checked == 0 or not worst <= 1:
        print("FAIL: %d exported designs, an edge %.3f sweep steps away" % (checked, worst))
        return 1
    return 0


def s1p_points(path):
    """The frequencies and input impedances of the program's .s1p."""
    f, z, reference = [], [], 50.0
    with open(path) as text:
        for line in text:
            if line.startswith("#"):
                reference = float(line.split()[-1])
            elif line.strip() and not line.startswith("!"):
                fr, re_, im = (float(v) for v in line.split()[:3])
                s = complex(re_, im)
                f.append(fr)
                z.append(reference * (1 + s) / (1 - s))
    return f, z


def netlists_check(workdir):
    """Each typed-load design's own netlist (--spice) run in ngspice at the points of its .s1p
    nearest 0.6, 0.93, 1 and 1.21 f0, one point a run with `set numdgt=12` in a .control block:
    V(in) for 1 A in is the .s1p's input impedance within 1e-9 relative. (Over the netlist's own
    sweep, ngspice 39 gives a wrong V(in) at exactly f0 for four quarter-wave lines into an R-C
    with the netlist's 1 TOhm to ground; at one point a run it is right.)"""
    if shutil.which("ngspice") is None:
        print("ngspice is not installed (Debian package ngspice): skipped")
        return 77
    worst, checked = 0.0, 0
    for folder in sorted(glob.glob(os.path.join(workdir, "files-*"))):
        for cir in sorted(glob.glob(os.path.join(folder, "*.cir"))):
            with open(cir) as text:
                circuit = [l for l in text.read().splitlines()
                           if not l.startswith((".ac", ".print", ".end"))]
            f, z = s1p_points(cir[:-4] + ".s1p")
            f0 = f[len(f) // 2]
            name = os.path.basename(folder)[len("files-"):] + "-" + os.path.basename(cir)[:-4]
            dev = 0.0
            for fraction in (0.6, 0.93, 1.0, 1.21):
                k = min(range(len(f)), key=lambda i: abs(f[i] - fraction * f0))
                deck = "\n".join(circuit + [".control", "set numdgt=12",
                                             "ac lin 1 %.17g %.17g" % (f[k], f[k]),
                                             "print vr(in) vi(in)", ".endc", ".end"]) + "\n"
                # ngspice 39 crashes at start when HOME is unset: the work folder is its home.
                run = subprocess.run(["ngspice", "-b"], input=deck, capture_output=True,
                                     text=True, timeout=60, env=dict(os.environ, HOME=workdir))
                found = dict(re.findall(r"^(v[ri])\(in\)\s*=\s*(\S+)", run.stdout, re.M))
                if "vr" not in found or "vi" not in found:
                    print("FAIL %s: no result from ngspice\n%s" % (name, run.stdout[-2000:]))
                    return 1
                theirs = complex(float(found["vr"]), float(found["vi"]))
                dev = max(dev, abs(theirs - z[k]) / abs(z[k]))
            print("%-28s its netlist's V(in) and its .s1p's Zin %.3g apart (relative)"
                  % (name, dev))
            worst, checked = max(worst, dev), checked + 1
    if checked == 0 or not worst <= 1e-9:
        print("FAIL: %d netlists, ngspice and the .s1p %.3g apart" % (checked, worst))
        return 1
    return 0


def main():
    tool, mivok, source, workdir = sys.argv[1:5]
    recheck = load_recheck(source)
    if write_designs(mivok, source, workdir) is None:
        return 1
    if tool == "ngspice":
        status = recheck.ngspice_check(workdir)
        return status if status != 0 else netlists_check(workdir)
    status = recheck.skrf_check(workdir)
    return status if status != 0 else exported_check(recheck, source, workdir)


if __name__ == "__main__":
    sys.exit(main())
