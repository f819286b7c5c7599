// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AxisTicks.h"

#include <QTest>

#include <cfloat>
#include <cmath>

// Every axis over any finite values: finite, wide enough to draw, containing the values, with a
// few round ticks inside it.
class TstPlatformAxisTicks : public QObject {
    Q_OBJECT

    static void CheckDrawable(const AxisTicks& t, double lo, double hi) {
        QVERIFY(std::isfinite(t.min) && std::isfinite(t.max) && std::isfinite(t.step));
        QVERIFY(std::isfinite(t.max - t.min));
        QVERIFY2(t.max > t.min, qPrintable(QStringLiteral("%1 .. %2").arg(t.min).arg(t.max)));
        QVERIFY(t.Shown(std::min(lo, hi)) >= t.min);
        QVERIFY(t.Shown(std::max(lo, hi)) <= t.max);
        // Ticks a chart can tell apart: a handful, each a multiple of the step.
        QVERIFY(t.step > (t.max - t.min) * 1e-3);
        QVERIFY2(t.TickCount() >= 2 && t.TickCount() <= 12,
                 qPrintable(QString::number(t.TickCount())));
        QVERIFY2(t.firstTick >= t.min - t.step * 1e-9 && t.firstTick < t.min + t.step,
                 qPrintable(QStringLiteral("first tick %1, step %2, from %3")
                                .arg(t.firstTick)
                                .arg(t.step)
                                .arg(t.min)));
        QCOMPARE(std::remainder(t.firstTick / t.step, 1.0), 0.0);
    }

private Q_SLOTS:
    void roundAxis_data() {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<double>("wantMin");
        QTest::addColumn<double>("wantMax");
        QTest::addColumn<int>("scaleExp");
        QTest::newRow("a span to round ticks") << -2.0 << 3.5 << -2.0 << 4.0 << 0;
        QTest::newRow("reversed ends") << 4.0 << 1.0 << 1.0 << 4.0 << 0;
        QTest::newRow("one value at zero") << 0.0 << 0.0 << -1.0 << 1.0 << 0;
        QTest::newRow("one value widened by a tenth") << -500.0 << -500.0 << -550.0 << -450.0 << 0;
        QTest::newRow("two metres at 1E15 are one value")
            << 1e15 << 1e15 + 2 << 0.9e15 << 1.15e15 << 0;
        QTest::newRow("a metre at 1E8 metres stays") << 1e8 << 1e8 + 1 << 1e8 << 1e8 + 1 << 0;
        // A width beyond the double range: shown in units of 10^308.
        QTest::newRow("both ends of the double range") << -DBL_MAX << DBL_MAX << -2.0 << 2.0 << 308;
        QTest::newRow("at rest far in the past") << -1.7e308 << -1e308 << -1.8 << -1.0 << 308;
        QTest::newRow("the smallest subnormal") << 0.0 << 4.9e-324 << 0.0 << 6.0 << -324;
        QTest::newRow("one subnormal value") << 4.9e-324 << 4.9e-324 << 4.0 << 5.5 << -324;
    }
    void roundAxis() {
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(double, wantMin);
        QFETCH(double, wantMax);
        QFETCH(int, scaleExp);
        const AxisTicks t = RoundAxis(lo, hi);
        CheckDrawable(t, lo, hi);
        QCOMPARE(t.scaleExp, scaleExp);
        QVERIFY2(
            std::fabs(t.min - wantMin) <= 1e-9 * std::fabs(wantMax - wantMin) &&
                std::fabs(t.max - wantMax) <= 1e-9 * std::fabs(wantMax - wantMin),
            qPrintable(QStringLiteral("%1 .. %2").arg(t.min, 0, 'g', 17).arg(t.max, 0, 'g', 17)));
        CheckDrawable(t.Padded(lo, hi, 0.03), lo, hi);
        CheckDrawable(t.Hugging(lo, hi, 0.02), lo, hi);
    }

    void equalScales_data() {
        QTest::addColumn<QList<double>>("bounds"); // x lo, x hi, y lo, y hi
        QTest::newRow("a 45 degree path") << QList<double>{0, 10, 0, 10};
        QTest::newRow("wide and flat") << QList<double>{-100, 300, 2, 3};
        QTest::newRow("one point") << QList<double>{5, 5, 5, 5};
        QTest::newRow("a vertical line") << QList<double>{1, 1, -4, 4};
        QTest::newRow("opposite ends of the double range")
            << QList<double>{0, 1.7e308, -1.7e308, 0};
        QTest::newRow("subnormal") << QList<double>{0, 4.9e-324, 0, 0};
    }
    void equalScales() {
        QFETCH(QList<double>, bounds);
        const double width = 380, height = 250;
        const auto [x, y] =
            EqualScaleAxes(bounds[0], bounds[1], bounds[2], bounds[3], width, height);
        CheckDrawable(x, bounds[0], bounds[1]);
        CheckDrawable(y, bounds[2], bounds[3]);
        QCOMPARE(x.scaleExp, y.scaleExp);
        QCOMPARE(x.step, y.step);
        const double perPixelX = (x.max - x.min) / width, perPixelY = (y.max - y.min) / height;
        QVERIFY(std::fabs(perPixelX - perPixelY) <= 1e-12 * perPixelX);
    }
};

QTEST_GUILESS_MAIN(TstPlatformAxisTicks)
#include "tst_platform_axisticks.moc"
