"""The whole job done with scikit-rf, as one process: every design of the case cascaded over
10,001 points, the input impedance, return loss and VSWR written out as JSON. Timed, start
included, by band_command_bench.py.

    /usr/bin/python3 bench/band_skrf_sweep.py > sweep.json
"""

import json
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import band_networks as bn  # noqa: E402


def main():
    skrf = bn.import_skrf()
    f = bn.sweep_points(*bn.CASE_SWEEP)
    frequency = skrf.Frequency.from_f(f, unit="hz")
    zd = bn.CASE_DESIRED
    designs = []
    for name, design in bn.CASE_DESIGNS.items():
        s11 = bn.skrf_design(skrf, frequency, design).s[:, 0, 0]
        z = 50 * (1 + s11) / (1 - s11)
        g = np.abs(z - zd) / np.abs(z + np.conj(zd))
        with np.errstate(divide="ignore"):
            rl = -20 * np.log10(g)
        vswr = (1 + g) / (1 - g)
        designs.append({"name": name, "sweep": [
            {"f_hz": fk, "zin": {"r": zk.real, "x": zk.imag},
             "return_loss_db": rk if np.isfinite(rk) else None, "vswr": vk}
            for fk, zk, rk, vk in zip(f.tolist(), z.tolist(), rl.tolist(), vswr.tolist())]})
    json.dump({"designs": designs}, sys.stdout)


if __name__ == "__main__":
    main()
