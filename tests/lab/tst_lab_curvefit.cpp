// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/CurveFit.h"
#include "lab/FitInput.h"
#include "lab/FittedParams.h"
#include "lab/LineFit.h"
#include "lab/WorstLines.h"
#include "lab/YorkFit.h"
#include "tests/support/TestFiles.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace lab;

Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// Blanks at the end or in a row add no element, which the loops that build such texts rely on. An
// empty text gives an empty vector, standing for a column that is absent, and "nan" gives a NaN,
// which a badInput row uses.
std::vector<double> Numbers(const QString& text) {
    std::vector<double> v;
    for (const QString& s : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        v.push_back(s.toDouble());
    return v;
}

// The third column is u(y) and the fourth u(x), the order of the input files for curves. FitYork
// takes them the other way round. Lines are numbered from 1 because the error messages quote them.
// The columns' lengths are not compared here.
FitData Columns(const QString& x, const QString& y, const QString& u = QString(),
                const QString& c4 = QString()) {
    FitData d;
    d.x = Numbers(x);
    d.y = Numbers(y);
    d.u = Numbers(u);
    d.c4 = Numbers(c4);
    for (std::size_t i = 0; i < d.x.size(); ++i)
        d.line.push_back(std::int64_t(i) + 1);
    return d;
}

// Significant digits on which got and want agree.
double Digits(double got, double want) {
    // The relative difference turned into decimal places: 1.001 against 1 differs by 1e-3 and
    // counts as 3 digits. The wanted value must not be 0.
    const double rel = std::fabs(got - want) / std::fabs(want);
    // Equal values count as 17 digits, about what a double holds, and nothing counts as more.
    return rel == 0 ? 17 : std::min(17.0, -std::log10(rel));
}

// The tolerance is relative, so a wanted value of 0 would ask for exact equality. A NaN fails,
// since no comparison with it is true. QVERIFY2 returns from this function alone: the test goes on
// after a failure, but is recorded as failed.
void Near(double got, double want, double rel, const char* what) {
    QVERIFY2(std::fabs(got - want) <= rel * std::fabs(want),
             qPrintable(QStringLiteral("%1 = %2, expected %3")
                            .arg(QLatin1String(what))
                            .arg(got, 0, 'g', 17)
                            .arg(want, 0, 'g', 17)));
}

// GUM H.3: the thermometer's corrections b against t − 20 °C.
const char* const kGumT = "1.521 2.012 2.512 3.003 3.507 3.999 4.513 5.002 5.503 6.010 6.511";
const char* const kGumB =
    "-0.171 -0.169 -0.166 -0.159 -0.164 -0.165 -0.156 -0.157 -0.159 -0.161 -0.160";

} // namespace

// The tests call the fitting functions directly and hold them to three kinds of figures: published
// values, exact solutions worked out separately, and a second method that must give the same line.
// Bad input is checked by the complete message in both languages.
class TestCurveFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs each function ending in _data with the test of the same name and runs that
    // test once per row.
    void nist_data();
    void nist();
    void polynomial();
    void weightScale();
    void badInput_data();
    void badInput();
    void failureIsSaid();
    void linePrediction();
    void curvePrediction();
    void york();
    void yorkErrors_data();
    void yorkErrors();
    void effectiveVariance();
    void worstLines_data();
    void worstLines();
    void worstLinesUnbounded();
    void manyReadings();
    void builtInStarts();
    void readerColumns();
};

