#!/usr/bin/env python3
"""Writes COUNT maximal studies (10 blanks, 10 levels of 10 replicates, the
largest the study file holds) into FOLDER as study0000.w8b, ... Each study
has its own blanks, line and scatter, drawn from a fixed seed, so every run
writes the same files."""
import os
import random
import sys


def study_lines(rng):
    slope = rng.uniform(0.05, 2.0)
    intercept = rng.uniform(-0.01, 0.05)
    scatter = slope * rng.uniform(0.002, 0.02)
    blank_level = rng.uniform(0.001, 0.02)
    lines = ["Valoración de prueba %d" % rng.randrange(10000), "Q. F. B. Analista",
             "17/12/2026", "mg", "Absorbancia", "10"]
    lines += ["%.4f" % (blank_level + rng.gauss(0, blank_level / 10)) for _ in range(10)]
    lines.append("10")
    levels = [round(0.5 * (i + 1) * rng.uniform(0.9, 1.1), 3) for i in range(10)]
    for level in levels:
        lines += ["%g" % level, "10"]
    lines.append("100")
    for level in levels:
        lines += ["%.5f" % (intercept + slope * level + rng.gauss(0, scatter)) for _ in range(10)]
    lines += [""] * 100
    return lines


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_studies.py COUNT FOLDER")
    count, folder = int(sys.argv[1]), sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(20261217)
    for i in range(count):
        data = "".join(line + "\r\n" for line in study_lines(rng)).encode("cp1252")
        with open(os.path.join(folder, "study%04d.w8b" % i), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
