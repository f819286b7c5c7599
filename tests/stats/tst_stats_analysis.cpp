#include "platform/Exception.h"
#include "platform/NumText.h"
#include "stats/Analysis.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

using Values = std::vector<double>;
using Counts = std::vector<std::int64_t>;
Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(Counts)

namespace {

Summary Summed(Values values) {
    const std::optional<Summary> s = Summarize(values);
    if (!s)
        qFatal("no summary");
    return *s;
}

const double kNone = std::numeric_limits<double>::quiet_NaN();

} // namespace

class TstStatsAnalysis : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Expected values, in table order: count, mean, median, Q1, Q3, min, max, range, IQR,
    // sample variance, sample SD, population SD, SEM, CI low, CI high, skewness; kNone for "—".
    // Worked by hand where they are rational (the ten lines: sorted 1.1 1.4 2.7 5.6 7.8 7.9 9.6
    // 10 10.2 11.5, Q1 at rank 2.25 = 2.7 + 0.25 * 2.9 = 3.425, Q3 at rank 6.75 = 9.9), and
    // every one computed independently in Python 3.11 from the exact fractions of the doubles
    // (statistics.quantiles method "inclusive" for the quartiles), the roots and the t quantile
    // in mpmath at 40 digits (root-finding on betainc), the skewness checked against SciPy
    // 1.10's skew(bias=False); given to 17 digits, met to a few units in the last place.
    void summaryTable_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<Values>("expected");
        QTest::newRow("ten sample lines, even count")
            << Values{10, 10.2, 11.5, 9.6, 7.8, 5.6, 1.1, 1.4, 2.7, 7.9}
            << Values{10,
                      6.7799999999999999,
                      7.8500000000000001,
                      3.425,
                      9.8999999999999999,
                      1.1000000000000001,
                      11.5,
                      10.4,
                      6.4749999999999999,
                      14.870666666666666,
                      3.8562503376553066,
                      3.6583602884352437,
                      1.2194534294784146,
                      4.021404689806568,
                      9.5385953101934318,
                      -0.49674415147325455};
        QTest::newRow("odd count with ties") << Values{1, 2, 9, 2, 3}
                                             << Values{5,
                                                       3.4,
                                                       2.0,
                                                       2.0,
                                                       3.0,
                                                       1.0,
                                                       9.0,
                                                       8.0,
                                                       1.0,
                                                       10.3,
                                                       3.2093613071762425,
                                                       2.8705400188814647,
                                                       1.4352700094407324,
                                                       -0.5849483923489135,
                                                       7.3849483923489135,
                                                       1.9693601762387915};
        QTest::newRow("one value: no spread")
            << Values{5} << Values{1,   5.0,   5.0,   5.0, 5.0,   5.0,   5.0,   0.0,
                                   0.0, kNone, kNone, 0.0, kNone, kNone, kNone, kNone};
        QTest::newRow("two values: no skewness") << Values{3, -1}
                                                 << Values{2,
                                                           1.0,
                                                           1.0,
                                                           0.0,
                                                           2.0,
                                                           -1.0,
                                                           3.0,
                                                           4.0,
                                                           2.0,
                                                           8.0,
                                                           2.8284271247461901,
                                                           2.0,
                                                           2.0,
                                                           -24.412409472349409,
                                                           26.412409472349409,
                                                           kNone};
        QTest::newRow("all equal: no skewness")
            << Values{4, 4, 4, 4} << Values{4,   4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 0.0,
                                            0.0, 0.0, 0.0, 0.0, 0.0, 4.0, 4.0, kNone};
        QTest::newRow("negative values") << Values{-5, -2, -9, -1.5, -7}
                                         << Values{5,
                                                   -4.9,
                                                   -5.0,
                                                   -7.0,
                                                   -2.0,
                                                   -9.0,
                                                   -1.5,
                                                   7.5,
                                                   5.0,
                                                   10.3,
                                                   3.2093613071762425,
                                                   2.8705400188814647,
                                                   1.4352700094407324,
                                                   -8.8849483923489135,
                                                   -0.9150516076510865,
                                                   -0.18264227440924276};
        QTest::newRow("three values: the fewest with a skewness") << Values{10, 1, 2}
                                                                  << Values{3,
                                                                            4.3333333333333333,
                                                                            2.0,
                                                                            1.5,
                                                                            6.0,
                                                                            1.0,
                                                                            10.0,
                                                                            9.0,
                                                                            4.5,
                                                                            24.333333333333333,
                                                                            4.9328828623162474,
                                                                            4.0276819911981907,
                                                                            2.8480012484391771,
                                                                            -7.9206270125933728,
                                                                            16.587293679260039,
                                                                            1.6523167403329896};
    }
    void summaryTable() {
        QFETCH(Values, values);
        QFETCH(Values, expected);
        const Summary s = Summed(values);
        const std::optional<double> actual[] = {
            double(s.count), s.mean,  s.median, s.q1,       s.q3, s.minValue,
            s.maxValue,      s.range, s.iqr,    s.variance, s.sd, s.popSd,
            s.sem,           s.ciLow, s.ciHigh, s.skewness};
        const QList<SummaryRow> rows = SummaryRows(s, QLatin1Char('.'));
        QCOMPARE(rows.size(), qsizetype(std::size(actual)));
        QCOMPARE(expected.size(), std::size(actual));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const QString what = rows[qsizetype(i)].label;
            if (std::isnan(expected[i])) {
                QVERIFY2(!actual[i], qPrintable(what));
                QCOMPARE(rows[qsizetype(i)].value, QStringLiteral("—"));
                continue;
            }
            QVERIFY2(actual[i], qPrintable(what));
            QVERIFY2(std::fabs(*actual[i] - expected[i]) <=
                         4 * DBL_EPSILON * std::fabs(expected[i]),
                     qPrintable(QStringLiteral("%1: %2, expected %3")
                                    .arg(what)
                                    .arg(*actual[i], 0, 'g', 17)
                                    .arg(expected[i], 0, 'g', 17)));
            QCOMPARE(rows[qsizetype(i)].value, FloatToStr(*actual[i], QLatin1Char('.')));
        }
    }

    // 10^6 values near 10^9 with a spread of 1, each exact in binary (multiples of 1/1024): a
    // sum of squares loses every digit here (a one-pass variance in doubles gives 62545.5), and a
    // plain sum shows the mean as 987654321.194711. The expected digits come from exact
    // fractions in Python (and agree with its statistics module).
    void nearBillionIsExactToFifteenDigits() {
        Values values;
        values.reserve(1000000);
        for (std::int64_t i = 0; i < 1000000; ++i)
            values.push_back(987654321.0 + double((i * 7919) % 1000 - 300) / 1024.0);
        const Summary s = Summed(values);
        QCOMPARE(FloatToStr(s.mean, '.'), QStringLiteral("987654321.194824"));
        QCOMPARE(FloatToStr(*s.variance, '.'), QStringLiteral("0.0794728597005208"));
        QCOMPARE(FloatToStr(*s.sd, '.'), QStringLiteral("0.281909311127747"));
        QCOMPARE(FloatToStr(s.popSd, '.'), QStringLiteral("0.281909170173056"));
        QCOMPARE(FloatToStr(s.median, '.'), QStringLiteral("987654321.194824"));
        QCOMPARE(FloatToStr(s.q1, '.'), QStringLiteral("987654320.950928"));
        QCOMPARE(FloatToStr(s.q3, '.'), QStringLiteral("987654321.438721"));
    }

    void noValuesNoSummary() { QVERIFY(!Summarize(std::span<double>()).has_value()); }

    // Sums beyond the double range stay finite inside; only a result that is no double fails.
    void hugeValuesOverflowOnlyWhereTheResultDoes() {
        const Summary s = Summed({1e308, 1e308, 1e308});
        QCOMPARE(s.mean, 1e308);
        QCOMPARE(*s.sd, 0.0);
        try {
            Summed({1.5e308, -1.5e308});
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Floating point overflow"));
        }
    }

    void tableText() {
        const QList<SummaryRow> rows = SummaryRows(Summed({2, 4}), QLatin1Char(','));
        QCOMPARE(rows.size(), 16);
        const QStringList tab = RowsAsTabText(rows);
        const QStringList result = RowsAsResultLines(rows);
        QCOMPARE(tab[0], QStringLiteral("有效数据个数Count\t2"));
        QCOMPARE(tab[10], QStringLiteral("样本标准差Sample SD(n-1)\t1,4142135623731"));
        QCOMPARE(result[1], QStringLiteral("平均值Mean=3"));
        QCOMPARE(result[15], QStringLiteral("偏度Skewness(G1)=—"));
    }

    void startingBinCount_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<int>("bins");
        // 0..99: IQR 49.5, width 2 * 49.5 / 100^(1/3) = 21.3, range 99 -> 4.64 -> 5.
        Values hundred(100);
        std::iota(hundred.begin(), hundred.end(), 0.0);
        QTest::newRow("Freedman-Diaconis") << hundred << 5;
        QTest::newRow("Sturges where the IQR is 0")
            << Values{5, 5, 5, 5, 5, 5, 5, 5, 5, 10} << 5; // ceil(log2 10) + 1
        QTest::newRow("one bin for equal values") << Values{3, 3} << 1;
        QTest::newRow("capped") << Values{0, 1, 2, 3, 4, 1e9} << kMaxBins;
    }
    void startingBinCount() {
        QFETCH(Values, values);
        QFETCH(int, bins);
        QCOMPARE(StartingBinCount(Summed(values)), bins);
    }

    void histogram_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<int>("asked");
        QTest::addColumn<Values>("edges");
        QTest::addColumn<Counts>("counts");
        const Values ten{10, 10.2, 11.5, 9.6, 7.8, 5.6, 1.1, 1.4, 2.7, 7.9};
        QTest::newRow("ten lines in two bins: 10 opens the second")
            << ten << 2 << Values{0, 10, 20} << Counts{7, 3};
        QTest::newRow("ten lines in five")
            << ten << 5 << Values{0, 2.5, 5, 7.5, 10, 12.5} << Counts{2, 1, 1, 3, 3};
        QTest::newRow("the last bin holds the maximum")
            << Values{0, 1, 2, 3, 4} << 4 << Values{0, 1, 2, 3, 4} << Counts{1, 1, 1, 2};
        // (0.3 - 0.1) / 0.1 is 1.9999999999999998: a division alone puts 0.3 a bin too low.
        QTest::newRow("decimal edges take their own values")
            << Values{0.1, 0.2, 0.3, 0.7} << 6 << Values{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}
            << Counts{1, 1, 1, 0, 0, 1};
        QTest::newRow("negative values")
            << Values{-3.5, -1, -0.2} << 3 << Values{-4, -3, -2, -1, 0} << Counts{1, 0, 0, 2};
        QTest::newRow("equal values: one bin around them")
            << Values{4, 4, 4} << 7 << Values{4, 4.1} << Counts{3};
        QTest::newRow("zeros") << Values{0, 0} << 1 << Values{0, 1} << Counts{2};
        // Any width gives values across 0 two bins; the width stays that of the data.
        QTest::newRow("one bin asked across zero")
            << Values{-40, 50, 150.5} << 1 << Values{-200, 0, 200} << Counts{1, 2};
        QTest::newRow("one bin asked") << Values{10, 20, 30.5} << 1 << Values{0, 50} << Counts{3};
        QTest::newRow("two bins asked")
            << Values{10, 20, 30.5} << 2 << Values{0, 20, 40} << Counts{1, 2};
    }
    void histogram() {
        QFETCH(Values, values);
        QFETCH(int, asked);
        QFETCH(Values, edges);
        QFETCH(Counts, counts);
        Values work = values;
        const Histogram h = MakeHistogram(values, Summed(work), asked);
        QCOMPARE(h.edges, edges);
        QCOMPARE(h.counts, counts);
    }

    // However many bins are asked for, the edges are round, every value is counted once, and
    // there are at least as many bins as asked.
    void histogramKeepsItsPromises() {
        Values values;
        for (int i = 0; i < 997; ++i)
            values.push_back(double((i * 37) % 101) * 0.173 - 3.3);
        Values work = values;
        const Summary s = Summed(work);
        for (int asked = 1; asked <= kMaxBins; asked += 7) {
            const Histogram h = MakeHistogram(values, s, asked);
            QVERIFY2(int(h.counts.size()) >= asked, qPrintable(QString::number(asked)));
            QCOMPARE(h.edges.size(), h.counts.size() + 1);
            QCOMPARE(std::accumulate(h.counts.begin(), h.counts.end(), std::int64_t(0)),
                     std::int64_t(values.size()));
            QVERIFY(h.edges.front() <= s.minValue && s.maxValue <= h.edges.back());
            // A round edge reads back from its 15-digit text unchanged.
            for (double e : h.edges)
                QCOMPARE(StrToFloat(FloatToStr(e, '.'), '.'), e);
        }
    }

    void labelledEdges_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<int>("asked");
        QTest::addColumn<Values>("labels");
        QTest::newRow("every edge when few") << Values{0, 1, 2, 3, 4} << 4 << Values{0, 1, 2, 3, 4};
        // Width 0.25 from 1.5: every fourth edge is a whole number.
        Values quarters;
        for (int i = 0; i <= 114; ++i)
            quarters.push_back(1.5 + 0.25 * i);
        QTest::newRow("quarters labelled at round values")
            << quarters << 100 << Values{5, 10, 15, 20, 25, 30};
        QTest::newRow("negative edges") << Values{-3.5, -1, -0.2} << 3 << Values{-4, -3, -2, -1, 0};
    }
    void labelledEdges() {
        QFETCH(Values, values);
        QFETCH(int, asked);
        QFETCH(Values, labels);
        Values work = values;
        const Histogram h = MakeHistogram(values, Summed(work), asked);
        Values shown;
        for (std::size_t i : LabelledEdges(h, 6))
            shown.push_back(h.edges[i]);
        QCOMPARE(shown, labels);
    }

    void boxPlot_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<Values>("box"); // Q1, median, Q3, low whisker, high whisker
        QTest::addColumn<Values>("outliers");
        QTest::newRow("none: whiskers at the ends")
            << Values{10, 10.2, 11.5, 9.6, 7.8, 5.6, 1.1, 1.4, 2.7, 7.9}
            << Values{3.425, 7.85, 9.9, 1.1, 11.5} << Values{};
        // Q1 3.25, Q3 7.75, IQR 4.5: fences -3.5 and 14.5.
        QTest::newRow("one above")
            << Values{30, 1, 2, 3, 4, 5, 6, 7, 8, 9} << Values{3.25, 5.5, 7.75, 1, 9} << Values{30};
        // Q1 2.75, Q3 8.25, IQR 5.5: fences -5.5 and 16.5.
        QTest::newRow("both sides") << Values{40, -20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 30}
                                    << Values{2.75, 5.5, 8.25, 1, 9} << Values{-20, 30, 40};
        // Q1 7.5 (between 0 and 10), Q3 10, fence 3.75: the nearest value inside is 10.
        QTest::newRow("whisker of no length")
            << Values{0, 0, 10, 10, 10, 10, 10, 10} << Values{7.5, 10, 10, 7.5, 10} << Values{0, 0};
        QTest::newRow("one value") << Values{2} << Values{2, 2, 2, 2, 2} << Values{};
    }
    void boxPlot() {
        QFETCH(Values, values);
        QFETCH(Values, box);
        QFETCH(Values, outliers);
        Values work = values;
        const BoxPlot b = MakeBoxPlot(values, Summed(work));
        QCOMPARE((Values{b.q1, b.median, b.q3, b.lowWhisker, b.highWhisker}), box);
        QCOMPARE(b.outliers, outliers);
    }

    void spreadSideways_data() {
        QTest::addColumn<Values>("sorted");
        QTest::addColumn<Values>("sideways"); // half width 0.4, resolution 1
        QTest::newRow("empty") << Values{} << Values{};
        QTest::newRow("far apart stay in line") << Values{1, 3, 5} << Values{0, 0, 0};
        QTest::newRow("a cluster spreads, a lone value stays")
            << Values{1, 1, 1.5, 2.5, 9} << Values{0, -0.2, 0.2, -0.3, 0};
        QTest::newRow("equal values") << Values{7, 7} << Values{0, -0.2};
    }
    void spreadSideways() {
        QFETCH(Values, sorted);
        QFETCH(Values, sideways);
        const Values at = SpreadSideways(sorted, 1.0, 0.4);
        QCOMPARE(at.size(), sideways.size());
        for (std::size_t i = 0; i < at.size(); ++i)
            QVERIFY2(std::fabs(at[i] - sideways[i]) < 1e-12, qPrintable(QString::number(at[i])));
    }

    // 30 outliers within a few pixels of each other: every one has a place of its own.
    void clusterMarksAllApart() {
        Values sorted;
        for (int i = 0; i < 30; ++i)
            sorted.push_back(600 + 0.5 * i);
        const Values at = SpreadSideways(sorted, 1.0, 0.4);
        Values places = at;
        std::sort(places.begin(), places.end());
        QVERIFY(std::adjacent_find(places.begin(), places.end()) == places.end());
        QVERIFY(places.front() >= -0.4 && places.back() <= 0.4);
    }
};

QTEST_GUILESS_MAIN(TstStatsAnalysis)
#include "tst_stats_analysis.moc"
