#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The shortest 95 % coverage intervals of two skewed outputs, for tst_lab_montecarlo, with the
Monte Carlo noise their test allows (M draws).

y = exp(x), x ~ N(0, 0.5²) (lognormal): the ends a < b have equal densities and hold p between
them. y = x², x ~ N(0, 1) (χ² with 1 degree of freedom): the density falls all the way, so the
interval is [0, χ²_0.95(1)]."""
import math

P, SIGMA, M = 0.95, 0.5, 10**6


def Phi(z):
    return 0.5 * math.erfc(-z / math.sqrt(2))


def logpdf(y):  # lognormal, up to a constant
    return -(math.log(y) ** 2) / (2 * SIGMA**2) - math.log(y)


def pdf(y):
    return math.exp(logpdf(y)) / (SIGMA * math.sqrt(2 * math.pi))


def bisect(f, lo, hi, n=200):
    flo = f(lo)
    for _ in range(n):
        mid = (lo + hi) / 2
        if (f(mid) > 0) == (flo > 0):
            lo, flo = mid, f(mid)
        else:
            hi = mid
    return (lo + hi) / 2


def upper(a):  # the b past the mode with F(b) - F(a) = p
    return math.exp(SIGMA * inv_Phi(Phi(math.log(a) / SIGMA) + P))


def inv_Phi(q):
    return bisect(lambda z: Phi(z) - q, -40, 40)


lo_a = math.exp(SIGMA * inv_Phi(1e-12))
hi_a = math.exp(SIGMA * inv_Phi(1 - P - 1e-12))
a = bisect(lambda a: logpdf(a) - logpdf(upper(a)), lo_a, hi_a)
b = upper(a)
print(f"lognormal: shortest [{a!r}, {b!r}], width {b - a!r}")
print(f"  symmetric [{math.exp(SIGMA * inv_Phi(0.025))!r}, {math.exp(SIGMA * inv_Phi(0.975))!r}]")
# Noise: a fixed-rank end moves by √(q(1 - q)/M)/f; the width curve W(a) is flat at its least, so
# the chosen a moves by about √(2·k·σ_W/W''), with k = 5 standard deviations.
sd_a = math.sqrt(Phi(math.log(a) / SIGMA) * (1 - Phi(math.log(a) / SIGMA)) / M) / pdf(a)
sd_b = math.sqrt(Phi(math.log(b) / SIGMA) * (1 - Phi(math.log(b) / SIGMA)) / M) / pdf(b)
sd_w = math.hypot(sd_a, sd_b)
h = 1e-3
W = lambda x: upper(x) - x
w2 = (W(a + h) - 2 * W(a) + W(a - h)) / h**2
print(f"  width tolerance 5·σ_W = {5 * sd_w:.3g}; end tolerance √(2·5·σ_W/W'') = "
      f"{math.sqrt(2 * 5 * sd_w / w2):.3g}")

q = bisect(lambda y: math.erf(math.sqrt(y / 2)) - P, 0, 20)
f = math.exp(-q / 2) / math.sqrt(2 * math.pi * q)
print(f"chi2(1): shortest [0, {q!r}], 5 sd of the upper end {5 * math.sqrt(P * (1 - P) / M) / f:.3g}")
