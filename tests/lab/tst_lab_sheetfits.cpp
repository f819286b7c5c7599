// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Experiment.h"
#include "lab/LineFit.h"

#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>

// Fits inside an experiment sheet: their parameters enter the results as correlated inputs with
// ν = n − p. GUM H.3's figures in exact fractions: tests/lab/reference_curvefit.py.
namespace {

QByteArray J(const char* text) {
    return QByteArray(text).replace('\'', '"');
}

// GUM H.3: the thermometer's temperatures t (°C) and corrections b.
const char* const kH3Columns =
    "{'name': 'theta', 'unit': 'degC', 'readings': [21.521, 22.012, 22.512, 23.003, 23.507,"
    " 23.999, 24.513, 25.002, 25.503, 26.010, 26.511]},"
    " {'name': 'b', 'unit': 'degC', 'readings': [-0.171, -0.169, -0.166, -0.159, -0.164,"
    " -0.165, -0.156, -0.157, -0.159, -0.161, -0.160]}";
constexpr double kH3At30 = -0.1493768127324772;
constexpr double kH3UAt30 = 0.0041385957528549474;        // with the covariance of y1 and y2
constexpr double kH3UIndependent = 0.0072728804320590429; // as if they were independent

lab::ExperimentEvaluation Evaluate(const QByteArray& quantities, const QByteArray& fits,
                                   const QByteArray& results) {
    return lab::EvaluateExperiment(
        lab::ParseExperiment(J("{'version': 2, 'quantities': [") + J(quantities.constData()) +
                             J("], 'fits': [") + J(fits.constData()) + J("], 'results': [") +
                             J(results.constData()) + J("], 'montecarlo': null}")));
}

bool Near(double actual, double expected, double relative) {
    return std::fabs(actual - expected) <= relative * std::fabs(expected);
}

#define QVERIFY_NEAR(actual, expected, relative)                                                   \
    QVERIFY2(Near(actual, expected, relative), qPrintable(QStringLiteral("%1 is %2, expected %3")  \
                                                              .arg(#actual)                        \
                                                              .arg(double(actual), 0, 'g', 17)     \
                                                              .arg(double(expected), 0, 'g', 17)))

lab::FitData Data(const std::vector<double>& x, const std::vector<double>& y) {
    lab::FitData d;
    d.x = x;
    d.y = y;
    for (std::size_t i = 0; i < x.size(); ++i)
        d.line.push_back(std::int64_t(i) + 1);
    return d;
}

} // namespace

class TstLabSheetFits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The correction at 30 °C from the fitted intercept and slope carries their correlation:
    // 0.0041, where the two as independent inputs would give 0.0073.
    void gumH3() {
        const lab::ExperimentEvaluation e = Evaluate(
            kH3Columns, "{'x': 'theta - 20', 'y': 'b', 'model': 'line', 'params': ['y1', 'y2']}",
            "{'name': 'b30', 'unit': 'degC', 'formula': 'y1 + y2*(30 - 20)'},"
            " {'name': 'k', 'formula': '1/y2'}");
        QVERIFY2(e.Ok(), qPrintable(e.results[0].error + e.results[1].error));
        QCOMPARE(e.fits.size(), std::size_t(1));
        QVERIFY(e.fits[0].Ok());
        const lab::ExperimentResult& y = e.results[0];
        QVERIFY_NEAR(y.value, kH3At30, 1e-12);
        QVERIFY_NEAR(y.u, kH3UAt30, 1e-8);
        QVERIFY(std::fabs(y.u - 0.0041) < 0.00005);
        // The parameters are inputs with ν = n − 2 = 9, and the budget's shares hold the
        // correlation's part.
        const std::size_t a = e.inputs.size() - 2;
        QCOMPARE(e.inputs[a].name, QStringLiteral("y1"));
        QCOMPARE(e.inputs[a + 1].name, QStringLiteral("y2"));
        QCOMPARE(e.inputs[a].dof, 9.0);
        QVERIFY_NEAR(e.correlation[a * e.inputs.size() + a + 1], -0.930, 1e-3);
        QCOMPARE(y.budget.size(), std::size_t(3));
        QVERIFY(y.budget[2].isCorrelation && y.budget[2].share < 0);
        double sum = 0, independent = 0;
        for (const lab::BudgetLine& b : y.budget) {
            sum += b.share;
            if (!b.isCorrelation)
                independent += b.contribution * b.contribution;
        }
        QVERIFY(std::fabs(sum - 100) < 1e-9);
        QVERIFY_NEAR(std::sqrt(independent), kH3UIndependent, 1e-8);
        QVERIFY(y.dofEff >= 9);
        // k = 1/slope: u(k) = u(y2)/y2², and no correlation enters one parameter.
        const lab::ExperimentResult& k = e.results[1];
        const double slope = e.inputs[a + 1].mean, us = e.inputs[a + 1].u;
        QVERIFY_NEAR(k.value, 1 / slope, 1e-14);
        QVERIFY_NEAR(k.u, us / (slope * slope), 1e-8);
        QCOMPARE(k.budget.size(), std::size_t(1));
    }