// The NIST StRD nonlinear regression sets: data and certified values as NIST publishes them;
// the certified standard deviations were checked by tests/lab/reference_curvefit.py.
void TestCurveFit::nist_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    // Starting values and certified values are lists in the order b1, b2, …; nist() makes the
    // parameter names from the positions, so a list in another order would test the wrong values.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("certified");
    QTest::addColumn<QString>("sd"); // empty: not checked
    // The least number of digits on which every value, and every standard deviation where given,
    // must agree.
    QTest::addColumn<double>("minDigits");

    // One data set with its two starting points. The columns are texts so that each set can stand
    // as one entry in the table.
    struct Set {
        const char *name, *model, *x, *y, *start1, *start2, *cert, *sd;
    };
    const Set sets[] = {
        {"Misra1a", "b1*(1-exp(-b2*x))",
         "77.6 114.9 141.1 190.8 239.9 289.0 332.8 378.4 434.8 477.3 536.8 593.1 689.1 760.0",
         "10.07 14.73 17.94 23.93 29.61 35.18 40.02 44.82 50.76 55.05 61.01 66.40 75.47 81.78",
         "500 1e-4", "250 5e-4", "2.3894212918E+02 5.5015643181E-04",
         "2.7070075241E+00 7.2668688436E-06"},
        {"BoxBOD", "b1*(1-exp(-b2*x))", "1 2 3 5 7 10", "109 149 149 191 213 224", "1 1",
         "100 0.75", "2.1380940889E+02 5.4723748542E-01", "1.2354515176E+01 1.0455993237E-01"},
        {"Rat43", "b1/((1+exp(b2-b3*x))^(1/b4))", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15",
         "16.08 33.83 65.80 97.20 191.55 326.20 386.87 520.53 590.03 651.92 724.93 699.56 "
         "689.96 637.56 717.41",
         "100 10 1 1", "700 5 0.75 1.3",
         "6.9964151270E+02 5.2771253025E+00 7.5962938329E-01 1.2792483859E+00",
         "1.6302297817E+01 2.0828735829E+00 1.9566123451E-01 6.8761936385E-01"},
        {"Eckerle4", "(b1/b2)*exp(-0.5*((x-b3)/b2)^2)",
         "400.0 405.0 410.0 415.0 420.0 425.0 430.0 435.0 436.5 438.0 439.5 441.0 442.5 444.0 "
         "445.5 447.0 448.5 450.0 451.5 453.0 454.5 456.0 457.5 459.0 460.5 462.0 463.5 465.0 "
         "470.0 475.0 480.0 485.0 490.0 495.0 500.0",
         "0.0001575 0.0001699 0.0002350 0.0003102 0.0004917 0.0008710 0.0017418 0.0046400 "
         "0.0065895 0.0097302 0.0149002 0.0237310 0.0401683 0.0712559 0.1264458 0.2073413 "
         "0.2902366 0.3445623 0.3698049 0.3668534 0.3106727 0.2078154 0.1164354 0.0616764 "
         "0.0337200 0.0194023 0.0117831 0.0074357 0.0022732 0.0008800 0.0004579 0.0002345 "
         "0.0001586 0.0001143 0.0000710",
         "1 10 500", "1.5 5 450", "1.5543827178E+00 4.0888321754E+00 4.5154121844E+02",
         "1.5408051163E-02 4.6803020753E-02 4.6800518816E-02"},
        {"MGH09", "b1*(x^2+x*b2)/(x^2+x*b3+b4)",
         "4 2 1 0.5 0.25 0.167 0.125 0.1 0.0833 0.0714 0.0625",
         "0.1957 0.1947 0.1735 0.1600 0.0844 0.0627 0.0456 0.0342 0.0323 0.0235 0.0246",
         "25 39 41.5 39", "0.25 0.39 0.415 0.39",
         "1.9280693458E-01 1.9128232873E-01 1.2305650693E-01 1.3606233068E-01",
         "1.1435312227E-02 1.9633220911E-01 8.0842031232E-02 9.0025542308E-02"},
        {"Thurber", "(b1+b2*x+b3*x^2+b4*x^3)/(1+b5*x+b6*x^2+b7*x^3)",
         "-3.067 -2.981 -2.921 -2.912 -2.840 -2.797 -2.702 -2.699 -2.633 -2.481 -2.363 -2.322 "
         "-1.501 -1.460 -1.274 -1.212 -1.100 -1.046 -0.915 -0.714 -0.566 -0.545 -0.400 -0.309 "
         "-0.109 -0.103 0.010 0.119 0.377 0.790 0.963 1.006 1.115 1.572 1.841 2.047 2.200",
         "80.574 84.248 87.264 87.195 89.076 89.608 89.868 90.101 92.405 95.854 100.696 101.060 "
         "401.672 390.724 567.534 635.316 733.054 759.087 894.206 990.785 1090.109 1080.914 "
         "1122.643 1178.351 1260.531 1273.514 1288.339 1327.543 1353.863 1414.509 1425.208 "
         "1421.384 1442.962 1464.350 1468.705 1447.894 1457.628",
         "1000 1000 400 40 0.7 0.3 0", "1300 1500 500 75 1 0.4 0.05",
         "1.2881396800E+03 1.4910792535E+03 5.8323836877E+02 7.5416644291E+01 9.6629502864E-01 "
         "3.9797285797E-01 4.9727297349E-02",
         ""},
    };
    // Each set gives two rows. The first start is farther from the solution, so 4 digits are
    // enough there; from the second, 6 are asked.
    for (const Set& s : sets) {
        QTest::addRow("%s from start 1", s.name)
            << s.model << s.x << s.y << s.start1 << s.cert << s.sd << 4.0;
        QTest::addRow("%s from start 2", s.name)
            << s.model << s.x << s.y << s.start2 << s.cert << s.sd << 6.0;
    }
}

void TestCurveFit::nist() {
    QFETCH(QString, model);
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, start);
    QFETCH(QString, certified);
    QFETCH(QString, sd);
    QFETCH(double, minDigits);
    const std::vector<double> s = Numbers(start), cert = Numbers(certified), sdv = Numbers(sd);
    CurveOptions o;
    o.model = model;
    // Element 0 becomes b1, element 1 becomes b2, matching the names in the models above.
    for (std::size_t j = 0; j < s.size(); ++j)
        o.start.emplace_back(QStringLiteral("b%1").arg(j + 1), s[j]);
    const CurveFit fit = FitCurve(Columns(x, y), o);
    // The rest reads values and uncertainties, which a fit that did not converge need not have.
    QVERIFY2(fit.params.converged, qPrintable(fit.params.failure));
    // Both begin at the most that Digits() returns and fall to the poorest agreement among the
    // parameters.
    double worst = 17, worstSd = 17;
    for (std::size_t j = 0; j < cert.size(); ++j) {
        worst = std::min(worst, Digits(fit.params.values[j], cert[j]));
        if (!sdv.empty())
            worstSd = std::min(worstSd, Digits(fit.params.U(j), sdv[j]));
    }
    // Logged ahead of the checks, so that the figures are there for a failing row too. A set
    // without standard deviations shows 0.0 for them.
    qInfo("digits agreed: values %.1f, standard deviations %.1f, %d iterations", worst,
          sdv.empty() ? 0.0 : worstSd, fit.params.iterations);
    QVERIFY2(worst >= minDigits, qPrintable(QString::number(worst)));
    if (!sdv.empty())
        QVERIFY2(worstSd >= minDigits, qPrintable(QString::number(worstSd)));
    // Readings less parameters: for Misra1a 14 − 2 = 12.
    QCOMPARE(fit.params.dof, int(Numbers(x).size() - cert.size()));
}

