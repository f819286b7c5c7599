#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference figures of tst_lab_uncertainty's edgeNumbers table, in 40-digit arithmetic on the
doubles the sheets hold (mpmath)."""
from mpmath import mp, mpf, cos, sin, pi, exp, sqrt

mp.dps = 40

# Interferometer, a zero-mean correction x: f = cos(2*pi*(1.5e-7 + x)/6.328e-7)^2 at x = 0.
lam, d = mpf(6.328e-7), mpf(1.5e-7)
theta = 2 * pi * d / lam
c = -2 * cos(theta) * sin(theta) * 2 * pi / lam
print("interferometer c_x", mp.nstr(c, 17), "u_c", mp.nstr(abs(c) * mpf(2e-9), 17))

# exp(x) at x = 700, u = 0.1: c = exp(700), u_c = 0.1 exp(700).
print("exp(700) u_c", mp.nstr(exp(mpf(700)) * mpf(0.1), 17))

# 3e-300 +- 1e-301 through y = 2*x: u_c = 2e-301.
print("tiny u_c", mp.nstr(2 * mpf(1e-301), 17))

# Readings 1e-200, 3e-200 (Type A, n = 2) with Type B u = 1e-200: u_A = s/sqrt(2) = 1e-200,
# u = sqrt(2)e-200, nu = u^4/(u_A^4/1) = 4 (Welch-Satterthwaite at the small end).
a, b = mpf(1e-200), mpf(3e-200)
m = (a + b) / 2
s = sqrt(((a - m) ** 2 + (b - m) ** 2) / 1)
uA = s / sqrt(2)
u = sqrt(uA ** 2 + mpf(1e-200) ** 2)
print("tiny readings u", mp.nstr(u, 17), "nu", mp.nstr(u ** 4 / uA ** 4, 17))
