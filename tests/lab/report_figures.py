#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference figures of the uncertainty report's tests (tst_lab_uncertainty, tst_lab_rounding).

Significant-digit rounding: half to even on the 15 significant digits the program shows of the
double ("%.14e"), by the decimal module. The pendulum's intermediates: exact arithmetic on the readings as
decimals, pi and square roots by mpmath at 40 digits.
"""
from decimal import Decimal, ROUND_HALF_EVEN
from fractions import Fraction
import mpmath

mpmath.mp.dps = 40


def significant(x, digits):
    d = Decimal(f"{x:.14e}")
    if d == 0:
        return "0"
    exp = d.adjusted() - digits + 1
    r = d.quantize(Decimal(1).scaleb(exp), rounding=ROUND_HALF_EVEN)
    return "%s" % float(r)


print("SignificantText rows:")
for x, n in [(0.0185, 2), (2.0135, 4), (0.0125, 2), (-1234.5, 4), (9.9996, 4), (1.5e-7, 1),
             (123456.0, 2), (0.998333333333333, 6), (2.0, 4)]:
    print(f"  {x!r:>20} {n:2} -> {significant(x, n)}")

L = [Fraction(s) for s in "0.9982 0.9985 0.9980 0.9984 0.9983 0.9986".split()]
T = [Fraction(s) for s in "2.006 2.004 2.007 2.005 2.006 2.008".split()]


def mean_s(xs):
    m = sum(xs) / len(xs)
    var = sum((x - m) ** 2 for x in xs) / (len(xs) - 1)
    return m, mpmath.sqrt(mpmath.mpf(var.numerator) / var.denominator)


for name, xs in (("L", L), ("T", T)):
    m, s = mean_s(xs)
    uA = s / mpmath.sqrt(len(xs))
    print(f"{name}: mean {mpmath.mpf(m.numerator) / m.denominator}, s {s}, uA {uA}")
mL, _ = mean_s(L)
mT, _ = mean_s(T)
g = 4 * mpmath.pi ** 2 * (mpmath.mpf(mL.numerator) / mL.denominator) / \
    (mpmath.mpf(mT.numerator) / mT.denominator) ** 2
print(f"g at the means {g}")

# u_c of g with the window's sheet: u = √(u_A² + (Δ/√3)²), ΔL = 0.0005 m, ΔT = 0.001 s.
mLf = mpmath.mpf(mL.numerator) / mL.denominator
mTf = mpmath.mpf(mT.numerator) / mT.denominator
uL = mpmath.sqrt((mean_s(L)[1] / mpmath.sqrt(6)) ** 2 + (mpmath.mpf("0.0005") / mpmath.sqrt(3)) ** 2)
uT = mpmath.sqrt((mean_s(T)[1] / mpmath.sqrt(6)) ** 2 + (mpmath.mpf("0.001") / mpmath.sqrt(3)) ** 2)
uc = mpmath.sqrt((4 * mpmath.pi ** 2 / mTf ** 2 * uL) ** 2 + (8 * mpmath.pi ** 2 * mLf / mTf ** 3 * uT) ** 2)
print(f"u_c(g) {uc}, relative {uc / g * 100} %")