// A quadratic through five points against its exact least-squares solution
// (reference_curvefit.py, in fractions).
void TestCurveFit::polynomial() {
    CurveOptions o;
    o.model = QStringLiteral("poly2");
    const CurveFit fit =
        FitCurve(Columns(QStringLiteral("0 1 2 3 4"), QStringLiteral("1.1 1.9 5.2 9.8 17.1")), o);
    QVERIFY(fit.params.converged);
    QCOMPARE(fit.params.names, (QStringList{"a0", "a1", "a2"}));
    // In powers of x from the constant up. The last can be checked by hand: with x centred on 2
    // the multipliers of y are 2, −1, −2, −1, 2, and (2.2 − 1.9 − 10.4 − 9.8 + 34.2)/14 = 14.3/14
    // = 1.02142857….
    const double want[] = {1.0828571428571429, -0.095714285714285714, 1.0214285714285714};
    // These come from the residuals: u(a2) = s_res/√14 = 0.2242/3.742 = 0.0599, where 14 is the
    // sum of squares of the same multipliers.
    const double u[] = {0.21104211785850729, 0.24999591833402694, 0.059931934181151517};
    for (std::size_t j = 0; j < 3; ++j) {
        Near(fit.params.values[j], want[j], 1e-13, "coefficient");
        Near(fit.params.U(j), u[j], 1e-12, "u");
    }
    Near(*fit.params.sRes, 0.22424476423255524, 1e-12, "s_res");
    QCOMPARE(fit.params.dof, 2);
    // No iterations tells that the polynomial was solved directly; a formula reports at least one.
    QCOMPARE(fit.params.iterations, 0);
    // Without u(y) there is nothing to measure the residuals against, so χ²/ν stays empty.
    QVERIFY(!fit.params.chi2Dof);

    // A quintic through six points passes through each: no ν, so no fit is offered.
    o.model = QStringLiteral("poly5");
    QVERIFY(ErrorOf([&] {
                FitCurve(Columns(QStringLiteral("0 1 2 3 4 5"), QStringLiteral("1 2 3 4 5 7")), o);
            }).contains(QStringLiteral("at least 7 readings")));
}

// Weights as given: cov = (JᵀWJ)⁻¹; from the data: scaled by χ²/ν. Equal u(y) given as
// standard uncertainties give the unweighted fit's values and, scaled, its covariance.
void TestCurveFit::weightScale() {
    // Every u(y) is 0.5, more than twice the actual scatter of 0.224, so weights taken as given
    // and weights scaled by the data lead to clearly different uncertainties.
    const FitData d = Columns(QStringLiteral("0 1 2 3 4"), QStringLiteral("1.1 1.9 5.2 9.8 17.1"),
                              QStringLiteral("0.5 0.5 0.5 0.5 0.5"));
    CurveOptions o;
    o.model = QStringLiteral("a*x^2+b*x+c");
    o.start = {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}, {QStringLiteral("c"), 1}};
    const CurveFit plain = FitCurve(d, o);
    // The same options object goes through all three fits, each changing one thing: first no
    // weights, then weights as given, then weights scaled. The order of these lines decides what
    // each fit sees.
    o.weighted = true;
    const CurveFit given = FitCurve(d, o);
    o.scale = WeightScale::Data;
    const CurveFit data = FitCurve(d, o);
    QVERIFY(plain.params.converged && given.params.converged && data.params.converged);
    const double s = 0.22424476423255524;
    // With equal weights χ²/ν is the residual variance over u²: 0.0503/0.25 = 0.201.
    Near(*given.params.chi2Dof, s * s / 0.25, 1e-9, "chi2/dof");
    for (std::size_t j = 0; j < 3; ++j) {
        Near(given.params.values[j], plain.params.values[j], 1e-9, "value");
        Near(data.params.U(j), plain.params.U(j), 1e-8, "u from the data");
        // Taken as given, the uncertainties grow by 0.5/0.2242 = 2.23 over those from the scatter.
        Near(given.params.U(j), plain.params.U(j) * 0.5 / s, 1e-8, "u as given");
    }
    // The starting values list a first, so the coefficient of x² is at index 0 here, while poly2
    // has it at index 2.
    Near(plain.params.values[0], 1.0214285714285714, 1e-9, "a");
}

