"""Times the response of every design of one case over 10,001 points in one process: scikit-rf
cascading the networks element by element (lines given their lengths per frequency), and the
closed form in numpy; and, given the path of the built band_bench, MIVOK's own sweep loop in the
same run, with the ratios.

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


def mivok_loop(band_bench):
    """The best time of MIVOK's sweepAllDesigns, in seconds."""
    out = subprocess.run([band_bench, "--benchmark_filter=^sweepAllDesigns$",
                          "--benchmark_format=json", "--benchmark_repetitions=5"],
                         check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return min(b["real_time"] * scale[b["time_unit"]] for b in runs)


def main():
    start, stop, n = bn.CASE_SWEEP
    f = bn.sweep_points(start, stop, n)
    designs = len(bn.CASE_DESIGNS)
    print("%d designs x %d points" % (designs, n))

    t_numpy = best_of(lambda: numpy_all(f), 20)
    print("numpy closed form:       %9.3f ms" % (t_numpy * 1e3))
    t_skrf = None
    try:
        skrf = bn.import_skrf()
        frequency = skrf.Frequency.from_f(f, unit="hz")
        t_skrf = best_of(lambda: skrf_all(skrf, frequency), 3)
        print("scikit-rf cascade:       %9.3f ms" % (t_skrf * 1e3))
        # Both compute the same: |G| of every design at every point.
        diff = max(np.abs(a[0] - b[0]).max() for a, b in zip(skrf_all(skrf, frequency), numpy_all(f)))
        print("(|G| of scikit-rf and numpy differ by at most %.2g)" % diff)
    except ImportError as e:
        print("scikit-rf not importable (%s): not timed" % e)

    if len(sys.argv) > 1:
        t_mivok = mivok_loop(sys.argv[1])
        print("MIVOK sweep loop:        %9.3f ms" % (t_mivok * 1e3))
        print("numpy / MIVOK:           %9.2f" % (t_numpy / t_mivok))
        if t_skrf is not None:
            print("scikit-rf / MIVOK:       %9.1f" % (t_skrf / t_mivok))


if __name__ == "__main__":
    main()
