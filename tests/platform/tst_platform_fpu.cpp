// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Exception.h"
#include "platform/Fpu.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

using fpu::Ext;

namespace {

enum class Op { Div, Store, Sqrt, SqrtExtended, Atan, Atan2, Fabs };

Ext Run(Op op, Ext a, Ext b) {
    switch (op) {
    case Op::Div:
        return fpu::Div(a, b);
    case Op::Store:
        return fpu::Store(a);
    case Op::Sqrt:
        return fpu::Sqrt(a);
    case Op::SqrtExtended:
        return fpu::SqrtExtended(a);
    case Op::Atan:
        return fpu::Atan(a);
    case Op::Atan2:
        return fpu::Atan2(a, b);
    case Op::Fabs:
        return fpu::Fabs(a);
    }
    return 0;
}

constexpr Ext kNaN = std::numeric_limits<Ext>::quiet_NaN();
constexpr Ext kInf = std::numeric_limits<Ext>::infinity();

} // namespace

Q_DECLARE_METATYPE(Op)

class TestFpu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void errors_data();
    void errors();
    void results_data();
    void results();
    void intermediatesUseTheWiderRange();
    void precisionControlIsSetTo64Bits();
};

namespace {
// QVariant cannot hold long double: the operands stay in this table and the rows carry an index.
struct Operands {
    Ext a, b;
};
QList<Operands>& Table() {
    static QList<Operands> t;
    return t;
}
int Keep(Ext a, Ext b = 0) {
    Table().append({a, b});
    return int(Table().size() - 1);
}
} // namespace

void TestFpu::errors_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("operands");
    QTest::addColumn<QString>("message");
    const QString div0 = "Floating point division by zero";
    const QString invalid = "Invalid floating point operation";
    const QString overflow = "Floating point overflow";
    QTest::newRow("0/0") << Op::Div << Keep(0, 0) << invalid;
    QTest::newRow("-0/0") << Op::Div << Keep(-0.0L, 0) << invalid;
    QTest::newRow("NaN/1") << Op::Div << Keep(kNaN, 1) << invalid;
    QTest::newRow("inf/inf") << Op::Div << Keep(kInf, kInf) << invalid;
    QTest::newRow("1/0") << Op::Div << Keep(1, 0) << div0;
    QTest::newRow("-1/-0") << Op::Div << Keep(-1, -0.0L) << div0;
    QTest::newRow("quotient beyond extended") << Op::Div << Keep(LDBL_MAX, 0.5L) << overflow;
    QTest::newRow("store beyond DBL_MAX") << Op::Store << Keep(Ext(DBL_MAX) * 2) << overflow;
    QTest::newRow("store below -DBL_MAX") << Op::Store << Keep(-Ext(DBL_MAX) * 2) << overflow;
    QTest::newRow("store 1e309") << Op::Store << Keep(1e309L) << overflow;
    QTest::newRow("store NaN") << Op::Store << Keep(kNaN) << invalid;
    QTest::newRow("store inf") << Op::Store << Keep(kInf) << overflow;
    QTest::newRow("sqrt of negative") << Op::Sqrt << Keep(-1) << invalid;
    QTest::newRow("sqrt argument beyond double") << Op::Sqrt << Keep(1e309L) << overflow;
    QTest::newRow("extended sqrt of negative") << Op::SqrtExtended << Keep(-1) << invalid;
    QTest::newRow("extended sqrt argument beyond double")
        << Op::SqrtExtended << Keep(1e309L) << overflow;
    QTest::newRow("atan of NaN") << Op::Atan << Keep(kNaN) << invalid;
    QTest::newRow("atan2 argument beyond double") << Op::Atan2 << Keep(1, 1e309L) << overflow;
    QTest::newRow("fabs argument beyond double") << Op::Fabs << Keep(-1e309L) << overflow;
}

void TestFpu::errors() {
    QFETCH(Op, op);
    QFETCH(int, operands);
    QFETCH(QString, message);
    const Operands o = Table().at(operands);
    Ext stored = 42;
    try {
        stored = Run(op, o.a, o.b);
        QFAIL(qPrintable(QStringLiteral("no error, result %1").arg(double(stored))));
    } catch (const Exception& e) {
        QCOMPARE(e.Message(), message);
    }
    QCOMPARE(double(stored), 42.0);
}

