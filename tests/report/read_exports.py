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

    # The worked fit: the sums put into b's formula give b, and s_b from the residuals.
    out = os.path.join(tmp, "fit-worked.txt")
    check(run("report", "--fit", data, "--derivation", "--format", "txt", "--lang", "en",
              "--y-unit", "N", "--x-unit", "cm", "-o", out)[0] == 0, "fit: report --derivation")
    with open(out, "rb") as f:
        worked = f.read().decode("utf-8").split("\r\n")
    F = r"(-?[0-9][0-9.,]*)"
    slope = [re.fullmatch(r"Slope b = \(n·Σxy − Σx·Σy\)/D = \(6·%s − %s·%s\)/%s = %s" % ((F,) * 5), l)
             for l in worked]
    slope = [m for m in slope if m]
    check(len(slope) == 1, "fit: the slope's line")
    if slope:
        sxy, sx, sy, d, got = (number(g) for g in slope[0].groups())
        check(Fraction(str(sxy)) == sum(x * y for x, y in zip(xs, ys)) and Fraction(str(sx)) == sum(xs)
              and Fraction(str(sy)) == sum(ys), "fit: the sums put in")
        check(Fraction(str(d)) == n * sum(x * x for x in xs) - sum(xs) ** 2, "fit: D")
        check(math.isclose(got, float(b), rel_tol=1e-5), "fit: b %s ≈ %s" % (got, float(b)))
    sse = sum((y - a - b * x) ** 2 for x, y in zip(xs, ys))
    sb = math.sqrt(float(sse) / (n - 2) * n / float(n * sum(x * x for x in xs) - sum(xs) ** 2))
    m = [re.fullmatch(r"Standard uncertainty of the slope s_b = s·√\(n/D\) = %s·√\(6/105\) = %s"
                      % (F, F), l) for l in worked]
    m = [x for x in m if x]
    check(len(m) == 1 and math.isclose(number(m[0].group(2)), sb, rel_tol=1e-5),
          "fit: s_b from the residuals")
    check(line in worked, "fit: the worked fit's result line is the fit's")


class Paragraphs(html.parser.HTMLParser):
    """The text of every paragraph as a reader sees it: sub- and superscripts inline."""

    def __init__(self):
        super().__init__()
        self.paragraphs, self.open = [], False

    def handle_starttag(self, tag, attrs):
        if tag == "p":
            self.open = True
            self.paragraphs.append("")

    def handle_endtag(self, tag):
        if tag == "p":
            self.open = False

    def handle_data(self, data):
        if self.open:
            self.paragraphs[-1] += data


def shown(line):
    """A plain text line as the rich formats show it: the _ and ^ markers dropped."""
    return re.sub(r"(?<=[A-Za-z0-9)])[_^](?=[A-Za-z0-9])", "", line)


