# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Reference figures of tst_lab_graph: fits of expressions of two measured columns, by NumPy and
# SciPy (polyfit with its covariance, curve_fit with sigma as relative or as absolute), printed
# as the rows of the test's tables.
import numpy as np
from scipy.optimize import curve_fit

t = np.array([1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0])
s = np.array([4.93, 19.62, 44.15, 78.52, 122.58, 176.71, 240.22, 313.90])
us = 0.5
ut = 0.02
I = np.array([10.02, 6.11, 3.79, 2.43, 1.56, 1.01, 0.69, 0.52])
uI = np.array([0.05, 0.05, 0.04, 0.04, 0.03, 0.03, 0.02, 0.02])


def row(name, p, cov):
    u = np.sqrt(np.diag(cov))
    vals = ", ".join(repr(float(v)) for v in p)
    us_ = ", ".join(repr(float(v)) for v in u)
    print(f'    // {name}\n    {{{vals}}}, {{{us_}}},')


# s against t^2, ordinary least squares: np.polyfit scales the covariance by the residuals.
p, c = np.polyfit(t**2, s, 1, cov=True)
row("line s ~ t^2, ordinary", p[::-1], c[::-1, ::-1])


# Models linear in their parameters solved exactly (curve_fit's covariance rests on a Jacobian by
# forward differences, good to some 1e-5): the columns of x^0 … x^degree weighted by 1/u, the
# covariance as the weights give it or scaled by χ²/ν.
def weighted(x, y, u, degree, scaled):
    A = np.vstack([x**j for j in range(degree + 1)]).T / u[:, None]
    p = np.linalg.lstsq(A, y / u, rcond=None)[0]
    cov = np.linalg.inv(A.T @ A)
    if scaled:
        cov *= ((A @ p - y / u)**2).sum() / (len(x) - degree - 1)
    return p, cov


row("line s ~ t^2, weighted, given", *weighted(t**2, s, np.full(8, us), 1, False))
row("poly2 s ~ t, weighted, data", *weighted(t, s, np.full(8, us), 2, True))
# ln(I) against t, a line weighted by u(ln I) = u(I)/I, the weights as given.
row("line ln(I) ~ t, weighted, given", *weighted(t, np.log(I), uI / I, 1, False))
# I against t, the formula A*exp(-x/tau)+C, weighted by u(I), the weights as given.
p, c = curve_fit(lambda x, A, tau, C: A * np.exp(-x / tau) + C, t, I, p0=[10, 2, 0], sigma=uI,
                 absolute_sigma=True)
row("A*exp(-x/tau)+C, weighted, given", p, c)
# Its prediction at x = 4.5 with u from the full covariance (gradient by hand).
A, tau, C = p
g = np.array([np.exp(-4.5 / tau), A * 4.5 / tau**2 * np.exp(-4.5 / tau), 1.0])
print("    // prediction at 4.5:", repr(float(A * np.exp(-4.5 / tau) + C)),
      repr(float(np.sqrt(g @ c @ g))))
