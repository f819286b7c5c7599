#include "lab/Rounding.h"

#include <QTest>

#include <cmath>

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
    }
    void relativeUncertainty() {
        QFETCH(double, value);
        QFETCH(double, U);
        QFETCH(bool, roundUp);
        QFETCH(QString, expected);
        QCOMPARE(lab::RelativeUncertaintyText(value, U, 2, roundUp, ','), expected);
    }
};

QTEST_GUILESS_MAIN(TstLabRounding)
#include "tst_lab_rounding.moc"
