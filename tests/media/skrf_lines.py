#!/usr/bin/python3
"""Lines with loss against scikit-rf: 50 random RLGC lines against DistributedCircuit and 50
random cables (real Zo, alpha = k1 sqrt(f) + k2 f) against Coaxial.from_attenuation_VF, each
terminated in a random load; the input impedances agree to 1e-9 relative.

Usage: skrf_lines.py ORACLE (the media_oracle program, which reads the cases on its standard
input). Exit status 0 when they agree, 1 when not, 77 (a skip for CTest) where scikit-rf cannot be
imported.
"""

import random
import subprocess
import sys

try:
    import numpy as np
    import skrf
    from skrf.media.coaxial import Coaxial
    from skrf.media.distributedCircuit import DistributedCircuit
    from skrf.tlineFunctions import input_impedance_at_theta
except Exception as error:  # an ImportError, or a module that fails as it loads
    print(f"SKIP: scikit-rf cannot be imported ({error}); install Debian's python3-scikit-rf")
    sys.exit(77)

CASES = 50
TOLERANCE = 1e-9
NEPER_DB = 20 / np.log(10)


def cases():
    rng = random.Random(24)
    out = []
    for _ in range(CASES):
        f = 10 ** rng.uniform(6, 10)
        zo = rng.uniform(20, 150)
        eeff = rng.uniform(1, 10)
        c = np.sqrt(eeff) / (zo * 299792458.0)
        l = zo * np.sqrt(eeff) / 299792458.0
        r = rng.uniform(0, 50)
        g = rng.uniform(0, 2e-3)
        length = rng.uniform(0.001, 1) * 299792458.0 / f
        zl = complex(rng.uniform(1, 500), rng.uniform(-300, 300))
        out.append(("rlgc", (r, l, g, c), f, length, zl))
    for _ in range(CASES):
        f = 10 ** rng.uniform(5, 9)
        zo = rng.uniform(25, 100)
        vf = rng.uniform(0.5, 1)
        k1 = rng.uniform(0, 2e-6)
        k2 = rng.uniform(0, 2e-10)
        length = rng.uniform(0.1, 50)
        zl = complex(rng.uniform(1, 500), rng.uniform(-300, 300))
        out.append(("cable", (zo, vf, k1, k2), f, length, zl))
    return out


class Frequency(skrf.Frequency):
    """A Frequency that numpy can size: 0.15.4's from_attenuation_VF takes size(frequency)."""

    def __array__(self, dtype=None):
        return np.asarray(self.f, dtype=dtype)


def scikit_rf(kind, args, f, length, zl):
    frequency = Frequency(f, f, 1, unit="Hz")
    if kind == "rlgc":
        r, l, g, c = args
        media = DistributedCircuit(frequency=frequency, C=c, L=l, R=r, G=g)
    else:
        zo, vf, k1, k2 = args
        alpha = k1 * np.sqrt(f) + k2 * f
        media = Coaxial.from_attenuation_VF(frequency=frequency, Z0=zo, att=alpha, unit="Np/m",
                                            VF=vf)
    gamma = complex(np.atleast_1d(media.gamma)[0])
    z0 = complex(np.atleast_1d(media.Z0)[0])
    # scikit-rf turns the reflection by exp(-2 theta): theta is gamma l.
    return complex(np.atleast_1d(input_impedance_at_theta(z0, zl, gamma * length))[0])


def main():
    oracle = sys.argv[1]
    all_cases = cases()
    lines = "".join(
        f"{kind} {' '.join(repr(float(a)) for a in args)} {f!r} {length!r} {zl.real!r} {zl.imag!r}\n"
        for kind, args, f, length, zl in all_cases)
    ours = subprocess.run([oracle, "lines"], input=lines, check=True, capture_output=True,
                          text=True).stdout.splitlines()
    failures = 0
    worst = {"rlgc": 0.0, "cable": 0.0}
    for case, line in zip(all_cases, ours):
        re, im = (float(x) for x in line.split(","))
        mine = complex(re, im)
        theirs = scikit_rf(*case)
        d = abs(mine - theirs) / abs(theirs)
        worst[case[0]] = max(worst[case[0]], d)
        if not d <= TOLERANCE:
            print(f"FAIL: {case}: ours {mine}, scikit-rf {theirs}")
            failures += 1
    if len(ours) != len(all_cases):
        print(f"FAIL: {len(ours)} answers for {len(all_cases)} cases")
        failures += 1
    print(f"{CASES} RLGC lines, worst {worst['rlgc']:.2e}; {CASES} cables, worst "
          f"{worst['cable']:.2e} (relative Zin)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
