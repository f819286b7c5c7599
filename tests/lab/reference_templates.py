#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference figures for tst_lab_templates: the sample result of each built-in experiment template
(lab/templates/*.qzlab), worked out here on its own. The readings come from the files; the
physics (the formulas, the calculated columns, the successive differences, the fits) is written
out again below, so a template and its evaluation are checked against a second account of the
experiment. Means, s, u_A = s/sqrt(n), u_B = delta/divisor, sensitivities by mpmath.diff at 30
digits, fits by the normal equations with covariance s^2 (X^T X)^-1 and nu = n - p, nu_eff by
Welch-Satterthwaite over the Type A terms (with correlated inputs not below the least nu of
them), k = t_p(nu_eff truncated) or as given. Prints one row per result:
id, name, value, u, U, k, and the result line the program prints."""
import json
import os
from decimal import Decimal, ROUND_HALF_EVEN

from mpmath import mp, mpf, sqrt, pi, diff, matrix, inverse, floor
from scipy.stats import t as student_t

mp.dps = 30
HERE = os.path.dirname(os.path.abspath(__file__))
TEMPLATES = os.path.join(HERE, "..", "..", "lab", "templates")
DIVISOR = {"uniform": sqrt(3), "triangular": sqrt(6), "normal": mpf(3), "arcsine": sqrt(2)}


def sheet(name):
    with open(os.path.join(TEMPLATES, name + ".qzlab"), encoding="utf-8") as f:
        return json.load(f)


def column(s, name):
    return next(q for q in s["quantities"] if q["name"] == name)


def readings(s, name):
    return [mpf(r) for r in column(s, name)["readings"]]


def type_b(q):
    """Root sum of squares of the column's Type B components."""
    parts = []
    if "delta" in q:
        parts.append(mpf(q["delta"]) / DIVISOR[q.get("distribution", "uniform")])
    for b in q.get("typeB", []):
        parts.append(mpf(b["delta"]) / DIVISOR[b.get("distribution", "uniform")])
    return sqrt(sum(p * p for p in parts))


class Input:
    def __init__(self, name, value, u, u_a=mpf(0), dof_a=0):
        self.name, self.value, self.u, self.u_a, self.dof_a = name, value, u, u_a, dof_a


def from_readings(name, x, q):
    n = len(x)
    m = sum(x) / n
    s = sqrt(sum((v - m) ** 2 for v in x) / (n - 1))
    u_a = s / sqrt(n)
    u_b = type_b(q)
    return Input(name, m, sqrt(u_a**2 + u_b**2), u_a, n - 1)


def from_value(q):
    return Input(q["name"], mpf(q["value"]), type_b(q))


def differences(x, step):
    return [x[i + step] - x[i] for i in range(len(x) - step)]


def line_fit(x, y, through_origin=False):
    """Least squares with the parameters' covariance s^2 (X^T X)^-1; nu = n - p."""
    rows = [[v] if through_origin else [mpf(1), v] for v in x]
    X = matrix(rows)
    Y = matrix(y)
    XtX = X.T * X
    beta = inverse(XtX) * (X.T * Y)
    r = Y - X * beta
    n, p = len(x), X.cols
    s2 = sum(r[i] ** 2 for i in range(n)) / (n - p)
    cov = inverse(XtX) * s2
    return [beta[i] for i in range(p)], cov, n - p


def fit_inputs(names, beta, cov, dof):
    return [Input(nm, beta[i], sqrt(cov[i, i]), sqrt(cov[i, i]), dof) for i, nm in enumerate(names)], cov


def evaluate(inputs, f, coverage, cov_block=None):
    """value, u, nu_eff, k of f(*values); cov_block: (first index, covariance) of correlated ones."""
    x = [q.value for q in inputs]
    value = f(*x)
    c = [diff(lambda t, i=i: f(*(x[:i] + [t] + x[i + 1:])), x[i]) for i in range(len(x))]
    u2 = sum((c[i] * q.u) ** 2 for i, q in enumerate(inputs))
    if cov_block:
        start, cov = cov_block
        for a in range(cov.rows):
            for b in range(cov.cols):
                if a != b:
                    u2 += c[start + a] * c[start + b] * cov[a, b]
    u = sqrt(u2)
    terms = [(abs(c[i]) * q.u_a, q.dof_a) for i, q in enumerate(inputs) if q.dof_a > 0 and c[i] != 0]
    denom = sum(t**4 / d for t, d in terms)
    nu = u**4 / denom if denom > 0 else mp.inf
    if cov_block:
        nu = max(nu, min(d for _, d in terms))
    if "k" in coverage:
        k = mpf(coverage["k"])
    else:
        p = coverage["level"]
        k = mpf(student_t.ppf(0.5 + p / 2, int(floor(nu + mpf("1e-9"))))) if nu != mp.inf else None
    return value, u, nu, k


# --- the result line, rounded as the program rounds it --------------------------------------
SUPERSCRIPT = str.maketrans("0123456789-", "⁰¹²³⁴⁵⁶⁷⁸⁹⁻")


def unit_text(unit):
    out, i = "", 0
    while i < len(unit):
        if unit[i] == "^":
            j = i + 1
            while j < len(unit) and (unit[j].isdigit() or (j == i + 1 and unit[j] == "-")):
                j += 1
            out += unit[i + 1:j].translate(SUPERSCRIPT)
            i = j
        else:
            out += unit[i]
            i += 1
    return out


def msd(d):
    return d.adjusted()


def result_line(name, value, U, unit, k, k_symbol="k"):
    v, e = Decimal(mp.nstr(value, 25)), Decimal(mp.nstr(U, 25))
    last = msd(e) - 1
    top = max(msd(v), msd(e))
    scale = top if top < -3 or (top >= 6 and last > 0) else 0
    ru = e.scaleb(-scale).quantize(Decimal(1).scaleb(last - scale), ROUND_HALF_EVEN)
    rv = v.scaleb(-scale).quantize(Decimal(1).scaleb(last - scale), ROUND_HALF_EVEN)
    numbers = f"({rv} ± {ru})" + (f"E{scale}" if scale else "")
    kd = Decimal(mp.nstr(k, 20))
    kd = kd.quantize(Decimal(1).scaleb(min(msd(kd) - 2, 0)), ROUND_HALF_EVEN).normalize()
    return f"{name} = {numbers} {unit_text(unit)}, {k_symbol} = {kd}"


def report(tid, name, unit, f, inputs, coverage, cov_block=None, k_symbol="k"):
    value, u, nu, k = evaluate(inputs, f, coverage, cov_block)
    U = k * u
    print(f'{tid:13s} {name:7s} {mp.nstr(value, 15):>22s} {mp.nstr(u, 15):>22s} '
          f'{mp.nstr(U, 15):>22s} {mp.nstr(k, 15):>18s}  nu_eff={mp.nstr(nu, 6)}')
    print(f'    "{result_line(name, value, U, unit, k, k_symbol)}"')


# --- the ten experiments ----------------------------------------------------------------------
def pendulum():
    s = sheet("pendulum")
    cov = s["coverage"]
    L = from_readings("L", readings(s, "L"), column(s, "L"))
    d = from_readings("d", readings(s, "d"), column(s, "d"))
    t = from_readings("t", readings(s, "t"), column(s, "t"))
    report("pendulum", "l", "m", lambda L, d: L + d / 2000, [L, d], cov)
    report("pendulum", "T", "s", lambda t: t / 30, [t], cov)
    report("pendulum", "g", "m/s^2", lambda L, d, t: 4 * pi**2 * (L + d / 2000) / (t / 30) ** 2,
           [L, d, t], cov)


def young():
    s = sheet("young")
    n = [(a + b) / 2 for a, b in zip(readings(s, "n_add"), readings(s, "n_sub"))]
    dn = from_readings("dn", differences(n, 4), column(s, "dn"))
    L, D, b = (from_value(column(s, q)) for q in ("L", "D", "b"))
    d = from_readings("d", readings(s, "d"), column(s, "d"))
    F = 4 * mpf("1.000") * mpf("9.794")
    report("young", "E", "Pa",
           lambda L, D, b, d, dn: 8 * F * L * D / (pi * (d / 1000) ** 2 * (b / 100) * (dn / 100)),
           [L, D, b, d, dn], s["coverage"])


def hooke():
    s = sheet("hooke")
    F = [m * mpf("9.794") / 1000 for m in readings(s, "m")]
    L = [v / 100 for v in readings(s, "L")]
    beta, cov, dof = line_fit(F, L)
    inputs, cov = fit_inputs(["L0", "b"], beta, cov, dof)
    report("hooke", "k", "N/m", lambda L0, b: 1 / b, inputs, s["coverage"], (0, cov), "k_p")


def archimedes():
    s = sheet("archimedes")
    m1 = from_readings("m1", readings(s, "m1"), column(s, "m1"))
    m2 = from_readings("m2", readings(s, "m2"), column(s, "m2"))
    rw = from_value(column(s, "rho_w"))
    report("archimedes", "rho", "g/cm^3", lambda m1, m2, rw: m1 * rw / (m1 - m2), [m1, m2, rw],
           s["coverage"])


def freefall():
    s = sheet("freefall")
    t2 = [t**2 for t in readings(s, "t")]
    beta, cov, dof = line_fit(t2, readings(s, "s"))
    inputs, cov = fit_inputs(["s0", "b"], beta, cov, dof)
    report("freefall", "g", "m/s^2", lambda s0, b: 2 * b, inputs, s["coverage"], (0, cov))


def lens():
    s = sheet("lens")
    u = from_value(column(s, "u"))
    v = from_readings("v", readings(s, "v"), column(s, "v"))
    report("lens", "f", "cm", lambda u, v: u * v / (u + v), [u, v], s["coverage"])
    report("lens", "Phi", "m^-1", lambda u, v: 100 / (u * v / (u + v)), [u, v], s["coverage"])


def ohm():
    s = sheet("ohm")
    beta, cov, dof = line_fit(readings(s, "I"), readings(s, "V"), through_origin=True)
    inputs, cov = fit_inputs(["b"], beta, cov, dof)
    report("ohm", "R", "Ω", lambda b: 1000 * b, inputs, s["coverage"])


def newton_rings():
    s = sheet("newton-rings")
    D2 = [(a - b) ** 2 for a, b in zip(readings(s, "x_l"), readings(s, "x_r"))]
    dD2 = from_readings("dD2", differences(D2, 5), column(s, "dD2"))
    lam = from_value(column(s, "lambda"))
    report("newton-rings", "R", "m", lambda dD2, lam: dD2 * mpf("1e-6") / (20 * lam * mpf("1e-9")),
           [dD2, lam], s["coverage"])


def michelson():
    s = sheet("michelson")
    dd = from_readings("dd", differences(readings(s, "d"), 5), column(s, "dd"))
    report("michelson", "lambda", "nm", lambda dd: 2 * dd / 250 * mpf("1e6"), [dd], s["coverage"])


def sound():
    s = sheet("sound")
    dx = from_readings("dx", differences(readings(s, "x"), 5), column(s, "dx"))
    f = from_value(column(s, "f"))
    report("sound", "lambda", "mm", lambda dx: 2 * dx / 5, [dx], s["coverage"])
    report("sound", "v", "m/s", lambda f, dx: f * 2 * dx / 5, [f, dx], s["coverage"])


for experiment in (pendulum, young, hooke, archimedes, freefall, lens, ohm, newton_rings,
                   michelson, sound):
    experiment()
