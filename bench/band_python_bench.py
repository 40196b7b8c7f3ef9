"""Times the response of every design of one case over 10,001 and 10^6 points in one process:
the closed form in numpy, as a plain script writes it (new arrays at every step) and with every
array allocated once (ufuncs into their out= arrays, so that no step pays page faults), and
scikit-rf cascading the networks element by element (10,001 points only: at 10^6 its 2-port
arrays take minutes and gigabytes); and, given the path of the built band_bench, MIVOK's loops
in the same run, with the ratios.

    /usr/bin/python3 bench/band_python_bench.py [build/bench/bench/band_bench]
"""

import json
import os
import subprocess
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import band_networks as bn  # noqa: E402

POINTS = (10001, 1000000)


def best_of(fn, repeats):
    best = float("inf")
    for _ in range(repeats):
        t = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t)
    return best


def skrf_all(skrf, frequency):
    out = []
    for design in bn.CASE_DESIGNS.values():
        s11 = bn.skrf_design(skrf, frequency, design).s[:, 0, 0]
        z = 50 * (1 + s11) / (1 - s11)
        g = np.abs(z - bn.CASE_DESIRED) / np.abs(z + np.conj(bn.CASE_DESIRED))
        with np.errstate(divide="ignore"):
            out.append((g, -20 * np.log10(g), (1 + g) / (1 - g)))
    return out


def numpy_all(f):
    return [bn.numpy_response(f, d, bn.CASE_DESIRED) for d in bn.CASE_DESIGNS.values()]


class NumpyInPlace:
    """The same closed form with every array allocated once: work arrays for one design, and
    Zin, |G|, VSWR and the return loss of every design, as MIVOK's block sweep writes them."""

    def __init__(self, n, designs):
        self.a = np.empty(n)
        self.b = np.empty(n)
        self.c1 = np.empty(n, dtype=complex)
        self.c2 = np.empty(n, dtype=complex)
        self.ys = np.empty(n, dtype=complex)
        self.out = [(np.empty(n, dtype=complex), np.empty(n), np.empty(n), np.empty(n))
                    for _ in range(designs)]
        for arrays in self.out:  # touched once, before any timing
            for x in arrays:
                x.fill(1)

    def _load(self, f, load, z):
        r, x = load["r"], load["element"]
        kind = load["kind"]
        z.real[:] = r
        if kind == "resistor":
            z.imag[:] = 0
        elif kind == "series_l":
            np.multiply(f, 2 * np.pi * x, out=z.imag)
        elif kind == "series_c":
            np.multiply(f, -2 * np.pi * x, out=self.a)
            np.reciprocal(self.a, out=z.imag)
        else:  # parallel_c: 1 / (1 / r + j w C)
            z.real[:] = 1 / r
            np.multiply(f, 2 * np.pi * x, out=z.imag)
            np.reciprocal(z, out=z)

    def _tan(self, f, degrees, f0, out):
        np.multiply(f, np.deg2rad(degrees) / f0, out=out)
        np.tan(out, out=out)

    def _stub(self, z):
        # z = 1 / (1 / z + ys)
        np.reciprocal(z, out=z)
        np.add(z, self.ys, out=z)
        np.reciprocal(z, out=z)

    def response(self, f, design, zd, index, with_log):
        z, g, vswr, rl = self.out[index]
        f0 = design["f0"]
        self._load(f, design["load"], z)
        stub = design.get("stub")
        if stub is not None:
            self._tan(f, stub["bs"], f0, self.b)
            self.ys.real[:] = 0
            if stub["kind"] == "open":
                np.multiply(self.b, 1 / stub["zs"], out=self.ys.imag)
            else:
                np.multiply(self.b, stub["zs"], out=self.a)
                np.reciprocal(self.a, out=self.a)
                np.negative(self.a, out=self.ys.imag)
            if stub["at"] == "load":
                self._stub(z)
        zo = design["zo"]
        self._tan(f, design["bo"], f0, self.b)
        # z = zo (z + j zo t) / (zo + j z t)
        np.multiply(z, self.b, out=self.c1)
        np.multiply(self.c1, 1j, out=self.c1)
        np.add(self.c1, zo, out=self.c1)
        np.multiply(self.b, zo, out=self.a)
        self.c2.real[:] = z.real
        np.add(z.imag, self.a, out=self.c2.imag)
        np.divide(self.c2, self.c1, out=z)
        np.multiply(z, zo, out=z)
        if stub is not None and stub["at"] == "input":
            self._stub(z)
        np.subtract(z, zd, out=self.c1)
        np.abs(self.c1, out=g)
        np.add(z, np.conj(zd), out=self.c1)
        np.abs(self.c1, out=self.a)
        np.divide(g, self.a, out=g)
        np.subtract(1, g, out=self.a)
        np.add(1, g, out=vswr)
        with np.errstate(divide="ignore"):
            np.divide(vswr, self.a, out=vswr)
            if with_log:
                np.log10(g, out=rl)
                np.multiply(rl, -20, out=rl)

    def all(self, f, with_log):
        for k, d in enumerate(bn.CASE_DESIGNS.values()):
            self.response(f, d, bn.CASE_DESIRED, k, with_log)


