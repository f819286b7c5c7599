// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialog.h"
#include "platform/Memo.h"
#include "platform/NumText.h"
#include "stats/Analysis.h"
#include "stats/AnalysisCharts.h"
#include "stats/UFrmDataAnalysis.h"
#include "stats/UFrmDyamTotal.h"
#include "tests/support/Deadline.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QColor kBarColour(0x20, 0x9f, 0xdf);

QStringList Texts(const std::vector<const ChartText*>& texts) {
    QStringList list;
    for (const ChartText* t : texts)
        list << t->text;
    return list;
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
            // Only the panels and their titles.
            for (PictureChart* chart :
                 std::initializer_list<PictureChart*>{a->ChartHistogram, a->ChartBoxPlot}) {
                const ChartPicture& p = chart->Picture();
                QVERIFY(p.plot.isEmpty());
                QVERIFY(p.bars.empty() && p.box.isNull() && p.marks.empty());
                QVERIFY(p.grid.empty() && p.axisLines.empty());
                QCOMPARE(Texts(p.Texts()), QStringList{chart->accessibleName()});
            }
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

    // Both charts beside the table, the histogram the wider, named for the accessibility tools,
    // titled.
    void chartsStandBesideTheTable() {
        frm->MemoInput->SetLines({"1", "2"});
        QVERIFY(WithAnalysis([&](TFrmDataAnalysis* a) {
            QVERIFY(a->GridStats->geometry().right() < a->ChartHistogram->geometry().left());
            QVERIFY(a->ChartHistogram->geometry().right() < a->ChartBoxPlot->geometry().left());
            QCOMPARE(a->ChartHistogram->y(), a->ChartBoxPlot->y());
            QVERIFY(a->ChartHistogram->width() > a->ChartBoxPlot->width());
            QCOMPARE(a->ChartHistogram->objectName(), QStringLiteral("ChartHistogram"));
            QCOMPARE(a->ChartBoxPlot->objectName(), QStringLiteral("ChartBoxPlot"));
            QCOMPARE(a->ChartHistogram->accessibleName(), QStringLiteral("直方图Histogram"));
            QCOMPARE(a->ChartBoxPlot->accessibleName(), QStringLiteral("箱线图Box Plot"));
            const ChartPicture& h = a->ChartHistogram->Picture();
            QCOMPARE(h.title.text, QStringLiteral("直方图Histogram"));
            QCOMPARE(h.x.title.text, QStringLiteral("数值Value"));
            QCOMPARE(h.y.title.text, QStringLiteral("频数Count"));
            const ChartPicture& b = a->ChartBoxPlot->Picture();
            QCOMPARE(b.title.text, QStringLiteral("箱线图Box Plot"));
            QCOMPARE(b.y.title.text, QStringLiteral("数值Value"));
            QVERIFY(b.x.title.text.isEmpty() && b.x.labels.empty());
        }));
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
            // A redraw leaves nothing of the one before (labels, the narrow bars' border).
            for (int asked : {starting, 3, 40, kMaxBins, starting}) {
                a->SpinBins->setValue(asked);
                const Histogram& h = a->ShownHistogram();
                QVERIFY(int(h.counts.size()) >= asked);
                const ChartPicture& p = a->ChartHistogram->Picture();
                QCOMPARE(p.bars.size(), h.counts.size());
                // Touching bars over the whole plot, as high as their counts.
                const double top = p.yTicks.max;
                QCOMPARE(p.yTicks.min, 0.0);
                QVERIFY(top >= 10);
                for (std::size_t i = 0; i < p.bars.size(); ++i) {
                    const QRectF& bar = p.bars[i];
                    QCOMPARE(bar.bottom(), p.plot.bottom());
                    QVERIFY(std::fabs(bar.height() - double(h.counts[i]) / top * p.plot.height()) <
                            1e-6);
                    QVERIFY(std::fabs(bar.left() -
                                      (i == 0 ? p.plot.left() : p.bars[i - 1].right())) < 1e-6);
                }
                QVERIFY(std::fabs(p.bars.back().right() - p.plot.right()) < 1e-6);
                // The labelled edges, written as the table writes numbers, on their edges.
                QStringList expected;
                for (std::size_t j : LabelledEdges(h, 6))
                    expected << FloatToStr(h.edges[j], DecimalSeparator());
                QStringList shown;
                for (const ChartText& label : p.x.labels)
                    shown << label.text;
                QCOMPARE(shown, expected);
                const std::vector<std::size_t> edges = LabelledEdges(h, 6);
                for (std::size_t k = 0; k < edges.size(); ++k) {
                    const double edgeX =
                        edges[k] < p.bars.size() ? p.bars[edges[k]].left() : p.bars.back().right();
                    QVERIFY(std::fabs(p.x.labels[k].box.center().x() - edgeX) < 1e-6);
                }
                // The border goes where bars are narrower than 4 pixels.
                QCOMPARE(p.barBorders, p.bars[0].width() >= 4);
                QCOMPARE(p.barBorders, asked != kMaxBins);
            }
            const BoxPlot& b = a->ShownBoxPlot();
            QCOMPARE(b.outliers, (std::vector<double>{-60, 90}));
            const ChartPicture& p = a->ChartBoxPlot->Picture();
            QVERIFY(std::fabs(p.box.top() - p.YPixel(b.q3)) < 1e-6);
            QVERIFY(std::fabs(p.box.bottom() - p.YPixel(b.q1)) < 1e-6);
            QVERIFY(std::fabs(p.median.y1() - p.YPixel(b.median)) < 1e-6);
            QCOMPARE(p.median.y1(), p.median.y2());
            std::vector<double> whiskerEnds;
            for (const QLineF& w : p.whiskers)
                whiskerEnds.push_back(w.y2());
            QVERIFY(std::ranges::find_if(whiskerEnds, [&](double y) {
                        return std::fabs(y - p.YPixel(b.highWhisker)) < 1e-6;
                    }) != whiskerEnds.end());
            QVERIFY(std::ranges::find_if(whiskerEnds, [&](double y) {
                        return std::fabs(y - p.YPixel(b.lowWhisker)) < 1e-6;
                    }) != whiskerEnds.end());
            // Two lone outliers on the box's centre line, at their values.
            QCOMPARE(p.marks.size(), std::size_t(2));
            QCOMPARE(p.marks[0].x(), p.plot.center().x());
            QCOMPARE(p.marks[1].x(), p.plot.center().x());
            QVERIFY(std::fabs(p.marks[0].y() - p.YPixel(-60)) < 1e-6);
            QVERIFY(std::fabs(p.marks[1].y() - p.YPixel(90)) < 1e-6);
            // The box's colour where the painter put it.
            const QImage image = a->ChartBoxPlot->grab().toImage();
            QCOMPARE(image.pixelColor(p.box.center().toPoint() + QPoint(0, 3)), kBarColour);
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
                for (PictureChart* chart :
                     std::initializer_list<PictureChart*>{a->ChartHistogram, a->ChartBoxPlot}) {
                    const AxisTicks& y = chart->Picture().yTicks;
                    QVERIFY(std::isfinite(y.max - y.min) && y.max > y.min);
                    QVERIFY(!chart->Picture().y.labels.empty());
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
            QCOMPARE(a->ShownBoxPlot().outliers.size(), std::size_t(30));
            const ChartPicture& p = a->ChartBoxPlot->Picture();
            QCOMPARE(p.marks.size(), std::size_t(30));
            for (std::size_t i = 0; i < p.marks.size(); ++i) {
                QVERIFY(p.plot.contains(p.marks[i]));
                for (std::size_t j = i + 1; j < p.marks.size(); ++j) {
                    const QPointF d = p.marks[i] - p.marks[j];
                    QVERIFY2(std::hypot(d.x(), d.y()) >= p.markSize * 0.9,
                             qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
                }
            }
            const double spread = 614.5 - 100;
            QVERIFY(p.yTicks.min >= 100 - 0.1 * spread && p.yTicks.max <= 614.5 + 0.1 * spread);
            // The marks' colour where the topmost one stands.
            const QImage image = a->ChartBoxPlot->grab().toImage();
            const QColor mark = image.pixelColor(p.marks.back().toPoint());
            QVERIFY2(mark.green() > mark.blue() + 60 && mark.green() > mark.red(),
                     qPrintable(mark.name()));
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
            const ChartPicture& p = a->ChartHistogram->Picture();
            const QRectF plot = p.plot;
            const Histogram& h = a->ShownHistogram();
            double expected = 0;
            for (std::int64_t c : h.counts)
                expected += double(c) / double(h.counts.size()) * plot.width() * plot.height() /
                            p.yTicks.max;
            const QImage image = a->ChartHistogram->grab().toImage();
            const QRect inside = plot.toAlignedRect().intersected(image.rect());
            double covered = 0;
            for (int py = inside.top(); py <= inside.bottom(); ++py)
                for (int px = inside.left(); px <= inside.right(); ++px) {
                    const QColor c = image.pixelColor(px, py);
                    // The share of the bar colour over the white plot and its grey lines.
                    covered += std::clamp(double(c.blue() - c.red()) /
                                              (kBarColour.blue() - kBarColour.red()),
                                          0.0, 1.0);
                }
            QVERIFY2(covered > 0.7 * expected && covered < 1.3 * expected,
                     qPrintable(QStringLiteral("%1 of %2").arg(covered).arg(expected)));
            // The tallest bar in the bars' colour, where bars are wider than a pixel.
            if (p.bars.front().width() < 3)
                return;
            const auto tallest = std::ranges::max_element(
                p.bars, [](const QRectF& l, const QRectF& r) { return l.height() < r.height(); });
            QCOMPARE(
                image.pixelColor(QPoint(int(tallest->center().x()), int(tallest->bottom() - 3))),
                kBarColour);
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
        QTest::newRow("histogram as SVG") << "BtnSaveHistogram"
                                          << "h.svg"
                                          << "histogram.png";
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
        ChartPicture picture;
        QVERIFY(WithAnalysis([&](TFrmDataAnalysis* a) {
            a->findChild<QPushButton*>(button)->click();
            picture = a->findChild<PictureChart*>(button == "BtnSaveHistogram" ? "ChartHistogram"
                                                                               : "ChartBoxPlot")
                          ->Picture();
        }));
        QCOMPARE(offeredName, offered);
        if (name.endsWith(".png")) {
            const QImage image(fx.TempPath(name));
            QCOMPARE(image.size(), picture.size);
            QCOMPARE(image.pixelColor(picture.bars.front().center().toPoint()), kBarColour);
        } else {
            // A vector picture whose texts stay texts (a text in two scripts in two runs).
            const QString svg = QString::fromUtf8(ReadBytes(fx.TempPath(name)));
            QVERIFY(svg.contains("<svg"));
            QString written;
            static const QRegularExpression textElement(QStringLiteral(">([^<]*)</text>"));
            for (const QRegularExpressionMatch& m : textElement.globalMatch(svg))
                written += m.captured(1);
            for (const ChartText* t : picture.Texts())
                QVERIFY2(written.contains(t->text), qPrintable(t->text + " in " + written));
        }
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
    }
};

QTEST_MAIN(TstStatsAnalysisWindow)
#include "tst_stats_analysiswindow.moc"
