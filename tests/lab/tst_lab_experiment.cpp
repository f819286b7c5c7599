// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Experiment.h"
#include "lab/UncertaintyReport.h"

#include "tests/support/TestFiles.h"

#include <QTest>

#include <cmath>

// Reference figures: tests/lab/reference_experiment.py (mpmath, exact sensitivities).
namespace {

// JSON written with ' for ", so fixtures read without escapes.
QByteArray J(const char* text) {
    return QByteArray(text).replace('\'', '"');
}

// GUM H.2: five simultaneous readings of V, I (mA) and φ; Z first needed by R and X but listed
// last, so the order of evaluation is the sheet's to find.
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
    " 'montecarlo': null}";

lab::ExperimentEvaluation Evaluate(const QByteArray& json) {
    return lab::EvaluateExperiment(lab::ParseExperiment(json));
}

bool Near(double actual, double expected, double tolerance) {
    return std::fabs(actual - expected) <= tolerance;
}

#define QVERIFY_NEAR(actual, expected, tolerance)                                                  \
    QVERIFY2(Near(actual, expected, tolerance),                                                    \
             qPrintable(QStringLiteral("%1 is %2, expected %3")                                    \
                            .arg(#actual)                                                          \
                            .arg(double(actual), 0, 'g', 17)                                       \
                            .arg(double(expected), 0, 'g', 17)))

double SumOfShares(const lab::ExperimentResult& y) {
    double sum = 0;
    for (const lab::BudgetLine& b : y.budget)
        sum += b.share;
    return sum;
}

} // namespace

class TstLabExperiment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gumH2_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("u");
        QTest::addColumn<double>("publishedValue");
        QTest::addColumn<double>("publishedU");
        QTest::addColumn<double>("uTolerance");
        // The GUM's u(X) = 0.295 comes from the spread of the five X_k (its second approach,
        // 0.29549); the propagation of the covariances gives 0.29558.
        QTest::newRow("R") << 0 << 127.732169928 << 0.071071407397 << 127.732 << 0.071 << 0.0005;
        QTest::newRow("X") << 1 << 219.846511913 << 0.295581677359 << 219.847 << 0.295 << 0.001;
        QTest::newRow("Z") << 2 << 254.259701948 << 0.236336130082 << 254.260 << 0.236 << 0.0005;
    }
    void gumH2() {
        QFETCH(int, index);
        QFETCH(double, value);
        QFETCH(double, u);
        QFETCH(double, publishedValue);
        QFETCH(double, publishedU);
        QFETCH(double, uTolerance);
        const lab::ExperimentEvaluation e = Evaluate(J(kH2));
        const lab::ExperimentResult& y = e.results[std::size_t(index)];
        QVERIFY_NEAR(y.value, value, 1e-10 * value);
        QVERIFY_NEAR(y.u, u, 1e-8 * u);
        QVERIFY_NEAR(y.value, publishedValue, 0.0005);
        QVERIFY_NEAR(y.u, publishedU, uTolerance);
        // The correlation can only lower ν_eff below the inputs' 4 by an artefact.
        QVERIFY(y.dofEff >= 4);
    }

    void gumH2Correlations() {
        const lab::ExperimentEvaluation e = Evaluate(J(kH2));
        // The inputs' r from the readings (GUM H.2: −0.36, 0.86, −0.65).
        QVERIFY_NEAR(e.correlation[0 * 3 + 1], -0.355311219818, 1e-11);
        QVERIFY_NEAR(e.correlation[0 * 3 + 2], 0.85762421084, 1e-11);
        QVERIFY_NEAR(e.correlation[2 * 3 + 1], -0.645111217689, 1e-11);
        QCOMPARE(e.mutual.size(), std::size_t(3));
        const struct {
            const char *first, *second;
            double exact, published;
        } expected[] = {{"R", "X", -0.588429784423, -0.588},
                        {"R", "Z", -0.48525922421, -0.485},
                        {"X", "Z", 0.992511648949, 0.993}};
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(e.mutual[i].first, QString::fromLatin1(expected[i].first));
            QCOMPARE(e.mutual[i].second, QString::fromLatin1(expected[i].second));
            QVERIFY_NEAR(e.mutual[i].r, expected[i].exact, 1e-8);
            QVERIFY_NEAR(e.mutual[i].r, expected[i].published, 0.0005);
        }
    }

    // GUM H.3: the thermometer's correction at 30 °C from the fitted intercept and slope.
    void gumH3_data() {
        QTest::addColumn<QString>("correlations");
        QTest::addColumn<double>("u");
        QTest::addColumn<double>("published");
        QTest::newRow("with r = -0.930")
            << QStringLiteral("[{'between': ['y1', 'y2'], 'r': -0.930}]") << 0.0041424871756
            << 0.0041;
        QTest::newRow("independent") << QStringLiteral("[]") << 0.00730068489938 << 0.0073;
    }
    void gumH3() {
        QFETCH(QString, correlations);
        QFETCH(double, u);
        QFETCH(double, published);
        const QByteArray json =
            J("{'version': 2, 'quantities': [{'name': 'y1', 'value': -0.1712, 'u': 0.0029},"
              " {'name': 'y2', 'value': 0.00218, 'u': 0.00067}],"
              " 'results': [{'name': 'b', 'unit': 'degC', 'formula': 'y1 + y2*(30 - 20)'}],"
              " 'correlations': ") +
            J(qPrintable(correlations)) + "}";
        const lab::ExperimentResult y = Evaluate(json).results.front();
        QVERIFY_NEAR(y.value, -0.1494, 1e-12);
        QVERIFY_NEAR(y.u, u, 1e-10);
        QVERIFY_NEAR(y.u, published, 0.00005);
        QVERIFY_NEAR(SumOfShares(y), 100, 1e-9);
    }

    // A sheet of version 1 gives the figures the uncertainty window gives, to the last bit.
    void versionOne_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("pendulum") << J(
            "{'quantities': [{'name': 'L', 'unit': 'm', 'readings': [0.9982, 0.9985, 0.9980,"
            " 0.9984, 0.9983, 0.9986], 'delta': 0.0005},"
            " {'name': 'T', 'unit': 's', 'value': 2.006, 'u': 0.002, 'dof': 8}],"
            " 'formula': '4*_pi^2*L/T^2', 'name': 'g', 'unit': 'm/s^2',"
            " 'coverage': {'level': 0.95}, 'montecarlo': null}");
        QTest::newRow("one quantity, no formula") << J(
            "{'quantities': [{'name': 'd', 'unit': 'mm', 'readings': ['2.125', '2.131', '2.128'],"
            " 'delta': 0.004, 'distribution': 'normal'}], 'montecarlo': null}");
    }
    void versionOne() {
        QFETCH(QByteArray, json);
        const std::optional<lab::Evaluation> old = lab::Evaluate(lab::ParseSheet(json));
        const lab::ExperimentEvaluation e = Evaluate(json);
        QCOMPARE(e.results.size(), std::size_t(1));
        const lab::ExperimentResult& y = e.results.front();
        QCOMPARE(y.name, old->y->name);
        QCOMPARE(y.unit, old->y->unit);
        QCOMPARE(y.value, old->y->value);
        QCOMPARE(y.u, old->y->u);
        QCOMPARE(y.dofEff, old->y->dofEff);
        QCOMPARE(y.k, old->y->k);
        QCOMPARE(y.U, old->y->U);
        QCOMPARE(y.budget.size(), old->y->sensitivities.size());
        for (std::size_t i = 0; i < y.budget.size(); ++i) {
            QCOMPARE(y.budget[i].c, old->y->sensitivities[i].c);
            QCOMPARE(y.budget[i].contribution, old->y->sensitivities[i].contribution);
        }
        QVERIFY_NEAR(SumOfShares(y), 100, 1e-9);
        QVERIFY(lab::FormatExperiment(e, false, u'.').contains(lab::ResultText(*old, u'.')));
    }

    // Without correlation the shares are the inputs' alone; with it a line holds the rest.
    void budget() {
        const lab::ExperimentEvaluation e = Evaluate(J(kH2));
        const lab::ExperimentResult& z = e.results[2];
        QCOMPARE(z.budget.size(), std::size_t(3)); // V, I and the correlation: φ is not in Z
        QCOMPARE(z.budget[0].name, QStringLiteral("V"));
        QCOMPARE(z.budget[1].name, QStringLiteral("I"));
        QVERIFY(z.budget[2].isCorrelation);
        QVERIFY_NEAR(z.budget[0].c, 1000 / 19.661, 1e-8);
        QVERIFY_NEAR(z.budget[0].contribution, std::fabs(z.budget[0].c) * z.budget[0].u, 1e-15);
        QVERIFY_NEAR(z.budget[0].dof, 4, 0);
        QVERIFY_NEAR(SumOfShares(z), 100, 1e-9);
        // V and I are negatively correlated in Z = V/I's positive and negative sensitivities.
        QVERIFY(z.budget[2].share > 0);

        const lab::ExperimentEvaluation chain = Evaluate(
            J("{'version': 2, 'quantities': [{'name': 'a', 'value': 2, 'u': 0.3},"
              " {'name': 'b', 'value': 5, 'u': 0.4}, {'name': 'c', 'value': 1, 'u': 0.1}],"
              " 'results': [{'name': 's', 'formula': 'a + b'}, {'name': 't', 'formula': '2*s'}]}"));
        const lab::ExperimentResult& t = chain.results[1];
        QCOMPARE(t.budget.size(), std::size_t(2)); // c enters neither
        QVERIFY_NEAR(t.value, 14, 1e-12);
        QVERIFY_NEAR(t.u, 1.0, 1e-9);
        QVERIFY_NEAR(t.budget[0].share, 36, 1e-7);
        QVERIFY_NEAR(t.budget[1].share, 64, 1e-7);
        // t = 2s: fully correlated with s.
        QVERIFY_NEAR(chain.mutual.front().r, 1, 1e-9);
    }

    void badInput_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        const QByteArray three =
            "{'version': 2, 'quantities': [{'name': 'a', 'value': 1, 'u': 0.1},"
            " {'name': 'b', 'value': 2, 'u': 0.1}, {'name': 'c', 'value': 3, 'u': 0.1}],";
        QTest::newRow("r above 1")
            << J(three + "'results': [{'name': 'y', 'formula': 'a*b'}],"
                         " 'correlations': [{'between': ['a', 'b'], 'r': 1.5}]}")
            << QStringLiteral("The correlation (a, b) = 1.5 is outside −1 to 1");
        QTest::newRow("not positive semi-definite")
            << J(three + "'results': [{'name': 'y', 'formula': 'a+b+c'}],"
                         " 'correlations': [{'between': ['a', 'b'], 'r': 0.9},"
                         " {'between': ['a', 'c'], 'r': 0.9}, {'between': ['b', 'c'], 'r': -0.9}]}")
            << QStringLiteral("their matrix is not positive semi-definite");
        QTest::newRow("cycle") << J(three + "'results': [{'name': 'p', 'formula': 'a + q'},"
                                            " {'name': 'q', 'formula': 'p*b'}]}")
                               << QStringLiteral(
                                      "The results depend on each other in a cycle: p → q → p");
        QTest::newRow("readings of different counts")
            << J("{'version': 2, 'quantities': [{'name': 'a', 'readings': [1, 2, 3]},"
                 " {'name': 'b', 'readings': [1, 2]}], 'results': [{'name': 'y', 'formula': "
                 "'a*b'}],"
                 " 'correlations': [{'between': ['a', 'b'], 'from': 'readings'}]}")
            << QStringLiteral("The correlation (a, b) comes from simultaneous readings: both need "
                              "readings, as many of each");
        QTest::newRow("correlation of an unknown input")
            << J(three + "'results': [{'name': 'y', 'formula': 'a'}],"
                         " 'correlations': [{'between': ['a', 'z'], 'r': 0.5}]}")
            << QStringLiteral("names \"z\", which is no measured quantity");
        QTest::newRow("result named as a quantity")
            << J(three + "'results': [{'name': 'a', 'formula': 'b'}]}")
            << QStringLiteral("The name \"a\" is used twice");
        QTest::newRow("no formula for several quantities")
            << J(three + "'results': [{'name': 'y'}]}")
            << QStringLiteral("Result y: a formula is needed when there is more than one quantity");
        QTest::newRow("version 3")
            << J("{'version': 3, 'quantities': [{'name': 'a', 'value': 1}], 'results': []}")
            << QStringLiteral("version must be 1 or 2");
    }
    void badInput() {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        const QString error = ErrorOf([&] { Evaluate(json); });
        QVERIFY2(error.contains(message), qPrintable(error));
        // Chinese first, then English.
        QVERIFY(error.indexOf(QLatin1Char('\n')) < error.indexOf(message));
    }

    // Readings in step give r = 1; a Type B part beside them is independent of the other's
    // readings, so r falls to u_A/u.
    void correlationFromReadings_data() {
        QTest::addColumn<QByteArray>("typeB");
        QTest::addColumn<double>("r");
        QTest::newRow("readings alone") << QByteArray() << 1.0;
        // b's readings 2, 4, 6: s = 2, u_A = 2/√3; u_B = 2/√3 (Δ = 2, uniform): r = 1/√2.
        QTest::newRow("with Type B") << QByteArray(", 'delta': 2") << std::sqrt(0.5);
    }
    void correlationFromReadings() {
        QFETCH(QByteArray, typeB);
        QFETCH(double, r);
        const lab::ExperimentEvaluation e =
            Evaluate(J("{'version': 2, 'quantities': [{'name': 'a', 'readings': [1, 2, 3]},"
                       " {'name': 'b', 'readings': [2, 4, 6]") +
                     J(typeB.constData()) +
                     J("}], 'results': [{'name': 'y', 'formula': 'a - b'}],"
                       " 'correlations': [{'between': ['a', 'b'], 'from': 'readings'}]}"));
        QVERIFY_NEAR(e.correlation[1], r, 1e-12);
        QVERIFY_NEAR(SumOfShares(e.results.front()), 100, 1e-9);
    }

    // The one-formula window would drop the results on its next save.
    void versionTwoRefusedByOneFormulaReader() {
        const QString error = ErrorOf([] { lab::ParseSheet(J(kH2)); });
        QVERIFY2(error.contains(QStringLiteral("it is a sheet of version 2")), qPrintable(error));
    }

    void saveAndLoad() {
        const lab::ExperimentSheet sheet = lab::ParseExperiment(J(kH2));
        const lab::ExperimentSheet again = lab::ParseExperiment(lab::ExperimentToJson(sheet));
        QCOMPARE(again.results.size(), sheet.results.size());
        for (std::size_t i = 0; i < sheet.results.size(); ++i) {
            QCOMPARE(again.results[i].name, sheet.results[i].name);
            QCOMPARE(again.results[i].unit, sheet.results[i].unit);
            QCOMPARE(again.results[i].formula, sheet.results[i].formula);
        }
        QCOMPARE(again.correlations.size(), std::size_t(3));
        QVERIFY(again.correlations[2].fromReadings);
        QCOMPARE(again.correlations[2].first, QStringLiteral("phi"));
        QCOMPARE(again.base.monteCarlo, false);
        QCOMPARE(lab::EvaluateExperiment(again).results[0].u,
                 lab::EvaluateExperiment(sheet).results[0].u);

        // A version-1 sheet of one quantity saved as version 2 still reports it by itself.
        const lab::ExperimentSheet one = lab::ParseExperiment(
            J("{'quantities': [{'name': 'd', 'unit': 'mm', 'readings': [2.125, 2.131]}]}"));
        const lab::ExperimentResult y =
            lab::EvaluateExperiment(lab::ParseExperiment(lab::ExperimentToJson(one)))
                .results.front();
        QCOMPARE(y.name, QStringLiteral("d"));
        QCOMPARE(y.unit, QStringLiteral("mm"));
        QCOMPARE(y.value, 2.128);
        QCOMPARE(y.u, lab::EvaluateExperiment(one).results.front().u);

        // A quantity without a name is the evaluation's to refuse; the sheet still saves as
        // version 2 and reads again, its result named.
        const lab::ExperimentSheet unnamed =
            lab::ParseExperiment(J("{'quantities': [{'readings': [1, 2]}]}"));
        const QByteArray saved = lab::ExperimentToJson(unnamed);
        QCOMPARE(lab::ParseExperiment(saved).results.front().name, QStringLiteral("y"));
        QVERIFY(ErrorOf([&] {
                    lab::EvaluateExperiment(unnamed);
                }).contains(QStringLiteral("The name \"\" cannot be used")));
    }
};

QTEST_GUILESS_MAIN(TstLabExperiment)
#include "tst_lab_experiment.moc"
