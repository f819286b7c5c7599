#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""quirza-calc report's files, each read back by a reader that is not ours: the ODT unzipped and
its content.xml parsed, the PDF through pdftotext, the HTML through html.parser, the CSV through
the csv module. The result line is the same in every format, and the tables hold the figures the
formulas give (computed here, not read from the program).

Usage: read_exports.py QUIRZA_CALC. QUIRZA_EXPECT_DECIMAL_SEPARATOR="," under a comma locale."""
import csv
import datetime
import html.parser
import io
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile
from fractions import Fraction

CALC = sys.argv[1]
SEP = os.environ.get("QUIRZA_EXPECT_DECIMAL_SEPARATOR", ".")
failures = []

L = [0.9982, 0.9985, 0.9980, 0.9984, 0.9983, 0.9986]
T, U_T, DELTA_L = 2.006, 0.002, 0.0005
SHEET = ('{"quantities": [{"name": "L", "unit": "m", "readings": %s, "delta": %s, '
         '"distribution": "uniform"}, {"name": "T", "unit": "s", "value": %s, "u": %s}], '
         '"formula": "4*_pi^2*L/T^2", "name": "g", "unit": "m/s^2", "coverage": {"k": 2}, '
         '"digits": 2, "round_up": false, "montecarlo": {"samples": 20000, "seed": 1}}'
         % (L, DELTA_L, T, U_T))
FIT = [(1, 2.1), (2, 3.9), (3, 6.2), (4, 7.8), (5, 10.1), (6, 11.8)]


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def run(*args):
    p = subprocess.run([CALC, *args], capture_output=True)
    return p.returncode, p.stdout.decode("utf-8")


def number(text):
    return float(text.replace(SEP, ".")) if SEP != "." else float(text)


class Html(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.tables, self.results, self.subs, self.images = [], [], 0, 0
        self.cell = self.row = None
        self.in_result = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "table":
            self.tables.append([])
        elif tag == "tr":
            self.row = []
            self.tables[-1].append(self.row)
        elif tag in ("td", "th"):
            self.cell = ""
        elif tag == "sub":
            self.subs += 1
        elif tag == "p" and attrs.get("class") == "result":
            self.in_result = True
            self.results.append("")

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.row.append(self.cell)
            self.cell = None
        elif tag == "p":
            self.in_result = False

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if self.in_result:
            self.results[-1] += data


def csv_tables(raw):
    check(raw.startswith(b"\xef\xbb\xbf"), "the CSV starts with a BOM")
    text = raw.decode("utf-8-sig")
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=";" if SEP == "," else ","))
    tables, current = [], []
    for row in rows:
        if not row:
            tables.append(current)
            current = []
        else:
            current.append(row)
    return tables + [current] if current else tables


def odt_content(raw):
    z = zipfile.ZipFile(io.BytesIO(raw))
    check(z.read("mimetype") == b"application/vnd.oasis.opendocument.text", "the ODT's mimetype")
    return ET.fromstring(z.read("content.xml"))


NS = {"text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
      "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
      "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0"}


def odt_check(root, line, tables, label):
    check(len(root.findall(".//table:table", NS)) == tables, label + ": ODT tables")
    paragraphs = ["".join(p.itertext()) for p in root.iter("{%s}p" % NS["text"])]
    check(line in paragraphs, label + ": ODT result line")
    # The subscripts are true ones: a span whose style lowers its text.
    lowered = set()
    for s in root.iter("{%s}style" % NS["style"]):
        props = s.find("style:text-properties", NS)
        if props is not None and props.get("{%s}text-position" % NS["style"], "").startswith("sub"):
            lowered.add(s.get("{%s}name" % NS["style"]))
    spans = [sp for sp in root.iter("{%s}span" % NS["text"])
             if sp.get("{%s}style-name" % NS["text"]) in lowered]
    check(len(spans) > 0, label + ": ODT subscripts")


def pdf_text(path):
    return subprocess.run(["pdftotext", "-enc", "UTF-8", path, "-"], capture_output=True,
                          check=True).stdout.decode("utf-8")


def pdf_check(path, line, title, label):
    text = pdf_text(path)
    flat = " ".join(text.split())
    check(" ".join(line.split()) in flat, label + ": PDF result line")
    check(title in text, label + ": PDF title")
    today = datetime.date.today()
    check(any(str(d) in text for d in (today, today - datetime.timedelta(days=1))),
          label + ": PDF date")
    # pdftotext may close up the spaces of "1 / 1".
    check(re.search(r"(^|\s)1\s*/\s*1(\s|$)", text) is not None, label + ": PDF page number")


def uncertainty(tmp, lang):
    sheet = os.path.join(tmp, "g.qzlab")
    with open(sheet, "w") as f:
        f.write(SHEET)
    status, report = run("uncertainty", sheet, "--lang", lang)
    check(status == 0, "uncertainty runs")
    prefix = "测量结果 " if lang == "zh" else "Result "
    line = [l for l in report.splitlines() if l.startswith(prefix)][0]
    title = "测量不确定度评定" if lang == "zh" else "Evaluation of measurement uncertainty"
    files = {}
    for fmt in ("txt", "html", "md", "csv", "odt", "pdf", "tex"):
        out = os.path.join(tmp, "g-%s.%s" % (lang, fmt))
        check(run("report", sheet, "--format", fmt, "--lang", lang, "-o", out)[0] == 0,
              "report --format " + fmt)
        files[fmt] = out
    label = "sheet " + lang
    with open(files["txt"], "rb") as f:
        check(f.read().decode("utf-8").replace("\r\n", "\n") == report,
              label + ": the text is the uncertainty command's")

    page = Html()
    with open(files["html"], encoding="utf-8") as f:
        page.feed(f.read())
    check(len(page.tables) == 3, label + ": HTML tables")
    check(page.results == [line], label + ": HTML result line")
    check(page.subs > 0, label + ": HTML subscripts")
    check([r[1] for r in page.tables[0][1:]] == [("%s" % x).replace(".", SEP) for x in L],
          label + ": HTML readings")

    with open(files["md"], encoding="utf-8") as f:
        check("**%s**" % line in f.read().splitlines(), label + ": Markdown result line")

    with open(files["csv"], "rb") as f:
        tables = csv_tables(f.read())
    check(len(tables) == 3, label + ": CSV tables")
    readings, stats, budget = tables
    check([number(r[1]) for r in readings[2:]] == L, label + ": CSV readings")
    n = len(L)
    mean = sum(map(Fraction, L)) / n
    s = math.sqrt(sum((Fraction(x) - mean) ** 2 for x in L) / (n - 1))
    uL = math.sqrt(s * s / n + DELTA_L ** 2 / 3)
    cL, cT = 4 * math.pi ** 2 / T ** 2, -8 * math.pi ** 2 * float(mean) / T ** 3
    expected = {"L": (float(mean), uL, cL), "T": (T, U_T, cT)}
    for row in budget[2:]:
        value, u, c = expected[row[0]]
        got = [number(x) for x in row[1:]]
        for g, e in zip(got, (value, u, c, abs(c) * u)):
            check(math.isclose(g, e, rel_tol=1e-5), label + ": CSV budget %s %s ≈ %s" % (row[0], g, e))
    check([number(x) for x in stats[2][1:3]] == [n, round(float(mean), 6)], label + ": CSV statistics")

    with open(files["odt"], "rb") as f:
        odt_check(odt_content(f.read()), line, 3, label)
    pdf_check(files["pdf"], line, title, label)
    tex_check(files["tex"], line, lang == "zh", label)


def tex_check(path, line, chinese, label):
    """The .tex compiled by the engine its first lines name, where that engine is installed."""
    with open(path, encoding="utf-8") as f:
        source = f.read()
    check(("{ctex}" in source) == chinese, label + ": ctex for Chinese only")
    engine = shutil.which("xelatex" if chinese else "pdflatex")
    if not engine:
        print("SKIP: %s: no %s" % (label, "xelatex" if chinese else "pdflatex"))
        return
    folder, name = os.path.split(path)
    done = subprocess.run([engine, "-no-shell-escape", "-interaction=nonstopmode", "-halt-on-error",
                           name], cwd=folder, capture_output=True)
    check(done.returncode == 0, label + ": the .tex compiles")
    if done.returncode == 0:
        text = " ".join(pdf_text(path[:-4] + ".pdf").split())
        # pdfTeX's Latin Modern names ² a superior two, which pdftotext reads as 2.
        shown = " ".join(line.split())
        check(shown in text or (not chinese and shown.replace("²", "2") in text),
              label + ": the PDF's result line")


def fit(tmp):
    data = os.path.join(tmp, "fit.txt")
    with open(data, "w") as f:
        f.write("".join("%s %s\n" % (x, str(y).replace(".", SEP)) for x, y in FIT))
    status, report = run("fit", data, "--lang", "en", "--y-unit", "N", "--x-unit", "cm")
    check(status == 0, "fit runs")
    line = [l for l in report.splitlines() if l.startswith("b = ")][0]
    files = {}
    for fmt in ("csv", "odt", "pdf", "html"):
        out = os.path.join(tmp, "fit." + fmt)
        check(run("report", "--fit", data, "--format", fmt, "--lang", "en", "--y-unit", "N",
                  "--x-unit", "cm", "-o", out)[0] == 0, "report --fit --format " + fmt)
        files[fmt] = out
    # The least squares line in exact fractions: the residuals of the table are the data's.
    xs, ys = [Fraction(x) for x, _ in FIT], [Fraction(str(y)) for _, y in FIT]
    n = len(FIT)
    b = (n * sum(x * y for x, y in zip(xs, ys)) - sum(xs) * sum(ys)) / (
        n * sum(x * x for x in xs) - sum(xs) ** 2)
    a = (sum(ys) - b * sum(xs)) / n
    with open(files["csv"], "rb") as f:
        tables = csv_tables(f.read())
    check(len(tables) == 2, "fit: CSV tables")
    residuals = tables[1][2:]
    check(len(residuals) == n, "fit: CSV residual rows")
    for row, x, y in zip(residuals, xs, ys):
        check(math.isclose(number(row[3]), float(y - a - b * x), abs_tol=1e-12),
              "fit: residual at x = %s" % x)
    page = Html()
    with open(files["html"], encoding="utf-8") as f:
        page.feed(f.read())
    check(line in page.results, "fit: HTML result line")
    with open(files["odt"], "rb") as f:
        odt_check(odt_content(f.read()), line, 2, "fit")
    pdf_check(files["pdf"], line, "Line Fit", "fit")


def refusals(tmp):
    sheet = os.path.join(tmp, "g.qzlab")
    out = os.path.join(tmp, "refused.odt")
    for args in (["report", sheet, "--format", "doc", "-o", out],
                 ["report", sheet, "--format", "odt"],
                 ["report", os.path.join(tmp, "none.qzlab"), "--format", "odt", "-o", out],
                 ["report", sheet, "--fit", sheet, "--format", "odt", "-o", out],
                 ["report", sheet, "--model", "exp", "--format", "odt", "-o", out],
                 ["report", sheet, "--format", "odt", "--lang", "fr", "-o", out]):
        check(run(*args)[0] == 2, "exit 2: " + " ".join(args[2:]))
    check(not os.path.exists(out), "a refused report writes no file")


with tempfile.TemporaryDirectory() as tmp:
    for lang in ("en", "zh"):
        uncertainty(tmp, lang)
    fit(tmp)
    refusals(tmp)
print("%d failed" % len(failures) if failures else "all passed")
sys.exit(1 if failures else 0)
