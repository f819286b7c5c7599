#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The windows' exports that tst_app_reportexports leaves in a folder, read back by readers that
are not ours: each CSV through the csv module, each HTML through html.parser, the two holding the
same table; the figures are the ones the formulas give, computed here.

Usage: read_window_exports.py DIR"""
import csv
import html.parser
import io
import math
import os
import shutil
import subprocess
import sys

DIR = sys.argv[1]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def float_to_str(v):
    """The program's number text: 15 significant digits, E without '+' or leading zeros."""
    s = "%.15G" % v
    if "E" in s:
        mantissa, exp = s.split("E")
        s = "%sE%d" % (mantissa, int(exp))
    return s


class Tables(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.tables, self.cell, self.row = [], None, None

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self.tables.append([])
        elif tag == "tr":
            self.row = []
            self.tables[-1].append(self.row)
        elif tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.row.append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def read_csv(name):
    with open(os.path.join(DIR, name), "rb") as f:
        raw = f.read()
    check(raw.startswith(b"\xef\xbb\xbf"), name + ": a BOM for Excel")
    return list(csv.reader(io.StringIO(raw.decode("utf-8-sig"), newline="")))


def read_html_table(name):
    page = Tables()
    with open(os.path.join(DIR, name), encoding="utf-8") as f:
        page.feed(f.read())
    check(len(page.tables) == 1, name + ": one table")
    return page.tables[0] if page.tables else []


def same_table(stem):
    rows = read_csv(stem + ".csv")
    # The HTML sets m/s^2's 2 as a superscript, the CSV keeps the caret.
    shown = [[cell.replace("^", "") for cell in row] for row in rows]
    check(shown == read_html_table(stem + ".html"), stem + ": the CSV's table is the HTML's")
    return rows


def particle(lang):
    rows = same_table("particle-" + lang)
    check(rows[0] == (["物理量", "数值"] if lang == "zh" else ["Quantity", "Value"]),
          "particle %s: header" % lang)
    body = rows[1:]
    check(len(body) == 24, "particle %s: 24 quantities" % lang)
    set_values = {"X0(m)": 1 / 3, "Ax(m/s^2)": -1e-5, "V(m/s)": 1e20}
    for label, value in body:
        expected = next((v for k, v in set_values.items() if label.endswith(k)), 0.0)
        check(value == float_to_str(expected), "particle %s: %s = %s" % (lang, label, value))
    check(sum(1 for label, _ in body if any(label.endswith(k) for k in set_values)) == 3,
          "particle %s: the three set quantities" % lang)


def coulomb(lang):
    rows = same_table("coulomb-" + lang)
    body = rows[1:]
    check(len(body) == 18, "coulomb %s: 18 quantities" % lang)
    # The window's data sample and Coulomb's law.
    s = math.sqrt(14)
    f = 2 / (4 * math.pi * 8.85418781762e-12 * 14)
    expected = {"X1": 0, "Y1": 0, "Z1": 0, "Q1": 1, "M1": 3, "X2": 2, "Y2": 1, "Z2": 3, "Q2": 2,
                "M2": 4, "Fx": 2 * f / s, "Fy": f / s, "Fz": 3 * f / s,
                "AngleXY": math.atan(0.5), "AngleXYZ": math.atan(3 / math.sqrt(5)), "F": f, "S": s,
                "Eps": 1}
    seen = set()
    for label, value in body:
        symbol = next(k for k in sorted(expected, key=len, reverse=True)
                      if label.endswith(k) or (k + "(") in label)
        seen.add(symbol)
        check(math.isclose(float(value), expected[symbol], rel_tol=1e-13),
              "coulomb %s: %s = %s, not %s" % (lang, label, value, expected[symbol]))
    check(seen == set(expected), "coulomb %s: every quantity once" % lang)


def coulomb_picture():
    """The .tex with the force picture, compiled: the picture's words are text in the PDF, so it
    was drawn as paths and text, not pixels."""
    engine = shutil.which("pdflatex")
    if not engine or not shutil.which("pdftotext"):
        print("SKIP: coulomb picture: no pdflatex or pdftotext")
        return
    done = subprocess.run([engine, "-no-shell-escape", "-interaction=nonstopmode",
                           "-halt-on-error", "coulomb-picture-en.tex"], cwd=DIR,
                          capture_output=True)
    check(done.returncode == 0, "coulomb picture: the .tex compiles")
    if done.returncode != 0:
        return
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", os.path.join(DIR, "coulomb-picture-en.pdf"),
                           "-"], capture_output=True, check=True).stdout.decode("utf-8")
    drawn = "XY Axis AngleXY(rad)=" + float_to_str(math.atan(0.5))
    # pdftotext may part or join the words of a drawn line: compared without spaces.
    check("".join(drawn.split()) in "".join(text.split()),
          "coulomb picture: its text %s in the PDF" % drawn)


def results():
    rows = same_table("results")
    values = [10, 10.2, 11.5, 9.6, 7.8, 5.6, 1.1, 1.4, 2.7, 7.9]
    total = 0.0
    for v in values:
        total += v
    check(rows[0] == ["项目Item", "数值Value"], "results: header")
    check(rows[1] == ["就绪"], "results: the list's first line, as it was")
    check(rows[2:] == [["有效数据个数TotalDataCount", str(len(values))],
                       ["数据最大值MaxValue", float_to_str(max(values))],
                       ["数据最小值MinValue", float_to_str(min(values))],
                       ["数据总和TotalValue", float_to_str(total)],
                       ["数据平均值AveValue", float_to_str(total / len(values))]],
          "results: the five lines as label and value: %s" % rows[2:])


def analysis():
    rows = read_csv("analysis.csv")
    values = dict(rows[1:])
    check(rows[0] == ["项目Item", "数值Value"], "analysis: header")
    check(values.get("有效数据个数Count") == "5", "analysis: count")
    check(values.get("平均值Mean") == float_to_str(sum([1.5, 2.5, 2.5, 4, 7.25]) / 5),
          "analysis: mean")
    check(values.get("中位数Median") == "2.5", "analysis: median")


for lang in ("zh", "en"):
    particle(lang)
    coulomb(lang)
coulomb_picture()
results()
analysis()
print("%d failed" % len(failures) if failures else "all passed")
sys.exit(1 if failures else 0)
