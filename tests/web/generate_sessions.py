#!/usr/bin/env python3
"""Writes dialogue sessions for the web transcript suite: each is a seed session of the dialogue
fuzzer's corpus with its numbers replaced by random ones of the same kind, so that the sessions
walk the same synthesis and analysis paths with other values (and into the error reports where
the values lead there). Deterministic: the same seed and count give the same files.

Usage: generate_sessions.py SEED_DIR OUT_DIR COUNT [SEED]
"""
import os
import random
import re
import sys

NUMBER = re.compile(r'-?\d+(?:\.\d*)?(?:[eE][-+]?\d+)?')


def new_number(text, rng):
    """A random number in place of `text`: a menu choice (a small integer) stays small."""
    if re.fullmatch(r'\d', text) and rng.random() < 0.7:
        return text  # keep most menu answers, so the session stays on its path
    kind = rng.random()
    if kind < 0.45:
        value = rng.uniform(0.1, 200.0)
    elif kind < 0.7:
        value = rng.uniform(-180.0, 180.0)
    elif kind < 0.85:
        value = 10 ** rng.uniform(-3, 4)
    elif kind < 0.95:
        value = float(rng.randint(-100, 300))
    else:
        return rng.choice(['0', '-0', '1e30', '0.0001', '90', '180', '-90', '45'])
    decimals = rng.choice([0, 1, 2, 3, 5])
    return f'{value:.{decimals}f}'


def mutate(lines, rng):
    out = []
    for line in lines:
        if rng.random() < 0.6:
            line = NUMBER.sub(lambda m: new_number(m.group(0), rng), line)
        out.append(line)
    return out


def main():
    seed_dir, out_dir, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
    seeds = []
    for name in sorted(os.listdir(seed_dir)):
        with open(os.path.join(seed_dir, name), 'rb') as f:
            seeds.append((name, f.read().decode('latin-1').split('\n')))
    os.makedirs(out_dir, exist_ok=True)
    for i in range(count):
        name, lines = seeds[i % len(seeds)]
        with open(os.path.join(out_dir, f'generated-{i:04d}-{name}'), 'wb') as f:
            f.write('\n'.join(mutate(lines, rng)).encode('latin-1'))


if __name__ == '__main__':
    main()