def derivation(tmp):
    """The worked derivation of the pendulum: the sensitivities written as formulas, the figures
    put in that agree with the readings, the same lines in every format."""
    sheet = os.path.join(tmp, "g.qzlab")
    files = {}
    for fmt in ("txt", "html", "md", "csv", "odt", "pdf"):
        out = os.path.join(tmp, "derivation." + fmt)
        check(run("report", sheet, "--derivation", "--format", fmt, "--lang", "en", "-o", out)[0] == 0,
              "report --derivation --format " + fmt)
        files[fmt] = out
    with open(files["txt"], "rb") as f:
        lines = f.read().decode("utf-8").split("\r\n")

    # The figures from the readings, here; the report's intermediate figures have six digits.
    n = len(L)
    mean = sum(map(Fraction, L)) / n
    s = math.sqrt(sum((Fraction(x) - mean) ** 2 for x in L) / (n - 1))
    uA, uB = s / math.sqrt(n), DELTA_L / math.sqrt(3)
    uL = math.sqrt(uA ** 2 + uB ** 2)
    cL, cT = 4 * math.pi ** 2 / T ** 2, -8 * math.pi ** 2 * float(mean) / T ** 3
    uc = math.hypot(cL * uL, cT * U_T)
    F = r"(-?[0-9][0-9.,]*(?:E-?[0-9]+)?)"

    def line(pattern, what):
        found = [re.fullmatch(pattern, l) for l in lines]
        found = [m for m in found if m]
        check(len(found) == 1, "derivation: one line of " + what)
        return [number(g) for g in found[0].groups()] if found else None

    def close(got, expected, what, digits=6):
        check(got is not None and math.isclose(got, expected, rel_tol=10.0 ** (1 - digits)),
              "derivation: %s %s ≈ %s" % (what, got, expected))

    got = line(r"Type A standard uncertainty u_A = s/√n = %s/√6 = %s m" % (F, F), "u_A")
    if got:
        close(got[0], s, "s put into u_A")
        close(got[1], uA, "u_A")
        # The figure put in gives the figure shown, to the digits shown.
        close(got[1], got[0] / math.sqrt(n), "u_A from the s put in", 5)
    got = line(r"Type B standard uncertainty u_B = Δ/√3 = %s/√3 = %s m \(limit of error Δ, uniform\)"
               % (F, F), "u_B")
    if got:
        check(got[0] == DELTA_L, "derivation: Δ put in as given")
        close(got[1], uB, "u_B")
    got = line(r"Standard uncertainty u = √\(u_A² \+ u_B²\) = √\(\(%s\)² \+ %s²\) = %s m" % (F, F, F),
               "u of L")
    if got:
        close(got[2], uL, "u(L)")
        close(got[2], math.hypot(got[0], got[1]), "u(L) from the figures put in", 5)
    sensitivities = ["Sensitivity c_L = ∂g/∂L = 4π²/T² = ", "Sensitivity c_T = ∂g/∂T = −8π²L/T³ = "]
    derivative_lines = []
    for head, c in zip(sensitivities, (cL, cT)):
        got = line(re.escape(head) + F, head)
        if got:
            close(got[0], c, head)
            derivative_lines.append([l for l in lines if l.startswith(head)][0])
    got = line(r"Combined standard uncertainty u_c = √\(\(c_L·u_L\)² \+ \(c_T·u_T\)²\) = "
               r"√\(\(%s·%s\)² \+ \(%s·%s\)²\) = %s m/s²" % (F, F, F, F, F), "u_c")
    if got:
        close(got[4], uc, "u_c")
        close(got[4], math.hypot(got[0] * got[1], got[2] * got[3]), "u_c from the figures put in", 5)
    got = line(r"Expanded uncertainty U = k·u_c = 2·%s = %s m/s²" % (F, F), "U")
    if got:
        close(got[1], 2 * uc, "U")
    result = [l for l in lines if l.startswith("Result g = ")]
    check(len(result) == 1, "derivation: the result line")
    status, plain = run("uncertainty", sheet, "--lang", "en")
    check(result and result[0] in plain.splitlines(), "derivation: the uncertainty command's result line")
    wanted = [shown(l) for l in derivative_lines + result]

    page = Paragraphs()
    with open(files["html"], encoding="utf-8") as f:
        page.feed(f.read())
    for w in wanted:
        check(w in page.paragraphs, "derivation: HTML has " + w)
    with open(files["md"], encoding="utf-8") as f:
        md = [re.sub(r"</?su[bp]>|\*\*", "", l) for l in f.read().splitlines()]
    for w in wanted:
        check(w in md, "derivation: Markdown has " + w)
    with open(files["odt"], "rb") as f:
        root = odt_content(f.read())
    paragraphs = ["".join(p.itertext()) for p in root.iter("{%s}p" % NS["text"])]
    for w in wanted:
        check(w in paragraphs, "derivation: ODT has " + w)
    flat = "".join(pdf_text(files["pdf"]).split())
    for w in wanted:
        check("".join(w.split()) in flat, "derivation: PDF has " + w)
    # The LaTeX compiled, where pdflatex is installed; pdfTeX's ² reads back as 2.
    tex = os.path.join(tmp, "derivation.tex")
    check(run("report", sheet, "--derivation", "--format", "tex", "--lang", "en", "-o", tex)[0] == 0,
          "report --derivation --format tex")
    if shutil.which("pdflatex"):
        done = subprocess.run(["pdflatex", "-no-shell-escape", "-interaction=nonstopmode",
                               "-halt-on-error", "derivation.tex"], cwd=tmp, capture_output=True)
        check(done.returncode == 0, "derivation: the .tex compiles")
        if done.returncode == 0:
            flat = "".join(pdf_text(tex[:-4] + ".pdf").split())
            for w in wanted:
                plain = "".join(w.split()).replace("²", "2").replace("³", "3")
                check(plain in flat, "derivation: LaTeX's PDF has " + w)
    else:
        print("SKIP: derivation: no pdflatex")
    with open(files["csv"], "rb") as f:
        tables = csv_tables(f.read())
    check(len(tables) == 3, "derivation: CSV tables")
    if len(tables) == 3:
        budget = {row[0]: [number(x) for x in row[1:]] for row in tables[2][2:]}
        close(budget["L"][2], cL, "CSV c_L")
        close(budget["T"][2], cT, "CSV c_T")

    # Both languages: each line in Chinese, then in English.
    out = os.path.join(tmp, "derivation-both.txt")
    check(run("report", sheet, "--format", "txt", "--lang", "both", "-o", out)[0] == 0, "--lang both")
    with open(out, "rb") as f:
        both = f.read().decode("utf-8").split("\r\n")
    for zh, en in (("灵敏系数 c_L = ∂g/∂L = 4π²/T² = ", sensitivities[0]),
                   ("测量结果 g = ", "Result g = ")):
        at = [i for i, l in enumerate(both) if l.startswith(zh)]
        check(len(at) == 1 and both[at[0] + 1].startswith(en), "--lang both: %s then %s" % (zh, en))