    // A fit handed over from the line-fit window gives the same figures as one made here.
    void handedOver() {
        lab::FitData d;
        const lab::ExperimentEvaluation made =
            Evaluate(kH3Columns, "{'x': 'theta - 20', 'y': 'b', 'params': ['y1', 'y2']}",
                     "{'name': 'b30', 'formula': 'y1 + 10*y2'}");
        const lab::FittedParams& p = made.fits[0].params;
        const QByteArray given =
            QStringLiteral("{'params': ['y1', 'y2'], 'values': [%1, %2], 'cov': [[%3, %4], [%4, "
                           "%5]], 'dof': 9, 'units': ['degC', '1']}")
                .arg(p.values[0], 0, 'g', 17)
                .arg(p.values[1], 0, 'g', 17)
                .arg(p.Cov(0, 0), 0, 'g', 17)
                .arg(p.Cov(0, 1), 0, 'g', 17)
                .arg(p.Cov(1, 1), 0, 'g', 17)
                .toLatin1();
        const QByteArray sheet = J("{'version': 2, 'quantities': [{'name': 'c', 'value': 1}], "
                                   "'fits': [") +
                                 J(given.constData()) +
                                 J("], 'results': [{'name': 'b30', 'formula': 'y1 + 10*y2'}],"
                                   " 'montecarlo': null}");
        const lab::ExperimentSheet parsed = lab::ParseExperiment(sheet);
        QVERIFY(parsed.fits[0].HandedOver());
        QCOMPARE(parsed.fits[0].units, (QStringList{"degC", "1"}));
        // Saved and read again, the fit is the same.
        const lab::ExperimentSheet again = lab::ParseExperiment(lab::ExperimentToJson(parsed));
        QCOMPARE(lab::ExperimentToJson(again), lab::ExperimentToJson(parsed));
        const lab::ExperimentResult y = lab::EvaluateExperiment(again).results[0];
        QVERIFY2(y.Ok(), qPrintable(y.error));
        QVERIFY_NEAR(y.value, kH3At30, 1e-12);
        QVERIFY_NEAR(y.u, kH3UAt30, 1e-8);
        QCOMPARE(made.results[0].u, y.u);
    }

