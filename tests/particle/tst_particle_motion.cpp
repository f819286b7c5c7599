// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParticleFields.h"

#include "particle/MotionPlot.h"
#include "platform/Exception.h"

#include <QTest>

#include <cmath>
#include <cstring>

namespace {
// Bit for bit: the plot must show what the buttons show, not something close to it.
bool Same(double a, double b) {
    // Comparing bytes is stricter than ==: 0.0 and -0.0 differ here, while two NaNs with the same
    // bits match.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Both arguments are evaluated more than once, so pass plain values without side effects.
// Seventeen digits are enough to tell any two doubles apart in the message. QVERIFY2 returns from
// the enclosing function, so use this directly in a test body.
#define QVERIFY_SAME(actual, expected)                                                             \
    QVERIFY2(Same(actual, expected), qPrintable(QStringLiteral("%1 is %2, want %3")                \
                                                    .arg(#actual)                                  \
                                                    .arg(actual, 0, 'g', 17)                       \
                                                    .arg(expected, 0, 'g', 17)))
} // namespace

class ParticleMotionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void endsAreTheButtonsResults_data();
    void endsAreTheButtonsResults();
    void samplesFollowConstantAcceleration();
    void failingMomentRaises();
};

void ParticleMotionTest::endsAreTheButtonsResults_data() {
    QTest::addColumn<FieldValues>("values");

    QTest::newRow("the dialog's sample") << SampleValues();
    // Here dt = 1 - 2 = -1, so vx = 1 + 1*(-1) = 0 and x = 1*(-1) + 1*1/2 = -0.5.
    QTest::newRow("T before T0 runs backwards")
        << FieldValues{{"T0", 2}, {"T", 1}, {"Vx0", 1}, {"Ax", 1}, {"Vy0", -3}, {"Az", 0.25}};
    // With dt = 0 the start and end values coincide, and all 201 samples share one moment.
    QTest::newRow("T equal to T0")
        << FieldValues{{"T0", 5}, {"T", 5}, {"X0", 3}, {"Vx0", 2}, {"Ay", -9.81}};
    // 0.1 and 1/3 have no exact binary form, so a formula evaluated in another order could round
    // differently and fail the bitwise check.
    QTest::newRow("thirds that do not add up exactly")
        << FieldValues{{"T0", 0.1},      {"T", 1.0 / 3}, {"X0", 1e9},  {"Vx0", 0.7},
                       {"Ax", -1.0 / 3}, {"Y0", -2e-7},  {"Vz0", 1e5}, {"Az", 9.81}};
    QTest::newRow("large moments")
        << FieldValues{{"T0", -1e12}, {"T", 3e12}, {"Vx0", 1e-3}, {"Ax", 2e-9}, {"Vy0", -4e2}};
}

void ParticleMotionTest::endsAreTheButtonsResults() {
    QFETCH(FieldValues, values);
    ParticleState p;
    Assign(p, values);
    p.Xt = p.Vxt = p.V = 123; // stale results must not leak into the plot

    // The default is 200 intervals, which gives 201 samples with both ends included.
    const MotionSeries series = ComputeMotion(p);
    QCOMPARE(series.samples.size(), std::size_t(201));

    // What the X/Y/Z, Vt and total-V buttons store.
    ParticleState buttons = p;
    buttons.CalcXYZ();
    buttons.CalcVt();
    // The total is taken from Vxt, Vyt and Vzt, so CalcVt has to run first; otherwise the stale
    // 123 in Vxt would enter it.
    buttons.CalcTotalV();
    const MotionSample& end = series.AtT();
    QVERIFY_SAME(end.t, p.T);
    QVERIFY_SAME(end.x, buttons.Xt);
    QVERIFY_SAME(end.y, buttons.Yt);
    QVERIFY_SAME(end.z, buttons.Zt);
    QVERIFY_SAME(end.vx, buttons.Vxt);
    QVERIFY_SAME(end.vy, buttons.Vyt);
    QVERIFY_SAME(end.vz, buttons.Vzt);
    QVERIFY_SAME(end.speed, buttons.V);

    const MotionSample& start = series.AtT0();
    QVERIFY_SAME(start.t, p.T0);
    QVERIFY_SAME(start.x, p.X0);
    QVERIFY_SAME(start.y, p.Y0);
    QVERIFY_SAME(start.z, p.Z0);
    QVERIFY_SAME(start.vx, p.Vx0);
    QVERIFY_SAME(start.vy, p.Vy0);
    QVERIFY_SAME(start.vz, p.Vz0);
    // CalcTotalV reads the end velocities, so the initial ones are put in their place to get the
    // starting speed with the same rounding.
    ParticleState initial = p;
    initial.Vxt = p.Vx0;
    initial.Vyt = p.Vy0;
    initial.Vzt = p.Vz0;
    initial.CalcTotalV();
    QVERIFY_SAME(start.speed, initial.V);

    // The moments walk from T0 to T in the direction entered.
    const double step = p.T - p.T0;
    for (std::size_t i = 1; i < series.samples.size(); ++i) {
        const double dt = series.samples[i].t - series.samples[i - 1].t;
        // If T is after T0, every gap must be above zero; if T is before T0, no gap may be
        // positive.
        QVERIFY2(step == 0 ? dt == 0 : (dt > 0) == (step > 0), qPrintable(QString::number(i)));
    }
}

void ParticleMotionTest::samplesFollowConstantAcceleration() {
    ParticleState p;
    Assign(p, {{"T0", 1}, {"T", 5}, {"X0", 2}, {"Vx0", 3}, {"Ax", -2}, {"Vy0", 4}, {"Vz0", -1}});
    // Four intervals from 1 to 5 give t = 1, 2, 3, 4, 5, so index 2 is t = 3.
    const MotionSeries series = ComputeMotion(p, 4);
    QCOMPARE(series.samples.size(), std::size_t(5));
    // At t = 3 (dt = 2): x = 2 + 3*2 - 2*2*2/2 = 4, vx = 3 - 2*2 = -1, |v| = sqrt(1 + 16 + 1).
    const MotionSample& mid = series.samples[2];
    QCOMPARE(mid.t, 3.0);
    QCOMPARE(mid.x, 4.0);
    QCOMPARE(mid.vx, -1.0);
    // Y0 and Ay are left at zero, so y = 4*2 = 8.
    QCOMPARE(mid.y, 8.0);
    QCOMPARE(mid.speed, std::sqrt(18.0));
    // The record itself is only read.
    QCOMPARE(p.Xt, 0.0);
    QCOMPARE(p.T, 5.0);
}

void ParticleMotionTest::failingMomentRaises() {
    ParticleState p;
    // The velocity would reach 1e300 * 1e10 = 1e310 and the position 1e300 * 1e20 / 2 = 5e319,
    // both past the largest double, about 1.8e308.
    Assign(p, {{"T0", 0}, {"T", 1e10}, {"Ax", 1e300}});
    try {
        ComputeMotion(p);
        // Reached only if ComputeMotion returns normally; without it a missing exception would
        // pass unnoticed.
        QFAIL("no error");
    } catch (const Exception& e) {
        QCOMPARE(e.Message(), QString::fromLatin1(kMsgOverflow));
    }
}

// Nothing here needs a widget, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(ParticleMotionTest)
#include "tst_particle_motion.moc"