void TestCurveFit::badInput_data() {
    QTest::addColumn<QString>("model");
    // Pairs of name=value with blanks between them. In each row the other columns are good, so the
    // message can come from one cause.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("error");
    // Three readings would fit three parameters exactly and leave no degree of freedom, so one
    // more is required.
    QTest::newRow("too few readings for the parameters")
        << "a*exp(b*x)+c"
        << "a=1 b=0.1 c=0"
        << "1 2 3"
        << "3个参数的模型至少需要4组数据（现有3组）。 A model of 3 parameters needs at least 4 "
           "readings (there are 3).";
    QTest::newRow("a parameter the model does not hold")
        << "a*x"
        << "a=1 k=2"
        << "1 2 3 4"
        << "模型中没有参数k。 The model has no parameter k.";
    QTest::newRow("a parameter without a starting value")
        << "A*exp(-x/tau)+C"
        << "A=1 C=0"
        << "1 2 3 4"
        << "参数tau没有初值（--start tau=…）。 The parameter tau has no starting value (--start "
           "tau=…).";
    // The position counts characters from 1: a, then *, then the s of sinn.
    QTest::newRow("an unknown function")
        << "a*sinn(x)"
        << "a=1"
        << "1 2 3 4"
        << "公式中有未知的名称“sinn”（第 3 个字符）\nUnknown name \"sinn\" in the formula "
           "(character 3)";
    // The first reading has x = 0, and sqrt(0 − 2) is not a number. The message names the line and
    // its x.
    QTest::newRow("not finite at the starting point")
        << "a*sqrt(x-b)"
        << "a=1 b=2"
        << "1 2 3 4"
        << "模型在初值处、第1行的x=0不能计算。 The model cannot be evaluated at the starting "
           "values for line 1 (x = 0).";
    QTest::newRow("a reading that is no finite number")
        << "a*x"
        << "a=1"
        << "1 nan 3 4"
        << "第2行的y不是有限的数。 Line 2: y is not a finite number.";
    // A cubic has four coefficients and there are five readings, so their number is no reason to
    // refuse.
    QTest::newRow("a polynomial given starting values")
        << "poly3"
        << "a0=1"
        << "1 2 3 4 5"
        << "多项式不需要初值（--start）。 A polynomial takes no starting values (--start).";
    QTest::newRow("no parameters") << "2*x"
                                   << ""
                                   << "1 2 3 4"
                                   << "模型中没有参数。 The model has no parameters.";
}

void TestCurveFit::badInput() {
    QFETCH(QString, model);
    QFETCH(QString, start);
    QFETCH(QString, y);
    QFETCH(QString, error);
    CurveOptions o;
    o.model = model;
    // section() splits at the equals sign: field 0 is the name, field 1 the value. A row without
    // starting values gives no pairs, and the list stays empty.
    for (const QString& pair : start.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        o.start.emplace_back(pair.section(QLatin1Char('='), 0, 0),
                             pair.section(QLatin1Char('='), 1).toDouble());
    const std::vector<double> ys = Numbers(y);
    // The x values are 0, 1, 2, … to the length of y; the blank at the end is skipped when the
    // text is read.
    QString x;
    for (std::size_t i = 0; i < ys.size(); ++i)
        x += QString::number(i) + QLatin1Char(' ');
    FitData d = Columns(x, y);
    QCOMPARE(ErrorOf([&] { FitCurve(d, o); }), error);
}

// Parameters that only their product determines leave J rank-short: said, no covariance.
void TestCurveFit::failureIsSaid() {
    CurveOptions o;
    // The derivatives are b·x by a and a·x by b. At the start, where both are 1, these columns of
    // J are the same, so JᵀJ cannot be inverted.
    o.model = QStringLiteral("a*b*x");
    o.start = {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 1}};
    const CurveFit fit =
        FitCurve(Columns(QStringLiteral("1 2 3 4"), QStringLiteral("2.1 3.9 6.2 7.9")), o);
    // Unlike the cases in badInput, this throws nothing: the result comes back with the reason in
    // failure, so a caller must look at converged before reading uncertainties.
    QVERIFY(!fit.params.converged);
    QVERIFY(fit.params.failure.contains(QStringLiteral("cannot be told apart")));
    QVERIFY(fit.params.cov.empty());
}

// GUM H.3: the correction at 30 °C carries the covariance of y1 and y2 (u = 0.0041; 0.0073
// without it). Figures from reference_curvefit.py in exact fractions.
void TestCurveFit::linePrediction() {
    // The closed-form line fit is the source here; LineParams turns its result into the names,
    // values and covariance that the prediction functions work on.
    const FitResult line = Fit(Columns(QLatin1String(kGumT), QLatin1String(kGumB)), FitOptions{});
    const std::optional<FittedParams> p = LineParams(line);
    // The parameters are optional, and the lines below dereference them.
    QVERIFY(p);
    QCOMPARE(p->names, (QStringList{"a", "b"}));
    QCOMPARE(p->dof, 9);
    Near(p->Correlation(0, 1), -0.930, 1e-3, "r(y1, y2)");
    // The abscissa is t − 20 °C, so 10 stands for 30 °C.
    const Prediction at30 = LinePrediction(*p, 10);
    Near(at30.y, -0.1493768127324772, 1e-12, "b(30 °C)");
    Near(at30.u, 0.0041385957528549474, 1e-10, "u with the covariance");
    // The full formula is u² = u²(a) + 10²·u²(b) + 2·10·cov(a, b). Leaving out the last term,
    // which is negative here, raises u from 0.0041 to 0.0073; a prediction that lost the
    // covariance would be caught by this gap.
    const double without = std::sqrt(p->Cov(0, 0) + 100 * p->Cov(1, 1));
    Near(without, 0.0072728804320590429, 1e-10, "u without it");
    // Back from y: the same x, and u(x) = u(ŷ)/|b| to first order there.
    const Prediction back = LineInverse(*p, at30.y);
    Near(back.x, 10, 1e-12, "x at y");
    // The slope is about 0.0022 per degree, so u = 0.0041 in y becomes some 1.9 degrees in x.
    Near(back.u, at30.u / std::fabs(p->values[1]), 1e-10, "u(x)");
    // Through the origin only b, with its own variance.
    FitOptions origin;
    // The model has one parameter, so the prediction must not look for an intercept or for a
    // covariance between two.
    origin.model = FitModel::Origin;
    const std::optional<FittedParams> b =
        LineParams(Fit(Columns(QStringLiteral("1 2 3"), QStringLiteral("2 4 7")), origin));
    QVERIFY(b);
    QCOMPARE(b->names, QStringList{"b"});
    // At x = 2 the prediction is 2b, and its uncertainty 2·u(b). Doubling is exact in binary,
    // which allows so small a tolerance.
    Near(LinePrediction(*b, 2).u, 2 * b->U(0), 1e-15, "origin");
}

