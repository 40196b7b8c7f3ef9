"""The files of `mivok design/analyze --touchstone DIR --spice DIR` read by the tools they are for,
against the command's own sweep (its --json output):

  band_exports_interop.py scikit-rf MIVOK WORKDIR   the .s1p and .s2p read by scikit-rf: the
      .s1p is the input reflection of the sweep's Zin against the reference, and the .s2p ended
      in the load (computed here from the entered values) gives the same reflection, to 1e-9
  band_exports_interop.py ngspice MIVOK WORKDIR     every .cir run with `ngspice -b`: V(in) is
      the sweep's Zin to 1e-6 (relative)

Exit 0 when everything agrees, 1 otherwise, 77 (skipped) when the tool is not installed."""

import json
import math
import os
import shutil
import subprocess
import sys

SKIPPED = 77
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "touchstone")

# Each case: the command's arguments, the reference, and the load at f (Hz) as the entered
# circuit, for the .s2p check (None for a Touchstone load, which is checked through its .s1p
# alone). A sweep made with another circuit, or with the load's values rounded to single
# precision, misses the .s2p ended in this one by far more than 1e-9.
TWO_PI = 2 * math.pi


def series(r, x_at_f0, f0):
    """R alone, R+L or R+C with the reactance x_at_f0 at f0."""
    if x_at_f0 >= 0:
        return lambda f: complex(r, x_at_f0 * f / f0)
    return lambda f: complex(r, x_at_f0 * f0 / f)


CASES = [
    ("single stub 60-j80 into 50 at 2 GHz",
     ["design", "--load", "60-j80", "--freq", "2GHz", "--sweep", "1.5GHz:2.5GHz:21"],
     50.0, series(60, -80, 2e9)),
    ("Rs+Ls load, 75 Ohm reference",
     ["design", "--load-format", "rsls", "--load", "25,8", "--freq", "1GHz", "--sweep",
      "0.6GHz:1.4GHz:17", "--ref", "75", "--circuits", "10,21,31"],
     75.0, lambda f: complex(25, TWO_PI * f * 8e-9)),
    ("Rp||Cp load",
     ["design", "--load-format", "rpcp", "--load", "100,3.3", "--freq", "1GHz", "--sweep",
      "0.8GHz:1.2GHz:9", "--line-zo", "75"],
     50.0, lambda f: 1 / complex(1 / 100, TWO_PI * f * 3.3e-12)),
    ("analysed circuit 35 with a complex load",
     ["analyze", "--circuit", "35", "--line", "60,70", "--stub", "40,30", "--mode", "input",
      "--load", "30.1+20.3j", "--freq", "900MHz", "--sweep", "500MHz:1.3GHz:33"],
     50.0, series(30.1, 20.3, 900e6)),
]

FILE_CASE = ("Touchstone load, between its points",
             ["design", "--load-file", os.path.join(DATA, "s_ma_mhz.s1p"), "--freq", "1.5GHz",
              "--sweep", "1GHz:3GHz:41", "--circuits", "10,31"],
             50.0, None)


def run_case(mivok, args, workdir, exports):
    """The command's JSON: each design (or the analysed transformer) by its files' name."""
    out = subprocess.run([mivok] + args + exports + ["--json"], capture_output=True, text=True,
                         cwd=workdir)
    if out.returncode != 0:
        raise RuntimeError("%s: exit %d: %s" % (" ".join(args), out.returncode, out.stderr))
    report = json.loads(out.stdout)
    if report["command"] == "analyze":
        return {"c%d" % report["circuit"]: report}
    names = {}
    for d in report["designs"]:
        name = "c%d" % d["circuit"]
        if d["stub"] is not None:
            name += "-" + d["stub"]["kind"]
        names[name] = d
    return names


def sweep_of(entry):
    f = [p["f_hz"] for p in entry["sweep"]]
    z = [complex(p["zin"]["r"], p["zin"]["x"]) for p in entry["sweep"]]
    return f, z


