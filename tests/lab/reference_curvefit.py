#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference figures of tst_lab_curvefit, each from outside the program.

- GUM (JCGM 100) H.3, the thermometer's calibration: the line b = y1 + y2 (t - 20 °C) fitted in
  exact fractions, and the correction at 30 °C with its standard uncertainty with and without
  the covariance of y1 and y2 (GUM: 0.0041 and, without, 0.0073).
- A quadratic through five points, fitted in exact fractions (the normal equations solved by
  Fraction arithmetic), with s² (XᵀX)⁻¹ for the standard uncertainties.
- York's line for Pearson's data with York's weights, the iteration of York et al. 2004,
  section III, run in mpmath at 50 digits to a fixed point (published: b = -0.4805, a = 5.4799).
- The NIST StRD nonlinear sets: the standard deviations s·sqrt(diag((JᵀJ)⁻¹)) at the certified
  parameters, J by mpmath's exact-enough differentiation at 50 digits: they agree with the
  certified standard deviations NIST lists, which the test holds.
Run: python3 tests/lab/reference_curvefit.py
"""
from fractions import Fraction as F

import mpmath

mpmath.mp.dps = 50


def solve(A, b):
    n = len(A)
    M = [row[:] + [b[i]] for i, row in enumerate(A)]
    for c in range(n):
        p = next(r for r in range(c, n) if M[r][c] != 0)
        M[c], M[p] = M[p], M[c]
        for r in range(n):
            if r != c and M[r][c] != 0:
                f = M[r][c] / M[c][c]
                M[r] = [a - f * bb for a, bb in zip(M[r], M[c])]
    return [M[i][n] / M[i][i] for i in range(n)]


def inverse(A):
    n = len(A)
    cols = [solve(A, [F(int(i == j)) for i in range(n)]) for j in range(n)]
    return [[cols[j][i] for j in range(n)] for i in range(n)]


def lsq(X, y):
    p = len(X[0])
    XtX = [[sum(r[i] * r[j] for r in X) for j in range(p)] for i in range(p)]
    Xty = [sum(r[i] * yy for r, yy in zip(X, y)) for i in range(p)]
    beta = solve(XtX, Xty)
    res = [yy - sum(b * v for b, v in zip(beta, r)) for r, yy in zip(X, y)]
    s2 = sum(e * e for e in res) / (len(y) - p)
    C = inverse(XtX)
    return beta, [[s2 * c for c in row] for row in C], s2


def gum_h3():
    t = "21.521 22.012 22.512 23.003 23.507 23.999 24.513 25.002 25.503 26.010 26.511".split()
    b = "-0.171 -0.169 -0.166 -0.159 -0.164 -0.165 -0.156 -0.157 -0.159 -0.161 -0.160".split()
    X = [[F(1), F(v) - 20] for v in t]
    beta, C, _ = lsq(X, [F(v) for v in b])
    g = [F(1), F(10)]
    with_cov = sum(g[i] * C[i][j] * g[j] for i in range(2) for j in range(2))
    without = sum(g[i] ** 2 * C[i][i] for i in range(2))
    print("GUM H.3: y1 %s y2 %s" % (mpmath.nstr(mpmath.mpf(beta[0].numerator) / beta[0].denominator, 17),
                                   mpmath.nstr(mpmath.mpf(beta[1].numerator) / beta[1].denominator, 17)))
    print("  b(30) %s u %s u without cov %s" % (
        mpmath.nstr(mpmath.mpf((beta[0] + 10 * beta[1]).numerator) / (beta[0] + 10 * beta[1]).denominator, 17),
        mpmath.nstr(mpmath.sqrt(mpmath.mpf(with_cov.numerator) / with_cov.denominator), 17),
        mpmath.nstr(mpmath.sqrt(mpmath.mpf(without.numerator) / without.denominator), 17)))


def quadratic():
    xs = [F(v) for v in "0 1 2 3 4".split()]
    ys = [F(v) for v in "1.1 1.9 5.2 9.8 17.1".split()]
    beta, C, s2 = lsq([[F(1), x, x * x] for x in xs], ys)
    fmt = lambda q: mpmath.nstr(mpmath.mpf(q.numerator) / q.denominator, 17)
    print("quadratic:", [fmt(b) for b in beta], [mpmath.nstr(mpmath.sqrt(mpmath.mpf(C[i][i].numerator) / C[i][i].denominator), 17) for i in range(3)])
    print("  s_res", mpmath.nstr(mpmath.sqrt(mpmath.mpf(s2.numerator) / s2.denominator), 17))


def york():
    mp = mpmath.mpf
    X = [mp(v) for v in "0.0 0.9 1.8 2.6 3.3 4.4 5.2 6.1 6.5 7.4".split()]
    wX = [mp(v) for v in "1000 1000 500 800 200 80 60 20 1.8 1".split()]
    Y = [mp(v) for v in "5.9 5.4 4.4 4.6 3.5 3.7 2.8 2.8 2.4 1.5".split()]
    wY = [mp(v) for v in "1 1.8 4 8 20 20 70 70 100 500".split()]
    b = mp(-0.5)
    for _ in range(200):
        W = [wx * wy / (wx + b * b * wy) for wx, wy in zip(wX, wY)]
        Xb = sum(w * x for w, x in zip(W, X)) / sum(W)
        Yb = sum(w * y for w, y in zip(W, Y)) / sum(W)
        beta = [w * ((x - Xb) / wy + b * (y - Yb) / wx) for w, x, y, wx, wy in zip(W, X, Y, wX, wY)]
        b = sum(w * be * (y - Yb) for w, be, y in zip(W, beta, Y)) / sum(w * be * (x - Xb) for w, be, x in zip(W, beta, X))
    W = [wx * wy / (wx + b * b * wy) for wx, wy in zip(wX, wY)]
    Xb = sum(w * x for w, x in zip(W, X)) / sum(W)
    Yb = sum(w * y for w, y in zip(W, Y)) / sum(W)
    beta = [w * ((x - Xb) / wy + b * (y - Yb) / wx) for w, x, y, wx, wy in zip(W, X, Y, wX, wY)]
    a = Yb - b * Xb
    xs = [Xb + be for be in beta]
    xbar = sum(w * x for w, x in zip(W, xs)) / sum(W)
    sb = mpmath.sqrt(1 / sum(w * (x - xbar) ** 2 for w, x in zip(W, xs)))
    sa = mpmath.sqrt(1 / sum(W) + xbar ** 2 * sb ** 2)
    S = sum(w * (y - b * x - a) ** 2 for w, x, y in zip(W, X, Y))
    print("York/Pearson: a %s b %s sa %s sb %s S %s" % tuple(mpmath.nstr(v, 17) for v in (a, b, sa, sb, S)))


NIST = {
    # name: model(b, x), x, y, certified parameters
    "Misra1a": (lambda b, x: b[0] * (1 - mpmath.exp(-b[1] * x)),
                "77.6 114.9 141.1 190.8 239.9 289.0 332.8 378.4 434.8 477.3 536.8 593.1 689.1 760.0",
                "10.07 14.73 17.94 23.93 29.61 35.18 40.02 44.82 50.76 55.05 61.01 66.40 75.47 81.78",
                "2.3894212918E+02 5.5015643181E-04"),
    "BoxBOD": (lambda b, x: b[0] * (1 - mpmath.exp(-b[1] * x)), "1 2 3 5 7 10",
               "109 149 149 191 213 224", "2.1380940889E+02 5.4723748542E-01"),
    "Rat43": (lambda b, x: b[0] / (1 + mpmath.exp(b[1] - b[2] * x)) ** (1 / b[3]),
              "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15",
              "16.08 33.83 65.80 97.20 191.55 326.20 386.87 520.53 590.03 651.92 724.93 699.56 "
              "689.96 637.56 717.41",
              "6.9964151270E+02 5.2771253025E+00 7.5962938329E-01 1.2792483859E+00"),
    "Eckerle4": (lambda b, x: b[0] / b[1] * mpmath.exp(-(x - b[2]) ** 2 / (2 * b[1] ** 2)),
                 "400.0 405.0 410.0 415.0 420.0 425.0 430.0 435.0 436.5 438.0 439.5 441.0 442.5 "
                 "444.0 445.5 447.0 448.5 450.0 451.5 453.0 454.5 456.0 457.5 459.0 460.5 462.0 "
                 "463.5 465.0 470.0 475.0 480.0 485.0 490.0 495.0 500.0",
                 "0.0001575 0.0001699 0.0002350 0.0003102 0.0004917 0.0008710 0.0017418 0.0046400 "
                 "0.0065895 0.0097302 0.0149002 0.0237310 0.0401683 0.0712559 0.1264458 0.2073413 "
                 "0.2902366 0.3445623 0.3698049 0.3668534 0.3106727 0.2078154 0.1164354 0.0616764 "
                 "0.0337200 0.0194023 0.0117831 0.0074357 0.0022732 0.0008800 0.0004579 0.0002345 "
                 "0.0001586 0.0001143 0.0000710",
                 "1.5543827178E+00 4.0888321754E+00 4.5154121844E+02"),
    "MGH09": (lambda b, x: b[0] * (x * x + x * b[1]) / (x * x + x * b[2] + b[3]),
              "4 2 1 0.5 0.25 0.167 0.125 0.1 0.0833 0.0714 0.0625",
              "0.1957 0.1947 0.1735 0.1600 0.0844 0.0627 0.0456 0.0342 0.0323 0.0235 0.0246",
              "1.9280693458E-01 1.9128232873E-01 1.2305650693E-01 1.3606233068E-01"),
}


def nist():
    for name, (f, xs, ys, cert) in NIST.items():
        x = [mpmath.mpf(v) for v in xs.split()]
        y = [mpmath.mpf(v) for v in ys.split()]
        b = [mpmath.mpf(v) for v in cert.split()]
        p = len(b)
        J = mpmath.matrix(len(x), p)
        for i, xi in enumerate(x):
            for j in range(p):
                J[i, j] = mpmath.diff(lambda t: f(b[:j] + [t] + b[j + 1:], xi), b[j])
        r = [yi - f(b, xi) for xi, yi in zip(x, y)]
        s2 = sum(e * e for e in r) / (len(x) - p)
        C = (J.T * J) ** -1
        print(name, "sd", [mpmath.nstr(mpmath.sqrt(s2 * C[j, j]), 11) for j in range(p)],
              "SSR", mpmath.nstr(sum(e * e for e in r), 11))


if __name__ == "__main__":
    gum_h3()
    quadratic()
    york()
    nist()
