#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference figures for tst_lab_sheetmontecarlo (run with Debian's python3-scipy): JCGM 101 9.4, the comparison loss
dY = X1^2 + X2^2 of a microwave power meter's calibration, X1 and X2 jointly Gaussian with
x2 = 0, u(x1) = u(x2) = 0.005 and r(x1, x2) = 0.9 (9.4.3). The distribution of dY is worked
out exactly: mean and variance in closed form (JCGM 101 9.4.2.2 gives them for r = 0), the
distribution function as a one-dimensional integral over X1 of the conditional normal
probability of X2, and from it the probabilistically symmetric and the shortest 95 % coverage
intervals."""
from math import sqrt

from scipy import integrate, optimize
from scipy.stats import norm

U, R = 0.005, 0.9


def moments(x1):
    mean = x1**2 + 2 * U**2
    # Var(X1^2) + Var(X2^2) + 2 Cov(X1^2, X2^2), with Cov = 2 (r u^2)^2 for x2 = 0
    var = 4 * x1**2 * U**2 + 2 * U**4 + 2 * U**4 + 4 * (R * U**2) ** 2
    return mean, sqrt(var)


def cdf(y, x1):
    if y <= 0:
        return 0.0
    s = U * sqrt(1 - R**2)
    root = sqrt(y)

    def inner(a):
        m = R * (a - x1)  # E(X2 | X1 = a), u(x1) = u(x2)
        b = sqrt(max(0.0, y - a * a))
        return norm.pdf(a, x1, U) * (norm.cdf((b - m) / s) - norm.cdf((-b - m) / s))

    return integrate.quad(inner, -root, root, epsabs=1e-14, epsrel=1e-12, limit=400)[0]


def quantile(p, x1):
    mean, sd = moments(x1)
    return optimize.brentq(lambda y: cdf(y, x1) - p, 1e-16, mean + 20 * sd, xtol=1e-16)


def shortest(x1, level=0.95):
    def width(p):
        return quantile(p + level, x1) - quantile(p, x1)

    p = optimize.minimize_scalar(width, bounds=(1e-9, 1 - level - 1e-9), method="bounded",
                                 options={"xatol": 1e-10}).x
    return quantile(p, x1), quantile(p + level, x1)


for x1 in (0.010, 0.050):
    mean, sd = moments(x1)
    low, high = quantile(0.025, x1), quantile(0.975, x1)
    slow, shigh = shortest(x1)
    print(f"x1 = {x1}: mean {mean:.10g} sd {sd:.10g} symmetric [{low:.10g}, {high:.10g}]"
          f" shortest [{slow:.10g}, {shigh:.10g}]")
