"""The designs of MIVOK's band model built two other ways, for the interop test and the
benchmarks: as scikit-rf networks cascaded element by element, and as the closed form in numpy.

A design is a dict: f0 (Hz), zo, bo (degrees at f0), optionally stub = {kind: 'open'|'shorted',
at: 'load'|'input', zs, bs}, and load = {kind: 'resistor'|'series_l'|'series_c'|'parallel_c',
r, element (H or F)}. Lines are lossless and their electrical lengths scale with f / f0.
"""

import numpy as np


def _design(zo, bo, stub=None):
    d = {"f0": 2e9, "zo": zo, "bo": bo, "load": {"kind": "series_c", "r": 60.0,
                                                 "element": 1 / (2 * np.pi * 2e9 * 80)}}
    if stub is not None:
        kind, at, bs = stub
        d["stub"] = {"kind": kind, "at": at, "zs": 50.0, "bs": bs}
    return d


# Every design of one case, as bench/band_bench.cpp has them: 60 - j80 Ohm into 50 Ohm at 2 GHz,
# Zs 50 Ohm, Zo 50 Ohm for circuits 31 and 32.
CASE_DESIGNS = {
    "c10": _design(187.08286933869707, 25.0658292249947),
    "c21-open": _design(91.28709291752767, 90, ("open", "load", 158.19859051364818)),
    "c21-shorted": _design(91.28709291752767, 90, ("shorted", "load", 68.19859051364818)),
    "c22-open": _design(123.81397098269709, 42.399045173458035, ("open", "load", 174.83375311747892)),
    "c22-shorted": _design(123.81397098269709, 42.399045173458035, ("shorted", "load", 84.8337531174789)),
    "c31-open": _design(50, 39.752358709788105, ("open", "input", 124.19086378892092)),
    "c31-shorted": _design(50, 39.752358709788105, ("shorted", "input", 34.19086378892093)),
    "c32-open": _design(50, 93.40003102421728, ("open", "input", 55.80913621107908)),
    "c32-shorted": _design(50, 93.40003102421728, ("shorted", "input", 145.80913621107908)),
}
CASE_DESIRED = 50 + 0j
CASE_SWEEP = (1e9, 3e9, 10001)


def sweep_points(start, stop, n):
    """START + i (STOP - START) / (N - 1), as MIVOK's sweeps."""
    return start + np.arange(n) * (stop - start) / (n - 1)


def read_design(path):
    """A design from the key = value lines the interop test writes."""
    values = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.partition("=")
            values[key.strip()] = value.strip()
    design = {
        "f0": float(values["f0"]),
        "zo": float(values["zo"]),
        "bo": float(values["bo"]),
        "load": {"kind": values["load"], "r": float(values["r"]),
                 "element": float(values["element"])},
    }
    if values.get("stub", "none") != "none":
        design["stub"] = {"kind": values["stub"], "at": values["at"],
                          "zs": float(values["zs"]), "bs": float(values["bs"])}
    return design


# --- scikit-rf -----------------------------------------------------------------------------

def import_skrf():
    """scikit-rf, or ImportError. Debian's scikit-rf 0.15.4 still names numpy's removed alias
    numpy.complex (gone since numpy 1.24) in its conversions: it is put back as the builtin it
    stood for before the import."""
    if not hasattr(np, "complex"):
        np.complex = complex
    import skrf
    return skrf


def _skrf_media(skrf, frequency, f0, z0):
    # One metre of this medium is one degree at f0: gamma grows with f, so that a line of bo
    # metres has the electrical length bo * f / f0 degrees at every point.
    gamma = 1j * np.pi / 180 * frequency.f / f0
    return skrf.media.DefinedGammaZ0(frequency=frequency, z0=z0, gamma=gamma, Z0=z0)


def _skrf_load(skrf, media, load):
    r, x = load["r"], load["element"]
    kind = load["kind"]
    if kind == "resistor":
        return media.resistor(r) ** media.short()
    if kind == "series_l":
        return media.resistor(r) ** media.inductor(x) ** media.short()
    if kind == "series_c":
        return media.resistor(r) ** media.capacitor(x) ** media.short()
    if kind == "parallel_c":
        return media.shunt_capacitor(x) ** media.resistor(r) ** media.short()
    raise ValueError("unknown load " + kind)


def skrf_transformer(skrf, frequency, design, ref=50.0):
    """The transformer alone as a 2-port (port 1 the input side), referred to ref."""
    f0 = design["f0"]
    media = _skrf_media(skrf, frequency, f0, ref)
    line = media.line(design["bo"], "m", z0=design["zo"], embed=True)
    stub = design.get("stub")
    if stub is None:
        return line
    # The stub as a line of Zs in the reference's environment, open or shorted, in shunt: every
    # port stays at the reference, so nothing needs renormalising.
    far = media.open() if stub["kind"] == "open" else media.short()
    shunt = media.shunt(media.line(stub["bs"], "m", z0=stub["zs"], embed=True) ** far)
    return line ** shunt if stub["at"] == "load" else shunt ** line


def skrf_design(skrf, frequency, design, ref=50.0):
    """The whole design, transformer and load, as a 1-port referred to ref."""
    media = _skrf_media(skrf, frequency, design["f0"], ref)
    return skrf_transformer(skrf, frequency, design, ref) ** _skrf_load(skrf, media, design["load"])


# --- the closed form in numpy --------------------------------------------------------------

def load_impedance(f, load):
    w = 2 * np.pi * f
    r, x = load["r"], load["element"]
    kind = load["kind"]
    if kind == "resistor":
        return np.full_like(w, r, dtype=complex)
    if kind == "series_l":
        return r + 1j * w * x
    if kind == "series_c":
        return r + 1 / (1j * w * x)
    if kind == "parallel_c":
        return 1 / (1 / r + 1j * w * x)
    raise ValueError("unknown load " + kind)


def numpy_input_impedance(f, design):
    """Zin over the array f by the lossless line formula and the stub admittances."""
    f0 = design["f0"]
    z = load_impedance(f, design["load"])
    stub = design.get("stub")
    ys = None
    if stub is not None:
        ts = np.tan(np.deg2rad(stub["bs"]) * f / f0)
        ys = 1j * ts / stub["zs"] if stub["kind"] == "open" else -1j / (stub["zs"] * ts)
        if stub["at"] == "load":
            z = 1 / (1 / z + ys)
    zo = design["zo"]
    t = np.tan(np.deg2rad(design["bo"]) * f / f0)
    z = zo * (z + 1j * zo * t) / (zo + 1j * z * t)
    if stub is not None and stub["at"] == "input":
        z = 1 / (1 / z + ys)
    return z


def numpy_response(f, design, zd):
    """|G| against zd, return loss in dB and VSWR over the array f."""
    z = numpy_input_impedance(f, design)
    g = np.abs(z - zd) / np.abs(z + np.conj(zd))
    with np.errstate(divide="ignore"):  # a perfect match has an infinite return loss
        return g, -20 * np.log10(g), (1 + g) / (1 - g)
