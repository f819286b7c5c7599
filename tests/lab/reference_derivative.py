#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Partial derivatives for tst_lab_derivative, by mpmath's own numerical differentiation at 30
digits (not by the program's rules): formula, variable, the point, the derivative's value.
Run it and paste its rows into derivativeValues_data()."""
import mpmath as mp

mp.mp.dps = 30
F = {"_pi": mp.pi, "pi": mp.pi, "_e": mp.e}
CASES = [
    ("4*_pi^2*L/T^2", "L", {"L": "0.99833", "T": "2.006"}),
    ("4*_pi^2*L/T^2", "T", {"L": "0.99833", "T": "2.006"}),
    ("sqrt(x^2+y^2)", "x", {"x": "3", "y": "4"}),
    ("x*sin(y)/(1+x)", "y", {"x": "0.7", "y": "1.3"}),
    ("exp(-x/tau)*cos(w*x)", "tau", {"x": "0.4", "tau": "1.7", "w": "3"}),
    ("x^y", "y", {"x": "1.9", "y": "2.5"}),
    ("x^y", "x", {"x": "1.9", "y": "2.5"}),
    ("log10(a*b)-ln(b)+log2(a)", "a", {"a": "3.5", "b": "0.25"}),
    ("atan(x/2)+asin(x/3)-acos(x/4)", "x", {"x": "0.9"}),
    ("tanh(x)+sinh(x)*cosh(x)+tan(x)", "x", {"x": "0.6"}),
    ("asinh(x)+acosh(1+x)+atanh(x/2)", "x", {"x": "0.6"}),
    ("abs(x-3)/x", "x", {"x": "1.2"}),
    ("-x^-2*3", "x", {"x": "1.5"}),
    ("1000*V/I*cos(phi)", "phi", {"V": "4.999", "I": "19.661", "phi": "1.04446"}),
]
FUNCS = {"sqrt": mp.sqrt, "sin": mp.sin, "cos": mp.cos, "tan": mp.tan, "exp": mp.exp,
         "ln": mp.ln, "log10": mp.log10, "log2": lambda v: mp.log(v, 2), "atan": mp.atan,
         "asin": mp.asin, "acos": mp.acos, "tanh": mp.tanh, "sinh": mp.sinh, "cosh": mp.cosh,
         "asinh": mp.asinh, "acosh": mp.acosh, "atanh": mp.atanh, "abs": abs}
for text, var, point in CASES:
    env = dict(F, **FUNCS)
    expr = text.replace("^", "**")

    def f(v):
        values = {k: mp.mpf(x) for k, x in point.items()}
        values[var] = v
        return eval(expr, {}, dict(env, **values))

    d = mp.diff(f, mp.mpf(point[var]))
    pts = ",".join("%s=%s" % kv for kv in point.items())
    print('    Row("%s", "%s", "%s", %s);' % (text, var, pts, mp.nstr(d, 17)))
