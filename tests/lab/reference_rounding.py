#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference figures of tst_lab_rounding's ties reached by arithmetic.

The rule (GB/T 8170, as the manual states it): U is rounded, half to even, on the decimal digits
the report shows, its 15 significant digits; the value to the same place. Each case is computed
here from the exact value of the double the arithmetic gives (Fraction), so the row holds what a
reader rounding the shown figure gets. Run: python3 tests/lab/reference_rounding.py
"""
from decimal import Decimal, ROUND_HALF_EVEN
from fractions import Fraction

CASES = [
    # name, value, U as the program computes it, significant digits of U
    ("k = 5 times u = 0.0037 is the tie 0.0185", 2.0135, 5 * 0.0037, 2),
    ("k = 3 times u = 0.035 is the tie 0.105", 1.2, 3 * 0.035, 2),
    ("differences' slope 0.4975 is a tie", 0.49749999999999994, 0.028, 2),
]


def shown(x):
    """The 15 significant digits the program's number text shows of the double x."""
    exact = Fraction(x)
    return Decimal(f"{float(exact):.14e}")


def round_pair(value, u, digits):
    du, dv = shown(u), shown(value)
    last = du.adjusted() - digits + 1
    quantum = Decimal(1).scaleb(last)
    ru = du.quantize(quantum, rounding=ROUND_HALF_EVEN)
    if ru.adjusted() > du.adjusted():  # 0.0996 -> 0.100: the carry's zero is dropped
        last += 1
        quantum = Decimal(1).scaleb(last)
        ru = ru.quantize(quantum)
    rv = dv.quantize(quantum, rounding=ROUND_HALF_EVEN)
    return f"{rv:f}", f"{ru:f}", last


if __name__ == "__main__":
    for name, value, u, digits in CASES:
        rv, ru, last = round_pair(value, u, digits)
        print(f'QTest::newRow("{name}") << {value!r} << {u!r} << {digits} << false << "{rv}" << '
              f'"{ru}" << {last};  // U is the double {u!r}')
