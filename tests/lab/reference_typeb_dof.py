#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Welch–Satterthwaite with Type B components that carry their own ν = ½(Δu/u)⁻², in exact
fractions, for tst_lab_uncertainty."""
from fractions import Fraction as F


def dof_b(rel):
    return F(1, 2) / (rel * rel)


def ws(terms):  # terms: (u², ν)
    u2 = sum(t[0] for t in terms)
    return u2 * u2 / sum(t[0] ** 2 / t[1] for t in terms)


# Readings 10.0, 10.2, 10.4: u_A² = 0.04/3, ν = 2; Δ = 0.3 uniform, u_B² = 0.03, Δu/u = 0.25.
nu = ws([(F(4, 300), 2), (F(3, 100), dof_b(F(1, 4)))])
print("readings and a limit with its ν:", nu, float(nu))
# y = b + c + d, u = 0.1 each: b Type B with Δu/u = 0.25 (ν = 8), c Type A with ν = 3, d exact.
u2 = F(3, 100)
nu = u2 * u2 / (F(1, 100) ** 2 / dof_b(F(1, 4)) + F(1, 100) ** 2 / 3)
print("b + c + d:", nu, float(nu))
