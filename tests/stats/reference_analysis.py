#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference figures of tst_stats_analysis, from the exact fractions of the doubles.

Every statistic is computed exactly (Fraction) where it is rational, the roots and the t quantile
in mpmath at 50 digits (root-finding on the regularized incomplete beta function), and rounded
once: to 17 digits for summaryTable, to the 15 digits the table shows for exactRows and
nearBillionIsExactToFifteenDigits. Quartiles are R's type 7 (statistics.quantiles, "inclusive").
Run: python3 tests/stats/reference_analysis.py (about 20 s) and compare with the rows of the test.
"""
import sys
from fractions import Fraction

import mpmath

mpmath.mp.dps = 50


def mp(q):
    return mpmath.mpf(q.numerator) / q.denominator


def t975(dof):
    nu = mpmath.mpf(dof)
    cdf = lambda x: 1 - mpmath.betainc(nu / 2, mpmath.mpf(1) / 2, 0, nu / (nu + x * x),
                                       regularized=True) / 2
    return mpmath.findroot(lambda x: cdf(x) - mpmath.mpf(975) / 1000, mpmath.mpf(2))


def quantile(sorted_values, p):
    n = len(sorted_values)
    h = (n - 1) * p
    low = int(h)
    frac = h - low
    if low + 1 >= n:
        return sorted_values[low]
    return sorted_values[low] + frac * (sorted_values[low + 1] - sorted_values[low])


def summary(values):
    """The sixteen figures of the table, exact (Fraction) or mpf; None for "—"."""
    v = sorted(Fraction(x) for x in values)
    n = len(v)
    mean = sum(v) / n
    q1, med, q3 = (quantile(v, Fraction(p, 4)) for p in (1, 2, 3))
    m2 = sum((x - mean) ** 2 for x in v)
    m3 = sum((x - mean) ** 3 for x in v)
    var = m2 / (n - 1) if n >= 2 else None
    sd = mpmath.sqrt(mp(var)) if var is not None else None
    pop = mpmath.sqrt(mp(m2 / n))
    sem = mpmath.sqrt(mp(var / n)) if var is not None else None
    t = t975(n - 1) if n >= 2 else None
    ci_low = mp(mean) - t * sem if n >= 2 else None
    ci_high = mp(mean) + t * sem if n >= 2 else None
    skew = None
    if n >= 3 and v[0] != v[-1] and m2 > 0:
        g1 = mp(m3 / n) / mpmath.power(mp(m2 / n), mpmath.mpf(3) / 2)
        skew = g1 * mpmath.sqrt(n * (n - 1)) / (n - 2)
    return [n, mean, med, q1, q3, v[0], v[-1], v[-1] - v[0], q3 - q1, var, sd, pop, sem,
            ci_low, ci_high, skew]


def as_mpf(x):
    return mp(x) if isinstance(x, Fraction) else mpmath.mpf(x)


def shown(x):
    """The table's text: the exact value rounded once to 15 digits, as the program writes it."""
    if x is None:
        return "—"
    d = as_mpf(x)
    if d == 0:
        return "0"
    digits = mpmath.nstr(d, 15, strip_zeros=False, min_fixed=1, max_fixed=0)  # d.ddd…e±x
    mant, _, exp = digits.partition("e")
    neg = mant.startswith("-")
    mant = mant.lstrip("-").replace(".", "")
    e = int(exp) if exp else 0
    mant = mant.rstrip("0") or "0"
    sign = "-" if neg else ""
    if -4 <= e < 15:
        if e < 0:
            return sign + "0." + "0" * (-e - 1) + mant
        whole = (mant + "0" * (e + 1))[: e + 1]
        rest = mant[e + 1:]
        return sign + whole + ("." + rest if rest else "")
    return sign + mant[0] + ("." + mant[1:] if len(mant) > 1 else "") + f"E{e}"


SUMMARY_TABLE = {
    "ten sample lines, even count": [10, 10.2, 11.5, 9.6, 7.8, 5.6, 1.1, 1.4, 2.7, 7.9],
    "odd count with ties": [1, 2, 9, 2, 3],
    "one value: no spread": [5],
    "two values: no skewness": [3, -1],
    "all equal: no skewness": [4, 4, 4, 4],
    "negative values": [-5, -2, -9, -1.5, -7],
    "three values: the fewest with a skewness": [10, 1, 2],
}

K_MEAN, K_IQR, K_SKEWNESS = 1, 8, 15


def exact_rows():
    tenths = [float(f"1000000000.{d}") for d in range(10)]
    powers = [2.0 ** k for k in range(500, -1075, -7)] + [-(2.0 ** 500)]
    digits = [float((i * 7919) % 10) for i in range(200001)]
    symmetric = [float(i) for i in range(-150000, 150001)]
    return [
        ("mean of 1e20, 1, -1e20", [1e20, 1, -1e20], K_MEAN),
        ("mean of 1e16, 1, -1e16", [1e16, 1, -1e16], K_MEAN),
        ("mean of 1e18, 0.1, -1e18", [1e18, 0.1, -1e18], K_MEAN),
        ("IQR between the doubles next to 1e16",
         [1e16, 10000000000000002, 10000000000000004, 10000000000000006], K_IQR),
        ("IQR of tenths at a billion", tenths, K_IQR),
        ("mean over the whole double range", powers, K_MEAN),
        ("skewness of nearly symmetric data", [0.1, 0.2, 0.3, 0.4], K_SKEWNESS),
        ("skewness of 0.1, 0.2, 0.3", [0.1, 0.2, 0.3], K_SKEWNESS),
        ("skewness of 1.1, 2.2, 3.3", [1.1, 2.2, 3.3], K_SKEWNESS),
        ("skewness of 1e16, 1, -1e16", [1e16, 1, -1e16], K_SKEWNESS),
        ("skewness of 1e24, 1, -1e24", [1e24, 1, -1e24], K_SKEWNESS),
        ("skewness of 1e150, 1, -1e150", [1e150, 1, -1e150], K_SKEWNESS),
        ("skewness of data symmetric to the last bit", [0.209, 0.215, -0.209, -0.215], K_SKEWNESS),
        ("skewness of thousandths symmetric about 0", [i * 0.001 for i in range(-5, 6)],
         K_SKEWNESS),
        ("skewness of tenths at a billion", [1e9 + 0.1, 1e9 + 0.2, 1e9 + 0.3], K_SKEWNESS),
        ("skewness of 200001 digits", digits, K_SKEWNESS),
        ("skewness of symmetric data is 0", symmetric, K_SKEWNESS),
    ]


def near_billion():
    values = [987654321.0 + ((i * 7919) % 1000 - 300) / 1024.0 for i in range(1000000)]
    s = summary(values)
    return {"mean": shown(s[1]), "variance": shown(s[9]), "sd": shown(s[10]),
            "popSd": shown(s[11]), "median": shown(s[2]), "q1": shown(s[3]), "q3": shown(s[4])}


def figure17(x):
    if x is None:
        return "kNone"
    return mpmath.nstr(as_mpf(x), 17, strip_zeros=False) if not isinstance(x, int) else str(x)


if __name__ == "__main__":
    print("// summaryTable: 17 digits")
    for name, values in SUMMARY_TABLE.items():
        print(f'"{name}": ' + ", ".join(figure17(x) for x in summary(values)))
    print("// exactRows: the 15 digits shown")
    for name, values, row in exact_rows():
        s = summary(values)
        print(f'QTest::newRow("{name}") ... << "{shown(s[row])}";')
    print("// nearBillionIsExactToFifteenDigits")
    for k, v in near_billion().items():
        print(f"{k}: {v}")
