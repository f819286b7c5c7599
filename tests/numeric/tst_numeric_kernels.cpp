// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/DecimalRounding.h"
#include "numeric/ErrorFree.h"
#include "numeric/ExactSum.h"
#include "numeric/Quantiles.h"

#include <QTest>

#include <cmath>
#include <vector>

// Expected figures: tests/numeric/reference_numeric.py (exact fractions of the doubles, mpmath).
using numeric::Wide;

namespace {

// Takes the figure as text because a double literal would keep only about 17 digits, fewer than
// most of the tolerances below need.
Wide WideOf(const QString& decimal) {
    return Wide(decimal.toStdString());
}

// |got - want| <= tolerance * |want|, saying both where it fails.
bool Close(const Wide& got, const Wide& want, const Wide& tolerance) {
    // Multiplying by want instead of dividing by it keeps a zero want usable: the bound is then
    // zero and only an exact match passes.
    const bool ok = abs(got - want) <= tolerance * abs(want);
    if (!ok)
        qWarning("got %s, want %s", got.str(40).c_str(), want.str(40).c_str());
    // The result goes back to the caller because QVERIFY returns only from the function it stands
    // in; used here, it would not end the test.
    return ok;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data first fills the
// table whose rows its partner then reads one at a time. QFETCH finds a column by name and type,
// so both must agree with addColumn. errorFreeSteps has no table and runs once.
class TestNumericKernels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exactSums_data() {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<QString>("exact");
        // Doubles near 1e16 are 2 apart, so plain addition loses the 1.0 and ends at 0.
        QTest::newRow("cancelling large ends")
            << std::vector<double>{1e+16, 1.0, -1e+16} << QStringLiteral("1.0");
        // The double 0.1 lies slightly above a tenth, so the exact sum of ten of them is not 1.
        QTest::newRow("tenths") << std::vector<double>(10, 0.1)
                                << QStringLiteral(
                                       "1.000000000000000055511151231257827021181583404541");
        // The alternating split puts 1e308 and -1e308 in different halves, so each must carry its
        // 5e-324 beside a huge term until the join cancels them.
        QTest::newRow("subnormal and huge")
            << std::vector<double>{5e-324, 1e+308, -1e+308, 5e-324}
            << QStringLiteral("9.8813129168249308835313758573644274473011960522865e-324");
        // The true sum is 3 + 2e-300; the missing part is far below the 1e-40 relative tolerance.
        QTest::newRow("spread over the range")
            << std::vector<double>{1e+300, 1e-300, -1e+300, 3.0, 1e-300} << QStringLiteral("3.0");
        // The terms above one exceed it by 2^-52 and 2^-51, leaving 3 * 2^-52. Their half alone
        // sums to 2 + 3 * 2^-52, which no single double can hold.
        QTest::newRow("alternating near one")
            << std::vector<double>{1.0000000000000002, -1.0, 1.0000000000000004, -1.0}
            << QStringLiteral("6.661338147750939242541790008544921875e-16");
    }
    // Both exact sums, fed in two halves that are then joined as the statistics' pieces are.
    void exactSums() {
        QFETCH(std::vector<double>, values);
        QFETCH(QString, exact);
        const Wide want = WideOf(exact);
        numeric::FixedSum fixedA, fixedB;
        numeric::ExactSum partialsA, partialsB;
        for (std::size_t i = 0; i < values.size(); ++i) {
            (i % 2 ? fixedB : fixedA).Add(values[i]);
            (i % 2 ? partialsB : partialsA).Add(values[i]);
        }
        // Joining accumulates into the A objects, so only those hold the full sum afterwards.
        fixedA.Add(fixedB);
        partialsA.Add(partialsB);
        QVERIFY(Close(fixedA.Value(), want, Wide(1e-40)));
        QVERIFY(Close(partialsA.Value(), want, Wide(1e-40)));
    }

    void doubleDouble_data() {
        QTest::addColumn<QChar>("op");
        QTest::addColumn<QString>("exact");
        QTest::newRow("sum") << QChar('+')
                             << QStringLiteral("0.6190476190476190476190476190476171400313");
        QTest::newRow("difference")
            << QChar('-') << QStringLiteral("0.0476190476190476190476190476190474723101");
        QTest::newRow("product") << QChar('*')
                                 << QStringLiteral("0.09523809523809523809523809523809465114516");
        QTest::newRow("quotient") << QChar('/')
                                  << QStringLiteral("1.166666666666666666666666666666666666667");
        QTest::newRow("square root")
            << QChar('r') << QStringLiteral("0.5773502691896257645091487805019565660987");
    }
    // About 32 digits from pairs whose low parts matter (1/3 and 2/7 as double-doubles).
    void doubleDouble() {
        QFETCH(QChar, op);
        QFETCH(QString, exact);
        // Each low part supplies what the high part lacks. Without it, a would be off by about
        // 5.6e-17 relative, far outside the 2^-100 (about 7.9e-31) allowed below.
        const numeric::DD a{0.3333333333333333, 1.850371707708594e-17};
        const numeric::DD b{0.2857142857142857, 1.586032892321652e-17};
        numeric::DD r;
        switch (op.toLatin1()) {
        case '+':
            r = a + b;
            break;
        case '-':
            r = a - b;
            break;
        case '*':
            r = a * b;
            break;
        case '/':
            r = a / b;
            break;
        // The square root row, 'r', lands here and uses only a.
        default:
            r = numeric::Sqrt(a);
        }
        QVERIFY(Close(numeric::ValueOf(r), WideOf(exact), ldexp(Wide(1), -100)));
        // Renormalized: the low part lies within half a unit of the high part's last place.
        QVERIFY(std::fabs(r.lo) <= std::ldexp(std::fabs(r.hi), -53));
    }

    void errorFreeSteps() {
        // The exact product and sum of doubles whose plain results lose digits.
        const double a = 1 + std::ldexp(1.0, -30), b = 1 - std::ldexp(1.0, -30);
        // The product is 1 - 2^-60, too close to 1 for a double, so the high part rounds to 1 and
        // the low part must hold exactly -2^-60.
        const numeric::DD p = numeric::TwoProd(a, b);
        QCOMPARE(p.hi, 1.0);
        QCOMPARE(p.lo, -std::ldexp(1.0, -60));
        // The sum lies just past the midpoint between 1e16 and 1e16 + 2, so it rounds up and the
        // low part is negative, -(1 - 2^-20).
        const numeric::DD s = numeric::TwoSum(1e16, 1.0 + std::ldexp(1.0, -20));
        QCOMPARE(Wide(s.hi) + Wide(s.lo), Wide(1e16) + Wide(1.0 + std::ldexp(1.0, -20)));
        // Only the total is compared, because where the product splits depends on the width of
        // Ext: 1 - 2^-60 needs 60 significant bits.
        const numeric::ExtPair e = numeric::TwoProd(numeric::Ext(a), numeric::Ext(b));
        QCOMPARE(Wide(e.hi) + Wide(e.lo), Wide(a) * Wide(b));
    }

    void studentQuantile_data() {
        QTest::addColumn<qint64>("dof");
        QTest::addColumn<QString>("exact");
        // The cast matters: a streamed value must have exactly the column's type, and a plain 1 is
        // an int.
        QTest::newRow("1 degree") << qint64(1)
                                  << QStringLiteral("12.70620473617470464602167997884208746767");
        QTest::newRow("2 degrees")
            << qint64(2) << QStringLiteral("4.302652729749463852320943892621175008188");
        QTest::newRow("9 degrees")
            << qint64(9) << QStringLiteral("2.262157162798205542607769637943216168573");
        QTest::newRow("29 degrees")
            << qint64(29) << QStringLiteral("2.045229642132704298193772221507074957687");
        QTest::newRow("999 degrees")
            << qint64(999) << QStringLiteral("1.962341461133449978662624683821567043406");
        QTest::newRow("100000 degrees")
            << qint64(100000) << QStringLiteral("1.959987707534609638591882986336377379682");
    }
    // The statistics' confidence interval: far beyond the 19 digits of the extended quantile.
    void studentQuantile() {
        QFETCH(qint64, dof);
        QFETCH(QString, exact);
        // The probability 0.975 is passed as the integers 975 and 1000, since its nearest double
        // would already be wrong by far more than 1e-34.
        QVERIFY(Close(numeric::StudentQuantileWide(dof, 975, 1000), WideOf(exact), Wide(1e-34)));
    }

    void upperQuantiles_data() {
        // Probability above the quantile on one side, so 0.025 belongs to 95 % two-sided coverage.
        QTest::addColumn<double>("tail");
        QTest::addColumn<double>("nu"); // infinite: the normal distribution
        QTest::addColumn<double>("exact");
        QTest::newRow("normal 95 %") << 0.025 << qInf() << 1.9599639845400542;
        QTest::newRow("normal 99 %") << 0.005 << qInf() << 2.5758293035489008;
        QTest::newRow("t 95 %, 4 degrees") << 0.025 << 4.0 << 2.7764451051977943;
        QTest::newRow("t 99 %, 10 degrees") << 0.005 << 10.0 << 3.1692726726169512;
        QTest::newRow("t 95 %, 1 degree") << 0.025 << 1.0 << 12.706204736174704;
    }
    // The coverage factors of the uncertainty work, to a few units in the last place.
    void upperQuantiles() {
        QFETCH(double, tail);
        QFETCH(double, nu);
        QFETCH(double, exact);
        const double got = std::isinf(nu) ? numeric::NormalUpperQuantile(tail)
                                          : numeric::StudentUpperQuantile(nu, tail);
        // The bound is relative: 4 * 2^-52 of the value, which is between 4 and 8 units in the
        // last place depending on where it lies between powers of two.
        QVERIFY2(std::fabs(got - exact) <= 4 * std::ldexp(std::fabs(exact), -52),
                 qPrintable(QString::number(got, 'g', 17)));
    }

    void decimalRounding_data() {
        QTest::addColumn<double>("x");
        // Power of ten of the last digit kept: -3 keeps thousandths, 2 keeps hundreds.
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("text");
        // No double equals 0.0185, so this is a tie only in the decimal digits: 18.5 thousandths
        // goes to the even 18, as 17.5 does in the next row.
        QTest::newRow("tie to even, down") << 0.0185 << -3 << false << QStringLiteral("0.018");
        QTest::newRow("tie to even, up") << 0.0175 << -3 << false << QStringLiteral("0.018");
        QTest::newRow("above a tie") << 0.01851 << -3 << false << QStringLiteral("0.019");
        // The carry adds a digit on the left, while both decimals stay, even as zeros.
        QTest::newRow("carry through nines") << 9.996 << -2 << false << QStringLiteral("10.00");
        QTest::newRow("upwards from any digit") << 0.01801 << -3 << true << QStringLiteral("0.019");
        // Rounding up must see the digits 0.018 and not the binary value, where any excess would
        // push the result to 0.019.
        QTest::newRow("upwards, nothing dropped") << 0.018 << -3 << true << QStringLiteral("0.018");
        // 123.5 hundreds is a tie and goes to the even 124; zeros then fill the places down to the
        // units.
        QTest::newRow("left of the units") << -12350.0 << 2 << false << QStringLiteral("-12400");
        QTest::newRow("to zero") << 0.004 << -2 << false << QStringLiteral("0.00");
    }
    void decimalRounding() {
        QFETCH(double, x);
        QFETCH(int, last);
        QFETCH(bool, up);
        QFETCH(QString, text);
        // The same last goes to RoundAt and FixedText, so the text shows exactly the places that
        // were rounded to.
        const numeric::Decimal d =
            numeric::RoundAt(numeric::ShownDecimal(x), last,
                             up ? numeric::RoundingMode::Up : numeric::RoundingMode::HalfEven);
        QCOMPARE(numeric::FixedText(d, last, QChar('.')), text);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestNumericKernels)
#include "tst_numeric_kernels.moc"