    // Each model of the sheet gives the parameters of the fit it names.
    void models_data() {
        QTest::addColumn<QByteArray>("fit");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("origin") << QByteArray("{'x': 'I', 'y': 'V', 'model': 'origin', 'params': "
                                              "['R']}")
                                << QStringLiteral("origin") << QStringList{"R"};
        QTest::newRow("line, its own names") << QByteArray("{'x': 'I', 'y': 'V'}")
                                             << QStringLiteral("line") << QStringList{"a", "b"};
        QTest::newRow("poly2") << QByteArray("{'x': 'I', 'y': 'V', 'model': 'poly2'}")
                               << QStringLiteral("poly2") << QStringList{"a0", "a1", "a2"};
        QTest::newRow("formula") << QByteArray("{'x': 'I', 'y': 'V', 'model': 'A*exp(x/tau)',"
                                               " 'start': {'tau': 50, 'A': 1}, 'params': ['A', "
                                               "'tau']}")
                                 << QStringLiteral("A*exp(x/tau)") << QStringList{"A", "tau"};
    }
    void models() {
        QFETCH(QByteArray, fit);
        QFETCH(QString, model);
        QFETCH(QStringList, names);
        const std::vector<double> I = {10, 20, 30, 40, 50, 60};
        const std::vector<double> V = {1.21, 2.38, 3.65, 4.79, 6.08, 7.15};
        const lab::ExperimentEvaluation e =
            Evaluate("{'name': 'I', 'unit': 'mA', 'readings': [10, 20, 30, 40, 50, 60]},"
                     " {'name': 'V', 'unit': 'V', 'readings': [1.21, 2.38, 3.65, 4.79, 6.08, "
                     "7.15]}",
                     fit, "{'name': 'y', 'formula': '" + names.back().toLatin1() + "'}");
        QVERIFY2(e.fits[0].Ok(), qPrintable(e.fits[0].error));
        lab::FittedParams expected;
        if (model == QLatin1String("origin") || model == QLatin1String("line")) {
            lab::FitOptions o;
            o.model = model == QLatin1String("line") ? lab::FitModel::Line : lab::FitModel::Origin;
            expected = *lab::LineParams(lab::Fit(Data(I, V), o));
        } else {
            lab::CurveOptions o;
            o.model = model;
            if (model.contains(QLatin1Char('*')))
                o.start = {{QStringLiteral("A"), 1}, {QStringLiteral("tau"), 50}};
            expected = lab::FitCurve(Data(I, V), o).params;
        }
        const lab::FittedParams& p = e.fits[0].params;
        QCOMPARE(p.names, names);
        QCOMPARE(p.values, expected.values);
        QCOMPARE(p.cov, expected.cov);
        QCOMPARE(p.dof, int(I.size()) - int(names.size()));
        const lab::ExperimentResult& y = e.results[0];
        QVERIFY2(y.Ok(), qPrintable(y.error));
        QCOMPARE(y.value, expected.values.back());
        QVERIFY_NEAR(y.u, expected.U(expected.Size() - 1), 1e-12);
        QCOMPARE(y.dofEff, double(p.dof));
    }

    // Weighted by the y column's u: "given" takes it as the standard uncertainty of each
    // reading, "data" scales the covariance by χ²/ν.
    void weighted() {
        const QByteArray columns = "{'name': 'x', 'readings': [1, 2, 3, 4, 5]},"
                                   " {'name': 'y', 'readings': [2.1, 3.9, 6.2, 7.8, 10.1],"
                                   " 'u': 0.2}";
        const lab::ExperimentEvaluation given =
            Evaluate(columns, "{'x': 'x', 'y': 'y', 'weighted': true, 'scale': 'given'}",
                     "{'name': 's', 'formula': 'b'}");
        const lab::ExperimentEvaluation data = Evaluate(
            columns, "{'x': 'x', 'y': 'y', 'weighted': true}", "{'name': 's', 'formula': 'b'}");
        const lab::ExperimentEvaluation plain =
            Evaluate(columns, "{'x': 'x', 'y': 'y'}", "{'name': 's', 'formula': 'b'}");
        QVERIFY(given.Ok() && data.Ok() && plain.Ok());
        // Σx² − (Σx)²/n = 10: u(b) = 0.2/√10 with the u as given.
        QVERIFY_NEAR(given.results[0].u, 0.2 / std::sqrt(10.0), 1e-12);
        // Equal weights scaled by the scatter are no weights at all.
        QVERIFY_NEAR(data.results[0].u, plain.results[0].u, 1e-12);
        QCOMPARE(given.results[0].value, plain.results[0].value);
    }