def mivok_times(band_bench):
    """The best times of MIVOK's loops, in seconds, by benchmark name."""
    out = subprocess.run([band_bench, "--benchmark_filter=^(pointByPoint|blocks)/",
                          "--benchmark_format=json", "--benchmark_repetitions=5"],
                         check=True, capture_output=True, text=True).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    best = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            name = b["run_name"]
            t = b["real_time"] * scale[b["time_unit"]]
            best[name] = min(best.get(name, t), t)
    return best


def main():
    designs = len(bn.CASE_DESIGNS)
    start, stop, _ = bn.CASE_SWEEP
    mivok = mivok_times(sys.argv[1]) if len(sys.argv) > 1 else None
    for n in POINTS:
        f = bn.sweep_points(start, stop, n)
        print("%d designs x %d points" % (designs, n))
        repeats = 20 if n < 100000 else 3
        t_numpy = best_of(lambda: numpy_all(f), repeats)
        print("  numpy, new arrays, with the log:       %10.3f ms" % (t_numpy * 1e3))
        inplace = NumpyInPlace(n, designs)
        t_in = {}
        for with_log in (False, True):
            t_in[with_log] = best_of(lambda: inplace.all(f, with_log), repeats)
            print("  numpy, arrays allocated once, log %-3s: %10.3f ms"
                  % ("yes" if with_log else "no", t_in[with_log] * 1e3))
        # Both numpy forms compute the same |G|.
        diff = max(np.abs(a[0] - o[1]).max() for a, o in zip(numpy_all(f), inplace.out))
        print("  (|G| of the two numpy forms differ by at most %.2g)" % diff)
        t_skrf = None
        if n <= 10001:
            try:
                skrf = bn.import_skrf()
                frequency = skrf.Frequency.from_f(f, unit="hz")
                t_skrf = best_of(lambda: skrf_all(skrf, frequency), 3)
                print("  scikit-rf cascade:                     %10.3f ms" % (t_skrf * 1e3))
            except ImportError as e:
                print("  scikit-rf not importable (%s): not timed" % e)
        if mivok is None:
            continue
        rows = [("MIVOK point by point (with the log)", "pointByPoint/%d" % n, True)]
        for threads, label in ((1, "1 thread"), (0, "all cores")):
            for log in (0, 1):
                rows.append(("MIVOK blocks, %s, log %s" % (label, "yes" if log else "no"),
                             "blocks/points:%d/log:%d/threads:%d/real_time" % (n, log, threads),
                             bool(log)))
        for label, key, with_log in rows:
            t = mivok.get(key)
            if t is None:
                continue
            line = "  %-40s %8.3f ms   numpy(once) / MIVOK %6.2f" % (
                label + ":", t * 1e3, t_in[with_log] / t)
            if t_skrf is not None:
                line += "   scikit-rf / MIVOK %7.0f" % (t_skrf / t)
            print(line)


if __name__ == "__main__":
    main()
