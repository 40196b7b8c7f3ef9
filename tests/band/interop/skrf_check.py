"""Reads the Touchstone files the interop test wrote (NAME.s2p, NAME.s1p, with NAME.design
beside them) with scikit-rf, builds the same design from scikit-rf's own lines, stubs and lumped
elements, and compares: exit 0 when every value agrees to 1e-9, 1 otherwise, 77 when scikit-rf
is not there."""

import os
import sys

sys.path.insert(0, sys.argv[1])
try:
    import band_networks  # noqa: E402  (needs numpy)
    skrf = band_networks.import_skrf()
except ImportError as e:
    print("scikit-rf is not importable (" + str(e) + "): skipped")
    sys.exit(77)

TOLERANCE = 1e-9


def main(directory, names):
    worst = 0.0
    for name in names:
        design = band_networks.read_design(os.path.join(directory, name + ".design"))
        two = skrf.Network(os.path.join(directory, name + ".s2p"))
        one = skrf.Network(os.path.join(directory, name + ".s1p"))
        built2 = band_networks.skrf_transformer(skrf, two.frequency, design)
        built1 = band_networks.skrf_design(skrf, one.frequency, design)
        d2 = abs(two.s - built2.s).max()
        d1 = abs(one.s - built1.s).max()
        print("%-12s %d points: 2-port differs by %.3g, input reflection by %.3g"
              % (name, len(two.f), d2, d1))
        worst = max(worst, d2, d1)
    if not worst <= TOLERANCE:
        print("FAIL: scikit-rf and the files differ by %.3g (allowed %.0e)" % (worst, TOLERANCE))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[2], sys.argv[3:]))