// The formula a + b·x through Levenberg–Marquardt predicts as the closed-form line does; the
// band is the same prediction on a grid.
void TestCurveFit::curvePrediction() {
    CurveOptions o;
    o.model = QStringLiteral("a+b*x");
    // The model is linear in a and b, so a start at 0 is good enough even though it is a flat
    // line.
    o.start = {{QStringLiteral("a"), 0}, {QStringLiteral("b"), 0}};
    const CurveFit fit = FitCurve(Columns(QLatin1String(kGumT), QLatin1String(kGumB)), o);
    QVERIFY(fit.params.converged);
    const Prediction p = PredictCurve(fit, 10);
    // Looser than in linePrediction, since these figures come from an iteration that stops at a
    // tolerance, not from a direct solution.
    Near(p.y, -0.1493768127324772, 1e-9, "ŷ");
    Near(p.u, 0.0041385957528549474, 1e-7, "u(ŷ)");
    // The last argument counts the intervals, not the points: 4 steps from 0 to 10 give x = 0,
    // 2.5, 5, 7.5 and 10.
    const std::vector<Prediction> band = ConfidenceBand(fit, 0, 10, 4);
    QCOMPARE(band.size(), std::size_t(5));
    QCOMPARE(band.back().x, 10.0);
    // The last point must be exactly 10, not a sum of rounded steps, for its u to match the single
    // prediction.
    QCOMPARE(band.back().u, p.u);
    // Narrowest near the centre of the readings.
    QVERIFY(band[1].u < band[0].u && band[1].u < band[4].u);
}

// Pearson's data with York's weights; figures from the iteration in mpmath
// (reference_curvefit.py): a = 5.4799, b = −0.4805 as York et al. publish.
void TestCurveFit::york() {
    const std::vector<double> x =
        Numbers(QStringLiteral("0.0 0.9 1.8 2.6 3.3 4.4 5.2 6.1 6.5 7.4"));
    const std::vector<double> y =
        Numbers(QStringLiteral("5.9 5.4 4.4 4.6 3.5 3.7 2.8 2.8 2.4 1.5"));
    // The published weights are 1/u², so each uncertainty is 1/√w; the last reading has u(x) = 1
    // and u(y) = 0.045.
    std::vector<double> ux, uy;
    for (double w : Numbers(QStringLiteral("1000 1000 500 800 200 80 60 20 1.8 1")))
        ux.push_back(1 / std::sqrt(w));
    for (double w : Numbers(QStringLiteral("1 1.8 4 8 20 20 70 70 100 500")))
        uy.push_back(1 / std::sqrt(w));
    // Here u(x) comes before u(y), with an optional column of correlations last.
    const YorkFit fit = FitYork(x, y, ux, uy);
    Near(fit.params.values[0], 5.4799102240328654, 1e-12, "a");
    Near(fit.params.values[1], -0.48053340744620199, 1e-12, "b");
    Near(fit.params.U(0), 0.29497073549310856, 1e-10, "σ_a");
    Near(fit.params.U(1), 0.057985009000774436, 1e-10, "σ_b");
    // S is the weighted sum of squares at the solution, not divided by the 8 degrees of freedom;
    // S/8 = 1.48.
    Near(fit.S, 11.866353194061445, 1e-10, "S");
    QCOMPARE(fit.params.dof, 8);

    // With x errors far below y's, York's line is the line weighted by u(y).
    std::vector<double> tiny(x.size(), 1e-9);
    // With u(x) = 1e-9 the term b²·u²(x) vanishes beside u²(y), whose smallest value is 0.002.
    const YorkFit almost = FitYork(x, y, tiny, uy);
    // The columns are filled in from the vectors that exist already. The line numbers must then be
    // given by hand, one per reading; their value does not matter as no message is expected.
    FitData d = Columns(QString(), QString());
    d.x = x;
    d.y = y;
    d.u = uy;
    d.line.assign(x.size(), 1);
    FitOptions w;
    w.weighted = true;
    const FitResult weighted = Fit(d, w);
    Near(almost.params.values[1], weighted.b, 1e-8, "b");
    Near(almost.params.U(0), *weighted.sa, 1e-7, "σ_a");
    Near(almost.params.U(1), *weighted.sb, 1e-7, "σ_b");

    // A correlation of each reading's two errors moves the line: with r = 0.5 everywhere
    // it is the fixed point of York's equations again (their residual is 0 there).
    const YorkFit correlated = FitYork(x, y, ux, uy, std::vector<double>(x.size(), 0.5));
    // This asks for a shift in either direction, enough to show that r enters the calculation, and
    // does not fix the new slope.
    QVERIFY(std::fabs(correlated.params.values[1] - fit.params.values[1]) > 1e-3);
}

