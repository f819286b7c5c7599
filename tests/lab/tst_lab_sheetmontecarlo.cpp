// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Experiment.h"

#include <QTest>

#include <cmath>

// The Monte Carlo check of an experiment sheet: correlated inputs drawn jointly, every result on
// the same draws.
namespace {

QByteArray J(const QString& text) {
    return text.toUtf8().replace('\'', '"');
}

lab::ExperimentEvaluation Evaluate(const QString& json, int threads = 0) {
    lab::ExperimentSheet sheet = lab::ParseExperiment(J(json));
    sheet.base.mc.threads = threads;
    return lab::EvaluateExperiment(sheet);
}

#define QVERIFY_WITHIN(actual, expected, tolerance)                                                \
    QVERIFY2(std::fabs((actual) - (expected)) <= (tolerance),                                      \
             qPrintable(QStringLiteral("%1 is %2, expected %3 ± %4")                               \
                            .arg(#actual)                                                          \
                            .arg(double(actual), 0, 'g', 10)                                       \
                            .arg(double(expected), 0, 'g', 10)                                     \
                            .arg(double(tolerance), 0, 'g', 3)))

// GUM H.2 as in tst_lab_experiment.
const char* const kH2 =
    "{'version': 2, 'quantities': ["
    " {'name': 'V', 'unit': 'V', 'readings': [5.007, 4.994, 5.005, 4.990, 4.999]},"
    " {'name': 'I', 'unit': 'mA', 'readings': [19.663, 19.639, 19.640, 19.685, 19.678]},"
    " {'name': 'phi', 'unit': 'rad', 'readings': [1.0456, 1.0438, 1.0468, 1.0428, 1.0433]}],"
    " 'results': [{'name': 'R', 'unit': 'ohm', 'formula': 'Z*cos(phi)'},"
    "  {'name': 'X', 'unit': 'ohm', 'formula': 'Z*sin(phi)'},"
    "  {'name': 'Z', 'unit': 'ohm', 'formula': '1000*V/I'}],"
    " 'correlations': [{'between': ['V', 'I'], 'from': 'readings'},"
    "  {'between': ['V', 'phi'], 'from': 'readings'},"
    "  {'between': ['phi', 'I'], 'from': 'readings'}],"
    " 'montecarlo': {'samples': 1000000, 'seed': 7}}";

} // namespace

class TstLabSheetMonteCarlo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // JCGM 101 9.4.3, the comparison loss δY = X1² + X2² with X1, X2 jointly Gaussian,
    // u(x1) = u(x2) = 0.005, r = 0.9, x2 = 0. The reference is the exact distribution of δY
    // (reference_sheet_montecarlo.py); the tolerances are four of its Monte Carlo standard
    // errors at 10^6 draws. The GUM's first-order figures (y = x1², u = 2 x1 u(x1)) miss the
    // mean by 2u² and, at x1 = 0.010, the spread by a fifth.
    void jcgm101ComparisonLoss_data() {
        QTest::addColumn<double>("x1");
        QTest::addColumn<bool>("shortest");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("sd");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("x1 = 0.010, symmetric")
            << 0.010 << false << 0.00015 << 0.0001205197079 << 2.908146671e-05 << 0.0004783106789;
        QTest::newRow("x1 = 0.010, shortest")
            << 0.010 << true << 0.00015 << 0.0001205197079 << 1.265155942e-05 << 0.0003974787815;
        QTest::newRow("x1 = 0.050, symmetric")
            << 0.050 << false << 0.00255 << 0.0005045047076 << 0.001696857982 << 0.00365979628;
        QTest::newRow("x1 = 0.050, shortest")
            << 0.050 << true << 0.00255 << 0.0005045047076 << 0.001624418573 << 0.003554682452;
    }
    void jcgm101ComparisonLoss() {
        QFETCH(double, x1);
        QFETCH(bool, shortest);
        QFETCH(double, mean);
        QFETCH(double, sd);
        QFETCH(double, low);
        QFETCH(double, high);
        const lab::ExperimentEvaluation e = Evaluate(
            QStringLiteral("{'version': 2, 'quantities': [{'name': 'X1', 'value': %1, 'u': 0.005},"
                           " {'name': 'X2', 'value': 0, 'u': 0.005}],"
                           " 'results': [{'name': 'dY', 'formula': 'X1^2 + X2^2'}],"
                           " 'correlations': [{'between': ['X1', 'X2'], 'r': 0.9}],"
                           " 'coverage': {'level': 0.95},"
                           " 'montecarlo': {'samples': 1000000, 'seed': 3, 'interval': '%2'}}")
                .arg(x1)
                .arg(shortest ? "shortest" : "symmetric"));
        const lab::ExperimentResult& y = e.results.front();
        QVERIFY_WITHIN(y.value, x1 * x1, 1e-18);
        QVERIFY_WITHIN(y.u, 2 * x1 * 0.005, 1e-12);
        QVERIFY(y.mc);
        const double m = 1e6;
        QCOMPARE(y.mc->run.samples, qint64(m));
        QCOMPARE(y.mc->run.shortest, shortest);
        QVERIFY_WITHIN(y.mc->mean, mean, 4 * sd / std::sqrt(m));
        QVERIFY_WITHIN(y.mc->sd, sd, 4 * sd * std::sqrt(2 / m) * 2);
        // An end of the symmetric interval is known to about √(p(1 − p)/M)/f there, some 0.2 %
        // of sd. The shortest one's width is as well known, but where δY is nearly Gaussian
        // its place is not: the width hardly changes as the interval slides.
        QVERIFY_WITHIN(y.mc->high - y.mc->low, high - low, 0.01 * sd);
        QVERIFY_WITHIN(y.mc->low, low, (shortest ? 0.03 : 0.01) * sd);
        QVERIFY_WITHIN(y.mc->high, high, (shortest ? 0.03 : 0.01) * sd);
        // The first-order interval is not the distribution's.
        QVERIFY(!y.mc->validated);
    }

