// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/GraphPaperView.h"
#include "lab/Rounding.h"
#include "lab/UFrmExperiment.h"
#include "lab/UFrmGraph.h"
#include "lab/UFrmLineFit.h"
#include "lab/UFrmUncertainty.h"
#include "platform/FileDialog.h"
#include "platform/Memo.h"
#include "platform/NumText.h"
#include "platform/PaintedChart.h"
#include "tests/support/ChartTexts.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <limits>
#include <map>
#include <memory>

namespace {

// The series a chart draws as marks, and those it draws as lines.
std::vector<XYSeries> MarkSeries(const PlotChart* chart) {
    std::vector<XYSeries> out;
    for (const XYSeries& s : chart->Chart().series)
        if (s.markSize > 0)
            out.push_back(s);
    return out;
}

std::vector<XYSeries> LineSeries(const PlotChart* chart) {
    std::vector<XYSeries> out;
    for (const XYSeries& s : chart->Chart().series)
        if (s.pen.style() != Qt::NoPen)
            out.push_back(s);
    return out;
}

// Numbers as the user's locale writes them.
QString L(const char* text) {
    // Replaces each point in the text, so "1 2.1 0.1" becomes "1 2,1 0,1" under a comma locale.
    // Use it just for text whose points are all decimal separators.
    return QString::fromUtf8(text).replace(QLatin1Char('.'), DecimalSeparator());
}

} // namespace

class TstLabFitWindow : public QObject {
    Q_OBJECT

