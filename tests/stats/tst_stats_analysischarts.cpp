// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NumText.h"
#include "stats/Analysis.h"
#include "stats/AnalysisCharts.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <optional>
#include <set>

// The data analysis window's histogram and box plot as pictures: what their axes say in the
// user's locale, and that their texts and marks stay whole and in place at the extremes.

namespace {

const QSize kHistogramSize(420, 520);
const QSize kBoxPlotSize(188, 520);

QStringList Texts(const std::vector<ChartText>& texts) {
    QStringList list;
    for (const ChartText& t : texts)
        list << t.text;
    return list;
}

// Texts that would be cut: reaching past the widget, or so close to a neighbour of the same
// axis that the two run into each other.
QStringList CutTexts(const ChartPicture& p) {
    QStringList cut;
    const QRectF inside(QPointF(0, 0), QSizeF(p.size));
    for (const ChartText* t : p.Texts())
        if (!inside.contains(t->box))
            cut << t->text;
    for (const std::vector<ChartText>* labels : {&p.x.labels, &p.y.labels})
        for (std::size_t i = 1; i < labels->size(); ++i)
            if ((*labels)[i - 1].box.intersects((*labels)[i].box))
                cut << (*labels)[i - 1].text + " / " + (*labels)[i].text;
    return cut;
}

// A decimal number as the user's locale writes it.
QString Local(const char* text) {
    return QString::fromLatin1(text).replace(QLatin1Char('.'), DecimalSeparator());
}

// What the window computes for its charts from the values.
struct Computed {
    Summary summary;
    Histogram histogram;
    BoxPlot box;
};

Computed Compute(std::vector<double> values, int bins) {
    const std::optional<Summary> s = Summarize(values);
    if (!s)
        throw std::runtime_error("no values");
    Computed c{*s, MakeHistogram(values, *s, bins > 0 ? bins : StartingBinCount(*s)),
               MakeBoxPlot(values, *s)};
    return c;
}

} // namespace

