// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// quirza-calc fit beyond the line: polynomials, formulas, York's line, the worst lines and
// predictions, as JSON and as the reasons a fit gives no result.
#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// What one run left behind; a status of −1 means that the process crashed, did not start or did
// not finish in time.
struct Run {
    int status;
    QByteArray out;
    QByteArray err;
};

// Puts "fit" before the arguments, so the tests give just the file and the options. A program that
// cannot be started is not told apart here: waitForFinished() then returns false and the status is
// −1.
Run Calc(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUIRZA_CALC), QStringList{QStringLiteral("fit")} + args);
    if (!p.waitForFinished(60000))
        return {-1, {}, "did not finish"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().replace("\r\n", "\n"),
            p.readAllStandardError().replace("\r\n", "\n")};
}

// Output that does not parse gives a warning with the text and an empty object. Looking up a key
// in that yields 0, false or an empty array, so the caller's comparisons fail instead of the
// helper.
QJsonObject Json(const Run& r) {
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(r.out, &e);
    if (e.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", r.out.constData());
    return d.object();
}

// GUM H.3's readings (t − 20 °C, b); Pearson's data with York's weights as u = 1/√w.
const QByteArray kGum = "1.521 -0.171\n2.012 -0.169\n2.512 -0.166\n3.003 -0.159\n3.507 -0.164\n"
                        "3.999 -0.165\n4.513 -0.156\n5.002 -0.157\n5.503 -0.159\n6.010 -0.161\n"
                        "6.511 -0.160\n";

// Writes the columns in the order x, y, u(x), u(y). A weight of 1000 becomes u = 0.0316, one of 1
// becomes u = 1. The 17 digits bring each double back unchanged, which the tolerance of 1e-12 in
// york() needs.
QByteArray Pearson() {
    const double x[] = {0.0, 0.9, 1.8, 2.6, 3.3, 4.4, 5.2, 6.1, 6.5, 7.4};
    const double y[] = {5.9, 5.4, 4.4, 4.6, 3.5, 3.7, 2.8, 2.8, 2.4, 1.5};
    const double wx[] = {1000, 1000, 500, 800, 200, 80, 60, 20, 1.8, 1};
    const double wy[] = {1, 1.8, 4, 8, 20, 20, 70, 70, 100, 500};
    QByteArray out;
    for (int i = 0; i < 10; ++i)
        out += QByteArray::number(x[i], 'g', 17) + ' ' + QByteArray::number(y[i], 'g', 17) + ' ' +
               QByteArray::number(1 / std::sqrt(wx[i]), 'g', 17) + ' ' +
               QByteArray::number(1 / std::sqrt(wy[i]), 'g', 17) + '\n';
    return out;
}

} // namespace