    UiFixture fx;
    std::unique_ptr<TFrmLineFit> frm;
    // The form is given a bare pointer to this log, so the log has to outlive the form; cleanup()
    // frees them in that order.
    std::unique_ptr<Memo> log;
    // Read through the callback given to SetLog(), so a test can switch the language after the
    // form is built.
    bool chinese = true;

private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }

    void init() {
        fx.Reset();
        // Replaces a responder left by an earlier test; those capture local variables by
        // reference, which are gone by now.
        FileDialog::SetResponderForTesting({});
        frm = std::make_unique<TFrmLineFit>();
        log = std::make_unique<Memo>(QStringLiteral("Memo"), nullptr);
        log->SetLines({QStringLiteral("就绪")});
        chinese = true;
        frm->SetLog(log.get(), [this] { return chinese; });
        frm->show();
        // Waits until the window is really on screen, so that the tests act on a form that has
        // been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    }
    void cleanup() {
        frm.reset();
        log.reset();
    }

    // The sample: points, the line over their range, the residuals, axes that hug the data.
    void fitShowsPlotAndReport() {
        QVERIFY(!frm->BtnAddToLog->isEnabled());
        frm->BtnFit->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        const auto points = MarkSeries(frm->ChartFit);
        QCOMPARE(points.size(), std::size_t(1));
        QCOMPARE(points.front().points.size(), std::size_t(8));
        const auto lines = LineSeries(frm->ChartFit);
        QCOMPARE(lines.size(), std::size_t(1)); // no error bars without u(y)
        QCOMPARE(lines.front().points.front().x(), 0.5);
        QCOMPARE(lines.front().points.back().x(), 4.0);
        const ChartPicture& picture = frm->ChartFit->Picture();
        QCOMPARE(picture.x.title.text, QStringLiteral("x(N)"));
        QCOMPARE(picture.y.title.text, QStringLiteral("y(cm)"));
        // Hugging: a little past the readings, not out to zero.
        const AxisTicks& x = picture.xTicks;
        const AxisTicks& y = picture.yTicks;
        QVERIFY(x.min > 0.3 && x.min < 0.5 && x.max > 4 && x.max < 4.2);
        QVERIFY(y.min > 0.6 && y.max < 8.5);
        // The first reading's mark stands where its values put it on the drawn axes.
        const QPointF first = picture.series.back().points.front();
        QCOMPARE(first.x(),
                 picture.plot.left() + (0.5 - x.min) / (x.max - x.min) * picture.plot.width());
        QCOMPARE(first.y(),
                 picture.plot.bottom() - (1.02 - y.min) / (y.max - y.min) * picture.plot.height());
        QVERIFY(picture.plot.contains(first));
        QCOMPARE(MarkSeries(frm->ChartResiduals).front().points.size(), std::size_t(8));
        for (const PictureChart* chart : {static_cast<PictureChart*>(frm->ChartFit),
                                          static_cast<PictureChart*>(frm->ChartResiduals)}) {
            QVERIFY(!chart->Picture().x.labels.empty() && !chart->Picture().y.labels.empty());
            QVERIFY2(CrowdedChartTexts(chart).isEmpty(),
                     qPrintable(CrowdedChartTexts(chart).join(", ")));
        }
        const QString report = frm->MemoReport->toPlainText();
        QVERIFY2(report.contains(L("b = (1.9976 ± 0.0097) cm/N")), qPrintable(report));
        // Two digits more than the result line's 1.9976.
        QVERIFY(report.contains(QStringLiteral("斜率b=") + L("1.997619")));
        QVERIFY(frm->BtnAddToLog->isEnabled() && frm->BtnCopy->isEnabled());
    }

    void errorBarsAndWeights() {
        frm->MemoInput->SetLines({L("1 2.1 0.1"), L("2 3.9 0.2"), L("3 6.2 0.1"), L("4 7.8 0.3")});
        frm->ChkWeighted->setChecked(true);
        frm->BtnFit->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        // Four bars and the line.
        QCOMPARE(LineSeries(frm->ChartFit).size(), std::size_t(5));
        QVERIFY(frm->MemoReport->toPlainText().contains(QStringLiteral("χ²/ν=")));
        // The bars reach y ± u(y); the axis takes them in.
        QVERIFY(frm->ChartFit->Picture().yTicks.max >= 8.1);
    }

    // A header row pasted from a spreadsheet names the units, which the report then uses.
    void headerGivesUnits() {
        frm->MemoInput->SetLines(
            {QStringLiteral("F (N)\tx (mm)"), L("1\t2.1"), L("2\t3.9"), L("3\t6.2")});
        frm->BtnFit->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QCOMPARE(frm->EditXUnit->text(), QStringLiteral("N"));
        QCOMPARE(frm->EditYUnit->text(), QStringLiteral("mm"));
        QVERIFY(frm->Shown());
        QVERIFY(frm->MemoReport->toPlainText().contains(QStringLiteral("mm/N")));
    }

    // A bad line is named, and what an earlier fit showed is gone.
    void badLineLeavesNoResult() {
        frm->BtnFit->click();
        QVERIFY(frm->Shown());
        frm->MemoInput->SetLines({L("1 2"), QString(), QStringLiteral("3 x")});
        frm->BtnFit->click();
        QCOMPARE(fx.LastMessageText(),
                 QStringLiteral("第3行不是一对数值：'3 x' Line 3 is not a pair of numbers: '3 x'"));
        QVERIFY(!frm->Shown());
        QVERIFY(frm->MemoReport->toPlainText().isEmpty());
        QVERIFY(!frm->ChartFit->HasData() && frm->ChartFit->Picture().series.empty());
        QVERIFY(!frm->BtnAddToLog->isEnabled() && !frm->BtnCopy->isEnabled());
    }

    // Add to Log writes the report after what the log holds, in the language asked at the time.
    void addToLog() {
        frm->BtnFit->click();
        chinese = false;
        frm->BtnAddToLog->click();
        const QStringList lines = log->Lines();
        QCOMPARE(lines.first(), QStringLiteral("就绪"));
        QVERIFY(lines.contains(QStringLiteral("Line Fit")));
        QVERIFY(lines.contains(QStringLiteral("Slope b=") + L("1.997619")));
        QVERIFY(lines.contains(L("b = (1.9976 ± 0.0097) cm/N")));
        chinese = true;
        frm->BtnAddToLog->click();
        QVERIFY(log->Lines().contains(QStringLiteral("斜率b=") + L("1.997619")));
    }

    // Copy: results as label TAB value, then a header and one row of residuals per reading.
    void copy() {
        // The exponential model fits ln y against x, so the copied table holds both the readings
        // and the transformed pair that the line was fitted to.
        frm->RbExp->setChecked(true);
        frm->BtnFit->click();
        frm->BtnCopy->click();
        // Empty parts are dropped, so blank lines and the final newline do not disturb the row
        // count below.
        const QStringList lines =
            QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const qsizetype header =
            lines.indexOf(QStringLiteral("x\ty\tx\tln y\t拟合值ln y\t残差ln y"));
        // indexOf() gives -1 when the header is missing; above 0 also means that the results come
        // before it.
        QVERIFY(header > 0);
        QCOMPARE(lines.size() - header - 1, 8);
        QVERIFY(lines.contains(QStringLiteral("拟合的直线\tln y = ln A + B·x")));
        // Six columns: x and y as read, x and ln y as fitted, then the fitted ln y and its
        // residual. For the first reading, 0.5 and 1.02, the fourth is ln 1.02.
        const QStringList first = lines[header + 1].split(QLatin1Char('\t'));
        QCOMPARE(first.size(), 6);
        QCOMPARE(first[0], FloatToStr(0.5));
        QCOMPARE(first[3], FloatToStr(std::log(1.02)));
    }

    // The slope goes to the uncertainty window as a row: value b, u = s_b as Type A with the
    // fit's ν; a weighted fit's s_b (from the given u(y)) as a plain standard uncertainty.
    void handOverToUncertainty_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("differences");
        QTest::addColumn<bool>("weighted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("dof");
        QTest::newRow("least squares, n − 2") << "RbLine" << false << false << "b"
                                              << "cm/N"
                                              << "6";
        QTest::newRow("through the origin, n − 1") << "RbOrigin" << false << false << "b"
                                                   << "cm/N"
                                                   << "7";
        QTest::newRow("successive differences, k − 1") << "RbLine" << true << false << "b"
                                                       << "cm/N"
                                                       << "3";
        QTest::newRow("exponential, B") << "RbExp" << false << false << "B"
                                        << "1/N"
                                        << "6";
        QTest::newRow("weighted, ν infinite") << "RbLine" << false << true << "b"
                                              << "cm/N"
                                              << "";
    }
    void handOverToUncertainty() {
        QFETCH(QString, model);
        QFETCH(bool, differences);
        QFETCH(bool, weighted);
        QFETCH(QString, name);
        QFETCH(QString, unit);
        QFETCH(QString, dof);
        TFrmUncertainty unc(nullptr);
        QVERIFY(!frm->BtnToUncertainty->isEnabled());
        frm->OpenUncertainty = [&](const lab::Quantity& q) { unc.TakeQuantity(q); };
        if (weighted) {
            frm->MemoInput->SetLines(
                {L("1 2.1 0.1"), L("2 3.9 0.2"), L("3 6.2 0.1"), L("4 7.8 0.3")});
            frm->ChkWeighted->setChecked(true);
        }
        frm->findChild<QRadioButton*>(model)->setChecked(true);
        frm->RbDifferences->setChecked(differences);
        frm->BtnFit->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QVERIFY(frm->BtnToUncertainty->isEnabled());
        fx.AnswerQuestions(1); // add to the sheet that is open
        frm->BtnToUncertainty->click();
        frm->BtnToUncertainty->click();         // a second hand-over takes the place of the first
        QCOMPARE(unc.GridInput->rowCount(), 3); // after the window's own L and T
        QCOMPARE(fx.Questions().size(), 2);

        const lab::FitResult& fit = *frm->Shown();
        const double slope = fit.B ? *fit.B : fit.b;
        const double sb = fit.sB ? *fit.sB : *fit.sb;
        auto cell = [&](int column) { return unc.GridInput->item(2, column)->text(); };
        QCOMPARE(cell(TFrmUncertainty::ColName), name);
        QCOMPARE(cell(TFrmUncertainty::ColUnit), unit);
        // Shown short: u to four digits, the slope to the same place; the full figures beside.
        QCOMPARE(cell(TFrmUncertainty::ColDelta), lab::SignificantText(sb, 4, DecimalSeparator()));
        const QString shownSlope = cell(TFrmUncertainty::ColReadings);
        // (successive differences of the sample data agree exactly: s_b = 0, the slope in full)
        QVERIFY2(std::fabs(StrToFloat(shownSlope) - slope) <=
                     std::max(sb / 1000, 1e-14 * std::fabs(slope)),
                 qPrintable(shownSlope));
        QVERIFY(shownSlope.size() <= 9);
        QCOMPARE(cell(TFrmUncertainty::ColDof), dof);
        const auto* combo = qobject_cast<QComboBox*>(
            unc.GridInput->cellWidget(2, TFrmUncertainty::ColDistribution));
        QCOMPARE(combo->currentData().toInt(), int(lab::Distribution::Standard));

        // Read back as the window computes it: u = s_b, ν as the fit's.
        const lab::QuantityResult r = lab::EvaluateQuantity(unc.ReadSheet().quantities.at(2));
        QVERIFY(std::fabs(r.u - sb) <= 1e-14 * sb);
        QCOMPARE(r.dof, dof.isEmpty() ? std::numeric_limits<double>::infinity() : dof.toDouble());
        QCOMPARE(r.HasTypeA(), !weighted);
    }

    // A fit shown goes once its input changes: the report and the slope handed over are never
    // those of other readings.
    void inputChangeClearsTheFit_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"pairs", "x unit", "y unit", "model", "method", "weighted"})
            QTest::newRow(change) << change;
    }
    void inputChangeClearsTheFit() {
        QFETCH(QString, change);
        frm->OpenUncertainty = [](const lab::Quantity&) {};
        frm->BtnFit->click();
        QVERIFY(frm->Shown());
        const std::map<QString, std::function<void()>> changes{
            {"pairs",
             [&] {
                 frm->MemoInput->SetLines({L("1 2"), L("2 4.1"), L("3 6.3")});
             }},
            {"x unit", [&] { frm->EditXUnit->setText(QStringLiteral("kg")); }},
            {"y unit", [&] { frm->EditYUnit->setText(QStringLiteral("mm")); }},
            {"model", [&] { frm->RbOrigin->setChecked(true); }},
            {"method", [&] { frm->RbDifferences->setChecked(true); }},
            {"weighted", [&] { frm->ChkWeighted->setChecked(true); }},
        };
        changes.at(change)();
        QVERIFY(!frm->Shown());
        QVERIFY(frm->MemoReport->toPlainText().isEmpty());
        QVERIFY(!frm->ChartFit->HasData() && frm->ChartFit->Picture().series.empty());
        QVERIFY(!frm->BtnToUncertainty->isEnabled());
        QVERIFY(!frm->BtnAddToLog->isEnabled());
    }

    // The digits of the figures worked out only write the report again; the log and the clipboard
    // take them too, the residual table keeps every digit.
    void intermediateDigits() {
        // In free space: clear of every other control, once the layout has placed them.
        frm->layout()->activate();
        for (QWidget* added : {static_cast<QWidget*>(frm->CmbIntermediate),
                               frm->findChild<QWidget*>(QStringLiteral("LblIntermediate"))}) {
            QVERIFY(added && frm->rect().contains(added->geometry()));
            for (const QWidget* other : frm->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (other != added && !other->isWindow() && other->isVisibleTo(frm.get()))
                    QVERIFY2(!other->geometry().intersects(added->geometry()),
                             qPrintable(other->objectName()));
        }
        frm->BtnFit->click();
        frm->CmbIntermediate->setCurrentIndex(frm->CmbIntermediate->findData(3));
        QVERIFY(frm->Shown());
        QVERIFY(frm->MemoReport->toPlainText().contains(QStringLiteral("斜率b=") + L("2\n")));
        frm->CmbIntermediate->setCurrentIndex(frm->CmbIntermediate->findData(4));
        QVERIFY(frm->MemoReport->toPlainText().contains(QStringLiteral("斜率b=") + L("1.998\n")));
        frm->BtnAddToLog->click();
        QVERIFY(log->Lines().contains(QStringLiteral("斜率b=") + L("1.998")));
        frm->BtnCopy->click();
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.contains(QStringLiteral("斜率b\t") + L("1.998\n")));
        QVERIFY(copied.contains(L("\n4\t8.04\t")));
        frm->CmbIntermediate->setCurrentIndex(frm->CmbIntermediate->findData(lab::kFullPrecision));
        QVERIFY(frm->MemoReport->toPlainText().contains(QStringLiteral("斜率b=") +
                                                        FloatToStr(frm->Shown()->b)));
    }

    // The fit chart's menu opens the graph window with the readings: their bars, the same fitted
    // line solid, the worst lines the bars allow dashed beside it, each with its read-off points.
    void graphPaperFromTheFit() {
        QVERIFY(!frm->ActGraph->isEnabled());
        frm->MemoInput->SetLines({L("1 2.1 0.3"), L("2 3.9 0.3"), L("3 6.2 0.3"), L("4 7.8 0.3")});
        frm->ChkWeighted->setChecked(true);
        frm->BtnFit->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QVERIFY(frm->ActGraph->isEnabled());
        QVERIFY(frm->ChartFit->actions().contains(frm->ActGraph));
        const double a = frm->Shown()->a, b = frm->Shown()->b;
        bool seen = false;
        QVERIFY(UiFixture::WithModal(
            [&] { frm->ActGraph->trigger(); },
            [&](QWidget* w) {
                auto* graph = dynamic_cast<TFrmGraph*>(w);
                QVERIFY(graph && graph->Chart->HasPlot());
                QVERIFY(graph->Shown());
                QVERIFY(graph->Shown()->method == lab::GraphMethod::Weighted);
                const auto& lines = graph->Chart->Plot().input.lines;
                QCOMPARE(int(lines.size()), 3);
                QVERIFY(lines[0].best);
                QVERIFY(qFuzzyCompare(lines[0].a, a));
                QVERIFY(qFuzzyCompare(lines[0].b, b));
                QVERIFY(lines[1].b > b && b > lines[2].b);
                QCOMPARE(int(graph->Chart->Paper().readOffs.size()), 3);
                QCOMPARE(graph->Chart->Plot().input.points.size(), std::size_t(4));
                // To sheet: a new experiment sheet with the fit's
                // parameters and their covariance.
                QVERIFY(graph->BtnToSheet->isEnabled());
                const lab::FittedParams p = graph->Shown()->params;
                bool sheetSeen = false;
                QVERIFY(UiFixture::WithModal([&] { graph->BtnToSheet->click(); },
                                             [&](QWidget* s) {
                                                 auto* sheet = dynamic_cast<TFrmExperiment*>(s);
                                                 QVERIFY(sheet);
                                                 const lab::ExperimentSheet e =
                                                     sheet->ReadExperiment();
                                                 QCOMPARE(int(e.fits.size()), 1);
                                                 QVERIFY(e.fits[0].HandedOver());
                                                 QCOMPARE(e.fits[0].given.cov, p.cov);
                                                 sheetSeen = true;
                                                 sheet->hide();
                                             }));
                QVERIFY(sheetSeen);
                seen = true;
                graph->BtnClose->click();
            }));
        QVERIFY(seen);
        QVERIFY(fx.Messages().isEmpty());
        frm->MemoInput->SetLines({L("1 2"), L("2 4.1")});
        QVERIFY(!frm->ActGraph->isEnabled()); // the fit it drew is gone with its input
    }

    void f1OpensItsSection() {
        QStringList asked;
        frm->OpenHelp = [&](const QString& section) { asked << section; };
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
        QTest::keyClick(frm.get(), Qt::Key_F1);
        QCOMPARE(asked, QStringList{QStringLiteral("linefit")});
    }

    // In free space below the report, clear of every other control; two points leave the slope
    // without an uncertainty, so nothing to hand over.
    void toUncertaintyButton() {
        const QRect place = frm->BtnToUncertainty->geometry();
        QVERIFY(frm->rect().contains(place));
        // Child windows are left out because their geometry is in screen coordinates, not in the
        // form's.
        for (const QWidget* other : frm->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != frm->BtnToUncertainty && !other->isWindow())
                QVERIFY2(!other->geometry().intersects(place), qPrintable(other->objectName()));
        // A receiver is set, so the button can be disabled here only for lack of an uncertainty.
        frm->OpenUncertainty = [](const lab::Quantity&) {};
        // Two points fix a line exactly, with slope 2.5, and leave n − 2 = 0 degrees of freedom.
        frm->MemoInput->SetLines({L("1 2"), L("2 4.5")});
        frm->BtnFit->click();
        QVERIFY(frm->Shown());
        QVERIFY(!frm->BtnToUncertainty->isEnabled());
    }

    void savePicture_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("PNG") << "fit.png";
        QTest::newRow("SVG") << "fit.svg";
    }
    void savePicture() {
        QFETCH(QString, name);
        frm->BtnFit->click();
        // Answers the file dialog with a path in the fixture's temporary folder. The extension of
        // that name decides the picture format.
        FileDialog::SetResponderForTesting(
            [&](const FileDialog&) { return std::optional<QString>(fx.TempPath(name)); });
        frm->BtnSavePicture->click();
        if (name.endsWith(QLatin1String(".png")))
            QVERIFY(!QImage(fx.TempPath(name)).isNull());
        else
            QVERIFY(ReadBytes(fx.TempPath(name)).contains("<svg"));
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
    }

    // A large file loads into the list's view, fits, and the plot draws a thinned set of points.
    void largeFile() {
        QByteArray bytes;
        const int n = 200000;
        bytes.reserve(n * 16);
        for (int i = 0; i < n; ++i)
            bytes +=
                QByteArray::number(i) + '\t' + QByteArray::number(3 + 2 * i + (i % 7) - 3) + '\n';
        const QString path = fx.TempPath(QStringLiteral("big.txt"));
        WriteBytes(path, bytes);
        FileDialog::SetResponderForTesting(
            [&](const FileDialog&) { return std::optional<QString>(path); });
        frm->BtnLoad->click();
        frm->BtnFit->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QCOMPARE(frm->Shown()->n, std::size_t(n));
        QVERIFY(std::fabs(frm->Shown()->b - 2) < 1e-6);
        const int drawn = int(MarkSeries(frm->ChartFit).front().points.size());
        QVERIFY(drawn < n / 10);
        QVERIFY(frm->LblPlotNote->text().contains(QString::number(n)));
    }
};

// The forms are widgets, so this needs the full application object and a platform to show windows
// on.
QTEST_MAIN(TstLabFitWindow)
#include "tst_lab_fitwindow.moc"
