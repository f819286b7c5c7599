// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The graph of expressions of measured columns: the points and their bars, the fits by the
// method the errors call for (figures from reference_graph.py: NumPy's polyfit, SciPy's
// curve_fit), the worst lines through the boxes, a fit that does not converge, the hand-over to
// an experiment sheet (GUM H.3's prediction at 30 °C with the covariance).
#include "lab/Experiment.h"
#include "lab/Graph.h"
#include "platform/Exception.h"

#include <QTest>

#include <cmath>

using namespace lab;

Q_DECLARE_METATYPE(std::vector<double>)

namespace {

const std::vector<double> kT = {1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<double> kS = {4.93, 19.62, 44.15, 78.52, 122.58, 176.71, 240.22, 313.90};
const std::vector<double> kI = {10.02, 6.11, 3.79, 2.43, 1.56, 1.01, 0.69, 0.52};
const std::vector<double> kUI = {0.05, 0.05, 0.04, 0.04, 0.03, 0.03, 0.02, 0.02};

GraphInput Input(const QString& x, const QString& y) {
    GraphInput in;
    in.columns = {{QStringLiteral("t"), QStringLiteral("s"), kT, {}, 0.02 * std::sqrt(3.0)},
                  {QStringLiteral("s"), QStringLiteral("m"), kS, {0.5}, 0},
                  {QStringLiteral("I"), QStringLiteral("mA"), kI, kUI, 0}};
    in.x = x;
    in.y = y;
    return in;
}

bool Near(double got, double want, double rel) {
    return std::fabs(got - want) <= rel * std::fabs(want);
}

#define QVERIFY_NEAR(got, want, rel)                                                               \
    QVERIFY2(Near(got, want, rel), qPrintable(QStringLiteral("%1 = %2, expected %3")               \
                                                  .arg(QLatin1String(#got))                        \
                                                  .arg(double(got), 0, 'g', 17)                    \
                                                  .arg(double(want), 0, 'g', 17)))

} // namespace

class TestGraph : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row's x and y from the expressions, their u to first order from the columns' u (t's
    // from Δ = 0.02·√3, so u(t) = 0.02).
    void axesFromExpressions_data() {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<int>("row");
        QTest::addColumn<double>("X");
        QTest::addColumn<double>("uX");
        QTest::addColumn<double>("Y");
        QTest::addColumn<double>("uY");
        QTest::addColumn<QString>("xUnit");
        QTest::newRow("x = t^2: u = 2t·u(t)") << "t^2"
                                              << "s" << 2 << 9.0 << 0.12 << 44.15 << 0.5 << "s^2";
        QTest::newRow("y = ln(I): u = u(I)/I")
            << "t"
            << "ln(I)" << 4 << 5.0 << 0.02 << std::log(1.56) << 0.03 / 1.56 << "s";
        QTest::newRow("y = s/t^2 of two columns")
            << "1/t"
            << "s/t^2" << 1 << 0.5 << 0.02 / 4 << 19.62 / 4
            << std::hypot(0.5 / 4, 2 * 19.62 / 8 * 0.02) << "";
    }
    void axesFromExpressions() {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(int, row);
        QFETCH(double, X);
        QFETCH(double, uX);
        QFETCH(double, Y);
        QFETCH(double, uY);
        const GraphAxes a = EvaluateAxes(Input(x, y));
        QCOMPARE(a.x.size(), kT.size());
        const std::size_t r = std::size_t(row);
        QVERIFY_NEAR(a.x[r], X, 1e-14);
        QVERIFY_NEAR(a.ux[r], uX, 1e-9);
        QVERIFY_NEAR(a.y[r], Y, 1e-14);
        QVERIFY_NEAR(a.uy[r], uY, 1e-9);
        QTEST(a.xUnit, "xUnit");
    }

    void badInput_data() {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("message");
        QTest::newRow("a name that is no column") << "t"
                                                  << "q"
                                                  << "\"q\"";
        QTest::newRow("a value that is not finite") << "t"
                                                    << "ln(I - 1)"
                                                    << "Row 7";
        QTest::newRow("no expression") << ""
                                       << "s"
                                       << "No expression for x";
    }
    void badInput() {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QString, message);
        try {
            EvaluateAxes(Input(x, y));
            QFAIL("no error");
        } catch (const Exception& e) {
            QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        }
    }

    // Every model and method against NumPy and SciPy on the same points.
    void fitsAgainstScipy_data() {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("weighted");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("method");
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<std::vector<double>>("u");
        const int given = int(WeightScale::Given), data = int(WeightScale::Data);
        QTest::newRow("line s ~ t^2, ordinary")
            << "t^2"
            << "s"
            << "line" << false << given << int(GraphMethod::Ordinary)
            << std::vector<double>{0.02550000000003027, 4.904049019607841}
            << std::vector<double>{0.04169380488769612, 0.001259120259043389};
        // Weighted, x = t^2 carries u(t): only the u(s) weigh, as the method says.
        QTest::newRow("poly2 s ~ t, weighted, data")
            << "t"
            << "s"
            << "poly2" << true << data << int(GraphMethod::EffectiveVariance)
            << std::vector<double>{} << std::vector<double>{};
        QTest::newRow("line ln(I) ~ t, weighted by u(I)/I")
            << "t"
            << "ln(I)"
            << "line" << true << given << int(GraphMethod::York) << std::vector<double>{}
            << std::vector<double>{};
    }
    void fitsAgainstScipy() {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QString, model);
        QFETCH(bool, weighted);
        QFETCH(int, scale);
        QFETCH(int, method);
        QFETCH(std::vector<double>, values);
        QFETCH(std::vector<double>, u);
        GraphFitOptions o;
        o.model = model;
        o.weighted = weighted;
        o.scale = WeightScale(scale);
        const GraphFit fit = FitGraph(EvaluateAxes(Input(x, y)), o);
        QVERIFY2(fit.Converged(), qPrintable(fit.params.failure));
        QCOMPARE(int(fit.method), method);
        for (std::size_t i = 0; i < values.size(); ++i) {
            QVERIFY_NEAR(fit.params.values[i], values[i], 1e-9);
            QVERIFY_NEAR(fit.params.U(i), u[i], 1e-7);
        }
    }

    // Without errors in x the weighted fits are curve_fit's with sigma, relative or absolute.
    void weightedAgainstScipy_data() {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("scale");
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<std::vector<double>>("u");
        QTest::addColumn<double>("rel");
        QTest::newRow("line s ~ t^2, given")
            << "t^2"
            << "s"
            << "line"
            << "" << int(WeightScale::Given)
            << std::vector<double>{0.025500000000028267, 4.90404901960784}
            << std::vector<double>{0.27710235344672607, 0.008368274087557229} << 1e-9;
        QTest::newRow("poly2 s ~ t, data")
            << "t"
            << "s"
            << "poly2"
            << "" << int(WeightScale::Data)
            << std::vector<double>{-0.005892857142787955, 0.0174404761904583, 4.902202380952382}
            << std::vector<double>{0.1139547756847459, 0.058098927722414886, 0.0063017134947982376}
            << 1e-9;
        QTest::newRow("line ln(I) ~ t, given")
            << "t"
            << "ln(I)"
            << "line"
            << "" << int(WeightScale::Given)
            << std::vector<double>{2.744126668118859, -0.4558117709105928}
            << std::vector<double>{0.006176921032677389, 0.0024965277126730505} << 1e-9;
        QTest::newRow("A*exp(-x/tau)+C, given")
            << "t"
            << "I"
            << "A*exp(-x/tau)+C"
            << "A=10 tau=2 C=0" << int(WeightScale::Given)
            << std::vector<double>{16.150025878144223, 1.9945154523565702, 0.2208606625803171}
            << std::vector<double>{0.12559028007990783, 0.02265251828423263, 0.023544397855843852}
            << 1e-5; // curve_fit's own Jacobian, by forward differences
    }
    void weightedAgainstScipy() {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QString, model);
        QFETCH(QString, start);
        QFETCH(int, scale);
        QFETCH(std::vector<double>, values);
        QFETCH(std::vector<double>, u);
        QFETCH(double, rel);
        GraphInput in = Input(x, y);
        in.columns[0].delta = 0; // x without errors
        GraphFitOptions o;
        o.model = model;
        o.weighted = true;
        o.scale = WeightScale(scale);
        for (const QString& s : start.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            o.start.emplace_back(s.section(QLatin1Char('='), 0, 0),
                                 s.section(QLatin1Char('='), 1).toDouble());
        const GraphFit fit = FitGraph(EvaluateAxes(in), o);
        QVERIFY2(fit.Converged(), qPrintable(fit.params.failure));
        QVERIFY(fit.method == GraphMethod::Weighted);
        QCOMPARE(fit.params.Size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            QVERIFY_NEAR(fit.params.values[i], values[i], std::min(rel, 1e-7));
            QVERIFY_NEAR(fit.params.U(i), u[i], rel);
        }
        if (model.startsWith(QLatin1Char('A'))) {
            const Prediction p = fit.At(4.5);
            QVERIFY_NEAR(p.y, 1.9125617262474501, 1e-7);
            QVERIFY_NEAR(p.u, 0.016667243891574042, 1e-5);
        }
    }

    // The worst lines pass through every error box, and the plot holds them with the best
    // line, each with its read-off points; the steepest is steeper than the best.
    void worstLinesThroughBoxes() {
        GraphInput in = Input(QStringLiteral("t^2"), QStringLiteral("s"));
        in.columns[1].u = {1.5};
        const GraphAxes a = EvaluateAxes(in);
        GraphFitOptions o;
        o.weighted = true;
        const GraphFit fit = FitGraph(a, o);
        QVERIFY(fit.method == GraphMethod::York);
        QVERIFY(fit.worst && fit.worst->throughAll);
        for (const auto& [aa, b] : {std::pair{fit.worst->aMax, fit.worst->bMax},
                                    std::pair{fit.worst->aMin, fit.worst->bMin}}) {
            QVERIFY(b > 0);
            for (std::size_t i = 0; i < a.x.size(); ++i) {
                // A rising line meets the box where it is below the top left corner and above
                // the bottom right one.
                const double slack = 1e-9 * (1 + std::fabs(a.y[i]));
                QVERIFY(aa + b * (a.x[i] - a.ux[i]) <= a.y[i] + a.uy[i] + slack);
                QVERIFY(aa + b * (a.x[i] + a.ux[i]) >= a.y[i] - a.uy[i] - slack);
            }
        }
        QVERIFY(fit.worst->bMax > fit.params.values[1] && fit.params.values[1] > fit.worst->bMin);
        const GraphPaperPlot plot =
            GraphPlot(in, a, &fit, a.xUnit, a.yUnit, false, QLatin1Char('.'));
        QCOMPARE(plot.input.lines.size(), std::size_t(3));
        QVERIFY(plot.input.lines[0].best);
        QCOMPARE(plot.xName, QStringLiteral("t^2 / s^2"));
        // The band's edges beside the best line, around it at every sample.
        QCOMPARE(plot.input.curves.size(), std::size_t(2));
        const GraphPaper paper = MakeGraphPaper(plot.input);
        for (const ReadOff& r : paper.readOffs)
            QVERIFY(r.found);
        QVERIFY(plot.notes.join(QLatin1Char('\n')).contains(QStringLiteral("b_max")));
    }

    // A fit whose parameters cannot be told apart is said, and the plot has no curve.
    void notConverged() {
        GraphFitOptions o;
        o.model = QStringLiteral("a*b*x");
        o.start = {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};
        const GraphInput in = Input(QStringLiteral("t"), QStringLiteral("s"));
        const GraphAxes a = EvaluateAxes(in);
        const GraphFit fit = FitGraph(a, o);
        QVERIFY(!fit.Converged());
        QVERIFY(!fit.params.failure.isEmpty());
        const GraphPaperPlot plot = GraphPlot(in, a, &fit, {}, {}, false, QLatin1Char('.'));
        QVERIFY(plot.input.lines.empty());
        QVERIFY(plot.input.curves.empty());
        QCOMPARE(plot.input.points.size(), kT.size());
        QVERIFY(plot.notes.join(QLatin1Char('\n')).contains(QStringLiteral("Not converged")));
        QVERIFY_EXCEPTION_THROWN(SheetFitOf(in, o, fit, {}, {}), Exception);
    }

    // Handed over, the parameters enter the sheet's results with their covariance: GUM H.3's
    // correction at 30 °C. From a sheet's own columns the entry names them, to be fitted there.
    void handOverToSheet() {
        GraphInput in;
        in.columns = {{QStringLiteral("theta"),
                       QStringLiteral("degC"),
                       {21.521, 22.012, 22.512, 23.003, 23.507, 23.999, 24.513, 25.002, 25.503,
                        26.010, 26.511},
                       {},
                       0},
                      {QStringLiteral("corr"),
                       QStringLiteral("degC"),
                       {-0.171, -0.169, -0.166, -0.159, -0.164, -0.165, -0.156, -0.157, -0.159,
                        -0.161, -0.160},
                       {},
                       0}};
        in.x = QStringLiteral("theta - 20");
        in.y = QStringLiteral("corr");
        GraphFitOptions o;
        const GraphAxes a = EvaluateAxes(in);
        const GraphFit fit = FitGraph(a, o);
        const SheetFit given =
            SheetFitOf(in, o, fit, QStringLiteral("degC"), QStringLiteral("degC"));
        QVERIFY(given.HandedOver());
        QCOMPARE(given.given.cov, fit.params.cov);
        QCOMPARE(given.units, (QStringList{QStringLiteral("degC"), QStringLiteral("degC/degC")}));
        ExperimentSheet sheet = ParseExperiment(QByteArrayLiteral(
            R"({"version": 2, "quantities": [{"name": "c", "value": 1}],)"
            R"( "results": [{"name": "b30", "unit": "degC", "formula": "a + 10*b"}],)"
            R"( "montecarlo": null})"));
        sheet.fits.push_back(given);
        // Through the file, as the sheet window keeps it.
        const ExperimentEvaluation e = EvaluateExperiment(ParseExperiment(ExperimentToJson(sheet)));
        QVERIFY_NEAR(e.results[0].value, -0.1493768127324772, 1e-12);
        QVERIFY_NEAR(e.results[0].u, 0.0041385957528549474, 1e-8);

        in.fromSheet = true;
        const SheetFit own = SheetFitOf(in, o, fit, {}, {});
        QVERIFY(!own.HandedOver());
        QCOMPARE(own.x, QStringLiteral("theta - 20"));
        QCOMPARE(own.y, QStringLiteral("corr"));
        QCOMPARE(own.model, QStringLiteral("line"));
        QCOMPARE(own.params, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(!own.weighted);
        // Weighted by the u of an expression, the sheet could not fit it again: handed over.
        in.y = QStringLiteral("corr*1");
        in.columns[1].u = {0.002};
        o.weighted = true;
        const GraphFit weighted = FitGraph(EvaluateAxes(in), o);
        QVERIFY(SheetFitOf(in, o, weighted, {}, {}).HandedOver());
    }

    // A sheet's columns come with their units and their readings' Type B u; the weighted fit's
    // entry, fitted again by the sheet, gives the graph's own parameters.
    void sheetFitsAsTheGraph() {
        ExperimentSheet sheet = ParseExperiment(QByteArrayLiteral(
            R"({"version": 2, "quantities": [)"
            R"({"name": "t", "unit": "s", "readings": [1, 2, 3, 4, 5, 6], "delta": 0.01},)"
            R"({"name": "s", "unit": "m", "readings": [4.93, 19.62, 44.15, 78.52, 122.58,)"
            R"( 176.71], "delta": 0.5},)"
            R"({"name": "t2", "unit": "s^2", "formula": "t^2"},)"
            R"({"name": "g", "value": 9.8}],)"
            R"( "results": [{"name": "k", "formula": "2*b"}], "montecarlo": null})"));
        const GraphInput in = GraphInputOfSheet(sheet, QStringLiteral("t2"), QStringLiteral("s"));
        QVERIFY(in.fromSheet);
        QCOMPARE(in.columns.size(), std::size_t(3)); // g has no rows
        QCOMPARE(in.columns[2].name, QStringLiteral("t2"));
        QCOMPARE(in.columns[2].unit, QStringLiteral("s^2"));
        QVERIFY_NEAR(in.columns[1].U(0), 0.5 / std::sqrt(3.0), 1e-12);
        GraphFitOptions o;
        o.weighted = true;
        o.scale = WeightScale::Data;
        // t2 is calculated: its u is not the graph's, so the x errors stay out of the weights.
        GraphInput noX = in;
        noX.columns[2].u.clear();
        noX.columns[0].u.clear();
        const GraphFit fit = FitGraph(EvaluateAxes(noX), o);
        QVERIFY(fit.method == GraphMethod::Weighted);
        const SheetFit entry = SheetFitOf(noX, o, fit, {}, {});
        QVERIFY(!entry.HandedOver());
        sheet.fits.push_back(entry);
        const ExperimentEvaluation e = EvaluateExperiment(sheet);
        QCOMPARE(e.fits.size(), std::size_t(1));
        QVERIFY2(e.fits[0].Ok(), qPrintable(e.fits[0].error));
        for (std::size_t i = 0; i < 2; ++i) {
            QVERIFY_NEAR(e.fits[0].params.values[i], fit.params.values[i], 1e-12);
            QVERIFY_NEAR(e.fits[0].params.U(i), fit.params.U(i), 1e-9);
        }
        QVERIFY_NEAR(e.results[0].value, 2 * fit.params.values[1], 1e-12);
    }
};

QTEST_GUILESS_MAIN(TestGraph)
#include "tst_lab_graph.moc"
