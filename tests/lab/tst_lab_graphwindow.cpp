// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The graph window: the axes from the expressions on the paper, the method it says, the worst
// lines through the error boxes, a fit that does not converge said with no curve drawn, a
// prediction, and the fit handed to the sheet with its covariance.
#include "lab/CurveFitReport.h"
#include "lab/GraphPaperView.h"
#include "lab/UFrmGraph.h"
#include "platform/NumText.h"
#include "platform/PaintedChart.h"
#include "platform/Printing.h"
#include "tests/support/UiFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Numbers as the user's locale writes them.
QString L(const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char('.'), DecimalSeparator());
}

// A pendulum: lengths L with their Δ, periods T with u(T).
lab::GraphInput Pendulum() {
    lab::GraphInput in;
    in.columns = {{QStringLiteral("L"),
                   QStringLiteral("m"),
                   {0.40, 0.50, 0.60, 0.70, 0.80, 0.90, 1.00},
                   {},
                   0.002 * std::sqrt(3.0)},
                  {QStringLiteral("T"),
                   QStringLiteral("s"),
                   {1.270, 1.418, 1.555, 1.678, 1.796, 1.902, 2.008},
                   {0.004},
                   0}};
    in.x = QStringLiteral("L");
    in.y = QStringLiteral("T^2");
    in.title = QStringLiteral("T^2 against L");
    in.chinese = false;
    return in;
}

} // namespace

class TstLabGraphWindow : public QObject {
    Q_OBJECT

