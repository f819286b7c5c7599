// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The LaTeX reports compiled by the engines a course uses, without shell escape, and read back by
// pdftotext: the result line as the text report has it, a line fit's figure on the page, a unit
// made of TeX's markup set as the characters typed.
#include "lab/Derivation.h"
#include "lab/LabSheet.h"
#include "lab/LineFitReport.h"
#include "lab/UncertaintyReport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(report::Document)

namespace {

const QString kHostile = QStringLiteral("[2]\\input{/etc/passwd}$%#_{}~^\\");

lab::Evaluation Evaluated(const QString& unit) {
    QJsonObject l{{"name", "L"},
                  {"unit", "m"},
                  {"readings", QJsonArray{0.9982, 0.9985, 0.9980, 0.9984, 0.9983, 0.9986}},
                  {"delta", 0.0005},
                  {"distribution", "uniform"}};
    QJsonObject t{{"name", "T"}, {"unit", "s"}, {"value", 2.006}, {"u", 0.002}};
    QJsonObject sheet{{"quantities", QJsonArray{l, t}},
                      {"formula", "4*_pi^2*L/T^2"},
                      {"name", "g"},
                      {"unit", unit},
                      {"coverage", QJsonObject{{"k", 2}}}};
    return *lab::Evaluate(lab::ParseSheet(QJsonDocument(sheet).toJson()));
}

report::Document Uncertainty(bool chinese, const QString& unit) {
    return lab::UncertaintyDocument(Evaluated(unit), chinese, QLatin1Char('.'));
}

// The worked derivation: partial derivatives, roots and Greek letters in every line.
report::Document Derivation(lab::ReportLanguage language) {
    return lab::DerivationDocument(Evaluated(QStringLiteral("m/s^2")), language, QLatin1Char('.'));
}

// A line fit with the chart the window puts in: a frame, a line and a label, as pixels or, as a
// window's painting is recorded, as paths and text.
report::Document LineFit(bool chinese, bool vector) {
    lab::FitData data;
    data.x = {1, 2, 3, 4, 5, 6};
    data.y = {2.1, 3.9, 6.2, 7.8, 10.1, 11.8};
    const lab::FitResult fit = lab::Fit(data, {});
    report::Document doc =
        lab::FitDocument(fit, &data, {QStringLiteral("cm"), QStringLiteral("N")}, chinese,
                         QLatin1Char('.'));
    report::Figure figure{QImage(640, 400, QImage::Format_RGB32),
                          report::Formula(QStringLiteral("y = a + b x"))};
    figure.image.fill(Qt::white);
    const auto draw = [](QPainter& painter) {
        painter.drawRect(40, 20, 580, 340);
        painter.drawLine(40, 360, 620, 20);
        painter.drawText(QPointF(60, 50), QStringLiteral("Plotted slope"));
    };
    QPainter painter;
    if (vector) {
        painter.begin(&figure.picture);
        draw(painter);
        painter.end();
        figure.picture.setBoundingRect(QRect(0, 0, 640, 400));
    } else {
        painter.begin(&figure.image);
        draw(painter);
        painter.end();
    }
    doc.Add({figure});
    return doc;
}

QString Flat(const QString& text, bool superiorsAsDigits) {
    QString out = text.simplified();
    if (superiorsAsDigits)
        out.replace(QChar(0xB9), QLatin1Char('1'))
            .replace(QChar(0xB2), QLatin1Char('2'))
            .replace(QChar(0xB3), QLatin1Char('3'));
    return out;
}

} // namespace