def check_scikit_rf(mivok, workdir):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                    "bench"))
    try:
        import band_networks
        skrf = band_networks.import_skrf()
        import numpy as np
    except ImportError as e:
        print("scikit-rf is not importable with this Python (" + str(e) +
              "; Debian package python3-scikit-rf): skipped")
        return SKIPPED
    worst = 0.0
    for number, (title, args, ref, load) in enumerate(CASES + [FILE_CASE]):
        folder = os.path.join(workdir, "touchstone-%d" % number)
        shutil.rmtree(folder, ignore_errors=True)
        entries = run_case(mivok, args, workdir, ["--touchstone", folder])
        for name, entry in entries.items():
            one = skrf.Network(os.path.join(folder, name + ".s1p"))
            f, z = sweep_of(entry)
            if len(one.f) != len(f) or max(abs(a - b) for a, b in zip(one.f, f)) > 1e-6:
                print("%s %s: the .s1p has other frequencies than the sweep" % (title, name))
                return 1
            gamma = np.array([(zz - ref) / (zz + ref) for zz in z])
            d1 = float(np.max(np.abs(one.s[:, 0, 0] - gamma)))
            d2 = 0.0
            if load is not None:
                two = skrf.Network(os.path.join(folder, name + ".s2p"))
                gl = np.array([(load(ff) - ref) / (load(ff) + ref) for ff in f])
                s = two.s
                gin = s[:, 0, 0] + s[:, 0, 1] * s[:, 1, 0] * gl / (1 - s[:, 1, 1] * gl)
                d2 = float(np.max(np.abs(gin - gamma)))
            print("%-40s %-12s %3d points: .s1p differs by %.3g, .s2p with the load by %.3g"
                  % (title, name, len(f), d1, d2))
            worst = max(worst, d1, d2)
    if not worst <= 1e-9:
        print("FAIL: the files and the sweep differ by %.3g (allowed 1e-9)" % worst)
        return 1
    return 0


def read_raw(path):
    """Frequencies and v(in) of an ASCII raw file."""
    with open(path) as raw:
        lines = raw.read().splitlines()
    variables, vin, k = 0, -1, 0
    while k < len(lines):
        line = lines[k]
        if line.startswith("No. Variables:"):
            variables = int(line.split(":")[1])
        if line.startswith("Variables:"):
            for j in range(variables):
                parts = lines[k + 1 + j].split()
                if parts[1] == "v(in)":
                    vin = int(parts[0])
        if line.startswith("Values:"):
            break
        k += 1
    tokens = " ".join(lines[k + 1:]).split()
    f, v = [], []
    step = variables + 1
    for p in range(0, len(tokens) - step + 1, step):
        values = [complex(*map(float, t.split(","))) for t in tokens[p + 1:p + step]]
        f.append(values[0].real)
        v.append(values[vin])
    return f, v


def check_ngspice(mivok, workdir):
    if shutil.which("ngspice") is None:
        print("ngspice is not installed (Debian package ngspice): skipped")
        return SKIPPED
    worst = 0.0
    for number, (title, args, _, _) in enumerate(CASES):
        folder = os.path.join(workdir, "spice-%d" % number)
        shutil.rmtree(folder, ignore_errors=True)
        entries = run_case(mivok, args, workdir, ["--spice", folder])
        for name, entry in entries.items():
            cir = os.path.join(folder, name + ".cir")
            raw = os.path.join(folder, name + ".raw")
            # ngspice 39 crashes at start when HOME is unset: the work folder is its home.
            env = dict(os.environ, SPICE_ASCIIRAWFILE="1", HOME=workdir)
            run = subprocess.run(["ngspice", "-b", "-r", raw, cir], capture_output=True,
                                 text=True, env=env)
            if run.returncode != 0:
                print("%s %s: ngspice failed: %s" % (title, name, run.stdout + run.stderr))
                return 1
            noise = [l for l in (run.stdout + run.stderr).splitlines()
                     if "singular" in l or "gmin" in l or "Warning" in l]
            if noise:
                print("%s %s: ngspice says: %s" % (title, name, "\n".join(noise)))
                return 1
            f_spice, v = read_raw(raw)
            f, z = sweep_of(entry)
            if len(f_spice) != len(f) or max(abs(a - b) / b for a, b in zip(f_spice, f)) > 1e-12:
                print("%s %s: ngspice's points are not the sweep's" % (title, name))
                return 1
            dev = max(abs(a - b) / max(1.0, abs(b)) for a, b in zip(v, z))
            print("%-40s %-12s %3d points: V(in) differs from Zin by %.3g (relative)"
                  % (title, name, len(f), dev))
            worst = max(worst, dev)
    if not worst <= 1e-6:
        print("FAIL: ngspice and the sweep differ by %.3g (allowed 1e-6)" % worst)
        return 1
    return 0


def main(argv):
    if len(argv) != 4 or argv[1] not in ("scikit-rf", "ngspice"):
        print("usage: band_exports_interop.py scikit-rf|ngspice MIVOK WORKDIR")
        return 2
    os.makedirs(argv[3], exist_ok=True)
    check = check_scikit_rf if argv[1] == "scikit-rf" else check_ngspice
    return check(os.path.abspath(argv[2]), os.path.abspath(argv[3]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
