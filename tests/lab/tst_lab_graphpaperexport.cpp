// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/GraphPaperView.h"
#include "platform/Exception.h"
#include "tests/support/UiFixture.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr double kPtPerMm = 72 / 25.4;

lab::GraphPaperPlot Spring() {
    lab::GraphPaperPlot plot;
    plot.title = QStringLiteral("弹簧 Spring");
    plot.xName = QStringLiteral("m / kg");
    plot.yName = QStringLiteral("F / N");
    const double x[] = {1, 2, 3, 4, 5}, y[] = {2.1, 4.0, 6.2, 7.9, 10.1};
    for (int i = 0; i < 5; ++i)
        plot.input.points.push_back({x[i], y[i], 0.05, 0.2});
    plot.input.lines.push_back({0.05, 1.99, QStringLiteral("best"), true});
    plot.input.lines.push_back({-0.3, 2.1, QStringLiteral("steep"), false});
    return plot;
}

} // namespace

class TestGraphPaperExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }
    void init() { fx_.Reset(); }
    void pdfIsA4AtTrueScale();
    void svgInMillimetres();
    void pngPixelsAtTheirMillimetres();
    void unknownFormat();
    void windowSavesWhatItShows();

private:
    UiFixture fx_;
    QTemporaryDir dir_;
};

void TestGraphPaperExport::pdfIsA4AtTrueScale() {
    const QString path = dir_.filePath(QStringLiteral("spring.pdf"));
    const lab::GraphPaperPlot plot = Spring();
    SaveGraphPaper(plot, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // One page, A4 in points.
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const QRegularExpressionMatch page = box.match(QString::fromLatin1(bytes));
    // A4 in whole points, as PDF readers name it: 595 × 842.
    QVERIFY(page.hasMatch());
    QVERIFY2(std::abs(page.captured(1).toDouble() - 210 * kPtPerMm) < 0.5 &&
                 std::abs(page.captured(2).toDouble() - 297 * kPtPerMm) < 0.5,
             qPrintable(page.captured(0)));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the labels' places are not read back");
    QProcess info;
    info.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), {path});
    QVERIFY(info.waitForFinished(60000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Pages: +1\n"))) &&
                 infoText.contains(QStringLiteral("(A4)")),
             qPrintable(infoText));
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // The x labels: each centred under its centimetre line, so a label c cm along stands
    // 10c mm of paper from the first.
    const lab::GraphPaper g = lab::MakeGraphPaper(plot.input);
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    const QPointF corner = GraphGridCorner(g);
    const double gridBottomPt = corner.y() * kPtPerMm;
    int found = 0;
    for (int c = 0; c <= g.x.lengthCm; c += g.x.labelEveryCm) {
        const QString label = g.x.Label(c);
        bool seen = false;
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            const double yMin = w.captured(2).toDouble();
            if (w.captured(5) != label || yMin < gridBottomPt || yMin > gridBottomPt + 8 * kPtPerMm)
                continue;
            const double centreMm =
                (w.captured(1).toDouble() + w.captured(3).toDouble()) / 2 / kPtPerMm;
            QVERIFY2(std::abs(centreMm - (corner.x() + 10 * c)) < 0.5,
                     qPrintable(QStringLiteral("label %1 at %2 mm").arg(label).arg(centreMm)));
            seen = true;
        }
        QVERIFY2(seen, qPrintable(label));
        ++found;
    }
    QVERIFY(found >= 4);
    // The read-off points' coordinates are written on the page.
    for (const lab::ReadOff& r : g.readOffs)
        QVERIFY2(html.contains(QStringLiteral("(%1,").arg(r.p1.xText)), qPrintable(r.p1.xText));
}

void TestGraphPaperExport::svgInMillimetres() {
    const QString path = dir_.filePath(QStringLiteral("spring.svg"));
    SaveGraphPaper(Spring(), path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(f.readAll());
    QVERIFY2(svg.contains(QStringLiteral("width=\"210mm\"")) &&
                 svg.contains(QStringLiteral("height=\"297mm\"")),
             qPrintable(svg.left(600)));
    QVERIFY(svg.contains(QStringLiteral("viewBox=\"0 0 2100 2970\"")));
    QVERIFY(svg.contains(QStringLiteral("F / N")));
}

// The axes' corner and a reading drawn where their millimetres put them.
void TestGraphPaperExport::pngPixelsAtTheirMillimetres() {
    const QString path = dir_.filePath(QStringLiteral("spring.png"));
    const lab::GraphPaperPlot plot = Spring();
    SaveGraphPaper(plot, path, 254); // 10 pixels a millimetre
    QImage image(path);
    QCOMPARE(image.size(), QSize(2100, 2970));
    const lab::GraphPaper g = lab::MakeGraphPaper(plot.input);
    const QPointF corner = GraphGridCorner(g);
    auto pixel = [&](double xMm, double yMm) {
        return QColor(image.pixel(static_cast<int>(std::lround((corner.x() + xMm) * 10)),
                                  static_cast<int>(std::lround((corner.y() - yMm) * 10))));
    };
    auto dark = [](QColor c) { return c.lightness() < 80; };
    QVERIFY(dark(pixel(0, 0)));
    QVERIFY(dark(pixel(g.x.LengthMm() / 2, 0)));
    QVERIFY(dark(pixel(0, g.y.LengthMm() / 2)));
    // Half a millimetre inside the frame, off every grid line, the paper is white.
    QVERIFY(!dark(pixel(g.x.LengthMm() - 0.5, g.y.LengthMm() - 0.5)));
    const lab::GraphPoint& p = plot.input.points[2];
    QVERIFY(dark(pixel(g.x.Mm(p.x), g.y.Mm(p.y))));
    QVERIFY(!dark(pixel(g.x.Mm(p.x) + 3, g.y.Mm(p.y) + 0.5)));
}

void TestGraphPaperExport::unknownFormat() {
    const QString path = dir_.filePath(QStringLiteral("spring.bmp"));
    try {
        SaveGraphPaper(Spring(), path);
        QFAIL("saved an unknown format");
    } catch (const Exception& e) {
        QCOMPARE(e.Message(), QStringLiteral("Cannot create file %1").arg(path));
    }
    QVERIFY(!QFile::exists(path));
}

// The window's Save writes the plot it shows, in the format of the name chosen.
void TestGraphPaperExport::windowSavesWhatItShows() {
    TFrmGraphPaper frm;
    frm.SetPlot(Spring());
    QVERIFY(frm.Chart->HasPlot());
    QCOMPARE(frm.Chart->Paper().y.lengthCm, lab::MakeGraphPaper(Spring().input).y.lengthCm);
    const QString path = dir_.filePath(QStringLiteral("window.svg"));
    FileDialog::SetResponderForTesting([&](const FileDialog&) { return std::optional(path); });
    frm.BtnSave->click();
    FileDialog::SetResponderForTesting({});
    QVERIFY2(fx_.Messages().isEmpty(), qPrintable(fx_.LastMessageText()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("F / N"));
}

QTEST_MAIN(TestGraphPaperExport)
#include "tst_lab_graphpaperexport.moc"
