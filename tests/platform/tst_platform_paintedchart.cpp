// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PaintedChart.h"
#include "tests/support/ChartTexts.h"

#include <QTest>

#include <cmath>
#include <utility>

// The chart layer's geometry: where values land in pixels, one scale on both axes of a plane,
// the legend above or below, and texts that stay whole in a small widget.

namespace {

XYSeries Line(const QString& name, std::vector<QPointF> points) {
    XYSeries s;
    s.name = name;
    s.points = std::move(points);
    s.pen = QPen(Qt::blue, 2);
    return s;
}

XYChart Sample(Qt::Alignment legend) {
    XYChart c;
    c.title = QStringLiteral("位置随时间的变化");
    c.xTitle = QStringLiteral("时间t(s)");
    c.yTitle = QStringLiteral("位置(m)");
    c.x = RoundAxis(0, 10);
    c.y = RoundAxis(-2, 8);
    c.series = {Line(QStringLiteral("x(t)"), {{0, -2}, {10, 8}}),
                Line(QStringLiteral("y(t)"), {{0, 0}, {10, 0}})};
    c.legend = legend;
    return c;
}

} // namespace

class TstPlatformPaintedChart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A series' points stand on the pixels of the ticks that carry their values.
    void valuesLandOnTheirTicks() {
        const ChartPicture p = XYChartPicture(Sample({}), QSize(420, 300));
        QVERIFY(p.plot.width() > 200 && p.plot.height() > 150);
        QCOMPARE(p.x.labels.size(), p.x.tickPixels.size());
        QCOMPARE(p.x.labels.front().text, QStringLiteral("0"));
        QCOMPARE(p.x.labels.back().text, QStringLiteral("10"));
        const QPointF start = p.series[0].points.front(), end = p.series[0].points.back();
        QCOMPARE(start.x(), p.x.tickPixels.front());
        QCOMPARE(end.x(), p.x.tickPixels.back());
        QCOMPARE(start.y(), p.YPixel(-2));
        QCOMPARE(p.YPixel(p.yTicks.min), p.plot.bottom());
        QCOMPARE(p.YPixel(p.yTicks.max), p.plot.top());
        QVERIFY(p.legend.empty());
        QVERIFY2(p.Texts().size() == 3 + p.x.labels.size() + p.y.labels.size(),
                 "titles and labels");
    }

    void legendPlace_data() {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("below");
        QTest::newRow("under the title") << int(Qt::AlignTop) << false;
        QTest::newRow("under the x axis's title") << int(Qt::AlignBottom) << true;
    }
    void legendPlace() {
        QFETCH(int, alignment);
        QFETCH(bool, below);
        const ChartPicture p = XYChartPicture(Sample(Qt::Alignment(alignment)), QSize(420, 300));
        QCOMPARE(p.legend.size(), std::size_t(2));
        QCOMPARE(p.legend[1].name.text, QStringLiteral("y(t)"));
        QCOMPARE(p.legend[1].series, std::size_t(1));
        for (const ChartLegendEntry& e : p.legend) {
            if (below)
                QVERIFY(e.name.box.top() > p.x.title.box.bottom());
            else
                QVERIFY(e.name.box.top() >= p.title.box.bottom() &&
                        e.name.box.bottom() < p.plot.top());
        }
        QVERIFY2(CrowdedChartTexts(p).isEmpty(), qPrintable(CrowdedChartTexts(p).join(", ")));
    }

    // Too narrow for one row: the legend wraps, the title ends in an ellipsis, nothing is cut.
    void narrowChart() {
        XYChart c = Sample(Qt::AlignBottom);
        c.title = QStringLiteral("蒙特卡洛直方图Monte Carlo Histogram");
        c.series.push_back(Line(QStringLiteral("蒙特卡洛区间MC interval"), {{1, 1}, {2, 2}}));
        const ChartPicture p = XYChartPicture(c, QSize(170, 200));
        QVERIFY(p.title.text.endsWith(QChar(0x2026)));
        QVERIFY(p.legend.back().name.box.top() > p.legend.front().name.box.top());
        const QStringList crowded = CrowdedChartTexts(p);
        // Only the shortened title and legend entry, both within the widget.
        QCOMPARE(crowded, (QStringList{p.title.text, p.legend.back().name.text}));
        QVERIFY(p.legend.back().name.text.endsWith(QChar(0x2026)));
    }

    // A chart too low or narrow for a label at every tick labels every second (fifth, ...) one,
    // zero among them, and keeps every tick's grid line.
    void fewerLabelsWhereTheyWouldCrowd() {
        XYChart c = Sample({});
        c.x = RoundAxis(-100, 100, 20);
        c.y = RoundAxis(-0.04, 0.04, 20);
        const ChartPicture p = XYChartPicture(c, QSize(260, 220));
        QVERIFY(p.y.labels.size() < p.y.tickPixels.size());
        QVERIFY(p.x.labels.size() < p.x.tickPixels.size());
        for (const auto& [axis, ticks] : {std::pair{&p.x, &p.xTicks}, std::pair{&p.y, &p.yTicks}}) {
            QStringList texts;
            for (const ChartText& t : axis->labels)
                texts << t.text;
            QVERIFY2(texts.contains(TickLabel(*ticks, 0)), qPrintable(texts.join(' ')));
        }
        QCOMPARE(p.grid.size(), p.x.tickPixels.size() + p.y.tickPixels.size());
        QVERIFY2(CrowdedChartTexts(p).isEmpty(), qPrintable(CrowdedChartTexts(p).join(", ")));
    }

    // A plane's path: one metre is as many pixels across as up, whatever the widget's shape, and
    // the values' bounds stay inside.
    void equalScale_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(600, 300);
        QTest::newRow("tall") << QSize(300, 600);
        QTest::newRow("square") << QSize(400, 400);
    }
    void equalScale() {
        QFETCH(QSize, size);
        XYChart c;
        c.xTitle = QStringLiteral("x(m)");
        c.yTitle = QStringLiteral("y(m)");
        c.series = {Line(QStringLiteral("(x, y)"), {{1, 1}, {11, 11}})};
        c.equalScale = true;
        c.xLo = c.yLo = 1;
        c.xHi = c.yHi = 11;
        c.equalScalePadding = 0.03;
        const ChartPicture p = XYChartPicture(c, size);
        const double perX = p.plot.width() / (p.xTicks.max - p.xTicks.min);
        const double perY = p.plot.height() / (p.yTicks.max - p.yTicks.min);
        QVERIFY2(std::fabs(perX / perY - 1) < 0.01, qPrintable(QString::number(perX / perY)));
        for (const QPointF& pt : p.series[0].points)
            QVERIFY(p.plot.contains(pt));
    }
};

QTEST_MAIN(TstPlatformPaintedChart)
#include "tst_platform_paintedchart.moc"