class TstStatsAnalysisCharts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void axisLabelsWithTheLocalesSeparator_data() {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<QStringList>("edges");
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("quarters") << std::vector<double>{3.5, 4.25, 7, 8, 12}
                                  << QStringList{Local("2.5"), "5", Local("7.5"), "10",
                                                 Local("12.5")}
                                  << QStringList{"0", "5", "10"} << QStringList{"5", "10"};
        QTest::newRow("tenths") << std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5}
                                << QStringList{Local("0.1"), Local("0.2"), Local("0.3"),
                                               Local("0.4"), Local("0.5")}
                                << QStringList{"0", "5", "10"}
                                << QStringList{Local("0.1"), Local("0.2"), Local("0.3"),
                                               Local("0.4"), Local("0.5")};
        QTest::newRow("scaled") << std::vector<double>{2e150, 4e150, 5e150, 8e150}
                                << QStringList{"2E150", "4E150", "6E150", "8E150"}
                                << QStringList{"0", "5", "10"}
                                << QStringList{Local("2.0"), Local("4.0"), Local("6.0"),
                                               Local("8.0")};
    }
    // What the axes say, with the decimal separator of the user's locale; value labels go up
    // from the bottom.
    void axisLabelsWithTheLocalesSeparator() {
        QFETCH(std::vector<double>, values);
        QFETCH(QStringList, edges);
        QFETCH(QStringList, counts);
        QFETCH(QStringList, shown);
        const Computed c = Compute(values, 0);
        const ChartPicture h = HistogramPicture(c.histogram, kHistogramSize, DecimalSeparator());
        QCOMPARE(Texts(h.x.labels), edges);
        QCOMPARE(Texts(h.y.labels), counts);
        const ChartPicture b =
            BoxPlotPicture(c.box, c.summary.minValue, c.summary.maxValue, kBoxPlotSize);
        QCOMPARE(Texts(b.y.labels), shown);
    }

    void chartTextsShownWhole_data() {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<int>("bins"); // 0: the starting count
        std::vector<double> fifty;
        for (int i = 0; i < 47; ++i)
            fifty.push_back(40 + (i * 13) % 21);
        fifty.insert(fifty.end(), {120, 150.5, -40});
        QTest::newRow("fifty values with outliers") << fifty << 0;
        QTest::newRow("fifty values in one bin") << fifty << 1;
        QTest::newRow("fifty values in many bins") << fifty << kMaxBins;
        QTest::newRow("huge values") << std::vector<double>{1E20, 2.5E20, 3E20, 1.2E20, 9E20} << 0;
        QTest::newRow("small whole numbers") << std::vector<double>{1, 2, 3, 4, 5} << 0;
        QTest::newRow("small negative whole numbers")
            << std::vector<double>{-1, -2, -3, -4, -5} << 0;
        QTest::newRow("tiny values") << std::vector<double>{1E-9, 2.5E-9, 3E-9, 1.2E-9, 9E-9} << 0;
        QTest::newRow("millions") << std::vector<double>{-999991.235, 999981.196, -500917.598,
                                                         499869.21625}
                                  << 0;
        QTest::newRow("long fractions")
            << std::vector<double>{0.123456789, 0.1234567891, 0.12345678915, 0.1234567892} << 0;
    }
    // Every title and label stands whole inside its chart, whatever the size of the numbers,
    // clear of its neighbours, and the painter writes it there.
    void chartTextsShownWhole() {
        QFETCH(std::vector<double>, values);
        QFETCH(int, bins);
        const Computed c = Compute(values, bins);
        HistogramChart histogram(nullptr);
        histogram.resize(kHistogramSize);
        histogram.SetHistogram(c.histogram, DecimalSeparator());
        BoxPlotChart box(nullptr);
        box.resize(kBoxPlotSize);
        box.SetBoxPlot(c.box, c.summary.minValue, c.summary.maxValue);
        for (PictureChart* chart : std::initializer_list<PictureChart*>{&histogram, &box}) {
            const ChartPicture& p = chart->Picture();
            QCOMPARE(p.size, chart->size());
            QVERIFY2(CutTexts(p).isEmpty(), qPrintable(CutTexts(p).join(", ")));
            QVERIFY(p.y.labels.size() >= 2);
            const QImage image = chart->grab().toImage();
            const auto ink = [&](const QRectF& r) {
                int dark = 0;
                const QRect px = r.toAlignedRect().intersected(image.rect());
                for (int y = px.top(); y <= px.bottom(); ++y)
                    for (int x = px.left(); x <= px.right(); ++x) {
                        const QRgb c = image.pixel(x, y);
                        dark += qGray(c) < 128 && std::abs(qRed(c) - qBlue(c)) < 30;
                    }
                return dark;
            };
            // The texts' grey ink inside every text's box, none just beside the highest value
            // label (that is no bigger than its box).
            for (const ChartText* t : p.Texts())
                QVERIFY2(ink(t->box) > 0, qPrintable(t->text));
            const QRectF top = p.y.labels.back().box;
            QCOMPARE(ink(top.adjusted(-4, -1, 4, 1)), ink(top));
        }
    }

    void chartGeometryAtTheEdges_data() {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<int>("bins"); // 0: the starting count
        QTest::addColumn<QString>("suffix");
        QTest::newRow("one value") << std::vector<double>{42} << 0 << "";
        QTest::newRow("all equal") << std::vector<double>(1000, -7.25) << 0 << "";
        QTest::newRow("huge") << std::vector<double>{1e150, 3e150, -2e150, 9e150} << 0
                              << " ×10^150";
        QTest::newRow("tiny") << std::vector<double>{1e-300, 3e-300, 2.5e-300, 9e-300} << 0
                              << " ×10^-300";
        std::vector<double> ramp;
        for (int i = 0; i < 5000; ++i)
            ramp.push_back(i * 0.001);
        QTest::newRow("many bins") << ramp << kMaxBins << "";
        std::vector<double> crowd(5000, 1.0);
        for (int i = 0; i < 5000; ++i)
            crowd.push_back(1000 + i * 1e-3); // thousands of outliers close together
        QTest::newRow("many outliers") << crowd << 0 << "";
    }
    // The pictures stay inside their widgets and keep their order at the ends of what the
    // charts can meet.
    void chartGeometryAtTheEdges() {
        QFETCH(std::vector<double>, values);
        QFETCH(int, bins);
        QFETCH(QString, suffix);
        const Computed c = Compute(values, bins);
        const Histogram& h = c.histogram;
        const BoxPlot& b = c.box;
        const ChartPicture hp = HistogramPicture(h, kHistogramSize, DecimalSeparator());
        const ChartPicture bp =
            BoxPlotPicture(b, c.summary.minValue, c.summary.maxValue, kBoxPlotSize);
        for (const ChartPicture* p : {&hp, &bp}) {
            QVERIFY(QRectF(QPointF(), QSizeF(p->size)).contains(p->plot));
            QVERIFY(p->plot.width() > 50 && p->plot.height() > 300);
            QVERIFY2(CutTexts(*p).isEmpty(), qPrintable(CutTexts(*p).join(", ")));
            // Ticks up the plot, inside it.
            QVERIFY(p->y.tickPixels.size() >= 2);
            for (std::size_t i = 0; i < p->y.tickPixels.size(); ++i) {
                QVERIFY(p->y.tickPixels[i] >= p->plot.top() - 1e-6 &&
                        p->y.tickPixels[i] <= p->plot.bottom() + 1e-6);
                if (i > 0)
                    QVERIFY(p->y.tickPixels[i] < p->y.tickPixels[i - 1]);
            }
        }
        QCOMPARE(bp.y.title.text, QStringLiteral("数值Value") + suffix);
        QCOMPARE(hp.y.title.text, QStringLiteral("频数Count"));
        QCOMPARE(hp.bars.size(), h.counts.size());
        QCOMPARE(hp.barBorders, hp.plot.width() / double(h.counts.size()) >= 4);
        if (bins == kMaxBins)
            QVERIFY(!hp.barBorders);
        for (const QRectF& bar : hp.bars)
            QVERIFY(bar.top() >= hp.plot.top() - 1e-6 && bar.height() >= 0);
        QVERIFY(!hp.x.labels.empty());
        // The box, its whiskers and marks in the plot, the median inside the box.
        const QRectF plot = bp.plot.adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
        QVERIFY(plot.contains(bp.box.topLeft()) && plot.contains(bp.box.bottomRight()));
        for (const QLineF& w : bp.whiskers)
            QVERIFY(plot.contains(w.p1()) && plot.contains(w.p2()));
        QVERIFY(bp.box.top() <= bp.median.y1() && bp.median.y1() <= bp.box.bottom());
        for (const QPointF& m : bp.marks)
            QVERIFY(plot.contains(m));
        if (b.outliers.size() >= 2000) {
            // Thinned to one a pixel.
            QVERIFY(bp.marks.size() < b.outliers.size());
            std::set<std::pair<long, long>> pixels;
            for (const QPointF& m : bp.marks)
                QVERIFY(pixels.insert({std::lround(m.x()), std::lround(m.y())}).second);
        } else {
            QCOMPARE(bp.marks.size(), b.outliers.size());
        }
    }
};

QTEST_MAIN(TstStatsAnalysisCharts)
#include "tst_stats_analysischarts.moc"