    // GUM H.2: the results' correlations over the joint draws are those the propagation gives.
    void gumH2Correlations() {
        const lab::ExperimentEvaluation e = Evaluate(QLatin1String(kH2));
        QCOMPARE(e.mcMutual.size(), e.mutual.size());
        for (std::size_t i = 0; i < e.mutual.size(); ++i) {
            QCOMPARE(e.mcMutual[i].first, e.mutual[i].first);
            QCOMPARE(e.mcMutual[i].second, e.mutual[i].second);
            QVERIFY_WITHIN(e.mcMutual[i].r, e.mutual[i].r, 0.01);
        }
        for (const lab::ExperimentResult& y : e.results) {
            QVERIFY(y.mc);
            QVERIFY_WITHIN(y.mc->mean, y.value, 0.01 * y.u);
            QVERIFY_WITHIN(y.mc->sd, y.u, 0.01 * y.u);
        }
        // Without the correlations R and X would be drawn from independent V, I and φ: the
        // propagation's r would be far from the draws'.
        QVERIFY(std::fabs(e.mcMutual[0].r - (-0.588)) < 0.01);
    }

    // The figures rest on the seed alone, not on how many threads share the draws.
    void sameSeedAnyThreads() {
        const lab::ExperimentEvaluation one = Evaluate(QLatin1String(kH2), 1);
        const lab::ExperimentEvaluation three = Evaluate(QLatin1String(kH2), 3);
        for (std::size_t i = 0; i < one.results.size(); ++i) {
            QCOMPARE(three.results[i].mc->mean, one.results[i].mc->mean);
            QCOMPARE(three.results[i].mc->sd, one.results[i].mc->sd);
            QCOMPARE(three.results[i].mc->low, one.results[i].mc->low);
            QCOMPARE(three.results[i].mc->high, one.results[i].mc->high);
        }
        QCOMPARE(three.mcMutual[1].r, one.mcMutual[1].r);
        const lab::ExperimentEvaluation other = Evaluate(QString::fromLatin1(kH2).replace(
            QLatin1String("'seed': 7"), QLatin1String("'seed': 8")));
        QVERIFY(other.results[0].mc->mean != one.results[0].mc->mean);
    }

    // An input correlated with none keeps its own distribution (a uniform one: the 95 %
    // interval is ±0.95 Δ); a correlated one is drawn as Gaussian with its u (±1.96 Δ/√3).
    void correlatedInputsAreGaussian_data() {
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("half");
        QTest::newRow("independent, uniform") << 0.0 << 0.95;
        QTest::newRow("correlated, Gaussian") << 0.5 << 1.959963984540054 / std::sqrt(3.0);
    }
    void correlatedInputsAreGaussian() {
        QFETCH(double, r);
        QFETCH(double, half);
        const lab::ExperimentEvaluation e = Evaluate(
            QStringLiteral("{'version': 2, 'quantities': [{'name': 'a', 'value': 0, 'delta': 1},"
                           " {'name': 'b', 'value': 0, 'u': 1}],"
                           " 'results': [{'name': 'y', 'formula': 'a'}, {'name': 'z', 'formula': "
                           "'a + b'}],"
                           " 'correlations': [{'between': ['a', 'b'], 'r': %1}],"
                           " 'coverage': {'level': 0.95}, 'montecarlo': {'samples': 1000000}}")
                .arg(r));
        const lab::ResultMonteCarlo& y = *e.results[0].mc;
        QVERIFY_WITHIN(y.high, half, 0.005);
        QVERIFY_WITHIN(y.low, -half, 0.005);
        // a + b: u² = 1/3 + 1 + 2r/√3.
        QVERIFY_WITHIN(e.results[1].mc->sd, std::sqrt(4.0 / 3 + 2 * r / std::sqrt(3.0)), 0.005);
        QVERIFY_WITHIN(e.results[1].mc->sd, e.results[1].u, 0.005);
    }

    // A result without a value is left out of the draws; the others are drawn as ever.
    void resultWithoutValue() {
        const lab::ExperimentEvaluation e = Evaluate(QStringLiteral(
            "{'version': 2, 'quantities': [{'name': 't', 'readings': [1, 'x', 3]},"
            " {'name': 'a', 'value': 2, 'u': 0.1}],"
            " 'results': [{'name': 'y', 'formula': 't*a'}, {'name': 'z', 'formula': 'a^2'}],"
            " 'montecarlo': {'samples': 100000}}"));
        QVERIFY(!e.results[0].Ok() && !e.results[0].mc);
        QVERIFY(e.results[1].mc);
        QVERIFY_WITHIN(e.results[1].mc->mean, 4.01, 0.003);
        QVERIFY(std::isnan(e.mcMutual[0].r));
    }
};

QTEST_GUILESS_MAIN(TstLabSheetMonteCarlo)
#include "tst_lab_sheetmontecarlo.moc"
