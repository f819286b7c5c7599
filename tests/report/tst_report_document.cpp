// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The structured content and the text writers: formulas split into true sub- and superscripts
// and written back as typed, the plain text line for line, the CSV's quoting and separators.
#include "report/Document.h"

#include <QImage>
#include <QTest>

using report::Run;
using report::Runs;
using report::Script;

Q_DECLARE_METATYPE(report::Runs)

namespace {

Run N(const char* s) {
    return {QString::fromUtf8(s), Script::Normal};
}
Run Sub(const char* s) {
    return {QString::fromUtf8(s), Script::Sub};
}
Run Sup(const char* s) {
    return {QString::fromUtf8(s), Script::Super};
}

QString Describe(const Runs& runs) {
    QStringList parts;
    for (const Run& r : runs)
        parts << (r.script == Script::Sub     ? QStringLiteral("_{%1}")
                  : r.script == Script::Super ? QStringLiteral("^{%1}")
                                              : QStringLiteral("[%1]"))
                     .arg(r.text);
    return parts.join(QString());
}

report::Table Table(QList<QStringList> cells, bool withHeader) {
    report::Table t;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        QList<Runs> row;
        for (const QString& c : cells[i])
            row << report::Formula(c);
        if (i == 0 && withHeader)
            t.header = row;
        else
            t.rows << row;
    }
    return t;
}

} // namespace

class TstReportDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formula_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Runs>("runs");
        QTest::newRow("a subscript") << "u_A = s/√n" << Runs{N("u"), Sub("A"), N(" = s/√n")};
        QTest::newRow("an index after a comma") << "u_A,i)⁴" << Runs{N("u"), Sub("A,i"), N(")⁴")};
        QTest::newRow("a comma that ends the subscript")
            << "c_g, x" << Runs{N("c"), Sub("g"), N(", x")};
        QTest::newRow("Greek before a word") << "ν_eff" << Runs{N("ν"), Sub("eff")};
        QTest::newRow("superscript") << "A=e^a" << Runs{N("A=e"), Sup("a")};
        QTest::newRow("after a bracket") << "(x)^2" << Runs{N("(x)"), Sup("2")};
        QTest::newRow("a constant keeps its underscore")
            << "4*_pi^2*L/T^2" << Runs{N("4*_pi"), Sup("2"), N("*L/T"), Sup("2")};
        QTest::newRow("a marker with nothing after") << "x_ y^" << Runs{N("x_ y^")};
        QTest::newRow("a Chinese letter is no index")
            << "u_B1（直接给出）" << Runs{N("u"), Sub("B1"), N("（直接给出）")};
        QTest::newRow("empty") << "" << Runs{};
    }
    void formula() {
        QFETCH(QString, text);
        QFETCH(Runs, runs);
        const Runs got = report::Formula(text);
        QCOMPARE(Describe(got), Describe(runs));
        QCOMPARE(report::Plain(got), text);
    }

    // Rich-only tables stay out; a table's cells are joined by its own separator, its header
    // only where the text has one.
    void plainText() {
        report::Document doc;
        doc.lineEnd = QStringLiteral("\n");
        doc.Add({report::Heading{report::Formula(QStringLiteral("Title")), 1}});
        report::Table readings = Table(
            {{QStringLiteral("i"), QStringLiteral("x_i")}, {QStringLiteral("1"), "2.5"}}, true);
        readings.caption = report::Formula(QStringLiteral("Readings"));
        doc.Add({readings});
        report::Table rows = Table({{"Item", "Value"}, {"s_b", "0.1"}}, true);
        rows.textSeparator = QStringLiteral("=");
        rows.headerInText = false;
        doc.Add({rows});
        doc.Add({Table({{"only", "rich"}}, false), false});
        doc.Add({report::Paragraph{report::Formula(QStringLiteral("  u_c = 1"))}});
        doc.Add({report::ResultLine{report::Formula(QStringLiteral("Result g = (9.8 ± 0.1)"))}});
        QCOMPARE(report::ToText(doc), QStringLiteral("Title\nReadings\ni\tx_i\n1\t2.5\ns_b=0.1\n"
                                                     "  u_c = 1\nResult g = (9.8 ± 0.1)\n"));
        QCOMPARE(doc.Tables().size(), 3);
    }

    // Excel's separator follows the decimal one; a field holding it or a quote is quoted.
    void csv_data() {
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("decimal point")
            << QChar('.')
            << QByteArray("\xEF\xBB\xBF"
                          "a,\"b,c\"\r\nx_i,\"say \"\"2\"\"\"\r\n\r\nT\r\n1.5,2\r\n");
        QTest::newRow("decimal comma")
            << QChar(',')
            << QByteArray("\xEF\xBB\xBF"
                          "a;b,c\r\nx_i;\"say \"\"2\"\"\"\r\n\r\nT\r\n1.5;2\r\n");
    }
    void csv() {
        QFETCH(QChar, decimal);
        QFETCH(QByteArray, expected);
        report::Document doc;
        doc.decimalSeparator = decimal;
        doc.Add({report::Paragraph{report::Formula(QStringLiteral("not a table"))}});
        doc.Add({Table({{"a", "b,c"}, {"x_i", "say \"2\""}}, true)});
        report::Table second = Table({{"1.5", "2"}}, false);
        second.caption = report::Formula(QStringLiteral("T"));
        doc.Add({second, false});
        QCOMPARE(report::ToCsv(doc), expected);
    }

    // The engine follows the content: pdfLaTeX where its fonts set every character, ctex under
    // XeTeX for Chinese, fontspec for any other script.
    void latexEngine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("package");
        QTest::newRow("English with the reports' symbols")
            << QStringLiteral("u_c = √(Σ c_i²·u²) ± 0.1 ν_eff ≥ 3 x̄ … δ") << "fontenc";
        QTest::newRow("accented Latin") << QStringLiteral("Müller, café") << "fontenc";
        QTest::newRow("Chinese") << QStringLiteral("测量结果（直接给出）") << "ctex";
        QTest::newRow("Cyrillic") << QStringLiteral("Дж") << "fontspec}";
    }
    void latexEngine() {
        QFETCH(QString, text);
        QFETCH(QString, package);
        report::Document doc;
        doc.Add({report::Paragraph{report::Formula(text)}});
        const QString tex = QString::fromUtf8(report::Write(doc, report::Format::Tex));
        const QString preamble = tex.section(QStringLiteral("\\begin{document}"), 0, 0);
        QVERIFY2(preamble.contains(package), qPrintable(preamble));
        QCOMPARE(preamble.contains(QLatin1String("\\RequireXeTeX")), package != "fontenc");
    }

    // A figure is a PDF file beside the .tex, named after it with only what \includegraphics
    // reads safely; Write alone gives the same .tex.
    void latexFigures() {
        report::Document doc;
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::blue);
        doc.Add({report::Figure{image, report::Formula(QStringLiteral("one"))}});
        doc.Add({report::Figure{image, {}}});
        const report::Files files = report::WriteFiles(doc, report::Format::Tex,
                                                       QStringLiteral("g report_1 {x}"));
        QCOMPARE(files.beside.size(), 2);
        QCOMPARE(files.beside.at(0).name, QStringLiteral("g-report-1--x--figure1.pdf"));
        QCOMPARE(files.beside.at(1).name, QStringLiteral("g-report-1--x--figure2.pdf"));
        for (const report::SideFile& f : files.beside) {
            QVERIFY(f.bytes.startsWith("%PDF-"));
            QVERIFY(files.main.contains("{" + f.name.toUtf8() + "}"));
        }
        QCOMPARE(report::WriteFiles(doc, report::Format::Html, QStringLiteral("g")).beside.size(),
                 0);
        QVERIFY(report::Write(doc, report::Format::Tex).contains("{report-figure1.pdf}"));
    }

    // quirza-calc's --format and the export dialog's entries come from one table.
    void formats() {
        for (const report::FormatRow& row : report::Formats()) {
            QCOMPARE(report::FormatNamed(QLatin1String(row.id)), &row);
            QCOMPARE(report::RowOf(row.format).id, row.id);
        }
        QCOMPARE(report::FormatNamed(QStringLiteral("doc")), nullptr);
    }
};

QTEST_GUILESS_MAIN(TstReportDocument)
#include "tst_report_document.moc"
