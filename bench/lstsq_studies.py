#!/usr/bin/python3
"""The numpy peer of `limdet-calc FILE...` for bench/run: the same study
files read and fitted by least squares with numpy in one Python process,
printing the same statistics as lm_studies.R.
Usage: lstsq_studies.py FILE..."""
import math
import sys

import numpy as np


def t975(dof):
    """Two-sided 95 % Student t by the Cornish-Fisher expansion about the
    normal quantile (good to 1e-4 from 3 degrees of freedom)."""
    z = 1.959963984540054
    g1 = (z**3 + z) / 4
    g2 = (5 * z**5 + 16 * z**3 + 3 * z) / 96
    g3 = (3 * z**7 + 19 * z**5 + 17 * z**3 - 15 * z) / 384
    g4 = (79 * z**9 + 776 * z**7 + 1482 * z**5 - 1920 * z**3 - 945 * z) / 92160
    return z + g1 / dof + g2 / dof**2 + g3 / dof**3 + g4 / dof**4


def main():
    out = []
    for path in sys.argv[1:]:
        with open(path, encoding="cp1252", newline="") as f:
            lines = f.read().split("\r\n")
        at = 5
        nb = int(lines[at])
        blanks = np.array(lines[at + 1:at + 1 + nb], dtype=float)
        at += nb + 1
        nl = int(lines[at])
        pairs = lines[at + 1:at + 1 + 2 * nl]
        levels = np.array(pairs[0::2], dtype=float)
        reps = np.array(pairs[1::2], dtype=int)
        at += 2 * nl + 1
        n = int(lines[at])
        y = np.array(lines[at + 1:at + 1 + n], dtype=float)
        x = np.repeat(levels, reps)

        design = np.column_stack((x, np.ones_like(x)))
        (slope, intercept), rss, _, _ = np.linalg.lstsq(design, y, rcond=None)
        dof = n - 2
        s = math.sqrt(rss[0] / dof)
        sxx = float(np.sum((x - x.mean()) ** 2))
        se_slope = s / math.sqrt(sxx)
        se_intercept = s * math.sqrt(1 / n + x.mean() ** 2 / sxx)
        t = t975(dof)
        r2 = 1 - rss[0] / float(np.sum((y - y.mean()) ** 2))
        blank_sd = float(blanks.std(ddof=1))
        out.append(
            "%s\nPROMEDIO DE LOS BLANCOS = %.6g\nDESVIACIÓN ESTÁNDAR DE LOS BLANCOS = %.6g\n"
            "PENDIENTE = %.8g  [%.8g, %.8g]\nORDENADA = %.6g  [%.6g, %.6g]  DE %.6g\n"
            "DESVIACIÓN ESTÁNDAR DE REGRESIÓN = %.6g\nCOEFICIENTE DE VARIACIÓN = %.6g\n"
            "COEFICIENTE DE DETERMINACIÓN = %.8g\nLÍMITE DE DETECCIÓN = %.6g\nLÍMITE DE CUANTIFICACIÓN = %.6g\n"
            % (path, blanks.mean(), blank_sd, slope, slope - t * se_slope, slope + t * se_slope, intercept,
               intercept - t * se_intercept, intercept + t * se_intercept, se_intercept, s, 100 * s / y.mean(), r2,
               3.3 * blank_sd / slope, 10 * blank_sd / slope))
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
