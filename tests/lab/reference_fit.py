#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference figures of tst_lab_fit's least-squares and successive-difference rows.

Each row is fitted in exact rational arithmetic on the readings as written (Fraction of the
decimal text: a reading 1.02 is 102/100, which the fit's doubles round to within half an ulp, far
below the 12 digits the test asks), and the square roots are taken in mpmath at 40 digits.
Printed to 17 digits in the test's order: a, b, s_a, s_b, r, R², s_res, χ²/ν ("kNull": absent).
The exactRational rows need no script: the test computes their exact figures itself
(Boost's cpp_rational on the very doubles fitted). Run: python3 tests/lab/reference_fit.py
"""
from fractions import Fraction

import mpmath

mpmath.mp.dps = 40

ROWS = [
    # name, readings "x y [u]" per line, through the origin, weighted
    ("exact line y = 1 + 2x", "0 1\n1 3\n2 5\n3 7\n4 9", False, False),
    ("four points, paper sums", "1 3\n2 5\n3 6\n4 10", False, False),
    ("textbook spring, F in N against extension in cm",
     "0.5 1.02\n1.0 2.04\n1.5 2.98\n2.0 4.05\n2.5 5.01\n3.0 6.03\n3.5 6.97\n4.0 8.04", False, False),
    ("through the origin", "1 2\n2 4\n3 7", True, False),
    ("weighted, one heavy point", "0 0 1\n1 1 1\n2 3 0.5", False, True),
    ("x around 1e9 in steps of 1",
     "1000000000 2000000003.5\n1000000001 2000000004.5\n1000000002 2000000006.5\n"
     "1000000003 2000000009.5", False, False),
]

DIFFERENCES = [
    ("8 readings", "0.5 1.02\n1.0 2.04\n1.5 2.98\n2.0 4.05\n2.5 5.01\n3.0 6.03\n3.5 6.97\n4.0 8.04"),
    ("10 readings", "0 1\n2 5\n4 9\n6 13\n8 17\n10 21\n12 25.5\n14 29\n16 34\n18 37.5"),
]


def readings(text):
    return [[Fraction(v) for v in line.split()] for line in text.splitlines()]


def root(q):
    return mpmath.sqrt(mpmath.mpf(q.numerator) / q.denominator)


def fit(text, origin, weighted):
    rows = readings(text)
    n = len(rows)
    w = [1 / (r[2] * r[2]) if weighted else Fraction(1) for r in rows]
    x = [r[0] for r in rows]
    y = [r[1] for r in rows]
    s = sum(w)
    sx = sum(wi * xi for wi, xi in zip(w, x))
    sy = sum(wi * yi for wi, yi in zip(w, y))
    sxx = sum(wi * xi * xi for wi, xi in zip(w, x))
    sxy = sum(wi * xi * yi for wi, xi, yi in zip(w, x, y))
    syy = sum(wi * yi * yi for wi, yi in zip(w, y))
    cxx, cxy, cyy = sxx - sx * sx / s, sxy - sx * sy / s, syy - sy * sy / s
    if origin:
        a, b = Fraction(0), sxy / sxx
    else:
        b = cxy / cxx
        a = (sy - b * sx) / s
    e = [yi - a - b * xi for xi, yi in zip(x, y)]
    sse = sum(ei * ei for ei in e)
    chi2 = sum(wi * ei * ei for wi, ei in zip(w, e))
    dof = n - (1 if origin else 2)
    scale = Fraction(1) if weighted else (sse / dof if dof > 0 else None)
    sb = root(scale / (sxx if origin else cxx)) if scale is not None else None
    sa = None
    if scale is not None and not origin:
        sa = root(scale * (1 / s + (sx / s) ** 2 / cxx))
    r = mpmath.mpf(cxy.numerator) / cxy.denominator / root(cxx * cyy) if cyy else None
    if origin:
        R2 = 1 - (chi2 if weighted else sse) / syy
    else:
        R2 = cxy * cxy / (cxx * cyy) if cyy else None
    sres = root(sse / dof) if dof > 0 else None
    chi2dof = chi2 / dof if weighted and dof > 0 else None
    return [a, b, sa, sb, r, R2, sres, chi2dof]


def show(v):
    if v is None:
        return "kNull"
    if isinstance(v, Fraction):
        v = mpmath.mpf(v.numerator) / v.denominator
    return mpmath.nstr(v, 17)


def differences(text):
    rows = readings(text)
    n = len(rows)
    k = n // 2
    step = (rows[-1][0] - rows[0][0]) / (n - 1)
    d = [rows[i + k][1] - rows[i][1] for i in range(k)]
    mean = sum(d) / k
    var = sum((di - mean) ** 2 for di in d) / (k - 1)
    b = mean / (k * step)
    sb = root(var / k) / (k * step)
    return b, sb, d


if __name__ == "__main__":
    for name, text, origin, weighted in ROWS:
        print(f'"{name}": ' + ", ".join(show(v) for v in fit(text, origin, weighted)))
    for name, text in DIFFERENCES:
        b, sb, d = differences(text)
        print(f'"{name}": b {show(b)}, s_b {show(sb)}, differences ' + ", ".join(show(v) for v in d))