// The tests go through the command line, so they cover option parsing, file reading and number
// output on top of the fitting itself. Each writes its own input through File().
class TstLabCurveCalc : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Returns the full path, ready to be the first argument of Calc(). badInput uses one name for
    // all its rows, one after the other.
    QString File(const char* name, const QByteArray& bytes) {
        const QString path = dir_.filePath(QLatin1String(name));
        WriteBytes(path, bytes);
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // The line fit with --at adds its parameters, their covariance and the prediction to the
    // keys it always writes (GUM H.3: u = 0.0041 at 30 °C).
    void linePrediction() {
        // The x column is t − 20 °C, so --at 10 asks for the correction at 30 °C.
        const Run r = Calc({File("gum.txt", kGum), QStringLiteral("--at"), QStringLiteral("10"),
                            QStringLiteral("--json")});
        QCOMPARE(r.status, 0);
        const QJsonObject o = Json(r);
        QVERIFY(o.contains(QStringLiteral("result")));
        const QJsonObject p = o.value(QStringLiteral("prediction")).toObject();
        QCOMPARE(p.value(QStringLiteral("x")).toDouble(), 10.0);
        QVERIFY(std::fabs(p.value(QStringLiteral("u")).toDouble() - 0.0041385957528549474) < 1e-12);
        const QJsonArray cov = o.value(QStringLiteral("cov")).toArray();
        QCOMPARE(cov.size(), 2);
        // The off-diagonal element is −x̄·u²(b) for an unweighted line, hence negative here, where
        // all x are positive: a steeper line through the same centre starts lower.
        QVERIFY(cov.at(0).toArray().at(1).toDouble() < 0);
        // x at a y, as text.
        const Run back =
            Calc({File("gum.txt", kGum), QStringLiteral("--at-y"), QStringLiteral("-0.16"),
                  QStringLiteral("--lang"), QStringLiteral("en")});
        QCOMPARE(back.status, 0);
        QVERIFY(back.out.contains("At y = -0.16: x = "));
    }

    // The same quadratic is fitted twice, as a formula by iteration and as poly2 in closed form,
    // and both must predict with the same uncertainty.
    void formula() {
        const QString f = File("q.txt", "0 1.1\n1 1.9\n2 5.2\n3 9.8\n4 17.1\n");
        const Run r = Calc({f, QStringLiteral("--model"), QStringLiteral("c+b*x+a*x^2"),
                            QStringLiteral("--start"), QStringLiteral("a=1,b=0,c=1"),
                            QStringLiteral("--json"), QStringLiteral("--at"), QStringLiteral("2")});
        QCOMPARE(r.status, 0);
        const QJsonObject o = Json(r);
        const QJsonArray params = o.value(QStringLiteral("params")).toArray();
        QCOMPARE(params.size(), 3);
        // The formula mentions c first, yet a leads the parameters, as it does in --start. The
        // values below are read by position, so this order matters.
        QCOMPARE(params.at(0).toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("a"));
        QVERIFY(std::fabs(params.at(0).toObject().value(QStringLiteral("value")).toDouble() -
                          1.0214285714285714) < 1e-9);
        QCOMPARE(o.value(QStringLiteral("converged")).toBool(), true);
        // Five readings less three parameters.
        QCOMPARE(o.value(QStringLiteral("dof")).toInt(), 2);
        QVERIFY(o.value(QStringLiteral("iterations")).toInt() > 0);
        // The same as the polynomial's closed form.
        const Run poly =
            Calc({f, QStringLiteral("--model"), QStringLiteral("poly2"), QStringLiteral("--json"),
                  QStringLiteral("--at"), QStringLiteral("2")});
        QCOMPARE(poly.status, 0);
        // The uncertainty of a prediction does not depend on how the parameters are named or
        // ordered, so it can be compared directly although the two models list theirs differently.
        const double uF = o.value(QStringLiteral("prediction")).toObject().value("u").toDouble();
        const double uP =
            Json(poly).value(QStringLiteral("prediction")).toObject().value("u").toDouble();
        QVERIFY(std::fabs(uF - uP) < 1e-7 * uP);
    }

    void york() {
        const Run r = Calc({File("pearson.txt", Pearson()), QStringLiteral("--method"),
                            QStringLiteral("york"), QStringLiteral("--json")});
        QCOMPARE(r.status, 0);
        const QJsonObject o = Json(r);
        // The slope is negative, so adding the expected magnitude gives the difference.
        QVERIFY(std::fabs(o.value(QStringLiteral("b")).toDouble() + 0.48053340744620199) < 1e-12);
        QVERIFY(std::fabs(o.value(QStringLiteral("sb")).toDouble() - 0.057985009000774436) < 1e-11);
        QCOMPARE(o.value(QStringLiteral("params")).toArray().size(), 2);
    }

    void minmax() {
        const Run r =
            Calc({File("bars.txt", "0 0 1\n1 0.5 0.25\n2 2 1\n"), QStringLiteral("--method"),
                  QStringLiteral("minmax"), QStringLiteral("--json")});
        QCOMPARE(r.status, 0);
        // The steepest line runs from (0, −1) to the top of the middle bar, (1, 0.75), so b =
        // 1.75; the shallowest from there to (2, 1), so b = 0.25. Half their difference is 0.75.
        // All these numbers are exact in binary, which lets the test compare whole bytes, and with
        // them key order and number format.
        QCOMPARE(r.out, QByteArray("{\"n\": 3, \"b_max\": 1.75, \"a_max\": -1, \"b_min\": 0.25, "
                                   "\"a_min\": 0.5, \"sb_graph\": 0.75, \"through_all\": true}\n"));
        const Run off =
            Calc({File("off.txt", "0 0 0.1\n1 5 0.1\n2 2 0.1\n"), QStringLiteral("--method"),
                  QStringLiteral("minmax"), QStringLiteral("--lang"), QStringLiteral("en")});
        // The outer bars let a line reach y from 0.9 to 1.1 at x = 1, far from 5 ± 0.1. That is a
        // finding about the data, not an error, so the status stays 0.
        QCOMPARE(off.status, 0);
        QVERIFY(off.out.startsWith("No straight line passes through every error bar"));
    }

    // Each bad input: status 2, the reason on stderr, nothing on stdout.
    void badInput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("reason");
        // Four good readings for the rows whose fault lies in the options.
        const QByteArray four = "0 1\n1 2\n2 4\n3 8\n";
        // A quintic has six coefficients, and one reading more is needed to leave a degree of
        // freedom.
        QTest::newRow("too few readings")
            << QStringList{"--model", "poly5"} << four << QByteArray("needs at least 7 readings");
        QTest::newRow("an unknown model")
            << QStringList{"--model", "poly7"} << four << QByteArray("unknown model poly7");
        QTest::newRow("a parameter not in the model")
            << QStringList{"--model", "a*exp(b*x)", "--start", "a=1,b=0.5,c=2"} << four
            << QByteArray("The model has no parameter c.");
        QTest::newRow("not finite") << QStringList{"--model", "poly2"}
                                    << QByteArray("0 1\n1 inf\n2 4\n3 8\n") << QByteArray("Line 2");
        // With b = 1 the first reading needs log(−1) and the second log(0).
        QTest::newRow("not computable at the start")
            << QStringList{"--model", "a*log(x-b)", "--start", "a=1,b=1"} << four
            << QByteArray("cannot be evaluated at the starting values");
        // Just the product of a and b affects the curve, so no pair of values is better than
        // another with the same product.
        QTest::newRow("no convergence") << QStringList{"--model", "a*b*x", "--start", "a=1,b=1"}
                                        << four << QByteArray("cannot be told apart");
        QTest::newRow("York without u(x)") << QStringList{"--method", "york"} << four
                                           << QByteArray("York's line needs four columns");
        QTest::newRow("--scale without --weighted")
            << QStringList{"--model", "poly2", "--scale", "data"} << four
            << QByteArray("--scale is for a weighted polynomial or formula");
    }
    void badInput() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, reason);
        // The file comes first and the row's options follow it. The reason is looked for anywhere
        // in stderr, so the wording around it may change.
        const Run r = Calc(QStringList{File("bad.txt", data)} + args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(reason), r.err.constData());
        QCOMPARE(r.out, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TstLabCurveCalc)
#include "tst_lab_curvecalc.moc"
