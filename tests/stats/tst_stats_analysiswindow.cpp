#include "platform/FileDialog.h"
#include "platform/Memo.h"
#include "stats/Analysis.h"
#include "stats/UFrmDataAnalysis.h"
#include "stats/UFrmDyamTotal.h"
#include "tests/support/ChartTexts.h"
#include "tests/support/Deadline.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScatterSeries>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QValueAxis>

#include <cmath>
#include <memory>

namespace {

template <typename T> T* SeriesOf(QChartView* view) {
    for (QAbstractSeries* s : view->chart()->series())
        if (auto* t = qobject_cast<T*>(s))
            return t;
    return nullptr;
}

} // namespace

class TstStatsAnalysisWindow : public QObject {
    Q_OBJECT

    UiFixture fx;
    std::unique_ptr<TFrmDyamTotal> frm;

    // Clicks the analysis button and runs 'check' on the window it opens, then closes it.
    bool WithAnalysis(const std::function<void(TFrmDataAnalysis*)>& check) {
        return UiFixture::WithModal([this] { frm->BtnAnalysis->click(); },
                                    [&](QWidget* w) {
                                        auto* analysis = dynamic_cast<TFrmDataAnalysis*>(w);
                                        const auto closing = qScopeGuard([w] { w->close(); });
                                        QVERIFY(analysis);
                                        check(analysis);
                                    });
    }