def experiment(tmp):
    """A sheet of version 2: every result's line as quirza-calc sheet gives it, in every format."""
    sheet = os.path.join(tmp, "z.qzlab")
    with open(sheet, "w") as f:
        f.write('{"version": 2, "quantities": [{"name": "V", "unit": "V", "readings": '
                '[5.007, 4.994, 5.005, 4.990, 4.999]}, {"name": "I", "unit": "mA", "readings": '
                '[19.663, 19.639, 19.640, 19.685, 19.678]}], "results": [{"name": "Z", "unit": '
                '"ohm", "formula": "1000*V/I"}, {"name": "P", "unit": "mW", "formula": "V*I"}], '
                '"correlations": [{"between": ["V", "I"], "from": "readings"}], "digits": 2}')
    import json
    status, text = run("sheet", sheet, "--json")
    check(status == 0, "sheet --json runs")
    lines = ["Result " + r["result"].replace(".", SEP) for r in json.loads(text)["results"]]
    out = os.path.join(tmp, "z.html")
    check(run("report", sheet, "--format", "html", "--lang", "en", "-o", out)[0] == 0,
          "report of a version-2 sheet")
    page = Html()
    with open(out, encoding="utf-8") as f:
        page.feed(f.read())
    check(page.results == lines, "version 2: the result lines %s" % page.results)
    out = os.path.join(tmp, "z.csv")
    check(run("report", sheet, "--format", "csv", "--lang", "en", "-o", out)[0] == 0,
          "CSV of a version-2 sheet")
    with open(out, "rb") as f:
        tables = csv_tables(f.read())
    # Readings, statistics, a budget for each result, the results' correlation.
    check(len(tables) == 5, "version 2: CSV tables")
    if len(tables) == 5:
        shares = [number(row[-1]) for row in tables[2][2:]]
        check(math.isclose(sum(shares), 100, abs_tol=0.02), "version 2: the shares of Z sum to 100 %")


def curve(tmp):
    """A curve fit's report: its parameters as a table, and residuals that the fitted curve gives
    (A·exp(−x/τ) + C evaluated here from the parameters)."""
    import json
    data = os.path.join(tmp, "decay.txt")
    points = [(0, 5.1, 0.2), (1, 3.0, 0.2), (2, 1.9, 0.1), (3, 1.2, 0.1), (4, 0.8, 0.1), (5, 0.55, 0.1)]
    with open(data, "w") as f:
        f.write("".join("%s %s %s\n" % tuple(str(v).replace(".", SEP) for v in p) for p in points))
    status, text = run("fit", data, "--model", "expdecay", "--weighted", "--json")
    check(status == 0, "curve: fit --json")
    params = {p["name"]: (p["value"], p["u"]) for p in json.loads(text)["params"]}
    out = os.path.join(tmp, "decay.csv")
    check(run("report", "--fit", data, "--model", "expdecay", "--weighted", "--format", "csv",
              "--lang", "en", "-o", out)[0] == 0, "curve: report --format csv")
    with open(out, "rb") as f:
        tables = csv_tables(f.read())
    check(len(tables) == 4, "curve: CSV tables (parameters, covariance, correlation, residuals)")
    if len(tables) != 4:
        return
    for row in tables[0][1:]:
        check(math.isclose(number(row[1]), params[row[0]][0], rel_tol=1e-9) and
              math.isclose(number(row[2]), params[row[0]][1], rel_tol=1e-9),
              "curve: CSV parameter " + row[0])
    A, tau, C = (params[k][0] for k in ("A", "tau", "C"))
    for row, (x, y, _) in zip(tables[3][2:], points):
        check(math.isclose(number(row[3]), y - (A * math.exp(-x / tau) + C), abs_tol=1e-8),
              "curve: residual at x = %s" % x)
    out = os.path.join(tmp, "decay.odt")
    check(run("report", "--fit", data, "--model", "expdecay", "--weighted", "--format", "odt",
              "--lang", "en", "-o", out)[0] == 0, "curve: report --format odt")
    with open(out, "rb") as f:
        root = odt_content(f.read())
    check(len(root.findall(".//table:table", NS)) == 4, "curve: ODT tables")


def refusals(tmp):
    sheet = os.path.join(tmp, "g.qzlab")
    out = os.path.join(tmp, "refused.odt")
    for args in (["report", sheet, "--format", "doc", "-o", out],
                 ["report", sheet, "--format", "odt"],
                 ["report", os.path.join(tmp, "none.qzlab"), "--format", "odt", "-o", out],
                 ["report", sheet, "--fit", sheet, "--format", "odt", "-o", out],
                 ["report", sheet, "--model", "exp", "--format", "odt", "-o", out],
                 ["report", sheet, "--format", "odt", "--lang", "fr", "-o", out],
                 ["report", "--fit", sheet, "--model", "nosuch", "--format", "odt", "-o", out],
                 ["report", "--fit", sheet, "--start", "a=1", "--format", "odt", "-o", out]):
        check(run(*args)[0] == 2, "exit 2: " + " ".join(args[2:]))
    check(not os.path.exists(out), "a refused report writes no file")


with tempfile.TemporaryDirectory() as tmp:
    for lang in ("en", "zh"):
        uncertainty(tmp, lang)
    derivation(tmp)
    experiment(tmp)
    fit(tmp)
    curve(tmp)
    refusals(tmp)
print("%d failed" % len(failures) if failures else "all passed")
sys.exit(1 if failures else 0)