    // A fit that fails is the error of the results that take its parameters, naming it.
    void errors_data() {
        QTest::addColumn<QByteArray>("fit");
        QTest::addColumn<QString>("message");
        QTest::newRow("does not converge")
            << QByteArray("{'x': 'x', 'y': 'y', 'model': 'a*c*x', 'params': ['a', 'c'],"
                          " 'start': {'a': 1, 'c': 1}}")
            << QStringLiteral("Fit 1 (y ~ x): the fit does not converge");
        QTest::newRow("bad cell") << QByteArray("{'x': 'x', 'y': 'z^2', 'params': ['a', 'c']}")
                                  << QStringLiteral("Fit 1 (z^2 ~ x), y, row 2: it rests on the "
                                                    "same row of column z");
        QTest::newRow("too many names")
            << QByteArray("{'x': 'x', 'y': 'y', 'model': 'origin', 'params': ['a', 'c']}")
            << QStringLiteral("Fit 1 (y ~ x): params gives 2 names where the model has 1 "
                              "parameters");
        QTest::newRow("weighted without u")
            << QByteArray("{'x': 'x', 'y': 'y', 'weighted': true, 'params': ['a', 'c']}")
            << QStringLiteral("Fit 1 (y ~ x): a weighted fit needs column y to have a Type B "
                              "uncertainty");
    }
    void errors() {
        QFETCH(QByteArray, fit);
        QFETCH(QString, message);
        const lab::ExperimentEvaluation e =
            Evaluate("{'name': 'x', 'readings': [1, 2, 3, 4]},"
                     " {'name': 'y', 'readings': [2.1, 3.9, 6.2, 7.9]},"
                     " {'name': 'z', 'readings': [1, 'q', 3, 4]}",
                     fit, "{'name': 'k', 'formula': '1/c'}, {'name': 'm', 'formula': 'x*2'}");
        QVERIFY(!e.fits[0].Ok());
        QVERIFY2(e.fits[0].error.contains(message), qPrintable(e.fits[0].error));
        QVERIFY2(e.results[0].error.contains(QStringLiteral("Result k: ") + message),
                 qPrintable(e.results[0].error));
        QVERIFY(e.results[1].Ok());
    }

    // Parameters are inputs: their names are taken as any other's.
    void nameTaken() {
        const QString error = ErrorOf([] {
            Evaluate(kH3Columns, "{'x': 'theta - 20', 'y': 'b'}", "{'name': 'y', 'formula': 'a'}");
        });
        QVERIFY2(error.contains(QStringLiteral("The name \"b\" is used twice")), qPrintable(error));
    }

    // The text report shows the calculated columns and the fit's parameters with their
    // correlation before the results, in both languages.
    void report_data() {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("en") << false
                            << QStringList{"Calculated columns:", "  t2 = theta^2  11",
                                           "Fit 1 (b ~ theta - 20), ν = 9", "r(·, y2)",
                                           "  y1         -0,171204  0,0028776    -0,9304"};
        QTest::newRow("zh") << true
                            << QStringList{"计算列：", "拟合 1（b ~ theta - 20），ν = 9",
                                           "  y1    -0,171204  0,0028776    -0,9304"};
    }
    void report() {
        QFETCH(bool, chinese);
        QFETCH(QStringList, lines);
        const lab::ExperimentEvaluation e =
            Evaluate(QByteArray(kH3Columns) + ", {'name': 't2', 'formula': 'theta^2'}",
                     "{'x': 'theta - 20', 'y': 'b', 'params': ['y1', 'y2']}",
                     "{'name': 'b30', 'formula': 'y1 + y2*(30 - 20)'}");
        const QString text = lab::FormatExperiment(e, chinese, u',');
        for (const QString& line : lines)
            QVERIFY2(text.contains(line), qPrintable(text));
    }

    void roundTrip() {
        const QByteArray json =
            J("{'version': 2, 'quantities': [{'name': 'x', 'readings': [1, 2, 3]},"
              " {'name': 'y', 'readings': [1, 4, 9], 'delta': 0.1}],"
              " 'fits': [{'x': 'x', 'y': 'y', 'model': 'A*x^p', 'params': ['A', 'p'],"
              " 'start': {'p': 2, 'A': 1}, 'weighted': true, 'scale': 'given'}],"
              " 'results': [{'name': 'r', 'formula': 'p'}]}");
        const lab::ExperimentSheet sheet = lab::ParseExperiment(json);
        const lab::SheetFit& f = sheet.fits[0];
        QCOMPARE(f.model, QStringLiteral("A*x^p"));
        QCOMPARE(f.params, (QStringList{"A", "p"}));
        // The start values in the order of the parameters.
        QCOMPARE(f.start.front().first, QStringLiteral("A"));
        QVERIFY(f.weighted);
        QCOMPARE(f.scale, lab::WeightScale::Given);
        const QByteArray saved = lab::ExperimentToJson(sheet);
        QCOMPARE(lab::ExperimentToJson(lab::ParseExperiment(saved)), saved);
    }
};

QTEST_GUILESS_MAIN(TstLabSheetFits)
#include "tst_lab_sheetfits.moc"