void TestFpu::results_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("operands");
    QTest::addColumn<double>("expected");
    QTest::newRow("6/3") << Op::Div << Keep(6, 3) << 2.0;
    QTest::newRow("underflowing quotient is silent")
        << Op::Div << Keep(LDBL_MIN, 1e10L) << double(LDBL_MIN / 1e10L);
    QTest::newRow("store rounds to nearest double") << Op::Store << Keep(1.0L / 3) << 1.0 / 3;
    QTest::newRow("store DBL_MAX") << Op::Store << Keep(DBL_MAX) << DBL_MAX;
    QTest::newRow("store tiny gives subnormal") << Op::Store << Keep(1e-320L) << 1e-320;
    QTest::newRow("store tinier gives zero") << Op::Store << Keep(1e-400L) << 0.0;
    QTest::newRow("sqrt 4") << Op::Sqrt << Keep(4) << 2.0;
    QTest::newRow("sqrt of -0") << Op::Sqrt << Keep(-0.0L) << 0.0;
    QTest::newRow("sqrt of a negative that rounds to -0") << Op::Sqrt << Keep(-1e-400L) << 0.0;
    // A root whose extended value lies so near the middle of two doubles that rounding it once
    // more lands on the other one.
    QTest::newRow("sqrt 91491, rounded once") << Op::Sqrt << Keep(91491) << 302.47479233813846;
    QTest::newRow("extended sqrt 91491, rounded twice")
        << Op::SqrtExtended << Keep(91491) << 302.47479233813851;
    QTest::newRow("extended sqrt of an exact square") << Op::SqrtExtended << Keep(4) << 2.0;
    QTest::newRow("atan 1") << Op::Atan << Keep(1) << std::numbers::pi / 4;
    QTest::newRow("atan2(0, 0)") << Op::Atan2 << Keep(0, 0) << 0.0;
    QTest::newRow("atan2(1, -1)") << Op::Atan2 << Keep(1, -1) << 3 * std::numbers::pi / 4;
    QTest::newRow("fabs") << Op::Fabs << Keep(-2.5L) << 2.5;
}

void TestFpu::results() {
    QFETCH(Op, op);
    QFETCH(int, operands);
    QFETCH(double, expected);
    const Operands o = Table().at(operands);
    const double got = double(Run(op, o.a, o.b));
    QVERIFY2(got == expected, qPrintable(QString::number(got, 'g', 17)));
}

// The steps promise extended precision: a product past DBL_MAX survives until it is stored.
void TestFpu::intermediatesUseTheWiderRange() {
    const Ext big = Ext(1e308) * 10;
    QCOMPARE(fpu::Store(fpu::Div(big, 10)), 1e308);
    // 2^-1 + 2^-60 is exact in a 64-bit significand and lost in a double.
    const Ext fine = 0.5L + std::ldexp(1.0L, -60);
    QVERIFY(fine - 0.5L > 0);
    QCOMPARE(fpu::Store(fine), 0.5);
}

// The sum below needs the 64-bit significand; at 53 bits (the Windows convention) it rounds away.
void TestFpu::precisionControlIsSetTo64Bits() {
    if (fpu::PrecisionBits() == 0)
        QSKIP("no x87 on this machine");
    volatile fpu::Ext one = 1;
    volatile fpu::Ext tiny = std::ldexp(fpu::Ext(1), -60);
    qInfo("precision control at start-up: %d bits", fpu::PrecisionBits());
    fpu::EnsureExtendedPrecision();
    QCOMPARE(fpu::PrecisionBits(), 64);
    QVERIFY(!fpu::EnsureExtendedPrecision()); // nothing left to do

    fpu::SetPrecisionBitsForTesting(53);
    QCOMPARE(fpu::PrecisionBits(), 53);
    // Stored before the precision changes again (the sum would otherwise be free to move).
    volatile fpu::Ext at53 = one + tiny;
    QVERIFY(fpu::EnsureExtendedPrecision());
    QCOMPARE(fpu::PrecisionBits(), 64);
    volatile fpu::Ext at64 = one + tiny;
    QVERIFY(at53 == one);
    QVERIFY(at64 != one);
}

QTEST_GUILESS_MAIN(TestFpu)
#include "tst_platform_fpu.moc"