class TstReportLatex : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // The PDF's text, or a failure with the engine's log.
    static QString Compile(const QString& engine, const QString& folder,
                           const report::Document& doc) {
        const report::Files files =
            report::WriteFiles(doc, report::Format::Tex, QStringLiteral("report"));
        for (const report::SideFile& side : files.beside) {
            QFile f(QDir(folder).filePath(side.name));
            if (!f.open(QIODevice::WriteOnly) || f.write(side.bytes) != side.bytes.size())
                return {};
        }
        QFile tex(QDir(folder).filePath(QStringLiteral("report.tex")));
        if (!tex.open(QIODevice::WriteOnly) || tex.write(files.main) != files.main.size())
            return {};
        tex.close();
        QProcess run;
        run.setWorkingDirectory(folder);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(engine, {QStringLiteral("-no-shell-escape"),
                           QStringLiteral("-interaction=nonstopmode"),
                           QStringLiteral("-halt-on-error"), QStringLiteral("report.tex")});
        if (!run.waitForFinished(-1) || run.exitCode() != 0) {
            qWarning().noquote() << run.readAll().right(3000);
            return {};
        }
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                    QDir(folder).filePath(QStringLiteral("report.pdf")), QStringLiteral("-")});
        if (!text.waitForFinished(-1) || text.exitCode() != 0)
            return {};
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    // The images on the compiled pages, as pdfimages lists them.
    static int Images(const QString& folder) {
        QProcess list;
        list.start(QStringLiteral("pdfimages"),
                   {QStringLiteral("-list"), QDir(folder).filePath(QStringLiteral("report.pdf"))});
        if (!list.waitForFinished(-1) || list.exitCode() != 0)
            return -1;
        // Two lines of heading, then one an image.
        return int(QString::fromUtf8(list.readAllStandardOutput()).trimmed().split('\n').size()) - 2;
    }

    static QList<report::Runs> ResultLines(const report::Document& doc) {
        QList<report::Runs> out;
        for (const report::Block& b : doc.blocks)
            if (const auto* r = std::get_if<report::ResultLine>(&b.content))
                out << r->text;
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void compiles_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<report::Document>("doc");
        QTest::addColumn<int>("figures");
        // Images on the page: a figure of pixels is one, one of paths none.
        QTest::addColumn<int>("images");
        QTest::newRow("English uncertainty by pdflatex")
            << QStringLiteral(QUIRZA_PDFLATEX) << Uncertainty(false, QStringLiteral("m/s^2"))
            << 0 << 0;
        QTest::newRow("English uncertainty by xelatex")
            << QStringLiteral(QUIRZA_XELATEX) << Uncertainty(false, QStringLiteral("m/s^2")) << 0
            << 0;
        QTest::newRow("Chinese uncertainty by xelatex")
            << QStringLiteral(QUIRZA_XELATEX) << Uncertainty(true, QStringLiteral("m/s^2")) << 0
            << 0;
        QTest::newRow("English derivation by pdflatex")
            << QStringLiteral(QUIRZA_PDFLATEX) << Derivation(lab::ReportLanguage::English) << 0
            << 0;
        QTest::newRow("derivation in both languages by xelatex")
            << QStringLiteral(QUIRZA_XELATEX) << Derivation(lab::ReportLanguage::Both) << 0 << 0;
        QTest::newRow("English line fit with its chart by pdflatex")
            << QStringLiteral(QUIRZA_PDFLATEX) << LineFit(false, false) << 1 << 1;
        QTest::newRow("English line fit with its chart as paths by pdflatex")
            << QStringLiteral(QUIRZA_PDFLATEX) << LineFit(false, true) << 1 << 0;
        QTest::newRow("Chinese line fit with its chart by xelatex")
            << QStringLiteral(QUIRZA_XELATEX) << LineFit(true, true) << 1 << 0;
    }
    // The result lines read back as the text report writes them (its markers of sub- and
    // superscripts set as such); a figure is its own PDF, placed on the page.
    void compiles() {
        QFETCH(QString, engine);
        QFETCH(report::Document, doc);
        QFETCH(int, figures);
        QFETCH(int, images);
        const QString folder = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        const QString text = Compile(engine, folder, doc);
        QVERIFY2(!text.isEmpty(), "the report did not compile");
        const QList<report::Runs> lines = ResultLines(doc);
        QVERIFY(!lines.isEmpty());
        const QStringList plain = report::ToText(doc).split(doc.lineEnd);
        for (const report::Runs& line : lines) {
            QVERIFY(plain.contains(report::Plain(line)));
            const bool pdftex = engine.endsWith(QLatin1String("pdflatex"));
            QVERIFY2(Flat(text, pdftex).contains(Flat(report::Shown(line), pdftex)),
                     qPrintable(report::Shown(line) + QStringLiteral("\nnot in\n") + text));
        }
        const report::Files files =
            report::WriteFiles(doc, report::Format::Tex, QStringLiteral("report"));
        QCOMPARE(files.beside.size(), figures);
        QCOMPARE(Images(folder), images);
        // A chart of paths keeps its words as text.
        QCOMPARE(text.contains(QLatin1String("Plotted slope")), figures > images);
        for (const report::SideFile& side : files.beside) {
            QVERIFY(side.bytes.startsWith("%PDF-"));
            QVERIFY(files.main.contains("\\includegraphics"));
            QVERIFY(files.main.contains(side.name.toUtf8()));
        }
    }

    // Every symbol the writer sets by a command compiles under pdflatex, with no Unicode engine
    // asked for; the operators and letters read back as themselves.
    void symbolsByPdflatex() {
        const QString symbols = QStringLiteral(
            "± × ÷ · − √ ∂ ∞ ≤ ≥ ≈ ≠ → ′ ∑ ∫ ∝ ≡ ⋅ ∆ Δ Σ Ω Φ Γ Θ Λ Π Ψ α β γ δ ε ζ η θ κ λ μ µ ν "
            "ξ π ρ σ τ φ χ ψ ω ° ¹ ² ³ ½ ⁰ ⁴ ⁵ ⁶ ⁷ ⁸ ⁹ ⁻ ᵀ – — “ ” ‘ ’ … ȳ x̄ ‰ ℃ Müller");
        report::Document doc;
        doc.Add({report::Paragraph{{{symbols}}}});
        // A cell opening with a bracket after a row's end, and a line break inside a cell.
        report::Table table;
        table.rows = {{{{QStringLiteral("a")}}, {{QStringLiteral("b\nc")}}},
                      {{{QStringLiteral("[1] x")}}, {{QStringLiteral("[")}}}};
        doc.Add({table});
        const QString folder = dir_.filePath(QStringLiteral("symbols"));
        QVERIFY(QDir().mkpath(folder));
        const QString text = Compile(QStringLiteral(QUIRZA_PDFLATEX), folder, doc);
        QVERIFY2(!text.isEmpty(), "the symbols did not compile");
        for (const QString& word : QStringLiteral("√ ∂ ≤ ± ν Σ ∞ Müller [1]").split(' '))
            QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" not in ") + text));
    }

    void hostileUnit_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("pdflatex") << QStringLiteral(QUIRZA_PDFLATEX) << false;
        QTest::newRow("xelatex, Chinese") << QStringLiteral(QUIRZA_XELATEX) << true;
    }
    // Every character of TeX's markup in a unit: the file compiles, the unit shows as typed,
    // and nothing of the file it names comes in.
    void hostileUnit() {
        QFETCH(QString, engine);
        QFETCH(bool, chinese);
        const QString folder =
            dir_.filePath(QStringLiteral("hostile-") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        const report::Document doc = Uncertainty(chinese, kHostile);
        const QString text = Compile(engine, folder, doc);
        QVERIFY2(!text.isEmpty(), "the report did not compile");
        QVERIFY2(text.contains(kHostile), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("root:")));
    }
};

QTEST_MAIN(TstReportLatex)
#include "tst_report_latex.moc"
