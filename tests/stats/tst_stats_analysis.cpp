// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Exception.h"
#include "platform/NumText.h"
#include "stats/Analysis.h"
#include "tests/support/Deadline.h"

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

    // Distinct finite ascending edges around the data, each value counted once, in the bin
    // whose edges enclose it (the last one closed).
    static void CheckHistogram(const Values& values, const Histogram& h) {
        QCOMPARE(h.edges.size(), h.counts.size() + 1);
        for (std::size_t i = 0; i + 1 < h.edges.size(); ++i)
            QVERIFY2(std::isfinite(h.edges[i]) && h.edges[i] < h.edges[i + 1],
                     qPrintable(QString::number(h.edges[i], 'g', 17)));
        Counts expected(h.counts.size(), 0);
        for (double x : values) {
            const auto it = std::upper_bound(h.edges.begin(), h.edges.end(), x);
            QVERIFY(it != h.edges.begin());
            const std::size_t bin =
                std::min(std::size_t(it - h.edges.begin()) - 1, h.counts.size() - 1);
            QVERIFY(h.edges[bin] <= x && x <= h.edges[bin + 1]);
            ++expected[bin];
        }
        QCOMPARE(h.counts, expected);
    }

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

    // Rows that cancellation or rounding of the quartiles used to spoil, against their exact
    // values (computed independently from the exact fractions of the doubles) rounded once to
    // the 15 digits shown.
    void exactRows_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        enum { kMean = 1, kIqr = 8, kSkewness = 15 };
        QTest::newRow("mean of 1e20, 1, -1e20")
            << Values{1e20, 1, -1e20} << int(kMean) << "0.333333333333333";
        QTest::newRow("mean of 1e16, 1, -1e16")
            << Values{1e16, 1, -1e16} << int(kMean) << "0.333333333333333";
        QTest::newRow("mean of 1e18, 0.1, -1e18")
            << Values{1e18, 0.1, -1e18} << int(kMean) << "0.0333333333333333";
        QTest::newRow("IQR between the doubles next to 1e16")
            << Values{1e16, 10000000000000002, 10000000000000004, 10000000000000006} << int(kIqr)
            << "3";
        Values tenths;
        for (const char* t :
             {"1000000000.0", "1000000000.1", "1000000000.2", "1000000000.3", "1000000000.4",
              "1000000000.5", "1000000000.6", "1000000000.7", "1000000000.8", "1000000000.9"})
            tenths.push_back(StrToFloat(QString::fromLatin1(t), '.'));
        QTest::newRow("IQR of tenths at a billion") << tenths << int(kIqr) << "0.450000017881393";
        // Powers of two from 2^500 down to subnormals, and -2^500: every bit of the sum counts.
        Values powers;
        for (int k = 500; k > -1075; k -= 7)
            powers.push_back(std::ldexp(1.0, k));
        powers.push_back(-std::ldexp(1.0, 500));
        QTest::newRow("mean over the whole double range")
            << powers << int(kMean) << "1.14047474318728E146";
        QTest::newRow("skewness of nearly symmetric data")
            << Values{0.1, 0.2, 0.3, 0.4} << int(kSkewness) << "2.57992517096956E-16";
        // Cubes that cancel by 16 digits and more: the deviations' own sum, which takes out the
        // mean's rounding, needs the full width of the cubes.
        QTest::newRow("skewness of 0.1, 0.2, 0.3")
            << Values{0.1, 0.2, 0.3} << int(kSkewness) << "-4.16333634234434E-16";
        QTest::newRow("skewness of 1.1, 2.2, 3.3")
            << Values{1.1, 2.2, 3.3} << int(kSkewness) << "-6.05576195250085E-16";
        QTest::newRow("skewness of 1e16, 1, -1e16")
            << Values{1e16, 1, -1e16} << int(kSkewness) << "-3E-16";
        QTest::newRow("skewness of 1e24, 1, -1e24")
            << Values{1e24, 1, -1e24} << int(kSkewness) << "-3E-24";
        QTest::newRow("skewness of 1e150, 1, -1e150")
            << Values{1e150, 1, -1e150} << int(kSkewness) << "-3E-150";
        // Symmetric to the last bit: the cubes cancel exactly, which only exact sums can tell.
        QTest::newRow("skewness of data symmetric to the last bit")
            << Values{0.209, 0.215, -0.209, -0.215} << int(kSkewness) << "0";
        Values thousandths;
        for (int i = -5; i <= 5; ++i)
            thousandths.push_back(i * 0.001);
        QTest::newRow("skewness of thousandths symmetric about 0")
            << thousandths << int(kSkewness) << "0";
        QTest::newRow("skewness of tenths at a billion")
            << Values{1e9 + 0.1, 1e9 + 0.2, 1e9 + 0.3} << int(kSkewness) << "-1.78813998275002E-6";
        // Many small integers: the deviations' own sum must be exact too, or its error, times
        // the sum of squares, reaches the 14th digit (4.27295017153009E-6).
        Values digits;
        for (std::int64_t i = 0; i < 200001; ++i)
            digits.push_back(double((i * 7919) % 10));
        QTest::newRow("skewness of 200001 digits")
            << digits << int(kSkewness) << "4.27295017153007E-6";
        Values symmetric;
        for (int i = -150000; i <= 150000; ++i)
            symmetric.push_back(i);
        QTest::newRow("skewness of symmetric data is 0") << symmetric << int(kSkewness) << "0";
    }
    void exactRows() {
        QFETCH(Values, values);
        QFETCH(int, row);
        QFETCH(QString, shown);
        QCOMPARE(SummaryRows(Summed(values), '.').at(row).value, shown);
    }

    // The fences come from the exact quartiles: 1e16 + 3.5 and 1e16 + 10.5, IQR 7, so the upper
    // fence is 1e16 + 21 and 1e16 + 20 lies within it.
    void fencesFromTheOrderStatistics() {
        Values values;
        for (double d : {0, 2, 4, 6, 8, 10, 12, 20})
            values.push_back(1e16 + d);
        Values work = values;
        const BoxPlot b = MakeBoxPlot(values, Summed(work));
        QVERIFY(b.outliers.empty());
        QCOMPARE(b.highWhisker, 1e16 + 20);
        Values more = values;
        more.push_back(1e16 + 40);
        work = more;
        QCOMPARE(MakeBoxPlot(more, Summed(work)).outliers, Values{1e16 + 40});
    }

    // Large inputs take their quartiles from brackets around a sample; the order statistics
    // must be those of a sort whatever the order of the data (a sample in step with a period
    // of the data misses its brackets) and however many values are equal. 4 * 2^16 + 1 values:
    // the quartiles are order statistics themselves.
    void quartilesOfLargeInputs_data() {
        QTest::addColumn<Values>("values");
        const std::int64_t n = 4 * 65536 + 1;
        Values shuffled, ascending, periodic, ties, equal, twoValues;
        for (std::int64_t i = 0; i < n; ++i) {
            shuffled.push_back(double((i * 48271) % 1000003) / 8);
            ascending.push_back(double(i) * 0.5 - 1000);
            periodic.push_back(i % 64 == 0 ? 1e6 + double(i) : double(i % 64));
            ties.push_back(double((i * 7919) % 10));
            equal.push_back(2.5);
            twoValues.push_back(i % 3 == 0 ? -1.0 : 1e100);
        }
        Values descending(ascending.rbegin(), ascending.rend());
        QTest::newRow("shuffled") << shuffled;
        QTest::newRow("ascending") << ascending;
        QTest::newRow("descending") << descending;
        QTest::newRow("in step with the sample") << periodic;
        QTest::newRow("ten distinct values") << ties;
        QTest::newRow("all equal") << equal;
        QTest::newRow("two values") << twoValues;
    }
    void quartilesOfLargeInputs() {
        QFETCH(Values, values);
        Values sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t quarter = (sorted.size() - 1) / 4;
        const Summary s = Summed(values);
        QCOMPARE(s.q1, sorted[quarter]);
        QCOMPARE(s.median, sorted[2 * quarter]);
        QCOMPARE(s.q3, sorted[3 * quarter]);
        QCOMPARE(s.minValue, sorted.front());
        QCOMPARE(s.maxValue, sorted.back());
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
        // 0..99: IQR 49.5, width 2 * 49.5 / 100^(1/3) = 21.3, range 99 -> 4.64 -> 5; Sturges
        // ceil(log2 100) + 1 = 8.
        Values hundred(100);
        std::iota(hundred.begin(), hundred.end(), 0.0);
        QTest::newRow("Sturges above Freedman-Diaconis") << hundred << 8; // FD 5
        // 0..1999: IQR 999.5, width 158.7, 1999 / 158.7 -> 13 above Sturges' 12.
        Values twoThousand(2000);
        std::iota(twoThousand.begin(), twoThousand.end(), 0.0);
        QTest::newRow("Freedman-Diaconis above Sturges") << twoThousand << 13;
        QTest::newRow("the ten sample lines") // FD 2, Sturges 5
            << Values{10, 10.2, 11.5, 9.6, 7.8, 5.6, 1.1, 1.4, 2.7, 7.9} << 5;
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
        // Edges 2 apart would all read "1E16": the finest edges that show apart are 100 apart.
        QTest::newRow("a spread finer than the shown digits: fewer bins")
            << Values{1e16, 1e16 + 2, 1e16 + 4, 1e16 + 6} << 7 << Values{1e16, 1e16 + 100}
            << Counts{4};
        QTest::newRow("never fewer bins than asked")
            << Values{1, 2} << 3 << Values{1, 1.25, 1.5, 1.75, 2} << Counts{1, 0, 0, 1};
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
            CheckHistogram(values, h);
            if (QTest::currentTestFailed())
                return;
            // A round edge reads back from its 15-digit text unchanged.
            for (double e : h.edges)
                QCOMPARE(StrToFloat(FloatToStr(e, '.'), '.'), e);
        }
    }

    // At the double range's ends and where the spread is finer than the edges can show: the
    // histogram comes at once, with fewer bins where it must, and stays true.
    void histogramAtTheLimits_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("bins"); // 0: not fewer than asked
        QTest::newRow("1.7e308") << Values{1.7e308} << 10 << 1;
        QTest::newRow("the largest double twice") << Values{DBL_MAX, DBL_MAX} << 10 << 1;
        QTest::newRow("-1.75e308") << Values{-1.75e308} << 10 << 1;
        QTest::newRow("three 1.75e308") << Values{1.75e308, 1.75e308, 1.75e308} << 10 << 1;
        QTest::newRow("up to the largest double") << Values{1e308, 1.5e308, DBL_MAX} << 7 << 0;
        QTest::newRow("down to the lowest double") << Values{-DBL_MAX, -1e308, 0.0} << 5 << 0;
        QTest::newRow("subnormals") << Values{0.0, 4.9e-324, 1e-322} << 5 << 0;
        QTest::newRow("1e16 and the next even doubles") // edges 100 apart: one bin
            << Values{1e16, 1e16 + 2, 1e16 + 4, 1e16 + 6} << 7 << 1;
        QTest::newRow("1, 2 in three bins or more") << Values{1, 2} << 3 << 0;
    }
    void histogramAtTheLimits() {
        QFETCH(Values, values);
        QFETCH(int, asked);
        QFETCH(int, bins);
        // What a histogram reads of a summary: the ends (spreads this wide at the double
        // range's ends have a variance beyond it, so no summary at all).
        Summary ends;
        ends.count = std::int64_t(values.size());
        ends.minValue = *std::min_element(values.begin(), values.end());
        ends.maxValue = *std::max_element(values.begin(), values.end());
        Histogram h;
        WithinDeadline(QTest::currentDataTag(), std::chrono::seconds(60), [&] {
            h = MakeHistogram(values, ends, asked);
            (void)LabelledEdges(h, 6);
        });
        CheckHistogram(values, h);
        if (bins > 0)
            QCOMPARE(int(h.counts.size()), bins);
        else
            QVERIFY2(int(h.counts.size()) >= asked, qPrintable(QString::number(h.counts.size())));
        // Labels that tell the edges apart.
        QStringList labels;
        for (double e : h.edges)
            labels << FloatToStr(e, '.');
        QCOMPARE(labels.removeDuplicates(), 0);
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
        QTest::addColumn<Values>("sideways"); // half width 0.4, resolution 1, up to 10 columns
        const double third = 0.8 / 3;
        QTest::newRow("empty") << Values{} << Values{};
        QTest::newRow("far apart stay in line") << Values{1, 3, 5} << Values{0, 0, 0};
        // Gaps of 0.5 on average: a column again after three.
        QTest::newRow("a cluster spreads, a lone value stays")
            << Values{1, 1, 1.5, 2.5, 9} << Values{-third, 0, third, -third, 0};
        QTest::newRow("equal values side by side") << Values{7, 7} << Values{-0.2, 0.2};
        Values many(25, 3.0);
        Values columns;
        for (int i = 0; i < 25; ++i)
            columns.push_back(-0.4 + 0.08 * (i % 10 + 0.5));
        QTest::newRow("no more columns than fit") << many << columns;
    }
    void spreadSideways() {
        QFETCH(Values, sorted);
        QFETCH(Values, sideways);
        const Values at = SpreadSideways(sorted, 1.0, 0.4, 10);
        QCOMPARE(at.size(), sideways.size());
        for (std::size_t i = 0; i < at.size(); ++i)
            QVERIFY2(std::fabs(at[i] - sideways[i]) < 1e-12, qPrintable(QString::number(at[i])));
    }
};

QTEST_GUILESS_MAIN(TstStatsAnalysis)
#include "tst_stats_analysis.moc"