    UiFixture fx;
    std::unique_ptr<TFrmGraph> frm;

private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }
    void init() {
        fx.Reset();
        frm = std::make_unique<TFrmGraph>();
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    }
    void cleanup() { frm.reset(); }

    // The points are the expressions' values row by row, with u(T²) = 2T·u(T); the unit of y
    // follows from T's; unweighted, the fit is ordinary and its line is the best one.
    void axesFromExpressions() {
        const lab::GraphInput in = Pendulum();
        frm->SetInput(in);
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QVERIFY(frm->Chart->HasPlot());
        const auto& points = frm->Chart->Plot().input.points;
        QCOMPARE(points.size(), std::size_t(7));
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double T = in.columns[1].values[i];
            QCOMPARE(points[i].x, in.columns[0].values[i]);
            QVERIFY(std::fabs(points[i].y - T * T) <= 1e-15 * T * T);
            QVERIFY(std::fabs(points[i].uy - 2 * T * 0.004) <= 1e-9 * T);
            QVERIFY(std::fabs(points[i].ux - 0.002) <= 1e-12);
        }
        QCOMPARE(frm->EditYUnit->text(), QStringLiteral("s^2"));
        QCOMPARE(frm->Chart->Plot().yName, QStringLiteral("T^2 / s^2"));
        QVERIFY(frm->LblMethod->text().contains(QStringLiteral("ordinary least squares")));
        QCOMPARE(frm->Chart->Plot().input.lines.size(), std::size_t(3));
        QVERIFY(frm->ChartResiduals->HasData());
        QVERIFY(frm->MemoResult->toPlainText().contains(QStringLiteral("b = ")));
    }

    // Weighted with errors in both: York's line, and the worst lines through every box.
    void worstLinesThroughBoxes() {
        lab::GraphInput in = Pendulum();
        in.weighted = true;
        frm->SetInput(in);
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QVERIFY(frm->Shown() && frm->Shown()->method == lab::GraphMethod::York);
        QVERIFY(frm->LblMethod->text().contains(QStringLiteral("York")));
        const auto& plot = frm->Chart->Plot();
        QCOMPARE(plot.input.lines.size(), std::size_t(3));
        for (std::size_t k = 1; k < 3; ++k) {
            const lab::GraphLine& line = plot.input.lines[k];
            QVERIFY(!line.best && line.b > 0);
            for (const lab::GraphPoint& p : plot.input.points) {
                QVERIFY(line.a + line.b * (p.x - p.ux) <= p.y + p.uy + 1e-12);
                QVERIFY(line.a + line.b * (p.x + p.ux) >= p.y - p.uy - 1e-12);
            }
        }
        for (const lab::ReadOff& r : frm->Chart->Paper().readOffs)
            QVERIFY(r.found);
    }

    // A fit that does not converge: said, the points drawn without a curve or a line, nothing
    // to hand over or predict.
    void notConvergedIsSaid() {
        frm->SetToSheet([](const lab::SheetFit&) {});
        frm->SetInput(Pendulum());
        QVERIFY(frm->BtnToSheet->isEnabled());
        frm->CmbModel->setCurrentIndex(frm->CmbModel->findData(QStringLiteral("formula")));
        frm->EditFormula->setText(QStringLiteral("a*b*x"));
        frm->EditStart->setText(L("a=1.5; b=2"));
        frm->BtnPlot->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QVERIFY(!frm->Shown());
        QVERIFY(
            frm->MemoResult->toPlainText().startsWith(QStringLiteral("The fit did not converge")));
        QVERIFY(frm->Chart->HasPlot());
        QVERIFY(frm->Chart->Plot().input.lines.empty());
        QVERIFY(frm->Chart->Plot().input.curves.empty());
        QCOMPARE(frm->Chart->Plot().input.points.size(), std::size_t(7));
        QVERIFY(!frm->BtnToSheet->isEnabled());
        QVERIFY(!frm->BtnPredict->isEnabled());
        QVERIFY(!frm->ChartResiduals->HasData());
    }

    // Starting values that cannot be read are said, and nothing of the last fit stays.
    void badStartIsSaid() {
        frm->SetInput(Pendulum());
        QVERIFY(frm->Shown());
        frm->CmbModel->setCurrentIndex(frm->CmbModel->findData(QStringLiteral("formula")));
        frm->EditFormula->setText(QStringLiteral("a*x^n"));
        frm->EditStart->setText(QStringLiteral("a 4; n=1"));
        frm->BtnPlot->click();
        QCOMPARE(fx.Messages().size(), 1);
        QVERIFY2(fx.LastMessageText().contains(QStringLiteral("name=value")),
                 qPrintable(fx.LastMessageText()));
        QVERIFY(!frm->Shown());
        // Written properly, the power law fits.
        frm->EditStart->setText(QStringLiteral("a=4; n=1"));
        frm->BtnPlot->click();
        QVERIFY(frm->Shown() && frm->Shown()->Converged());
        QCOMPARE(frm->Chart->Plot().input.curves.size(), std::size_t(3)); // the curve, its band
    }

    // y at a chosen x, and x at a chosen y for a line, each with u from the full covariance.
    void prediction() {
        frm->SetInput(Pendulum());
        QVERIFY(frm->Shown());
        frm->EditAt->setText(L("0.75"));
        frm->BtnPredict->click();
        QCOMPARE(frm->LblPrediction->text(),
                 lab::PredictionText(frm->Shown()->At(0.75), false, false, DecimalSeparator())
                     .trimmed());
        frm->CmbAt->setCurrentIndex(1);
        frm->EditAt->setText(L("3"));
        frm->BtnPredict->click();
        const lab::Prediction back = frm->Shown()->XAt(3);
        QVERIFY(back.x > 0.7 && back.x < 0.8 && back.u > 0);
        QCOMPARE(frm->LblPrediction->text(),
                 lab::PredictionText(back, true, false, DecimalSeparator()).trimmed());
        QVERIFY(fx.Messages().isEmpty());
    }

    // To sheet hands over the fit's parameters with their covariance and ν.
    void handOverToSheet() {
        std::optional<lab::SheetFit> got;
        frm->SetToSheet([&](const lab::SheetFit& f) { got = f; });
        frm->SetInput(Pendulum());
        QVERIFY(frm->Shown());
        frm->BtnToSheet->click();
        QVERIFY(got && got->HandedOver());
        const lab::FittedParams p = frm->Shown()->params;
        QCOMPARE(got->given.names, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(got->given.values, p.values);
        QCOMPARE(got->given.cov, p.cov);
        QVERIFY(p.cov[1] != 0); // a and b correlated
        QCOMPARE(got->given.dof, 5);
        QCOMPARE(got->units, (QStringList{QStringLiteral("s^2"), QStringLiteral("s^2/m")}));
        // Another model chosen, the fit shown is no longer the one to hand over.
        QTest::keyClicks(frm->EditY, QStringLiteral("*2"));
        QVERIFY(!frm->BtnToSheet->isEnabled() && !frm->Shown());
        frm->BtnPlot->click();
        QVERIFY(frm->BtnToSheet->isEnabled());
        QVERIFY(std::fabs(frm->Shown()->params.values[1] - 2 * p.values[1]) <= 1e-9 * p.values[1]);
    }

    // Printed, the page is A4 with the grid at true scale: each x label of the paper stands
    // 10 mm from the next one's centimetre, read back from the printed PDF.
    void printsAtTrueScale() {
        frm->SetInput(Pendulum());
        QPrinter& printer = CurrentPrinter();
        const QString path = fx.TempPath(QStringLiteral("graph.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        const QPageLayout before = printer.pageLayout();
        frm->BtnPrint->click();
        printer.setOutputFileName(QString());
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QVERIFY(printer.pageLayout().isEquivalentTo(before)); // the log's page as it was
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        constexpr double kPtPerMm = 72 / 25.4;
        const QRegularExpressionMatch page =
            QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                .match(QString::fromLatin1(bytes));
        QVERIFY(page.hasMatch());
        QVERIFY(std::abs(page.captured(1).toDouble() - 210 * kPtPerMm) < 0.5);
        QVERIFY(std::abs(page.captured(2).toDouble() - 297 * kPtPerMm) < 0.5);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed: the labels' places are not read");
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        const lab::GraphPaper& g = frm->Chart->Paper();
        const QPointF corner = GraphGridCorner(g);
        const QRegularExpression word(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                           "yMax=\"([0-9.]+)\">([^<]*)</word>"));
        int seen = 0;
        for (int c = 0; c <= g.x.lengthCm; c += g.x.labelEveryCm)
            for (auto it = word.globalMatch(html); it.hasNext();) {
                const QRegularExpressionMatch w = it.next();
                const double yMin = w.captured(2).toDouble() / kPtPerMm;
                if (w.captured(5) != g.x.Label(c) || yMin < corner.y() || yMin > corner.y() + 8)
                    continue;
                const double centre =
                    (w.captured(1).toDouble() + w.captured(3).toDouble()) / 2 / kPtPerMm;
                QVERIFY2(std::abs(centre - (corner.x() + 10 * c)) < 0.5,
                         qPrintable(QStringLiteral("%1 at %2 mm").arg(g.x.Label(c)).arg(centre)));
                ++seen;
            }
        QVERIFY(seen >= 4);
    }
};

QTEST_MAIN(TstLabGraphWindow)
#include "tst_lab_graphwindow.moc"