    // The run's five lines over the current input (auto-clear on), leaving the output as it was.
    QStringList RunLines() {
        const QStringList before = frm->MemoOutput->Lines();
        frm->ChkAutoClear->setChecked(true);
        frm->BtnCalc->click();
        const QStringList lines = frm->MemoOutput->Lines();
        frm->MemoOutput->SetLines(before);
        return lines;
    }

private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }

    void init() {
        fx.Reset();
        frm = std::make_unique<TFrmDyamTotal>();
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    }

    void cleanup() { frm.reset(); }

    // Below Stop, inside the operator group, clear of every other control.
    void buttonSitsInFreeSpace() {
        QCOMPARE(frm->BtnAnalysis->parentWidget(), frm->GroupBox2);
        QCOMPARE(frm->BtnAnalysis->geometry(), QRect(8, 144, 241, 25));
        QCOMPARE(frm->BtnAnalysis->text(), QStringLiteral("数据分析Analysis>>"));
        QVERIFY(frm->GroupBox2->contentsRect().contains(frm->BtnAnalysis->geometry()));
        for (QWidget* other : frm->GroupBox2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != frm->BtnAnalysis)
                QVERIFY2(!other->geometry().intersects(frm->BtnAnalysis->geometry()),
                         qPrintable(other->objectName()));
    }

    // Blank lines, spaces and tabs as the run takes them; the lists stay as they were.
    void readsTheLinesTheRunReads() {
        frm->MemoInput->SetLines({" 10", "", "\t2.5 ", "   ", "-4", "1e1", "+.5"});
        const QStringList run = RunLines();
        const QStringList input = frm->MemoInput->Lines();
        frm->MemoOutput->SetLines({QStringLiteral("earlier")});
        QVERIFY(WithAnalysis([&](TFrmDataAnalysis* a) {
            QCOMPARE(a->windowTitle(), QStringLiteral("数据分析Data Analysis"));
            QVERIFY(a->isModal());
            QVERIFY(!a->LblNoData->isVisible());
            QVERIFY(a->LblQuartiles->text().contains(QStringLiteral("R type 7")));
            const QList<SummaryRow> rows = a->Rows();
            QCOMPARE(run[0], QStringLiteral("有效数据个数TotalDataCount=") + rows[0].value);
            QCOMPARE(run[1], QStringLiteral("数据最大值MaxValue=") + rows[6].value);
            QCOMPARE(run[2], QStringLiteral("数据最小值MinValue=") + rows[5].value);
            QCOMPARE(run[4], QStringLiteral("数据平均值AveValue=") + rows[1].value);
            QCOMPARE(rows[0].value, QStringLiteral("5"));
            QCOMPARE(rows[2].value, QStringLiteral("2.5")); // median of -4 .5 2.5 10 10
            QCOMPARE(a->GridStats->rowCount(), 16);
            for (int i = 0; i < 16; ++i) {
                QCOMPARE(a->GridStats->item(i, 0)->text(), rows[i].label);
                QCOMPARE(a->GridStats->item(i, 1)->text(), rows[i].value);
            }
        }));
        QCOMPARE(frm->MemoInput->Lines(), input);
        QCOMPARE(frm->MemoOutput->Lines(), QStringList{QStringLiteral("earlier")});
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
    }

    // The values a run or an analysis read serve the next analysis only while the list is as it
    // was: every change in between is seen.
    void valuesReadBeforeAreReusedOnlyForTheSameList_data() {
        QTest::addColumn<QString>("between");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("mean");
        QTest::newRow("nothing") << "" << 250 << "1";
        QTest::newRow("a line typed") << "type" << 251 << "1.01593625498008";
        QTest::newRow("cleared and undone") << "clear undo" << 250 << "1";
        QTest::newRow("loaded") << "load" << 2 << "5";
        QTest::newRow("changed during the run") << "during" << 250 << "2";
        QTest::newRow("run stopped") << "stop" << 250 << "1";
    }

    void valuesReadBeforeAreReusedOnlyForTheSameList() {
        QFETCH(QString, between);
        QFETCH(int, count);
        QFETCH(QString, mean);
        frm->MemoInput->SetLines(QStringList(250, QStringLiteral("1")));
        // An analysis first, so that both the run and the analysis leave values behind.
        QVERIFY(WithAnalysis([](TFrmDataAnalysis* a) { QCOMPARE(a->Stats()->count, 250); }));
        if (between == "during" || between == "stop") {
            TFrmDyamTotal::SetProgressProbeForTesting([this, between](int pos) {
                if (pos != 50)
                    return;
                if (between == "stop")
                    frm->BtnStopCalc->click();
                else
                    frm->MemoInput->SetLines(QStringList(250, QStringLiteral("2")));
            });
        }
        frm->BtnCalc->click();
        TFrmDyamTotal::SetProgressProbeForTesting({});
        if (between == "type") {
            frm->MemoInput->setFocus();
            frm->MemoInput->moveCursor(QTextCursor::End);
            QTest::keyClicks(frm->MemoInput, QStringLiteral("5"));
        } else if (between == "clear undo") {
            frm->BtnClear->click();
            frm->MemoInput->Undo();
        } else if (between == "load") {
            const QString path = fx.TempPath("two.txt");
            WriteBytes(path, "4\r\n6\r\n");
            FileDialog::SetResponderForTesting(
                [path](const FileDialog&) { return std::optional<QString>(path); });
            frm->BtnLoadInput->click();
            FileDialog::SetResponderForTesting({});
        }
        QVERIFY(WithAnalysis([&](TFrmDataAnalysis* a) {
            QCOMPARE(a->Stats()->count, count);
            QCOMPARE(a->Rows()[1].value, mean);
        }));
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
    }

    void badLineRaisesTheRunsError_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("abc after three numbers") << QStringList{"1", "2", "3", "abc", "x"};
        QTest::newRow("comma as separator") << QStringList{"1,5"};
        QTest::newRow("too large") << QStringList{"1", "1e400"};
    }
    void badLineRaisesTheRunsError() {
        QFETCH(QStringList, lines);
        frm->MemoInput->SetLines(lines);
        RunLines();
        QCOMPARE(fx.Messages().size(), 1);
        const ShownMessage fromRun = fx.Messages().constFirst();
        fx.Reset();
        frm->MemoOutput->SetLines({QStringLiteral("kept")});
        frm->BtnAnalysis->click(); // no window opens: the watchdog would catch one
        QCOMPARE(fx.Messages().size(), 1);
        QCOMPARE(fx.Messages().constFirst().text, fromRun.text);
        QCOMPARE(fx.Messages().constFirst().caption, fromRun.caption);
        QCOMPARE(frm->MemoOutput->Lines(), QStringList{QStringLiteral("kept")});
    }

    // The run takes these (their sum is 0); the variance is beyond the double range.
    void resultBeyondTheDoubleRangeIsAnError() {
        frm->MemoInput->SetLines({"1e200", "-1e200"});
        frm->MemoOutput->SetLines({QStringLiteral("kept")});
        frm->BtnAnalysis->click();
        QCOMPARE(fx.LastMessageText(), QStringLiteral("Floating point overflow."));
        QCOMPARE(frm->MemoOutput->Lines(), QStringList{QStringLiteral("kept")});
    }

    void noDataSaysSo() {
        frm->MemoInput->SetLines({"", "  "});
        QVERIFY(WithAnalysis([&](TFrmDataAnalysis* a) {
            QVERIFY(a->LblNoData->isVisible());
            QCOMPARE(a->LblNoData->text(), QStringLiteral("没有数据No data"));
            QCOMPARE(a->GridStats->rowCount(), 0);
            QVERIFY(!a->BtnAddToResult->isEnabled());
            QVERIFY(!a->BtnSaveHistogram->isEnabled());
            QVERIFY(a->ChartHistogram->chart()->series().isEmpty());
        }));
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
    }

    void copyAndAddTheTable() {
        QStringList tab;
        QStringList result;
        frm->MemoOutput->SetLines({QStringLiteral("就绪")});
        QVERIFY(WithAnalysis([&](TFrmDataAnalysis* a) {
            tab = RowsAsTabText(a->Rows());
            result = RowsAsResultLines(a->Rows());
            a->BtnCopyTable->click();
            a->BtnAddToResult->click();
        }));
        QCOMPARE(QGuiApplication::clipboard()->text().split(QLatin1Char('\n')), tab);
        QCOMPARE(tab[1], QStringLiteral("平均值Mean\t6.78"));
        QCOMPARE(frm->MemoOutput->Lines(), QStringList{QStringLiteral("就绪")} + result);
        QCOMPARE(result[2], QStringLiteral("中位数Median=7.85"));
    }

    // The charts draw the computed bins and box; the spin box redraws with its count.
    void chartsShowTheComputedData() {
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QString::number((i * 37) % 101 * 0.25);
        lines << "90"
              << "-60";
        frm->MemoInput->SetLines(lines);
        QVERIFY(WithAnalysis([&](TFrmDataAnalysis* a) {
            const int starting = a->SpinBins->value();
            QCOMPARE(starting, StartingBinCount(*a->Stats()));
            const QPen themePen = SeriesOf<QBarSeries>(a->ChartHistogram)->barSets()[0]->pen();
            QVERIFY(themePen != QPen(Qt::NoPen));
            // The series and axes are reused from one count to the next: a redraw leaves
            // nothing of the one before (labels, the narrow bars' missing border).
            for (int asked : {starting, 3, 40, kMaxBins, starting}) {
                a->SpinBins->setValue(asked);
                const Histogram& h = a->ShownHistogram();
                QVERIFY(int(h.counts.size()) >= asked);
                auto* bars = SeriesOf<QBarSeries>(a->ChartHistogram);
                QVERIFY(bars);
                QCOMPARE(bars->count(), 1);
                const QBarSet* set = bars->barSets().constFirst();
                QCOMPARE(set->count(), qsizetype(h.counts.size()));
                for (int i = 0; i < set->count(); ++i)
                    QCOMPARE(set->at(i), qreal(h.counts[std::size_t(i)]));
                auto* x = qobject_cast<QCategoryAxis*>(
                    a->ChartHistogram->chart()->axes(Qt::Horizontal).constFirst());
                QVERIFY(x);
                QCOMPARE(x->count(), qsizetype(LabelledEdges(h, 6).size()));
                QCOMPARE(set->pen() == QPen(Qt::NoPen), asked == kMaxBins);
                if (asked != kMaxBins)
                    QCOMPARE(set->pen(), themePen);
            }
            const BoxPlot& b = a->ShownBoxPlot();
            QCOMPARE(b.outliers, (std::vector<double>{-60, 90}));
            auto* boxes = SeriesOf<QBoxPlotSeries>(a->ChartBoxPlot);
            QVERIFY(boxes);
            const QBoxSet* box = boxes->boxSets().constFirst();
            QCOMPARE(box->at(QBoxSet::LowerExtreme), b.lowWhisker);
            QCOMPARE(box->at(QBoxSet::LowerQuartile), b.q1);
            QCOMPARE(box->at(QBoxSet::Median), b.median);
            QCOMPARE(box->at(QBoxSet::UpperQuartile), b.q3);
            QCOMPARE(box->at(QBoxSet::UpperExtreme), b.highWhisker);
            auto* points = SeriesOf<QScatterSeries>(a->ChartBoxPlot);
            QVERIFY(points);
            QCOMPARE(points->points(), (QList<QPointF>{{0, -60}, {0, 90}}));
        }));
    }

    void extremesShowAtOnce_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("mean");
        QTest::newRow("1.7E308") << QStringList{"1.7E308"} << "1.7E308";
        QTest::newRow("the largest double twice")
            << QStringList{"1.7976931348623157E308", "1.7976931348623157E308"}
            << "1.79769313486232E308";
        QTest::newRow("-1.75E308") << QStringList{"-1.75E308"} << "-1.75E308";
        QTest::newRow("three 1.75E308")
            << QStringList{"1.75E308", "1.75E308", "1.75E308"} << "1.75E308";
        QTest::newRow("the smallest subnormal")
            << QStringList{"4.9E-324", "4.9E-324"} << "4.94065645841247E-324";
    }
    // Values at the double range's ends: the window comes at once with its table and charts.
    void extremesShowAtOnce() {
        QFETCH(QStringList, lines);
        QFETCH(QString, mean);
        frm->MemoInput->SetLines(lines);
        WithinDeadline(QTest::currentDataTag(), std::chrono::seconds(60), [&] {
            QVERIFY(WithAnalysis([&](TFrmDataAnalysis* a) {
                QCoreApplication::processEvents();
                (void)a->grab();
                QCOMPARE(a->GridStats->rowCount(), 16);
                QCOMPARE(a->GridStats->item(1, 1)->text(), mean);
                for (QChartView* view : {a->ChartHistogram, a->ChartBoxPlot}) {
                    auto* y = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Vertical).first());
                    QVERIFY(std::isfinite(y->max() - y->min()) && y->max() > y->min());
                }
            }));
        });
        QVERIFY(fx.Messages().isEmpty());
    }

    // 30 outliers a few pixels apart each get a mark of their own, and the value axis stays
    // near the data.
    void everyOutlierShows() {
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QString::number(100 + (i * 37) % 50);
        for (int i = 0; i < 30; ++i)
            lines << QString::number(600 + 0.5 * i);
        frm->MemoInput->SetLines(lines);
        QVERIFY(WithAnalysis([&](TFrmDataAnalysis* a) {
            QCoreApplication::processEvents();
            QCOMPARE(a->ShownBoxPlot().outliers.size(), std::size_t(30));
            auto* points = SeriesOf<QScatterSeries>(a->ChartBoxPlot);
            QCOMPARE(points->count(), 30);
            QChart* chart = a->ChartBoxPlot->chart();
            const double mark = points->markerSize();
            for (int i = 0; i < points->count(); ++i)
                for (int j = i + 1; j < points->count(); ++j) {
                    const QPointF d =
                        chart->mapToPosition(points->at(i)) - chart->mapToPosition(points->at(j));
                    QVERIFY2(std::hypot(d.x(), d.y()) >= mark * 0.9,
                             qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
                }
            auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
            const double spread = 614.5 - 100;
            QVERIFY(y->min() >= 100 - 0.1 * spread && y->max() <= 614.5 + 0.1 * spread);
        }));
    }

    void chartTextsShownWhole_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("bins"); // 0: the starting count
        QStringList fifty;
        for (int i = 0; i < 47; ++i)
            fifty << QString::number(40 + (i * 13) % 21);
        fifty << "120"
              << "150.5"
              << "-40";
        QTest::newRow("fifty values with outliers") << fifty << 0;
        QTest::newRow("fifty values in one bin") << fifty << 1;
        QTest::newRow("fifty values in many bins") << fifty << kMaxBins;
        QTest::newRow("huge values")
            << QStringList{"1E20", "2.5E20", "3E20", "1.2E20", "9E20"} << 0;
        QTest::newRow("small whole numbers") << QStringList{"1", "2", "3", "4", "5"} << 0;
        QTest::newRow("small negative whole numbers")
            << QStringList{"-1", "-2", "-3", "-4", "-5"} << 0;
        QTest::newRow("tiny values")
            << QStringList{"1E-9", "2.5E-9", "3E-9", "1.2E-9", "9E-9"} << 0;
    }
    // Every title and label stands whole inside its chart, whatever the size of the numbers.
    void chartTextsShownWhole() {
        QFETCH(QStringList, lines);
        QFETCH(int, bins);
        frm->MemoInput->SetLines(lines);
        QVERIFY(WithAnalysis([&](TFrmDataAnalysis* a) {
            if (bins > 0)
                a->SpinBins->setValue(bins);
            QCoreApplication::processEvents();
            for (QChartView* view : {a->ChartHistogram, a->ChartBoxPlot}) {
                QVERIFY2(ElidedChartTexts(view).isEmpty(),
                         qPrintable(ElidedChartTexts(view).join(", ")));
                QVERIFY2(ChartTextsOutside(view).isEmpty(),
                         qPrintable(ChartTextsOutside(view).join(", ")));
            }
        }));
    }

    void barsShowAtAnyCount_data() {
        QTest::addColumn<int>("bins");
        QTest::newRow("twenty bins") << 20;
        QTest::newRow("the most bins") << kMaxBins;
    }
    // The bars cover as much of the plot as their counts say, also when each is narrower than
    // a pixel.
    void barsShowAtAnyCount() {
        QFETCH(int, bins);
        // Skewed, as measurements often are: most values crowd into few bins near 0.
        QStringList lines;
        for (int i = 0; i < 4000; ++i)
            lines << QString::number(std::exp(3 + 3.0 * ((i * 7919) % 4000) / 4000.0 - 1.5), 'g',
                                     6);
        lines << "2600";
        frm->MemoInput->SetLines(lines);
        QVERIFY(WithAnalysis([&](TFrmDataAnalysis* a) {
            a->SpinBins->setValue(bins);
            QCoreApplication::processEvents();
            QChart* chart = a->ChartHistogram->chart();
            const QRectF plot = chart->plotArea();
            auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).constFirst());
            QVERIFY(y);
            const Histogram& h = a->ShownHistogram();
            double expected = 0;
            for (std::int64_t c : h.counts)
                expected +=
                    double(c) / double(h.counts.size()) * plot.width() * plot.height() / y->max();
            const QColor bar = SeriesOf<QBarSeries>(a->ChartHistogram)->barSets()[0]->color();
            const QImage image = a->ChartHistogram->grab().toImage();
            const QRect inside = plot.toAlignedRect().intersected(image.rect());
            double covered = 0;
            for (int py = inside.top(); py <= inside.bottom(); ++py)
                for (int px = inside.left(); px <= inside.right(); ++px) {
                    const QColor c = image.pixelColor(px, py);
                    // The share of the bar colour over the white plot and its grey lines.
                    covered +=
                        std::clamp(double(c.blue() - c.red()) / (bar.blue() - bar.red()), 0.0, 1.0);
                }
            QVERIFY2(covered > 0.7 * expected && covered < 1.3 * expected,
                     qPrintable(QStringLiteral("%1 of %2").arg(covered).arg(expected)));
        }));
    }

    void savesTheCharts_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("offered");
        QTest::newRow("histogram as PNG") << "BtnSaveHistogram"
                                          << "h.png"
                                          << "histogram.png";
        QTest::newRow("box plot as SVG") << "BtnSaveBoxPlot"
                                         << "b.svg"
                                         << "boxplot.png";
    }
    void savesTheCharts() {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, offered);
        QString offeredName;
        FileDialog::SetResponderForTesting([&](const FileDialog& d) {
            offeredName = QFileInfo(d.FileName()).fileName();
            return std::optional<QString>(fx.TempPath(name));
        });
        QVERIFY(WithAnalysis(
            [&](TFrmDataAnalysis* a) { a->findChild<QPushButton*>(button)->click(); }));
        QCOMPARE(offeredName, offered);
        if (name.endsWith(".png"))
            QVERIFY(!QImage(fx.TempPath(name)).isNull());
        else
            QVERIFY(ReadBytes(fx.TempPath(name)).contains("<svg"));
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
    }
};

QTEST_MAIN(TstStatsAnalysisWindow)
#include "tst_stats_analysiswindow.moc"