void TestCurveFit::yorkErrors_data() {
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("ux");
    // An empty text gives FitYork an empty vector, which means that no correlations are given.
    QTest::addColumn<QString>("r");
    QTest::addColumn<QString>("error");
    QTest::newRow("two readings") << "1 2"
                                  << "0.1 0.1"
                                  << ""
                                  << "约克法至少需要3组数据（现有2组）。 York's line needs at "
                                     "least 3 readings (there are 2).";
    // Weights are 1/u², so an uncertainty of 0 would make one infinite. The message counts
    // readings from 1.
    QTest::newRow("u(x) of 0") << "1 2 3"
                               << "0.1 0 0.1"
                               << ""
                               << "第2组数据的u(x)或u(y)不大于0。 Reading 2: u(x) and u(y) must "
                                  "be greater than 0.";
    QTest::newRow("r beyond 1") << "1 2 3"
                                << "0.1 0.1 0.1"
                                << "0 1.5 0"
                                << "第2组数据的相关系数r不在−1到1之间。 Reading 2: the "
                                   "correlation r lies outside −1 … 1.";
    QTest::newRow("all x equal") << "2 2 2"
                                 << "0.1 0.1 0.1"
                                 << ""
                                 << "所有x都相同，斜率无定义。 All x are equal: the slope is "
                                    "undefined.";
}

void TestCurveFit::yorkErrors() {
    QFETCH(QString, x);
    QFETCH(QString, ux);
    QFETCH(QString, r);
    QFETCH(QString, error);
    const std::vector<double> xs = Numbers(x);
    // All y are 1 with u(y) = 0.1, which is acceptable in every row, so the error comes from the
    // columns of the row.
    const std::vector<double> ys(xs.size(), 1.0), uy(xs.size(), 0.1);
    QCOMPARE(ErrorOf([&] { FitYork(xs, ys, Numbers(ux), uy, Numbers(r)); }), error);
}

// Effective variance on the straight line minimises York's S: the same line as York's method,
// and far from the line weighted by u(y) alone.
void TestCurveFit::effectiveVariance() {
    const QString x = QStringLiteral("0.0 0.9 1.8 2.6 3.3 4.4 5.2 6.1 6.5 7.4");
    const QString y = QStringLiteral("5.9 5.4 4.4 4.6 3.5 3.7 2.8 2.8 2.4 1.5");
    QString uy, ux;
    // Written with 17 digits so that each uncertainty is the same double after Columns has read it
    // back.
    for (double w : Numbers(QStringLiteral("1 1.8 4 8 20 20 70 70 100 500")))
        uy += QString::number(1 / std::sqrt(w), 'g', 17) + QLatin1Char(' ');
    for (double w : Numbers(QStringLiteral("1000 1000 500 800 200 80 60 20 1.8 1")))
        ux += QString::number(1 / std::sqrt(w), 'g', 17) + QLatin1Char(' ');
    CurveOptions o;
    o.model = QStringLiteral("a+b*x");
    o.start = {{QStringLiteral("a"), 5}, {QStringLiteral("b"), -0.5}};
    o.weighted = true;
    // Each reading now counts with u² = u²(y) + b²·u²(x), which depends on the slope being fitted.
    // For the last reading that makes 0.48 out of u(y) = 0.045, since 0.4805² + 0.002 = 0.233. Its
    // weight falls by a factor of over 100.
    o.xErrors = true;
    // The text columns go in as u(y), then u(x), the reverse of FitYork's order.
    const CurveFit line = FitCurve(Columns(x, y, uy, ux), o);
    QVERIFY2(line.params.converged, qPrintable(line.params.failure));
    QVERIFY(line.effectiveVariance);
    // The sum is flat near its minimum: it settles the line to some 8 digits.
    Near(line.params.values[0], 5.4799102240328654, 1e-7, "a");
    Near(line.params.values[1], -0.48053340744620199, 1e-7, "b");
    Near(line.params.U(0), 0.29497073549310856, 1e-6, "u(a) as York's σ_a");
    Near(line.params.U(1), 0.057985009000774436, 1e-6, "u(b) as York's σ_b");
    // Multiplying by the 8 degrees of freedom turns χ²/ν back into the sum S that York's method
    // reports.
    Near(*line.params.chi2Dof * 8, 11.866353194061445, 1e-9, "S");
    // The polynomial of degree 2 takes the same weights.
    o.model = QStringLiteral("poly2");
    // A polynomial refuses starting values, so those left from the line must go. The weighting
    // options stay as they are.
    o.start.clear();
    const CurveFit quadratic = FitCurve(Columns(x, y, uy, ux), o);
    QVERIFY(quadratic.params.converged);
    // Ten readings less three coefficients leave 7. A line is a quadratic with a2 = 0, so the best
    // quadratic cannot have the larger sum.
    QVERIFY(*quadratic.params.chi2Dof * 7 < 11.866353194061445);
    // u(x) missing for errors in x is said.
    QCOMPARE(ErrorOf([&] { FitCurve(Columns(x, y, uy), o); }),
             QStringLiteral("x的误差需要第四列u(x)。 Errors in x need u(x) in a fourth column."));
}

