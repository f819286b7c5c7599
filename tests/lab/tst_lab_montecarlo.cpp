// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/LabSheet.h"
#include "lab/MonteCarlo.h"
#include "lab/UncertaintyReport.h"

#include <QTest>

#include <cmath>
#include <numeric>

namespace {

QString J(const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

// The five inputs of a pendulum-like model, one of each kind of draw: t from readings with a
// limit of error, triangular, normal, t again, a standard uncertainty given directly.
lab::LabSheet FiveInputs(qint64 samples) {
    lab::LabSheet sheet = lab::ParseSheet(
        J("{'quantities': ["
          "{'name': 'a', 'readings': [10.1, 10.3, 9.9, 10.0, 10.2, 10.1], 'delta': 0.05},"
          "{'name': 'b', 'value': 2.0, 'delta': 0.1, 'distribution': 'triangular'},"
          "{'name': 'c', 'value': 3.0, 'delta': 0.06, 'distribution': 'normal'},"
          "{'name': 'd', 'readings': [1.51, 1.49, 1.50, 1.52], 'delta': 0.01},"
          "{'name': 'e', 'value': 4.0, 'u': 0.2}],"
          " 'formula': '(a + b)*c/d^2 + sqrt(e)', 'coverage': {'level': 0.95}}")
            .toUtf8());
    sheet.mc.samples = samples;
    sheet.mc.seed = 20270104;
    return sheet;
}

// Many inputs make the steps of draws short, so a thread's buffer stays bounded.
lab::LabSheet ManyInputs(int count, qint64 samples) {
    lab::LabSheet sheet;
    QStringList names;
    for (int i = 0; i < count; ++i) {
        lab::Quantity q;
        q.name = QStringLiteral("x%1").arg(i);
        q.typeB = {{1.0, lab::Distribution::Standard}};
        sheet.quantities.push_back(q);
        names << q.name;
    }
    sheet.formula = names.join(QLatin1Char('+'));
    sheet.coverage.byLevel = true;
    sheet.mc.samples = samples;
    return sheet;
}

std::optional<lab::MonteCarloResult> Run(const lab::LabSheet& sheet, int threads,
                                         const std::function<bool(double)>& progress = {}) {
    std::vector<lab::QuantityResult> results;
    for (const lab::Quantity& q : sheet.quantities)
        results.push_back(lab::EvaluateQuantity(q));
    lab::MonteCarloSettings s = sheet.mc;
    s.threads = threads;
    return lab::RunMonteCarlo(sheet.formula, sheet.quantities, results,
                              lab::CoverageProbability(sheet.coverage), s, progress);
}

} // namespace

Q_DECLARE_METATYPE(lab::LabSheet)

class TstLabMonteCarlo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every block of draws has its own stream, so one thread and many give the same figures to
    // the last bit, and the seed alone fixes them.
    void sameFiguresOnAnyThreadCount_data() {
        QTest::addColumn<lab::LabSheet>("sheet");
        QTest::addColumn<double>("sd");
        // A last block shorter than the others.
        QTest::newRow("five inputs") << FiveInputs(300007) << 0.0;
        QTest::newRow("300 inputs, short steps") << ManyInputs(300, 70000) << std::sqrt(300.0);
    }
    void sameFiguresOnAnyThreadCount() {
        QFETCH(lab::LabSheet, sheet);
        QFETCH(double, sd);
        const lab::MonteCarloResult one = *Run(sheet, 1);
        for (int threads : {2, 3, 16}) {
            const lab::MonteCarloResult many = *Run(sheet, threads);
            QCOMPARE(many.mean, one.mean);
            QCOMPARE(many.sd, one.sd);
            QCOMPARE(many.low, one.low);
            QCOMPARE(many.high, one.high);
            QCOMPARE(many.histogram.counts, one.histogram.counts);
            QCOMPARE(many.histogram.outside, one.histogram.outside);
        }
        QCOMPARE(one.samples, sheet.mc.samples);
        const qint64 counted =
            std::accumulate(one.histogram.counts.begin(), one.histogram.counts.end(), qint64(0));
        QCOMPARE(counted + one.histogram.outside, one.samples - one.failed);
        if (sd > 0) // the sum of normals of u = 1
            QVERIFY2(std::fabs(one.sd / sd - 1) < 0.02, qPrintable(QString::number(one.sd)));
        lab::LabSheet other = sheet;
        ++other.mc.seed;
        QVERIFY(Run(other, 0)->low != one.low);
    }

