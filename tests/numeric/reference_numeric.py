#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference figures of tst_numeric_kernels, from exact fractions of the doubles and mpmath.

Run: python3 tests/numeric/reference_numeric.py. Prints the _data() rows that the test holds;
to add a case, add it to the lists below, run again and paste the rows.
"""
from fractions import Fraction
import mpmath

mpmath.mp.dps = 60


def exact_sums():
    cases = {
        "cancelling large ends": [1e16, 1.0, -1e16],
        "tenths": [0.1] * 10,
        "subnormal and huge": [5e-324, 1e308, -1e308, 5e-324],
        "spread over the range": [1e300, 1e-300, -1e300, 3.0, 1e-300],
        "alternating near one": [1.0 + 2**-52, -1.0, 1.0 + 2**-51, -1.0],
    }
    for name, values in cases.items():
        s = sum(Fraction(v) for v in values)
        # the exact sum (a dyadic fraction) to 50 significant digits
        d = mpmath.mpf(s.numerator) / s.denominator
        vals = ", ".join(repr(v) for v in values)
        print(f'QTest::newRow("{name}") << std::vector<double>{{{vals}}} << '
              f'QStringLiteral("{mpmath.nstr(d, 50, min_fixed=1, max_fixed=0)}");')


def student():
    for dof in [1, 2, 9, 29, 999, 100000]:
        t = mpmath.findroot(lambda x: tcdf(x, dof) - mpmath.mpf(975) / 1000, 2)
        print(f'QTest::newRow("t 97.5 %, {dof} degrees") << qint64({dof}) << '
              f'QStringLiteral("{mpmath.nstr(t, 40, min_fixed=1, max_fixed=0)}");')


def tcdf(x, nu):
    nu = mpmath.mpf(nu)
    return 1 - mpmath.betainc(nu / 2, mpmath.mpf(1) / 2, 0, nu / (nu + x * x), regularized=True) / 2


def upper():
    # (tail, nu or None for the normal): the coverage factors of the uncertainty work
    for tail, nu in [(0.025, None), (0.005, None), (0.025, 4), (0.005, 10), (0.025, 1)]:
        if nu is None:
            q = -mpmath.sqrt(2) * mpmath.erfinv(2 * mpmath.mpf(tail) - 1)
        else:
            q = mpmath.findroot(lambda x: 1 - tcdf(x, nu) - mpmath.mpf(tail), 2)
        print(f'QTest::newRow("tail {tail}, nu {nu or "inf"}") << {tail} << '
              f'{nu if nu else "qInf()"} << {mpmath.nstr(q, 17)};')


def double_double():
    # 1/3 and 2/7 as double-doubles hi + lo; the exact results of those pairs
    def pair(x):
        hi = float(x)
        lo = float(x - Fraction(hi))
        return hi, lo, Fraction(hi) + Fraction(lo)
    ahi, alo, a = pair(Fraction(1, 3))
    bhi, blo, b = pair(Fraction(2, 7))
    print(f"// a = {{{ahi!r}, {alo!r}}}, b = {{{bhi!r}, {blo!r}}}")
    for name, op, exact in [("sum", "+", a + b), ("difference", "-", a - b), ("product", "*", a * b),
                            ("quotient", "/", a / b)]:
        d = mpmath.mpf(exact.numerator) / exact.denominator
        print(f'QTest::newRow("{name}") << QChar(\'{op}\') << QStringLiteral("{mpmath.nstr(d, 40)}");')
    d = mpmath.sqrt(mpmath.mpf(a.numerator) / a.denominator)
    print(f'QTest::newRow("square root") << QChar(\'r\') << QStringLiteral("{mpmath.nstr(d, 40)}");')


if __name__ == "__main__":
    exact_sums()
    student()
    upper()
    double_double()