void TestCurveFit::worstLines_data() {
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("uy");
    QTest::addColumn<QString>("ux");
    // bMax and aMax describe the steepest line, bMin and aMin the shallowest. The intercept
    // belongs to its line and is not itself an extreme: in the falling row aMax is 1 and aMin is
    // 3.
    QTest::addColumn<double>("bMax");
    QTest::addColumn<double>("aMax");
    QTest::addColumn<double>("bMin");
    QTest::addColumn<double>("aMin");
    QTest::addColumn<bool>("throughAll");
    // Steepest from (0, −1) to (2, 3), shallowest from (0, 1) to (2, 1); both pass (1, 1 ± 1).
    QTest::newRow("three bars on y = x") << "0 1 2"
                                         << "0 1 2"
                                         << "1 1 1"
                                         << "" << 2.0 << -1.0 << 0.0 << 1.0 << true;
    // A short middle bar (1, 0.25 … 0.75) binds: the steepest line runs from (0, −1) to its
    // top, b = 1.75; the shallowest from its top to (2, 1), b = 0.25.
    QTest::newRow("a short middle bar binds") << "0 1 2"
                                              << "0 0.5 2"
                                              << "1 0.25 1"
                                              << "" << 1.75 << -1.0 << 0.25 << 0.5 << true;
    // Boxes ±0.5 in x: from (0.5, −1) to (1.5, 3) b = 4; from (−0.5, 1) to (2.5, 1) b = 0.
    QTest::newRow("error boxes, two readings") << "0 2"
                                               << "0 2"
                                               << "1 1"
                                               << "0.5 0.5" << 4.0 << -3.0 << 0.0 << 1.0 << true;
    // (1, 5 ± 0.1) lies far off the line of the others: no line passes; the lines through
    // opposite ends of the first and last bars: (0, −0.1)–(2, 2.1) and (0, 0.1)–(2, 1.9).
    QTest::newRow("no line through all") << "0 1 2"
                                         << "0 5 2"
                                         << "0.1 0.1 0.1"
                                         << "" << 1.1 << -0.1 << 0.9 << 0.1 << false;
    // A falling line: steepest is the shallowest fall, from (0, 3) to (2, −1)... b in [−2, 0].
    QTest::newRow("falling") << "0 1 2"
                             << "2 1 0"
                             << "1 1 1"
                             << "" << 0.0 << 1.0 << -2.0 << 3.0 << true;
}

void TestCurveFit::worstLines() {
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, uy);
    QFETCH(QString, ux);
    QFETCH(double, bMax);
    QFETCH(double, aMax);
    QFETCH(double, bMin);
    QFETCH(double, aMin);
    QFETCH(bool, throughAll);
    // Rows without u(x) pass an empty fourth column, and the bars are then vertical with no width.
    const WorstLines w = FindWorstLines(Columns(x, y, uy, ux));
    QCOMPARE(w.throughAll, throughAll);
    // An absolute tolerance, because some of the expected slopes are 0.
    const double tol = 1e-12;
    QVERIFY2(std::fabs(w.bMax - bMax) < tol && std::fabs(w.aMax - aMax) < tol,
             qPrintable(QStringLiteral("steepest %1 + %2 x").arg(w.aMax).arg(w.bMax)));
    QVERIFY2(std::fabs(w.bMin - bMin) < tol && std::fabs(w.aMin - aMin) < tol,
             qPrintable(QStringLiteral("shallowest %1 + %2 x").arg(w.aMin).arg(w.bMin)));
    // The graphical uncertainty is half the range of slopes: (1.75 − 0.25)/2 = 0.75 for the short
    // middle bar.
    QCOMPARE(w.SbGraph(), (bMax - bMin) / 2);
}

void TestCurveFit::worstLinesUnbounded() {
    // The boxes reach from −0.6 to 0.6 and from 0.4 to 1.6, so both hold x = 0.5, and a vertical
    // line there meets both. The slope then has no upper limit.
    QCOMPARE(ErrorOf([] {
                 FindWorstLines(Columns(QStringLiteral("0 1"), QStringLiteral("0 1"),
                                        QStringLiteral("0.1 0.1"), QStringLiteral("0.6 0.6")));
             }),
             QStringLiteral("第一个和最后一个误差框在x方向重叠，最陡的直线是竖直的。 The first and "
                            "the last error box overlap in x: the steepest line would be "
                            "vertical."));
    // With just x and y there are no bars to draw lines through, so the missing column is reported
    // before any search.
    QCOMPARE(ErrorOf([] { FindWorstLines(Columns(QStringLiteral("0 1"), QStringLiteral("0 1"))); }),
             QStringLiteral("最陡和最缓的直线需要第三列u(y)（可加第四列u(x)）。 The worst lines "
                            "need u(y) in a third column (and u(x) as a fourth, if given)."));
}

// Many readings are evaluated in pieces on several threads: the formula's fit agrees with the
// polynomial's closed form on the same 10^5 readings.
void TestCurveFit::manyReadings() {
    FitData d;
    // A xorshift generator with a fixed start gives the same noise in every run and on every
    // platform. The start must not be 0, which the shifts would map to 0 for ever.
    std::uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 100000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const double x = i * 1e-4;
        d.x.push_back(x);
        // The top 53 bits times 2^−53 give a number from 0 up to 1, so the noise lies between
        // −0.005 and 0.005 around the parabola 1 + 2x − 0.5x².
        d.y.push_back(1 + 2 * x - 0.5 * x * x + 0.01 * (double(state >> 11) * 0x1p-53 - 0.5));
        d.line.push_back(i + 1);
    }
    CurveOptions o;
    o.model = QStringLiteral("poly2");
    const CurveFit poly = FitCurve(d, o);
    o.model = QStringLiteral("a0+a1*x+a2*x^2");
    // Zero is a usable start since the model is linear in its parameters. The names match those of
    // poly2, and so do the indices compared below.
    o.start = {{QStringLiteral("a0"), 0}, {QStringLiteral("a1"), 0}, {QStringLiteral("a2"), 0}};
    const CurveFit formula = FitCurve(d, o);
    QVERIFY(poly.params.converged && formula.params.converged);
    for (std::size_t j = 0; j < 3; ++j) {
        Near(formula.params.values[j], poly.params.values[j], 1e-9, "value");
        Near(formula.params.U(j), poly.params.U(j), 1e-7, "u");
    }
}