    // Cancel stops the draws at once: no progress is asked for after the answer, nothing is
    // returned, and the next run is the run it would have been. On one thread the answer comes
    // within one step of draws.
    void cancelStopsTheWork_data() {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("every core") << 0;
    }
    void cancelStopsTheWork() {
        QFETCH(int, threads);
        const lab::LabSheet sheet = FiveInputs(1000000);
        int callsAfterCancel = 0;
        bool cancelled = false;
        bool ordered = true;
        double last = 0, cancelledAt = 0;
        const auto r = Run(sheet, threads, [&](double f) {
            if (cancelled)
                ++callsAfterCancel;
            ordered = ordered && f > last && f <= 1;
            last = f;
            if (f >= 0.3 && !cancelled) {
                cancelled = true;
                cancelledAt = f;
            }
            return !cancelled;
        });
        QVERIFY(!r);
        QVERIFY(cancelled);
        QCOMPARE(callsAfterCancel, 0);
        QVERIFY(ordered);
        if (threads == 1)
            QVERIFY2(cancelledAt < 0.3 + 4096.0 / 1e6 + 1e-12,
                     qPrintable(QString::number(cancelledAt)));
        const lab::MonteCarloResult fresh = *Run(sheet, threads);
        const lab::MonteCarloResult again = *Run(sheet, threads);
        QCOMPARE(again.low, fresh.low);
        QCOMPARE(again.sd, fresh.sd);
    }

    // u = 3e307: the draws reach ±1e308, where the histogram's span and the sums overflow a
    // double. The figures stay finite and every draw lands in a bin or the tails; k = 2 asks for
    // the interval ±2u.
    void spreadNearTheDoubleLimit() {
        const lab::LabSheet sheet =
            lab::ParseSheet(J("{'quantities':[{'name':'x','value':0,'u':3e307}],"
                              " 'montecarlo': {'samples': 200000, 'seed': 1}}")
                                .toUtf8());
        const lab::Evaluation e = *lab::Evaluate(sheet);
        const lab::MonteCarloResult& mc = *e.mc;
        QCOMPARE(mc.failed, qint64(0));
        QVERIFY2(std::fabs(mc.sd / 3e307 - 1) < 0.01, qPrintable(QString::number(mc.sd)));
        QVERIFY2(std::fabs(mc.mean) < 0.01 * 3e307, qPrintable(QString::number(mc.mean)));
        QVERIFY2(std::fabs(mc.high / (2 * 3e307) - 1) < 0.01, qPrintable(QString::number(mc.high)));
        QVERIFY2(std::fabs(mc.low / (-2 * 3e307) - 1) < 0.01, qPrintable(QString::number(mc.low)));
        const qint64 counted =
            std::accumulate(mc.histogram.counts.begin(), mc.histogram.counts.end(), qint64(0));
        QCOMPARE(counted + mc.histogram.outside, mc.samples);
        // The middle bins hold the most.
        QVERIFY(mc.histogram.counts[30] > 10 * mc.histogram.counts[0]);
        QVERIFY(lab::FormatReport(e, false, '.').contains(QStringLiteral("Monte Carlo")));
    }

