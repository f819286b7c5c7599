// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Rounding.h"

#include <QTest>

#include <cmath>
#include <limits>

class TstLabRounding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundResult_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("u");
        QTest::addColumn<int>("digits");
        QTest::addColumn<bool>("roundUp");
        QTest::addColumn<QString>("expectedValue");
        QTest::addColumn<QString>("expectedU");
        QTest::addColumn<int>("last");
        // 0.0185 is 0.01849999... as a double: only decimal rounding sees the tie.
        QTest::newRow("tie goes to the even 8") << 9.79412 << 0.0185 << 2 << false << "9.794"
                                                << "0.018" << -3;
        QTest::newRow("tie goes up to the even 8") << 9.79412 << 0.0175 << 2 << false << "9.794"
                                                   << "0.018" << -3;
        QTest::newRow("tie of one digit to even") << 12.25 << 0.25 << 1 << false << "12.2"
                                                  << "0.2" << -1;
        QTest::newRow("above the tie goes up") << 1.0 << 0.01851 << 2 << false << "1.000"
                                               << "0.019" << -3;
        QTest::newRow("value tie to even, odd below") << 2.0135 << 0.0012 << 2 << false << "2.0135"
                                                      << "0.0012" << -4;
        QTest::newRow("value tie to even at the place") << 2.01350 << 0.012 << 2 << false << "2.014"
                                                        << "0.012" << -3;
        QTest::newRow("value tie to even, down") << 2.0125 << 0.012 << 2 << false << "2.012"
                                                 << "0.012" << -3;
        QTest::newRow("round up any dropped digit") << 9.79412 << 0.01801 << 2 << true << "9.794"
                                                    << "0.019" << -3;
        QTest::newRow("round up leaves an exact one") << 9.79412 << 0.018 << 2 << true << "9.794"
                                                      << "0.018" << -3;
        QTest::newRow("one digit") << 9.79412 << 0.0185 << 1 << false << "9.79"
                                   << "0.02" << -2;
        QTest::newRow("kept zeros of four decimals") << 9.9996 << 0.0004 << 2 << false << "9.99960"
                                                     << "0.00040" << -5;
        QTest::newRow("value carries into a new digit") << 9.9996 << 0.004 << 1 << false << "10.000"
                                                        << "0.004" << -3;
        QTest::newRow("carry of u adds a digit") << 1.23456 << 0.0996 << 2 << false << "1.23"
                                                 << "0.10" << -2;
        QTest::newRow("carry of u with one digit") << 1.23456 << 0.96 << 1 << false << "1"
                                                   << "1" << 0;
        QTest::newRow("round up carries") << 5.0 << 0.0991 << 1 << true << "5.0"
                                          << "0.1" << -1;
        QTest::newRow("tens") << 12345.6 << 123.0 << 2 << false << "12350"
                              << "120" << 1;
        QTest::newRow("negative value") << -0.123456 << 0.00123 << 2 << false << "-0.1235"
                                        << "0.0012" << -4;
        QTest::newRow("value rounds to zero without sign")
            << -0.0004 << 0.012 << 2 << false << "0.000"
            << "0.012" << -3;
        QTest::newRow("value far below the place") << 1e-9 << 0.5 << 2 << false << "0.00"
                                                   << "0.50" << -2;
        QTest::newRow("no uncertainty") << 2.5 << 0.0 << 2 << false << "2.5"
                                        << "0" << 0;
        // Ties that arithmetic makes: the doubles lie just above or below the tie, which the 15
        // digits a report shows of them hold (tests/lab/reference_rounding.py).
        QTest::newRow("k = 5 times u = 0.0037 is the tie 0.0185")
            << 2.0135 << 5 * 0.0037 << 2 << false << "2.014"
            << "0.018" << -3;
        QTest::newRow("k = 3 times u = 0.035 is the tie 0.105")
            << 1.2 << 3 * 0.035 << 2 << false << "1.20"
            << "0.10" << -2;
        QTest::newRow("differences' slope 0.4975 is a tie")
            << 0.49749999999999994 << 0.028 << 2 << false << "0.498"
            << "0.028" << -3;
        // A near-exact fit: u lies below the 15 digits the value holds.
        QTest::newRow("u below the value's digits is raised to the last one")
            << 1.9949999999999999 << 9.1e-17 << 2 << false << "1.99500000000000"
            << "0.00000000000001" << -14;
    }
    void roundResult() {
        QFETCH(double, value);
        QFETCH(double, u);
        QFETCH(int, digits);
        QFETCH(bool, roundUp);
        QFETCH(QString, expectedValue);
        QFETCH(QString, expectedU);
        QFETCH(int, last);
        const lab::RoundedResult r = lab::RoundResult(value, u, digits, roundUp, QChar('.'));
        QCOMPARE(r.value, expectedValue);
        QCOMPARE(r.uncertainty, expectedU);
        QCOMPARE(r.lastDecimalExponent, last);
        // The comma locale changes only the separator.
        const lab::RoundedResult c = lab::RoundResult(value, u, digits, roundUp, QChar(','));
        QCOMPARE(c.value, QString(expectedValue).replace('.', ','));
        QCOMPARE(c.uncertainty, QString(expectedU).replace('.', ','));
    }

    void resultLine_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("U");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("k");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pendulum") << 9.79412 << 0.01849 << "m/s²" << 2.0
                                  << "g = (9.794 ± 0.018) m/s², k = 2";
        QTest::newRow("no unit, t factor")
            << 9.79412 << 0.01849 << "" << 2.2621571627 << "g = (9.794 ± 0.018), k = 2.26";
        QTest::newRow("tiny numbers share a power of ten")
            << 8.8541878e-12 << 1.23e-14 << "F" << 2.0 << "g = (8.854 ± 0.012)E-12 F, k = 2";
        QTest::newRow("huge numbers share a power of ten")
            << 6.02214e23 << 3.1e20 << "" << 1.96 << "g = (6.0221 ± 0.0031)E23, k = 1.96";
        QTest::newRow("near-exact fit at the units")
            << 1.9949999999999999 << 9.1e-17 << "" << 2.0
            << "g = (1.99500000000000 ± 0.00000000000001), k = 2";
        QTest::newRow("exact value, u far below it")
            << 2.0 << 3e-20 << "" << 2.0 << "g = (2.00000000000000 ± 0.00000000000001), k = 2";
        QTest::newRow("huge value, u below its digits")
            << 6.02214076e23 << 1.0 << "" << 2.0
            << "g = (6.02214076000000 ± 0.00000000000001)E23, k = 2";
        QTest::newRow("units place with many decimals stays plain")
            << 1.23456789 << 1.2e-8 << "" << 2.0 << "g = (1.234567890 ± 0.000000012), k = 2";
        QTest::newRow("thousands with a small u stay plain")
            << 1234.5678 << 1.2e-9 << "" << 2.0 << "g = (1234.5678000000 ± 0.0000000012), k = 2";
        QTest::newRow("1E-3 stays plain")
            << 0.0012345 << 1.2e-6 << "" << 2.0 << "g = (0.0012345 ± 0.0000012), k = 2";
        QTest::newRow("below 1E-3 shares")
            << 0.00012345 << 1.2e-7 << "" << 2.0 << "g = (1.2345 ± 0.0012)E-4, k = 2";
        QTest::newRow("negative and tiny")
            << -8.8541878e-12 << 1.23e-14 << "" << 2.0 << "g = (-8.854 ± 0.012)E-12, k = 2";
        QTest::newRow("zero value, tiny u")
            << 0.0 << 1.2e-12 << "" << 2.0 << "g = (0.0 ± 1.2)E-12, k = 2";
        QTest::newRow("u far above a tiny value")
            << 3e-9 << 0.5 << "" << 2.0 << "g = (0.00 ± 0.50), k = 2";
        QTest::newRow("a million with decimals stays plain")
            << 1234567.891 << 0.012 << "" << 2.0 << "g = (1234567.891 ± 0.012), k = 2";
        QTest::newRow("a million ending in placeholder zeros shares")
            << 1234567.0 << 1234.0 << "" << 2.0 << "g = (1.2346 ± 0.0012)E6, k = 2";
    }
    void resultLine() {
        QFETCH(double, value);
        QFETCH(double, U);
        QFETCH(QString, unit);
        QFETCH(double, k);
        QFETCH(QString, expected);
        QCOMPARE(lab::ResultLine("g", value, U, unit, lab::CoverageText(k, '.'), 2, false, '.'),
                 expected);
    }

    void relativeUncertainty_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("U");
        QTest::addColumn<bool>("roundUp");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pendulum") << 9.79412 << 0.01849 << false << "0,19 %";
        QTest::newRow("round up") << 9.79412 << 0.01802 << true << "0,19 %";
        QTest::newRow("large") << 1.0 << 12.34 << false << "1200 %";
        QTest::newRow("negative value") << -2.0 << 0.002 << false << "0,10 %";
        QTest::newRow("zero value has none") << 0.0 << 0.1 << false << "";
        QTest::newRow("near-exact") << 1.995 << 9.1e-17 << false << "4,6E-15 %";
        QTest::newRow("1E-3 % stays plain") << 100.0 << 0.0012 << false << "0,0012 %";
    }
    void relativeUncertainty() {
        QFETCH(double, value);
        QFETCH(double, U);
        QFETCH(bool, roundUp);
        QFETCH(QString, expected);
        QCOMPARE(lab::RelativeUncertaintyText(value, U, 2, roundUp, ','), expected);
    }

    // The report's intermediate figures; expected texts from tests/lab/report_figures.py (half
    // to even on the shortest digits, Python's decimal module).
    void significantText_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tie to even, down") << 0.0185 << 2 << "0,018";
        QTest::newRow("tie to even, up") << 2.0135 << 4 << "2,014";
        QTest::newRow("tie below the units") << 0.0125 << 2 << "0,012";
        QTest::newRow("negative tie") << -1234.5 << 4 << "-1234";
        QTest::newRow("carry adds a digit") << 9.9996 << 4 << "10";
        QTest::newRow("small, in E notation") << 1.5e-7 << 1 << "2E-7";
        QTest::newRow("left of the units") << 123456.0 << 2 << "120000";
        QTest::newRow("a mean") << 0.998333333333333 << 6 << "0,998333";
        QTest::newRow("trailing zeros dropped") << 2.0 << 4 << "2";
        QTest::newRow("zero") << 0.0 << 3 << "0";
        QTest::newRow("15 digits: the number text") << 0.1 + 0.2 << 15 << "0,3";
        QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << 3 << "INF";
    }
    void significantText() {
        QFETCH(double, x);
        QFETCH(int, digits);
        QFETCH(QString, expected);
        QCOMPARE(lab::SignificantText(x, digits, ','), expected);
    }
};

QTEST_GUILESS_MAIN(TstLabRounding)
#include "tst_lab_rounding.moc"