// The built-in curves start from the readings: NIST's Eckerle4 is a Gaussian with A = b1/b2,
// μ = b3, σ = b2.
void TestCurveFit::builtInStarts() {
    CurveOptions o;
    o.model = QStringLiteral("gauss");
    // No starting values are given: the curve has to estimate height, centre and width from the
    // readings, and a poor estimate would show as a failure to converge.
    const CurveFit peak = FitCurve(
        Columns(QStringLiteral("400.0 405.0 410.0 415.0 420.0 425.0 430.0 435.0 436.5 438.0 439.5 "
                               "441.0 442.5 444.0 445.5 447.0 448.5 450.0 451.5 453.0 454.5 456.0 "
                               "457.5 459.0 460.5 462.0 463.5 465.0 470.0 475.0 480.0 485.0 490.0 "
                               "495.0 500.0"),
                QStringLiteral("0.0001575 0.0001699 0.0002350 0.0003102 0.0004917 0.0008710 "
                               "0.0017418 0.0046400 0.0065895 0.0097302 0.0149002 0.0237310 "
                               "0.0401683 0.0712559 0.1264458 0.2073413 0.2902366 0.3445623 "
                               "0.3698049 0.3668534 0.3106727 0.2078154 0.1164354 0.0616764 "
                               "0.0337200 0.0194023 0.0117831 0.0074357 0.0022732 0.0008800 "
                               "0.0004579 0.0002345 0.0001586 0.0001143 0.0000710")),
        o);
    QVERIFY2(peak.params.converged, qPrintable(peak.params.failure));
    QCOMPARE(peak.params.names, (QStringList{"A", "mu", "sigma"}));
    // The set's model divides b1 by b2, while this curve has the height as one parameter:
    // 1.5544/4.0888 = 0.3802.
    Near(peak.params.values[0], 1.5543827178 / 4.0888321754, 1e-7, "A");
    Near(peak.params.values[1], 4.5154121844E+02, 1e-9, "μ");
    Near(peak.params.values[2], 4.0888321754, 1e-7, "σ");

    // Readings on 5·e^(−x/2) + 1 exactly (to the digits written), from the curve's own start.
    o.model = QStringLiteral("expdecay");
    QString x, y;
    // The curve falls from 6 at x = 0 to 1.034 at x = 10, close enough to its limit for C to be
    // estimated from the data.
    for (int i = 0; i <= 10; ++i) {
        x += QString::number(i) + QLatin1Char(' ');
        y += QString::number(5 * std::exp(-i / 2.0) + 1, 'g', 17) + QLatin1Char(' ');
    }
    const CurveFit decay = FitCurve(Columns(x, y), o);
    QVERIFY2(decay.params.converged, qPrintable(decay.params.failure));
    Near(decay.params.values[0], 5, 1e-9, "A");
    // The parameter is the time constant in e^(−x/τ), so a rate of 1/2 appears as 2.
    Near(decay.params.values[1], 2, 1e-9, "τ");
    Near(decay.params.values[2], 1, 1e-9, "C");
    // A start given for one parameter stands; one the curve lacks is said.
    o.start = {{QStringLiteral("k"), 1}};
    // Four readings are enough for three parameters, so the unknown name is what is refused. The
    // options still hold the model expdecay.
    QCOMPARE(ErrorOf([&] {
                 FitCurve(Columns(QStringLiteral("1 2 3 4"), QStringLiteral("4 3 2.5 2.2")), o);
             }),
             QStringLiteral("模型中没有参数k。 The model has no parameter k."));
}

// The reader takes up to five columns where it is let, and keeps three for the line fit.
void TestCurveFit::readerColumns() {
    // The first line holds no numbers and supplies the column names; the two after it are
    // readings.
    const QString text = QStringLiteral("x y ux uy r\n1 2 0.1 0.2 0.5\n2 3 0.1 0.2 -0.5\n");
    // The last argument is the greatest number of columns allowed on a line.
    const FitData five = ReadFitText(text, QLatin1Char('\n'), QLatin1Char('.'), 5);
    QCOMPARE(five.names, (QStringList{"x", "y", "ux", "uy", "r"}));
    // Columns are stored by position, whatever the header calls them: c4 takes the fourth, which
    // this text names uy. Sorting out their meaning is left to the caller.
    QCOMPARE(five.c4, (std::vector<double>{0.2, 0.2}));
    QCOMPARE(five.c5, (std::vector<double>{0.5, -0.5}));
    // Without that argument a fourth number makes the whole line invalid; it is not dropped
    // silently. The message quotes the line as it was read.
    QCOMPARE(ErrorOf([] {
                 ReadFitText(QStringLiteral("1 2 0.1 0.2\n"), QLatin1Char('\n'), QLatin1Char('.'));
             }),
             QStringLiteral("第1行不是一对数值：'1 2 0.1 0.2' Line 1 is not a pair of numbers: '1 "
                            "2 0.1 0.2'"));
}

QTEST_GUILESS_MAIN(TestCurveFit)
#include "tst_lab_curvefit.moc"