    // JCGM 101 5.3.4: the shortest interval of a skewed output, against the analytic one
    // (reference_shortest_interval.py, which also gives the tolerances from the noise of 10^6
    // draws). The symmetric interval of the same draws is elsewhere, and the sheet says which.
    void shortestInterval_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("lowTolerance");
        QTest::addColumn<double>("highTolerance");
        QTest::addColumn<double>("symmetricLow");
        QTest::newRow("lognormal, ends of equal density")
            << "{'name': 'x', 'value': 0, 'u': 0.5}"
            << "exp(x)" << 0.2616523090713977 << 2.3180787582773754 << 0.0375 << 0.0375
            << 0.3753178574131765;
        // The density falls all the way: the interval starts at the least draw.
        QTest::newRow("chi-squared(1), from 0")
            << "{'name': 'x', 'value': 0, 'u': 1}"
            << "x^2" << 0.0 << 3.8414588206941263 << 1e-4 << 0.0365 << 0.000982069117175;
    }
    void shortestInterval() {
        QFETCH(QString, input);
        QFETCH(QString, formula);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, lowTolerance);
        QFETCH(double, highTolerance);
        QFETCH(double, symmetricLow);
        const QString json = J("{'quantities': [%1], 'formula': '%2', 'coverage': {'level': 0.95},"
                               " 'montecarlo': {'samples': 1000000, 'seed': 26%3}}")
                                 .arg(J(qPrintable(input)), formula);
        const lab::LabSheet sheet =
            lab::ParseSheet(json.arg(J(", 'interval': 'shortest'")).toUtf8());
        QVERIFY(sheet.mc.shortest);
        const lab::Evaluation e = *lab::Evaluate(sheet);
        QVERIFY(e.mc->shortest);
        QVERIFY2(std::fabs(e.mc->low - low) < lowTolerance, qPrintable(QString::number(e.mc->low)));
        QVERIFY2(std::fabs(e.mc->high - high) < highTolerance,
                 qPrintable(QString::number(e.mc->high)));
        const lab::Evaluation symmetric = *lab::Evaluate(lab::ParseSheet(json.arg("").toUtf8()));
        QVERIFY(!symmetric.mc->shortest);
        QCOMPARE(symmetric.mc->sd, e.mc->sd); // the same draws
        QVERIFY2(std::fabs(symmetric.mc->low / symmetricLow - 1) < 0.05,
                 qPrintable(QString::number(symmetric.mc->low)));
        QVERIFY(e.mc->high - e.mc->low < symmetric.mc->high - symmetric.mc->low);
        QVERIFY(
            lab::FormatReport(e, false, '.').contains(QStringLiteral("Shortest 95 % coverage")));
        QVERIFY(lab::EvaluationToJson(e).contains("\"interval\": \"shortest\""));
        QVERIFY(!lab::EvaluationToJson(symmetric).contains("interval"));
        QVERIFY(lab::ParseSheet(lab::SheetToJson(sheet)).mc.shortest);
    }

    // JCGM 101 7.9 on the additive model of 9.2 (four normal inputs of u = 1): at three digits
    // δ = 0.005; the interval's ends, whose batch values spread by √(0.025·0.975/M)/f(3.92) ≈
    // 0.021 with M = 65536, need about (2·0.021/δ)² ≈ 70 batches. At the stop every figure lies
    // within δ of the analytic y = 0, u = 2, ±3.919928; one thread or many stop at the same batch.
    void adaptiveStops() {
        const lab::LabSheet sheet = lab::ParseSheet(
            J("{'quantities': [{'name': 'a', 'value': 0, 'u': 1}, {'name': 'b', 'value': 0, 'u': "
              "1},"
              " {'name': 'c', 'value': 0, 'u': 1}, {'name': 'd', 'value': 0, 'u': 1}],"
              " 'formula': 'a + b + c + d', 'coverage': {'level': 0.95},"
              " 'montecarlo': {'seed': 9, 'adaptive': true, 'digits': 3}}")
                .toUtf8());
        QVERIFY(sheet.mc.adaptive);
        QCOMPARE(sheet.mc.digits, 3);
        const lab::Evaluation e = *lab::Evaluate(sheet);
        const lab::MonteCarloResult& mc = *e.mc;
        QVERIFY(mc.adaptive);
        QVERIFY(mc.converged);
        QCOMPARE(mc.tolerance, 0.005);
        QVERIFY(mc.batchSize >= 10000);
        QCOMPARE(mc.samples, mc.batches * mc.batchSize);
        QVERIFY2(mc.batches >= 35 && mc.batches < 150, qPrintable(QString::number(mc.batches)));
        const double end = 2 * 1.959963984540054;
        QVERIFY2(std::fabs(mc.mean) <= mc.tolerance, qPrintable(QString::number(mc.mean)));
        QVERIFY2(std::fabs(mc.sd - 2) <= mc.tolerance, qPrintable(QString::number(mc.sd)));
        QVERIFY2(std::fabs(mc.low + end) <= mc.tolerance, qPrintable(QString::number(mc.low)));
        QVERIFY2(std::fabs(mc.high - end) <= mc.tolerance, qPrintable(QString::number(mc.high)));
        for (int threads : {1, 3}) {
            const lab::MonteCarloResult other = *Run(sheet, threads);
            QCOMPARE(other.batches, mc.batches);
            QCOMPARE(other.high, mc.high);
        }
        const QString report = lab::FormatReport(e, false, '.');
        QVERIFY2(report.contains(QStringLiteral("M = %1 samples").arg(mc.samples)),
                 qPrintable(report));
        QVERIFY(report.contains(
            QStringLiteral("Adaptive procedure (JCGM 101 7.9): %1 batches of %2, numerical "
                           "tolerance δ = 0.005")
                .arg(mc.batches)
                .arg(mc.batchSize)));
        QVERIFY(!report.contains(QStringLiteral("cap")));
        QVERIFY(lab::EvaluationToJson(e).contains(
            QStringLiteral("\"samples\": %1").arg(mc.samples).toUtf8()));
        const lab::LabSheet back = lab::ParseSheet(lab::SheetToJson(sheet));
        QVERIFY(back.mc.adaptive);
        QCOMPARE(back.mc.digits, 3);
        // Without its own digits it takes the sheet's: two, δ = 0.05, far fewer batches.
        lab::LabSheet two = sheet;
        two.mc.digits = 0;
        const lab::Evaluation coarse = *lab::Evaluate(two);
        QCOMPARE(coarse.mc->tolerance, 0.05);
        QVERIFY(coarse.mc->batches < mc.batches);
    }

    // y = a/b with b = 1 ± 1: b near 0 gives a tail so heavy that u(y) never settles; the
    // procedure stops at the cap and says so.
    void adaptiveCapped() {
        const lab::Evaluation e = *lab::Evaluate(lab::ParseSheet(
            J("{'quantities': [{'name': 'a', 'value': 1, 'u': 1}, {'name': 'b', 'value': 1, "
              "'u': 1}], 'formula': 'a/b', 'montecarlo': {'seed': 1, 'adaptive': true}}")
                .toUtf8()));
        QVERIFY(e.mc->adaptive);
        QVERIFY(!e.mc->converged);
        QVERIFY(e.mc->samples <= lab::kMaxSamples);
        QVERIFY(e.mc->samples + e.mc->batchSize > lab::kMaxSamples);
        QVERIFY(lab::FormatReport(e, false, '.')
                    .contains(QStringLiteral(
                        "Stopped at the cap of 10000000 samples before the figures were stable "
                        "to within δ")));
        QVERIFY(lab::EvaluationToJson(e).contains("\"converged\": false"));
    }

    // JCGM 101 7.9.2: u(y) written as c·10^ℓ with c of the chosen number of digits, δ = ½·10^ℓ.
    // 8.2 and 9.2.2: u(y) = 2.0, two digits, δ = 0.05; u(y) = 0.60 gives 0.005, whatever U is.
    void validationTolerance_data() {
        QTest::addColumn<double>("u");
        QTest::addColumn<double>("k");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("u = 2.0, 9.2.2") << 2.0 << 1.96 << 2 << 0.05;
        QTest::newRow("u = 0.60, U = 1.2") << 0.60 << 2.0 << 2 << 0.005;
        QTest::newRow("u = 0.60, one digit") << 0.60 << 2.0 << 1 << 0.05;
        QTest::newRow("u = 0.0999 carries to 0.10") << 0.0999 << 2.0 << 2 << 0.005;
        QTest::newRow("u = 0.075 mg, 9.4") << 0.075 << 2.0 << 2 << 0.0005;
        QTest::newRow("u = 35, U = 70") << 35.0 << 2.0 << 2 << 0.5;
    }
    void validationTolerance() {
        QFETCH(double, u);
        QFETCH(double, k);
        QFETCH(int, digits);
        QFETCH(double, tolerance);
        lab::DerivedResult y;
        y.value = 10;
        y.u = u;
        y.k = k;
        y.U = k * u;
        lab::MonteCarloResult mc;
        mc.sd = u;
        mc.low = y.value - y.U + 0.9 * tolerance;
        mc.high = y.value + y.U - 0.9 * tolerance;
        lab::Validation v = lab::Validate(y, mc, digits);
        QCOMPARE(v.tolerance, tolerance);
        QVERIFY(v.validated);
        mc.high = y.value + y.U + 1.1 * tolerance;
        v = lab::Validate(y, mc, digits);
        QVERIFY(!v.validated);
    }
};

QTEST_GUILESS_MAIN(TstLabMonteCarlo)
#include "tst_lab_montecarlo.moc"
