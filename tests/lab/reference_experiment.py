#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference figures for tst_lab_experiment: GUM H.2 (R, X, Z from simultaneous readings of V, I,
phi) by the law of propagation with the covariances of the means (GUM 5.2, eq. 13 and 17), and
by the GUM's second approach (the spread of the five R_k, X_k, Z_k); GUM H.3's prediction at
30 degC with and without the correlation of intercept and slope. Exact sensitivities, 30 digits."""
from mpmath import mp, mpf, cos, sin, sqrt

mp.dps = 30
V = [mpf(s) for s in "5.007 4.994 5.005 4.990 4.999".split()]
I = [mpf(s) for s in "19.663 19.639 19.640 19.685 19.678".split()]
P = [mpf(s) for s in "1.0456 1.0438 1.0468 1.0428 1.0433".split()]
n = len(V)
mean = lambda x: sum(x) / n
m = [mean(V), mean(I), mean(P)]
data = [V, I, P]
cov = [[sum((a[k] - m[i]) * (b[k] - m[j]) for k in range(n)) / (n * (n - 1))
        for j, b in enumerate(data)] for i, a in enumerate(data)]
v, i, p = m
Z = 1000 * v / i
res = {"R": (Z * cos(p), [1000 / i * cos(p), -1000 * v / i**2 * cos(p), -Z * sin(p)]),
       "X": (Z * sin(p), [1000 / i * sin(p), -1000 * v / i**2 * sin(p), Z * cos(p)]),
       "Z": (Z, [1000 / i, -1000 * v / i**2, 0])}
u = {}
for name, (y, c) in res.items():
    u[name] = sqrt(sum(c[a] * c[b] * cov[a][b] for a in range(3) for b in range(3)))
    print(f"{name} = {mp.nstr(y, 12)}  u = {mp.nstr(u[name], 12)}")
for a, b in (("R", "X"), ("R", "Z"), ("X", "Z")):
    ca, cb = res[a][1], res[b][1]
    c = sum(ca[k] * cb[l] * cov[k][l] for k in range(3) for l in range(3))
    print(f"r({a},{b}) = {mp.nstr(c / (u[a] * u[b]), 12)}")
for k in range(3):
    for l in range(k + 1, 3):
        print(f"r(x{k},x{l}) = {mp.nstr(cov[k][l] / sqrt(cov[k][k] * cov[l][l]), 12)}")
# the second approach: the spread of the individual results
Rk = [1000 * V[k] / I[k] * cos(P[k]) for k in range(n)]
Xk = [1000 * V[k] / I[k] * sin(P[k]) for k in range(n)]
sd = lambda x: sqrt(sum((t - mean(x)) ** 2 for t in x) / (n - 1) / n)
print(f"approach 2: u(R) = {mp.nstr(sd(Rk), 6)}, u(X) = {mp.nstr(sd(Xk), 6)}")

# H.3: b(30 degC) = y1 + y2 (30 - 20)
y1, s1, y2, s2, r = mpf("-0.1712"), mpf("0.0029"), mpf("0.00218"), mpf("0.00067"), mpf("-0.930")
t = 10
print("H.3 b =", mp.nstr(y1 + y2 * t, 12))
print("H.3 u with r =", mp.nstr(sqrt(s1**2 + (t * s2) ** 2 + 2 * t * s1 * s2 * r), 12))
print("H.3 u without =", mp.nstr(sqrt(s1**2 + (t * s2) ** 2), 12))
