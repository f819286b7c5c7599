// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/LabSheet.h"
#include "lab/MonteCarlo.h"
#include "lab/UncertaintyReport.h"
#include "platform/Exception.h"

#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The degrees of freedom expected where an uncertainty rests on Type B components given without
// their own ν. Near compares infinities by equality, so a row expecting kInf also fails on a huge
// finite number.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Agreement to 12 significant digits; NaN and infinity must match exactly.
bool Near(double actual, double expected, double relative = 1e-12) {
    // NaN must be handled first: every comparison with NaN is false, so the last line could never
    // accept a NaN that is expected.
    if (std::isnan(expected))
        return std::isnan(actual);
    // Without this branch inf − inf would give NaN in the last line and a correct infinity would
    // fail. The equality also tells +inf from −inf.
    if (std::isinf(expected))
        return actual == expected;
    // The tolerance scales with the expected value: 1.1 allows 1.1e-12, while 0 allows nothing, so
    // a u_B of 0.0 must be exactly zero. An actual NaN makes the comparison false and fails the
    // check.
    return std::fabs(actual - expected) <= relative * std::fabs(expected);
}

// Each argument is expanded more than once, in the check and in the message, so it must have no
// side effects. Seventeen significant digits tell any two doubles apart, which lets a failure in
// the last bits show in the message. QVERIFY2 leaves the calling function on failure, so the macro
// belongs in a test slot itself, not in a helper that returns a value.
#define QVERIFY_NEAR(actual, expected)                                                             \
    QVERIFY2(Near(actual, expected), qPrintable(QStringLiteral("%1 is %2, expected %3")            \
                                                    .arg(#actual)                                  \
                                                    .arg(actual, 0, 'g', 17)                       \
                                                    .arg(expected, 0, 'g', 17)))

// JSON written with ' for ", so fixtures read without escapes.
QString J(const char* text) {
    // Every apostrophe becomes a quote, so a fixture passed through here cannot hold an apostrophe
    // of its own. Reading as UTF-8 keeps π and the other non-ASCII characters of the formulas
    // whole.
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

// Fixtures pass through the parser and its limits. A test that needs a sheet the parser would
// refuse, such as one with 1001 quantities, fills a LabSheet by hand instead.
lab::LabSheet Sheet(const QString& json) {
    return lab::ParseSheet(json.toUtf8());
}

// Builds a quantity with one value and no readings, leaving hasReadings and the given u_A at their
// defaults. Its whole uncertainty therefore comes from the components in typeB; an empty list
// means none.
lab::Quantity Single(const QString& name, double value, std::vector<lab::TypeB> typeB) {
    lab::Quantity q;
    q.name = name;
    q.value = value;
    q.typeB = std::move(typeB);
    return q;
}

// Four independent inputs of mean 0 with one Type B component each, so u(y) is twice the u of one
// input. The Monte Carlo settings stay at their defaults, and additiveModel relies on that: it
// expects 1000000 samples and a seed other than 2.
lab::LabSheet Sum4(lab::Distribution d, double delta) {
    lab::LabSheet sheet;
    for (const char* n : {"X1", "X2", "X3", "X4"})
        sheet.quantities.push_back(Single(QLatin1String(n), 0, {{delta, d}}));
    // The formula must spell the names pushed in the loop above; an unknown name is an error at
    // evaluation.
    sheet.formula = QStringLiteral("X1 + X2 + X3 + X4");
    // With byLevel set, k is derived from the level and the degrees of freedom, and the fixed k of
    // the coverage is not used.
    sheet.coverage.byLevel = true;
    sheet.coverage.level = 0.95;
    return sheet;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named x_data first fills the table whose
// rows are then fed to x one at a time. Most tests send JSON through ParseSheet and Evaluate,
// check the figures, and then read the text of FormatReport or EvaluationToJson. Each test builds
// its own sheet, so none depends on another having run. FormatReport's flag chooses Chinese (true)
// or English (false), and its last argument is the decimal sign.
class TstLabUncertainty : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Hand-worked rows: u_A = s/√n, Type B by its distribution, u and its degrees of freedom.
    void quantity_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("uA");
        QTest::addColumn<double>("uB");
        QTest::addColumn<double>("u");
        QTest::addColumn<double>("dof");
        // Stands for a figure that does not exist: one value has no spread s and no u_A. That
        // differs from 0.0, which says a component was evaluated and adds nothing.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The deviations are ±0.1, so s = √(0.02/1) and u_A = √0.02/√2 = 0.1. Two readings are the
        // fewest that leave a degree of freedom, n − 1 = 1.
        QTest::newRow("n = 2, Type A only") << J("{'name': 'a', 'readings': [1.0, 1.2]}") << 2
                                            << 1.1 << std::sqrt(0.02) << 0.1 << 0.0 << 0.1 << 1.0;
        // s = 0.2, u_A² = 0.04/3, u_B² = 0.09/3, ν = 2·(0.13/0.04)²
        QTest::newRow("three readings and a uniform limit")
            << J("{'name': 'a', 'readings': [10.0, 10.2, 10.4], 'delta': 0.3}") << 3 << 10.2 << 0.2
            << 0.2 / std::sqrt(3.0) << 0.3 / std::sqrt(3.0) << std::sqrt(0.13 / 3) << 21.125;
        // A triangular limit is divided by √6: 0.6/√6 ≈ 0.245. The value brings no Type A part, so
        // u equals u_B and ν is infinite.
        QTest::newRow("single value, triangular")
            << J("{'name': 'a', 'value': 5, 'delta': 0.6, 'distribution': 'triangular'}") << 1
            << 5.0 << nan << nan << 0.6 / std::sqrt(6.0) << 0.6 / std::sqrt(6.0) << kInf;
        // The limit of a normal distribution is taken as three standard deviations: 0.3/3 = 0.1.
        QTest::newRow("single value, normal")
            << J("{'name': 'a', 'value': 5, 'delta': 0.3, 'distribution': 'normal'}") << 1 << 5.0
            << nan << nan << 0.1 << 0.1 << kInf;
        // The arcsine distribution crowds its values at the two limits, so its divisor √2 is the
        // smallest of those tested and its u the largest for the same Δ.
        QTest::newRow("single value, arcsine")
            << J("{'name': 'a', 'value': 5, 'delta': 0.2, 'distribution': 'arcsine'}") << 1 << 5.0
            << nan << nan << 0.2 / std::sqrt(2.0) << 0.2 / std::sqrt(2.0) << kInf;
        // The Δ of the second component is 0.04·√3, so its uniform u is 0.04. Beside the given
        // 0.03 the root sum of squares is √(0.0009 + 0.0016) = 0.05, which shows that both
        // components enter u_B.
        QTest::newRow("a given u and a second component")
            << J("{'name': 'a', 'value': 2, 'u': 0.03,\n"
                 "                  'typeB': [{'delta': 0.06928203230275509, 'distribution': "
                 "'uniform'}]}")
            << 1 << 2.0 << nan << nan << 0.05 << 0.05 << kInf;
        // The sum over no components is 0, not NaN: such a value counts as exact and adds nothing
        // to u_c.
        QTest::newRow("single value without any uncertainty")
            << J("{'name': 'a', 'value': 3}") << 1 << 3.0 << nan << nan << 0.0 << 0.0 << kInf;
        // A Type A evaluation made elsewhere (a fitted slope): u_A and ν as given.
        QTest::newRow("a u given with its dof")
            << J("{'name': 'b', 'value': 2.013, 'u': 0.021, 'dof': 8}") << 1 << 2.013 << nan
            << 0.021 << 0.0 << 0.021 << 8.0;
        // A limit whose u is known to 25 %: ν_B = 8 enters beside n − 1 = 2 (exact fraction in
        // reference_typeb_dof.py).
        QTest::newRow("readings and a limit with its own ν")
            << J("{'name': 'a', 'readings': [10.0, 10.2, 10.4], 'delta': 0.3,"
                 " 'rel_uncertainty_of_u': 0.25}")
            << 3 << 10.2 << 0.2 << 0.2 / std::sqrt(3.0) << 0.3 / std::sqrt(3.0)
            << std::sqrt(0.13 / 3) << 1352.0 / 145;
        // ν_B = ½·0.5⁻² = 2. The u stays Type B, so u_A remains NaN although ν is finite; this
        // differs from a u given with dof, which becomes u_A.
        QTest::newRow("a given u known to 50 %")
            << J("{'name': 'a', 'value': 1, 'u': 0.2, 'rel_uncertainty_of_u': 0.5}") << 1 << 1.0
            << nan << nan << 0.2 << 0.2 << 2.0;
        // u_B = 0.03 beside u_A = 0.04: u = 0.05, ν = 6·(0.05/0.04)⁴.
        QTest::newRow("a u given with its dof and a limit")
            << J("{'name': 'b', 'value': 2, 'u': 0.04, 'dof': 6, 'delta': 0.05196152422706632}")
            << 1 << 2.0 << nan << 0.04 << 0.03 << 0.05 << 14.6484375;
    }
    void quantity() {
        QFETCH(QString, json);
        // The row holds one quantity, and the wrapper makes it a full sheet. No formula is needed
        // because EvaluateQuantity looks at the quantity alone.
        const lab::LabSheet sheet = Sheet(J("{'quantities': [%1]}").arg(json));
        const lab::QuantityResult r = lab::EvaluateQuantity(sheet.quantities.at(0));
        QTEST(r.n, "n");
        // qData returns an untyped pointer to the cell of the current row, so the cast must agree
        // with the double the column was declared with. Reading the cells this way lets Near
        // decide on NaN, infinity and tolerance in place of QTEST's own comparison.
        QVERIFY_NEAR(r.mean, *static_cast<double*>(QTest::qData("mean", QMetaType::Double)));
        QVERIFY_NEAR(r.s, *static_cast<double*>(QTest::qData("s", QMetaType::Double)));
        QVERIFY_NEAR(r.uA, *static_cast<double*>(QTest::qData("uA", QMetaType::Double)));
        QVERIFY_NEAR(r.uB, *static_cast<double*>(QTest::qData("uB", QMetaType::Double)));
        QVERIFY_NEAR(r.u, *static_cast<double*>(QTest::qData("u", QMetaType::Double)));
        QVERIFY_NEAR(r.dof, *static_cast<double*>(QTest::qData("dof", QMetaType::Double)));
    }

    // u_A = t_p(n − 1)·s/√n. For ν = 2 the t quantile has a closed form, (2F − 1)/√(2F(1 − F))
    // at F = (1 + p)/2; t_0.95(5) = 2.5705818356363155 from the tables. ν stays n − 1.
    void uaTFactor_data() {
        // The factor is held as text because the key takes either true or a number; both are
        // spliced into the JSON as they stand.
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("readings");
        QTest::addColumn<double>("t");
        // For p = 0.95, F = 0.975 and t = 0.95/√(2·0.975·0.025) ≈ 4.303. The expected value thus
        // owes nothing to the quantile routine under test.
        auto t2 = [](double p) {
            const double f = (1 + p) / 2;
            return (2 * f - 1) / std::sqrt(2 * f * (1 - f));
        };
        // true stands for the level 0.95, so this row must give the same t as a written 0.95 would
        // for three readings.
        QTest::newRow("true is p = 0.95, n = 3") << "true"
                                                 << "[10.0, 10.2, 10.4]" << t2(0.95);
        QTest::newRow("p = 0.683, n = 3") << "0.683"
                                          << "[10.0, 10.2, 10.4]" << t2(0.683);
        // Six readings give ν = 5, where the closed form for ν = 2 no longer holds, so the
        // quantile is written out.
        QTest::newRow("p = 0.95, n = 6")
            << "0.95"
            << "[10.1, 10.3, 9.9, 10.0, 10.2, 10.1]" << 2.5705818356363155;
    }
    void uaTFactor() {
        QFETCH(QString, factor);
        QFETCH(QString, readings);
        QFETCH(double, t);
        // arg fills the lowest-numbered marker left. The readings take %1 here, and %2 stays open
        // for the two calls below, which add the ua_t_factor key or nothing.
        const QString json = J("{'quantities': [{'name': 'a', 'readings': %1, 'delta': 0.1}], "
                               "'montecarlo': null%2}")
                                 .arg(readings);
        const lab::Evaluation e = *lab::Evaluate(Sheet(json.arg(J(", 'ua_t_factor': ") + factor)));
        // The same sheet without the key is the reference: comparing the two shows which figures
        // the factor may change and which it must leave alone.
        const lab::Evaluation without = *lab::Evaluate(Sheet(json.arg(QString())));
        const lab::QuantityResult& r = e.quantities.at(0);
        const int n = r.n;
        QVERIFY_NEAR(r.tFactor, t);
        // The factor widens the uncertainty of the mean, not the spread of the readings, so s must
        // be identical in both evaluations.
        QCOMPARE(r.s, without.quantities.at(0).s);
        QVERIFY_NEAR(r.uA, t * r.s / std::sqrt(double(n)));
        // The widened u_A is the one that combines with the Type B part. Using the plain s/√n here
        // would show t in the report but leave it out of the result.
        QVERIFY_NEAR(r.u, std::hypot(r.uA, 0.1 / std::sqrt(3.0)));
        QCOMPARE(r.dofA, double(n - 1));
        // A tFactor of 0 marks that no factor was applied; the report then has to leave t_p out
        // altogether, as checked below.
        QCOMPARE(without.quantities.at(0).tFactor, 0.0);
        QVERIFY(
            lab::FormatReport(e, false, '.').contains(QStringLiteral("u_A = t_p(n − 1)·s/√n = ")));
        QVERIFY(!lab::FormatReport(without, false, '.').contains(QStringLiteral("t_p")));
        // The level must survive writing and reading, also where the sheet said true. A sheet
        // without the factor writes no key at all, so reading it back leaves the factor off.
        const lab::LabSheet back = lab::ParseSheet(lab::SheetToJson(e.sheet));
        QCOMPARE(back.uaTLevel, e.sheet.uaTLevel);
        QVERIFY(!lab::SheetToJson(without.sheet).contains("ua_t_factor"));
    }

    // g = 4π²L/T²: c_L = 4π²/T², c_T = −8π²L/T³. The figures were worked out independently at
    // 30 digits; the propagation through muparser must agree to 12.
    void pendulum() {
        const lab::LabSheet sheet =
            Sheet(J("{'quantities': ["
                    " {'name': 'L', 'unit': 'm', 'readings': [0.9982, 0.9985, 0.9980, 0.9984],"
                    "  'delta': 0.0005},"
                    " {'name': 'T', 'unit': 's', 'readings': [2.006, 2.004, 2.009, 2.005]}],"
                    " 'formula': '4*π^2*L/T^2', 'name': 'g', 'unit': 'm/s^2',"
                    " 'coverage': {'level': 0.95}, 'montecarlo': null}"));
        const lab::Evaluation e = *lab::Evaluate(sheet);
        // The means of the readings: 3.9931/4 = 0.998275 and 8.024/4 = 2.006. The closed-form
        // sensitivities below are taken at this point, as the propagation takes them.
        const double L = 0.998275, T = 2.006;
        const double pi2 = std::numbers::pi * std::numbers::pi;
        const lab::DerivedResult& y = *e.y;
        QVERIFY_NEAR(y.value, 9.793728817035911);
        QVERIFY_NEAR(y.sensitivities.at(0).c, 4 * pi2 / (T * T));
        // The sign is part of the check. It vanishes in u_c, where c is squared, so a wrong sign
        // would go unnoticed in y.u.
        QVERIFY_NEAR(y.sensitivities.at(1).c, -8 * pi2 * L / (T * T * T));
        QVERIFY_NEAR(y.u, 0.010974456783826387);
        // ν_eff is kept unrounded in the result. It is truncated to 3 when k is looked up, which
        // gives the larger and more cautious factor in the next check.
        QVERIFY_NEAR(y.dofEff, 3.516593075064868);
        QVERIFY_NEAR(y.k, 3.182446305283710); // t at 95 % for 3 degrees of freedom
        QVERIFY_NEAR(y.U, 0.03492561944418403);
        // U = 0.0349 is rounded to two significant digits, 0.035, and the value follows to the
        // same decimal place, 9.794. The unit's ^2 is set as a superscript here, while the sheet
        // keeps what was typed.
        QCOMPARE(lab::ResultText(e, '.'), QStringLiteral("g = (9.794 ± 0.035) m/s², k = 3.18"));
        // The relative figure comes from the unrounded numbers: 0.034926/9.793729 = 0.3566 %,
        // shown with two digits.
        QCOMPARE(lab::RelativeText(e, '.'), QStringLiteral("0.36 %"));
        const QString report = lab::FormatReport(e, false, '.');
        // The text stops at -9.76 on purpose: contains then leaves the digits that follow to the
        // intermediate-digits setting.
        QVERIFY(report.contains(QStringLiteral("Sensitivity c_T = ∂f/∂T = -9.76")));
        QVERIFY(report.contains(QStringLiteral("Coverage factor k = t_p(ν) (p = 95 %, ν = 3)")));
        // Lines end in CR LF and the relative uncertainty closes the report, so anything appended
        // after it breaks this check.
        QVERIFY(report.endsWith(QStringLiteral("U_rel = 0.36 %\r\n")));
        // The decimal sign is chosen separately from the language; the comma must reach the value,
        // U and k alike.
        QVERIFY(lab::FormatReport(e, true, ',')
                    .contains(QStringLiteral("测量结果 g = (9,794 ± 0,035) m/s², k = 3,18")));
    }

    // Ridders' extrapolated differences against closed forms, to 12 digits.
    void derivative_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("sqrt") << "sqrt(x)" << 2.0 << 0.5 / std::sqrt(2.0);
        // A step of more than 0.001 to the left reaches a negative argument, where sqrt is NaN.
        // The estimate has to cope with that and still find 15.8.
        QTest::newRow("sqrt near its edge") << "sqrt(x)" << 1e-3 << 0.5 / std::sqrt(1e-3);
        // A step in proportion to x, say a tenth of 1000, would span many periods of the sine, and
        // its differences would tell nothing about the slope at x.
        QTest::newRow("sin of large x") << "sin(x)" << 1000.0 << std::cos(1000.0);
        QTest::newRow("exp") << "exp(3*x)" << 1.5 << 3 * std::exp(4.5);
        QTest::newRow("ln") << "ln(x)" << 0.25 << 4.0;
        // The slope −2/x³ at 0.01 is −2000000 and changes quickly nearby, so a step comparable to
        // x would bring in the pole at 0.
        QTest::newRow("inverse square") << "1/x^2" << 0.01 << -2 / 1e-6;
        // At x = 0 a step taken as a fraction of x would be zero, so the step needs another scale
        // here.
        QTest::newRow("atan at zero") << "atan(x)" << 0.0 << 1.0;
        // A central difference of x³ with step h gives 3x² + h². With 3x² = 2.7e-15 a step not
        // matched to x would bury the slope, so this row holds the step to the size of the input.
        QTest::newRow("power of a tiny value") << "x^3" << 3e-8 << 3 * 9e-16;
        // The rounding of 3.5 + x at small steps must not pass for agreement.
        QTest::newRow("sum at zero") << "3.5 + x" << 0.0 << 1.0;
        // 2 + 1 leaves a constant part in front of x that is not a single literal. The slope must
        // come out as 1 here just as with the written constant above.
        QTest::newRow("sum of three at zero") << "2 + 1 + x" << 0.0 << 1.0;
    }
    void derivative() {
        QFETCH(QString, formula);
        QFETCH(double, x);
        QFETCH(double, expected);
        // The list of names fixes the order of the inputs. Derivative takes the index of the input
        // to vary and the point as values in that same order.
        const lab::Formula f(formula, {QStringLiteral("x")});
        QVERIFY_NEAR(f.Derivative(0, {x}), expected);
    }

    // The constants to the last bit: muparser's own _pi has only 13 digits.
    void constants_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("expected");
        QTest::newRow("_pi") << "_pi" << std::numbers::pi;
        QTest::newRow("π") << "π" << std::numbers::pi;
        QTest::newRow("pi") << "pi" << std::numbers::pi;
        QTest::newRow("_e") << "_e" << std::numbers::e;
        QTest::newRow("e") << "e" << std::numbers::e;
        // The typographic signs ×, ÷ and − must act as *, / and -: 6·2/3 − 1 = 3.
        QTest::newRow("× ÷ −") << "6×2÷3−1" << 3.0;
        // The point, whatever the locale: the comma separates a function's arguments.
        QTest::newRow("decimal point") << "max(0.5, 0.25)*1e1" << 5.0;
    }
    void constants() {
        QFETCH(QString, formula);
        QFETCH(double, expected);
        // The formula has no inputs, so the list of names and the list of values are both empty.
        QCOMPARE(lab::Formula(formula, {}).Eval({}), expected);
    }

    // Figures at the edges of the double range and a zero-mean input whose formula changes
    // within a few u (uncertainty_edges.py computed them in 40 digits).
    void edgeNumbers_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("uc");
        QTest::addColumn<double>("dof");
        // The mean 0 gives no scale for a step, while the cosine turns over within a few hundred
        // nanometres. The step has to follow u = 2e-9. With that slope, u_c = 1609717·2e-9 ≈
        // 0.00322.
        QTest::newRow("zero-mean correction in an interferometer")
            << J("{'quantities': [{'name': 'x', 'value': 0, 'u': 2e-9}],"
                 " 'formula': 'cos(2*_pi*(1.5e-7+x)/6.328e-7)^2'}")
            << -1609717.3452512284 << 0.0032194346905024569 << kInf;
        // u_c is about 1e303, and its square would overflow to infinity. The root sum of squares
        // must therefore be scaled, or the result is lost although it fits a double.
        QTest::newRow("u_c near the largest double")
            << J("{'quantities': [{'name': 'x', 'value': 700, 'u': 0.1}], 'formula': 'exp(x)'}")
            << 1.0142320547350046e304 << 1.0142320547350046e303 << kInf;
        // The reverse case: the square of 2e-301 underflows to zero, and an unscaled sum of
        // squares would report no uncertainty at all.
        QTest::newRow("u_c near the smallest normal double")
            << J("{'quantities': [{'name': 'x', 'value': 3e-300, 'u': 1e-301}], 'formula': "
                 "'2*x'}")
            << 2.0 << 2.0000000000000001e-301 << kInf;
        // The mean is 2e-200 and s = √2·1e-200, so u_A = 1e-200, equal to the given Type B u. Then
        // u = √2·1e-200 and ν = 1·(√2)⁴ = 4. The fourth powers themselves, near 1e-800, are below
        // any double, so the formula must work on ratios.
        QTest::newRow("Welch-Satterthwaite at 1e-200")
            << J("{'quantities': [{'name': 'x', 'readings': [1e-200, 3e-200], 'u': 1e-200}],"
                 " 'formula': 'x'}")
            << 1.0 << 1.414213562373095e-200 << 4.0;
    }
    void edgeNumbers() {
        QFETCH(QString, json);
        QFETCH(double, c);
        QFETCH(double, uc);
        QFETCH(double, dof);
        lab::LabSheet sheet = Sheet(json);
        // The rows test the propagation alone, so the simulation that a sheet runs by default is
        // switched off.
        sheet.monteCarlo = false;
        const lab::Evaluation e = *lab::Evaluate(sheet);
        // Ridders' estimate at 8 digits is more than the propagation needs.
        QVERIFY2(Near(e.y->sensitivities.at(0).c, c, 1e-8),
                 qPrintable(QString::number(e.y->sensitivities.at(0).c, 'g', 17)));
        // Near takes a relative tolerance, so the same 1e-8 is as strict at 1e-301 as at 1e303.
        QVERIFY2(Near(e.y->u, uc, 1e-8), qPrintable(QString::number(e.y->u, 'g', 17)));
        QVERIFY_NEAR(e.y->dofEff, dof);
        QVERIFY(std::isfinite(e.y->U));
    }

    // Readings near the double's limit: their mean and spread are found, not NaN.
    void readingsNearTheLimit() {
        // The plain sum of the three readings would be 3e308, beyond the double limit of about
        // 1.8e308, although their mean is well inside it.
        const lab::Evaluation e = *lab::Evaluate(Sheet(
            J("{'quantities': [{'name': 'x', 'readings': [1e308, 1e308, 1e308]}], 'montecarlo': "
              "null}")));
        QCOMPARE(e.quantities.at(0).mean, 1e308);
        // Three equal readings have no spread. The 0 is exact, so the mean must not differ from
        // the readings even in the last bit.
        QCOMPARE(e.quantities.at(0).s, 0.0);
        // Squares of 1e308 overflow; s = √2·1e308 does not (U = 2·u then does, and is refused).
        const lab::QuantityResult spread = lab::EvaluateQuantity(
            Sheet(J("{'quantities': [{'name': 'x', 'readings': [1e308, -1e308]}]}"))
                .quantities.at(0));
        // EvaluateQuantity is called directly here: a full Evaluate also forms U and would refuse
        // this sheet before the spread could be checked.
        QCOMPARE(spread.mean, 0.0);
        QVERIFY_NEAR(spread.s, std::sqrt(2.0) * 1e308);
    }

    // The sensitivities of many inputs: each derivative moves its own input only, so a
    // thousand of them cost a thousand derivatives, not a million copies.
    void manyQuantities() {
        // The sheet is put together by hand because the step beyond the limit, further down, could
        // not pass the parser, which has the same limit of 1000.
        lab::LabSheet sheet;
        QStringList terms;
        for (int i = 0; i < lab::kMaxQuantities; ++i) {
            // Each value differs, and each u is 1: Standard takes the first number as the standard
            // uncertainty itself, with no divisor. The sum of the values is 499500.
            sheet.quantities.push_back(
                Single(QStringLiteral("a%1").arg(i), i, {{1, lab::Distribution::Standard}}));
            terms << QStringLiteral("a%1").arg(i);
        }
        sheet.formula = terms.join(QLatin1Char('+'));
        sheet.monteCarlo = false;
        const lab::Evaluation e = *lab::Evaluate(sheet);
        // A thousand equal contributions of 1 give √1000 ≈ 31.6.
        QVERIFY_NEAR(e.y->u, std::sqrt(double(lab::kMaxQuantities)));
        // A sum near 5e5 differenced at steps of 0.1·u rounds in the tenth digit.
        for (const lab::Sensitivity& c : e.y->sensitivities)
            QVERIFY2(Near(c.c, 1.0, 1e-8), qPrintable(QString::number(c.c, 'g', 17)));
        // One quantity more is refused even though the formula does not use it: the limit counts
        // the quantities of the sheet, not the names in the formula.
        sheet.quantities.push_back(Single(QStringLiteral("b"), 0, {}));
        QCOMPARE(ErrorOf([&] { lab::Evaluate(sheet); }),
                 QStringLiteral("有 1001 个量，最多 1000 个\nThere are 1001 quantities; at most "
                                "1000 are taken"));
    }

    // GUM G.4.1: relative u 0.25 %, 0.57 %, 0.82 % with 9, 4 and 14 degrees of freedom give
    // u_c = 1.03 %, ν_eff = 19.0, t_95(19) = 2.09 and U_95 = 2.2 %.
    void welchSatterthwaite() {
        // The example works with u_c rounded to 1.03; unrounded, ν_eff is 18.99 and truncates
        // to 18.
        const double uc = 1.03;
        // 1.03⁴ = 1.1255 divided by 0.25⁴/9 + 0.57⁴/4 + 0.82⁴/14 = 0.0591 gives 19.04. With the
        // unrounded u_c the quotient falls below 19, and truncation would then pick the t for 18.
        const double nu = lab::WelchSatterthwaite(uc, {{0.25, 9}, {0.57, 4}, {0.82, 14}});
        QCOMPARE(qRound(std::sqrt(0.25 * 0.25 + 0.57 * 0.57 + 0.82 * 0.82) * 100), 103);
        QCOMPARE(qRound(nu * 10), 190);
        // The fields in order are byLevel, k and level. The 2 takes no part because byLevel is
        // true.
        lab::Coverage c{true, 2, 0.95};
        const double k = lab::CoverageFactor(c, nu);
        QVERIFY_NEAR(k, 2.0930240544083098);
        // 2.093·1.03 = 2.156, so ten times that rounds to 22, the 2.2 % of the example.
        QCOMPARE(qRound(k * uc * 10), 22);
        // Type B beside them counts as infinite and only raises u_c.
        QVERIFY(lab::WelchSatterthwaite(1.2, {{0.25, 9}, {0.57, 4}, {0.82, 14}, {0.3, kInf}}) > nu);
        // A term with infinite ν adds nothing to the denominator. When every term is of that kind
        // the answer must be infinity, which later selects the normal quantile.
        QCOMPARE(lab::WelchSatterthwaite(1, {{1, kInf}}), kInf);
    }

    // Given degrees of freedom count as Type A terms, a plain u as infinite: y = b + c + d with
    // u = 0.1 each and ν = 8, 3, ∞ gives u_c² = 0.03 and ν_eff = 0.03²/(0.1⁴·(1/8 + 1/3)) =
    // 216/11, truncated to 19.
    void givenDofInPropagation() {
        const lab::LabSheet sheet =
            Sheet(J("{'quantities': [{'name': 'b', 'unit': 'N/cm', 'value': 2, 'u': 0.1, 'dof': 8},"
                    " {'name': 'c', 'value': 1, 'u': 0.1, 'dof': 3}, {'name': 'd', 'value': 0.5, "
                    "'u': 0.1}], 'formula': 'b + c + d', 'coverage': {'level': 0.95}, "
                    "'montecarlo': null}"));
        const lab::Evaluation e = *lab::Evaluate(sheet);
        QVERIFY_NEAR(e.y->u, std::sqrt(0.03));
        // The unrounded 19.636 is compared here; the truncation to 19 shows in k alone.
        QVERIFY_NEAR(e.y->dofEff, 216.0 / 11);
        QVERIFY_NEAR(e.y->k, 2.0930240544083098); // t at 95 % for 19
        const QString report = lab::FormatReport(e, false, '.');
        QVERIFY2(report.contains(QStringLiteral("Type A standard uncertainty u_A (evaluated "
                                                "elsewhere, ν_A = 8 degrees of freedom) = 0.1")),
                 qPrintable(report));
        // c has no Type B part, so its ν is simply ν_A. The line end in the text makes sure that
        // no further term follows the 3.
        QVERIFY(report.contains(QStringLiteral("Degrees of freedom ν = ν_A = 3\r\n")));
        // Type B alone: ν is infinite, said once.
        QVERIFY(report.contains(QStringLiteral("Degrees of freedom ν = ∞\r\n")));
        QVERIFY(!report.contains(QStringLiteral("∞ = ∞")));
    }

    // A Type B u known to 25 % counts as ν = 8 (GUM G.4.2): the same ν_eff = 216/11 as a Type A
    // u with dof 8 beside it.
    void typeBDofInPropagation() {
        const lab::LabSheet sheet = Sheet(
            J("{'quantities': [{'name': 'b', 'value': 2, 'u': 0.1, 'rel_uncertainty_of_u': 0.25},"
              " {'name': 'c', 'value': 1, 'u': 0.1, 'dof': 3}, {'name': 'd', 'value': 0.5, "
              "'u': 0.1}], 'formula': 'b + c + d', 'coverage': {'level': 0.95}, "
              "'montecarlo': null}"));
        const lab::Evaluation e = *lab::Evaluate(sheet);
        // The three u are the same as in givenDofInPropagation, so u_c must be too: the way b's ν
        // is stated changes k but not the combined uncertainty.
        QVERIFY_NEAR(e.y->u, std::sqrt(0.03));
        QVERIFY_NEAR(e.y->dofEff, 216.0 / 11);
        QVERIFY_NEAR(e.y->k, 2.0930240544083098);
        const QString report = lab::FormatReport(e, false, '.');
        // The report shows how the 8 was reached, so a reader can check ν_B against the 25 % given
        // in the sheet.
        QVERIFY2(report.contains(QStringLiteral("ν_B = ½(Δu/u)⁻² = ½·0.25⁻² = 8\r\n")),
                 qPrintable(report));
        const lab::LabSheet back = lab::ParseSheet(lab::SheetToJson(sheet));
        // The relative uncertainty belongs to the component, not the quantity, and must come back
        // with it from the file. The u of c was given with dof and is held as u_A, which leaves
        // its Type B list empty.
        QCOMPARE(back.quantities.at(0).typeB.at(0).relUncertaintyOfU, 0.25);
        QCOMPARE(back.quantities.at(1).typeB.size(), std::size_t(0));
    }

    // Monte Carlo draws a u given with its ν from a scaled t: with ν = 5 the 95 % interval is
    // ±t_95(5)·u = ±2.5706, as the GUM's k from ν gives, not the normal ±1.96.
    void givenDofDrawsT() {
        // The sheet has no formula: a single quantity is then its own result, so e.y exists and
        // the simulation draws that quantity directly.
        const lab::Evaluation e = *lab::Evaluate(
            Sheet(J("{'quantities': [{'name': 'b', 'value': 0, 'u': 1, 'dof': 5}],\n"
                    " 'coverage': {'level': 0.95}, 'montecarlo': {'samples': 1000000, 'seed': "
                    "5}}")));
        QVERIFY_NEAR(e.y->k, 2.5705818356363155);
        // The t distribution is thin near its 97.5 % point, so the estimate scatters more there
        // than a normal one. The allowed 0.03 is still far below the gap to 1.96. The seed is
        // fixed, so the outcome does not vary from run to run.
        QVERIFY2(std::fabs(e.mc->high - 2.5706) < 0.03, qPrintable(QString::number(e.mc->high)));
        QVERIFY2(std::fabs(e.mc->low + 2.5706) < 0.03, qPrintable(QString::number(e.mc->low)));
        // A t distribution has the standard deviation √(ν/(ν − 2)), here √(5/3) ≈ 1.29. The draws
        // are scaled by u = 1 and not squeezed to a spread of 1, so sd is rightly larger than the
        // given u.
        QVERIFY(std::fabs(e.mc->sd - std::sqrt(5.0 / 3)) < 0.02);
    }

    // The arcsine distribution on [−a, a]: F(x) = ½ + asin(x/a)/π, so the 95 % interval is
    // ±a·sin(0.475π) and the spread a/√2; a second component keeps its name through the file.
    void arcsineDraws() {
        // The second component has Δ = 0 and leaves all figures as they are; it is there to carry
        // its distribution through the file. The Δ of the quantity itself comes first in typeB,
        // the listed component second.
        const lab::LabSheet sheet = Sheet(
            J("{'quantities': [{'name': 'x', 'value': 0, 'delta': 1, 'distribution': 'arcsine',"
              " 'typeB': [{'delta': 0, 'distribution': 'arcsine'}]}],"
              " 'coverage': {'level': 0.95}, 'montecarlo': {'samples': 1000000, 'seed': 11}}"));
        const lab::Evaluation e = *lab::Evaluate(sheet);
        QVERIFY_NEAR(e.y->u, std::sqrt(0.5));
        // The upper end is sin(0.475π) ≈ 0.9969, almost at the limit 1. The density is high there,
        // so the quantile is sharply defined and a tolerance of 3e-4 is enough with a million
        // draws.
        const double high = std::sin(0.475 * std::numbers::pi);
        QVERIFY2(std::fabs(e.mc->high - high) < 3e-4, qPrintable(QString::number(e.mc->high)));
        QVERIFY2(std::fabs(e.mc->low + high) < 3e-4, qPrintable(QString::number(e.mc->low)));
        QVERIFY(std::fabs(e.mc->sd - std::sqrt(0.5)) < 2e-3);
        const lab::LabSheet back = lab::ParseSheet(lab::SheetToJson(sheet));
        QCOMPARE(back.quantities.at(0).typeB.at(1).distribution, lab::Distribution::Arcsine);
        QVERIFY(
            lab::FormatReport(e, false, '.').contains(QStringLiteral("arcsine) = Δ/√2 = 1/√2")));
    }

    void coverageFactor_data() {
        QTest::addColumn<bool>("byLevel");
        QTest::addColumn<double>("kOrLevel");
        QTest::addColumn<double>("dof");
        QTest::addColumn<double>("expected");
        // A given k is returned unchanged, and the 5 degrees of freedom have no influence on it.
        QTest::newRow("k as given") << false << 2.0 << 5.0 << 2.0;
        QTest::newRow("normal at 95 %") << true << 0.95 << kInf << 1.959963984540054;
        // 19.97 counts as 19, not 20: rounding ν_eff up would make k too small for the level.
        QTest::newRow("ν_eff truncated to 19") << true << 0.95 << 19.97 << 2.0930240544083098;
        // Exact truncation would turn 4.999999999999999 into 4 and give k = 2.776. A value so
        // close to a whole number counts as that number.
        QTest::newRow("ν_eff a rounding error below 5 is 5")
            << true << 0.95 << 4.999999999999999 << 2.5705818356363155;
        // Truncation, not rounding or interpolation: 4.5 uses the t for 4, which is larger than
        // the t for 5.
        QTest::newRow("t at 99 %, 4") << true << 0.99 << 4.5 << 4.604094871349993;
        QTest::newRow("normal at 99 %") << true << 0.99 << kInf << 2.5758293035489004;
        QTest::newRow("t at 68.27 %, 1") << true << 0.6827 << 1.0 << 1.8374094294905464;
    }
    void coverageFactor() {
        QFETCH(bool, byLevel);
        QFETCH(double, kOrLevel);
        QFETCH(double, dof);
        QFETCH(double, expected);
        lab::Coverage c;
        // The conditional on the next line is an lvalue and so chooses the field to assign: the
        // one number of the row goes to level or to k, and the other field keeps its default.
        c.byLevel = byLevel;
        (byLevel ? c.level : c.k) = kOrLevel;
        QVERIFY_NEAR(lab::CoverageFactor(c, dof), expected);
    }

    // JCGM 101 9.2: Y = X1 + X2 + X3 + X4. Normal inputs: u(y) = 2, 95 % interval ±3.92, the
    // GUM result validated. Rectangular inputs of standard deviation 1: the published Monte Carlo
    // interval is ±3.88.
    void additiveModel_data() {
        // The enumeration travels through the table as an int, a type Qt's meta-type system knows
        // by itself, and is cast back in the test.
        QTest::addColumn<int>("distribution");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("high");
        // 1.96·2 = 3.92: the sum of normal inputs is normal, so the simulation must meet the
        // propagated interval.
        QTest::newRow("normal inputs") << int(lab::Distribution::Standard) << 1.0 << 3.92;
        // A limit of √3 divided by √3 gives each input u = 1, as in the normal row, so both rows
        // share u(y) = 2 and differ in the shape of y alone.
        QTest::newRow("rectangular inputs")
            << int(lab::Distribution::Uniform) << std::sqrt(3.0) << 3.88;
    }
    void additiveModel() {
        QFETCH(int, distribution);
        QFETCH(double, delta);
        QFETCH(double, high);
        const lab::LabSheet sheet = Sum4(lab::Distribution(distribution), delta);
        const lab::Evaluation e = *lab::Evaluate(sheet);
        QVERIFY_NEAR(e.y->u, 2.0);
        // The propagation does not see the shape of the inputs: U is 3.92 in both rows, even where
        // the simulated interval ends at 3.88.
        QVERIFY_NEAR(e.y->U, 2 * 1.959963984540054);
        const lab::MonteCarloResult& mc = *e.mc;
        QCOMPARE(mc.samples, qint64(1000000));
        QCOMPARE(mc.failed, qint64(0));
        // The mean of a million draws with spread 2 scatters by 2/√1000000 = 0.002, so the limit
        // 0.01 is five times that.
        QVERIFY2(std::fabs(mc.mean) < 0.01, qPrintable(QString::number(mc.mean)));
        QVERIFY2(std::fabs(mc.sd - 2) < 0.01, qPrintable(QString::number(mc.sd)));
        QVERIFY2(std::fabs(mc.high - high) < 0.015, qPrintable(QString::number(mc.high)));
        QVERIFY2(std::fabs(mc.low + high) < 0.015, qPrintable(QString::number(mc.low)));
        // For rectangular inputs the ends differ by 3.92 − 3.88 = 0.04, just inside the tolerance
        // of 0.05 checked next. A coarser simulation could tip this row.
        QVERIFY(e.validation.validated);
        QCOMPARE(e.validation.tolerance, 0.05); // u(y) = 2.0: half its last digit

        // The seed fixes every figure; another seed moves them.
        const lab::Evaluation again = *lab::Evaluate(sheet);
        QCOMPARE(again.mc->low, mc.low);
        QCOMPARE(again.mc->sd, mc.sd);
        lab::LabSheet other = sheet;
        // Nothing but the seed changes, so a different sd proves that the seed in the sheet
        // reaches the generator.
        other.mc.seed = 2;
        QVERIFY(lab::Evaluate(other)->mc->sd != mc.sd);
    }

    // y = x² at x = 0 ± 1: the linear approximation gives u = 0; Monte Carlo finds χ²(1).
    void nonLinearNotValidated() {
        lab::LabSheet sheet = Sheet(
            J("{'quantities': [{'name': 'x', 'value': 0, 'u': 1}], 'formula': 'x^2',\n"
              "                'coverage': {'level': 0.95}, 'montecarlo': {'samples': 200000, "
              "'seed': 7}}"));
        const lab::Evaluation e = *lab::Evaluate(sheet);
        // The slope 2x is 0 at the mean, and the first-order propagation has no second term to
        // fall back on. The zero must be exact, since QCOMPARE gives no room beside 0.
        QCOMPARE(e.y->u, 0.0);
        // The square of a standard normal draw has variance 2, hence √2. The ends checked next are
        // the 2.5 % and 97.5 % points of the same distribution, about 0.001 and 5.02.
        QVERIFY(std::fabs(e.mc->sd - std::sqrt(2.0)) < 0.03);
        QVERIFY(std::fabs(e.mc->high - 5.02) < 0.05);
        QVERIFY(e.mc->low >= 0 && e.mc->low < 0.002);
        // The propagated interval has zero width while the simulated one reaches 5.02, so the
        // comparison must fail and the report must say so.
        QVERIFY(!e.validation.validated);
        QVERIFY(lab::FormatReport(e, false, '.')
                    .contains(QStringLiteral("The GUM result is not validated")));
    }

    // Draws outside the formula's domain are counted, not hidden: sqrt(x) at x = 1 ± 1 fails
    // for the 15.87 % of normal draws below zero.
    void failedDrawsCounted() {
        lab::LabSheet sheet =
            Sheet(J("{'quantities': [{'name': 'x', 'value': 1, 'u': 1}], 'formula': 'sqrt(x)',\n"
                    "                'montecarlo': {'samples': 100000, 'seed': 3}}"));
        const lab::Evaluation e = *lab::Evaluate(sheet);
        // The share of a normal distribution below −1, times the number of draws: about 15866.
        const double expected = 0.15865525393145707 * 100000;
        // The count scatters by roughly its square root, about 126, so four times that allows some
        // 504 failed draws either way.
        QVERIFY2(std::fabs(double(e.mc->failed) - expected) < 4 * std::sqrt(expected),
                 qPrintable(QString::number(e.mc->failed)));
        // The interval is built from the draws that gave a number. Had a NaN got into the sorted
        // values and become the lower end, this comparison would be false.
        QVERIFY(e.mc->low >= 0);
        QVERIFY(lab::FormatReport(e, false, '.')
                    .contains(QStringLiteral("%1 of them gave no finite value").arg(e.mc->failed)));
        QVERIFY(lab::EvaluationToJson(e).contains(
            QStringLiteral("\"failed\": %1").arg(e.mc->failed).toUtf8()));
    }

    void badInput_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        // L = 1 and T = 2 are the values behind the domain rows: T-2 is zero and L-T is negative.
        const QString L = J("{'name': 'L', 'value': 1, 'u': 0.1}");
        const QString T = J("{'name': 'T', 'value': 2, 'u': 0.1}");
        // The four-argument arg replaces all markers in one pass, so text inserted for one cannot
        // be taken for another. extra has to start with a comma, as it continues the list of
        // quantities.
        auto sheet = [&](const QString& formula, const QString& extra = QString()) {
            return J("{'quantities': [%1, %2%3], 'formula': '%4'}").arg(L, T, extra, formula);
        };
        // Characters are counted from 1: in 4*_pi^2*L/Tx^2 the name Tx begins at the eleventh. The
        // whole name is reported, not the known T with a stray x.
        QTest::newRow("unknown name")
            << sheet("4*_pi^2*L/Tx^2")
            << "公式中有未知的名称“Tx”（第 11 个字符）\nUnknown name \"Tx\" in the formula "
               "(character 11)";
        // The formula has six characters, so 7 is the place just past its end, where the closing
        // parenthesis was expected.
        QTest::newRow("syntax error")
            << sheet("L*(T+1")
            << "公式第 7 个字符处有语法错误：Missing parenthesis\nSyntax error in the formula "
               "at character 7: Missing parenthesis";
        QTest::newRow("operator in the wrong place")
            << sheet("L**T")
            << "公式第 3 个字符处有语法错误：Unexpected operator \"*\" found\nSyntax error in "
               "the formula at character 3: Unexpected operator \"*\" found";
        // L/0 is infinite and gets the out-of-range message. The same message covers exp(1000),
        // while sqrt(L-T) yields NaN and is reported as not defined.
        QTest::newRow("division by zero at the means")
            << sheet("L/(T-2)")
            << "公式在平均值处的值超出了双精度数的范围（除以零？）\nThe formula's value at the "
               "means is outside the double range (a division by zero?)";
        QTest::newRow("overflow at the means")
            << sheet("exp(1000*L)")
            << "公式在平均值处的值超出了双精度数的范围（除以零？）\nThe formula's value at the "
               "means is outside the double range (a division by zero?)";
        QTest::newRow("domain error at the means")
            << sheet("sqrt(L-T)")
            << "公式在平均值处没有定义（如负数的平方根或 0/0）\nThe formula is not defined at "
               "the means (such as the square root of a negative number, or 0/0)";
        // The = must be refused before evaluation: muparser can treat it as an assignment, and the
        // formula would then change an input.
        QTest::newRow("assignment")
            << sheet("L=5")
            << "公式第 2 个字符处的“=”是赋值：只写等号右边的式子\nThe \"=\" at character 2 of the "
               "formula assigns: write only what stands right of the equals sign";
        QTest::newRow("comma outside a function")
            << sheet("L,T")
            << "公式第 2 个字符处的逗号不在函数的参数之间（小数点用“.”）\nThe comma at character 2 "
               "of the formula stands outside a function's arguments (decimals take a \".\")";
        // The comma at character 10 lies within max but belongs to the inner plain parentheses, so
        // a check that merely asks whether some function is open would let it through.
        QTest::newRow("comma in plain parentheses")
            << sheet("max(L, (L,T))")
            << "公式第 10 个字符处的逗号不在函数的参数之间（小数点用“.”）\nThe comma at character "
               "10 of the formula stands outside a function's arguments (decimals take a \".\")";
        QTest::newRow("NUL in the formula")
            << sheet("L\\u0000*T")
            << "公式第 2 个字符是控制字符（代码 0）\nThe formula holds a control character (code "
               "0) at character 2";
        // %1 stands in the JSON twice, and arg fills both, so the formula uses the same long name.
        // The message quotes its first 40 characters to stay readable.
        QTest::newRow("name longer than muparser takes")
            << J("{'quantities': [{'name': '%1', 'value': 1}], 'formula': '%1'}")
                   .arg(QString(200, QLatin1Char('a')))
            << QStringLiteral("量的名称“%1…”太长：最多 100 个字符\nThe name \"%1…\" is too long: "
                              "at most 100 characters")
                   .arg(QString(40, QLatin1Char('a')));
        // 10001 letters joined by 10000 plus signs make 20001 characters, one more than is taken.
        QTest::newRow("formula longer than muparser takes")
            << sheet(QStringList(10001, QStringLiteral("L")).join(QLatin1Char('+')))
            << "公式有 20001 个字符，最多 20000 个\nThe formula holds 20001 characters; at most "
               "20000 are taken";
        // u = 1.7e308/√3 ≈ 0.98e308 still fits, but twice that, 1.96e308, does not. The overflow
        // has to be caught at U, not just at u_c.
        QTest::newRow("expanded uncertainty beyond the double range")
            << J("{'quantities': [{'name': 'x', 'value': 1, 'delta': 1.7e308}]}")
            << "扩展不确定度 U = k·u_c超出了双精度数的范围（约 1.8E308），算不出结果\nThe "
               "expanded uncertainty U = k·u_c is out of range (beyond about 1.8E308, the double "
               "numbers' limit): there is no result";
        QTest::newRow("spread of readings beyond the double range")
            << J("{'quantities': [{'name': 'x', 'readings': [1.7e308, -1.7e308, 0]}]}")
            << "x 的读数超出了双精度数的范围（约 1.8E308），算不出结果\nThe spread of the readings "
               "of x is out of range (beyond about 1.8E308, the double numbers' limit): there is "
               "no result";
        // d does not occur in the formula, yet its limit is checked: every quantity must be valid,
        // not merely those used.
        QTest::newRow("negative limit of error")
            << sheet("L*T", J(", {'name': 'd', 'value': 1, 'delta': -0.1}"))
            << "d 的极限误差Δ不能为负\nThe limit of error Δ of d cannot be negative";
        QTest::newRow("name used twice") << sheet("L*T", J(", {'name': 'L', 'value': 1}"))
                                         << "量的名称“L”用了两次\nThe name \"L\" is used twice";
        // muparser could not tell such a quantity from its function of the same name.
        QTest::newRow("name of a function")
            << sheet("L*T", J(", {'name': 'sin', 'value': 1}"))
            << "量的名称“sin”是函数或常量的名称\nThe name \"sin\" is that of a function or "
               "constant";
        // An empty message means that no exception is expected.
        QTest::newRow("several quantities, no formula") << sheet("") << "";
        // max(1, 2)·(1 <= 2) = 2·1: the comma between a function's arguments and the = within <=
        // must not trip the checks for stray commas and assignments.
        QTest::newRow("comparison and function arguments") << sheet("max(L, T)*(L<=T)") << "";
    }
    void badInput() {
        QFETCH(QString, json);
        QFETCH(QString, message);
        // Parsing stands outside ErrorOf, so each row must be a sheet the parser accepts; the
        // message compared is the one Evaluate raises.
        const lab::LabSheet sheet = lab::ParseSheet(json.toUtf8());
        QCOMPARE(ErrorOf([&] { lab::Evaluate(sheet); }), message);
    }

    // Several quantities without a formula: the table alone, no result.
    void quantitiesOnly() {
        const lab::Evaluation e = *lab::Evaluate(
            Sheet(J("{'quantities': [{'name': 'a', 'value': 1}, {'name': 'b', 'value': 2}]}")));
        // Without a formula nothing says how a and b combine, so y stays empty, and the JSON
        // writes null rather than leaving the key out.
        QVERIFY(!e.y);
        QVERIFY(lab::EvaluationToJson(e).contains("\"y\": null"));
    }

    void sheetRoundTrip() {
        const QByteArray json =
            J("{'quantities': [\n"
              "            {'name': 'L', 'unit': 'm', 'readings': [0.1, 0.30000000000000004, "
              "1e-300],\n"
              "             'delta': 0.0005, 'distribution': 'triangular',\n"
              "             'typeB': [{'u': 0.0001}, {'delta': 0.002, 'distribution': "
              "'normal'}]},\n"
              "            {'name': 'T', 'unit': 's', 'value': 2.006, 'u': 0.002},\n"
              "            {'name': 'b', 'value': 2.013, 'u': 0.021, 'dof': 8, 'delta': 0.01}],\n"
              "            'formula': '4*_pi^2*L/T^2', 'name': 'g', 'unit': 'm/s^2',\n"
              "            'coverage': {'level': 0.99}, 'digits': 1, 'round_up': true,\n"
              "            'montecarlo': {'samples': 20000, 'seed': 2147483647}}")
                .toUtf8();
        const lab::LabSheet sheet = lab::ParseSheet(json);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("g.qzlab"));
        lab::SaveSheet(path, sheet);
        const lab::LabSheet back = lab::LoadSheet(path);
        // Comparing the two serialised forms covers every field that is written. The checks after
        // it look at the parsed fields, since a value lost in both forms would go unnoticed here.
        QCOMPARE(lab::SheetToJson(back), lab::SheetToJson(sheet));
        const lab::Quantity& q = back.quantities.at(0);
        // 0.30000000000000004 needs all 17 digits to come back as the same double; written with 15
        // it would return as 0.3.
        QCOMPARE(q.readings, (std::vector<double>{0.1, 0.30000000000000004, 1e-300}));
        // The quantity's own Δ comes first and the two listed components follow in their order,
        // three in all.
        QCOMPARE(q.typeB.size(), std::size_t(3));
        QCOMPARE(q.typeB[0].distribution, lab::Distribution::Triangular);
        // A component given by u is held as Standard, which uses the number without a divisor.
        // This keeps it apart from a normal limit Δ, which is divided by 3.
        QCOMPARE(q.typeB[1].distribution, lab::Distribution::Standard);
        QCOMPARE(q.typeB[2].delta, 0.002);
        QVERIFY(!back.quantities.at(1).hasReadings);
        // Without dof a value's u stays Type B; with it, it is the given Type A u.
        QCOMPARE(back.quantities.at(1).dofA, 0.0);
        QCOMPARE(back.quantities.at(1).typeB.at(0).distribution, lab::Distribution::Standard);
        const lab::Quantity& b = back.quantities.at(2);
        QCOMPARE(b.uA, 0.021);
        QCOMPARE(b.dofA, 8.0);
        // The u of b became u_A because dof stood beside it, so Δ is the one component left; it
        // names no distribution and takes uniform.
        QCOMPARE(b.typeB.size(), std::size_t(1));
        QCOMPARE(b.typeB[0].distribution, lab::Distribution::Uniform);
        QCOMPARE(back.formula, QStringLiteral("4*_pi^2*L/T^2"));
        QVERIFY(back.coverage.byLevel);
        QCOMPARE(back.coverage.level, 0.99);
        QCOMPARE(back.digits, 1);
        QVERIFY(back.roundUp);
        QCOMPARE(back.mc.samples, qint64(20000));
        // The largest seed taken is 2147483647, so the round trip must not lose it to an overflow.
        QCOMPARE(back.mc.seed, lab::kMaxSeed);
        // Switching the simulation off must be written explicitly, because a sheet that says
        // nothing about it runs one.
        lab::LabSheet off = back;
        off.monteCarlo = false;
        QVERIFY(!lab::ParseSheet(lab::SheetToJson(off)).monteCarlo);
    }

    void damagedSheet_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("english");
        // The column holds the start of the message: the byte position and the JSON parser's own
        // words follow it and are left open.
        QTest::newRow("cut short") << J("{'quantities': [{'name': 'L', 'val").toUtf8()
                                   << "Not a usable lab sheet: the JSON is broken at byte";
        QTest::newRow("foreign text") << QByteArray("1\r\n2\r\n3\r\n")
                                      << "Not a usable lab sheet: the JSON is broken at byte";
        // This is valid JSON, so the failure has to come from the search for the quantities and
        // not from the syntax.
        QTest::newRow("other JSON")
            << J("[1, 2]").toUtf8() << "Not a usable lab sheet: there is no quantities list";
        QTest::newRow("unknown distribution")
            << J("{'quantities': [{'name': 'a', 'value': 1, 'delta': 1,\n"
                 "                                               'distribution': 'gauss'}]}")
                   .toUtf8()
            << "Not a usable lab sheet: the distribution of a must be uniform, triangular or "
               "normal";
        QTest::newRow("rel_uncertainty_of_u of 0")
            << J("{'quantities': [{'name': 'a', 'value': 1, 'u': 0.1, 'rel_uncertainty_of_u': 0}]}")
                   .toUtf8()
            << "Not a usable lab sheet: the rel_uncertainty_of_u of a must be above 0";
        QTest::newRow("rel_uncertainty_of_u without a component")
            << J("{'quantities': [{'name': 'a', 'value': 1, 'rel_uncertainty_of_u': 0.2}]}")
                   .toUtf8()
            << "Not a usable lab sheet: the rel_uncertainty_of_u of a goes only with a delta or u";
        // A bare 1 is a number, not another spelling of true. As a level it would be 100 %, where
        // t is infinite.
        QTest::newRow("ua_t_factor of 1")
            << J("{'quantities': [], 'ua_t_factor': 1}").toUtf8()
            << "Not a usable lab sheet: ua_t_factor must be true, false or a level between 0 and 1";
        QTest::newRow("an interval of no known kind")
            << J("{'quantities': [], 'montecarlo': {'interval': 'narrow'}}").toUtf8()
            << "Not a usable lab sheet: interval must be \"symmetric\" or \"shortest\"";
        QTest::newRow("adaptive as a number")
            << J("{'quantities': [], 'montecarlo': {'adaptive': 1}}").toUtf8()
            << "Not a usable lab sheet: adaptive must be true or false";
        // The simulation may use up to 3 digits, but the digits of the result stop at 2, as a
        // later row shows.
        QTest::newRow("four Monte Carlo digits")
            << J("{'quantities': [], 'montecarlo': {'adaptive': true, 'digits': 4}}").toUtf8()
            << "Not a usable lab sheet: the digits of montecarlo must be 1, 2 or 3";
        QTest::newRow("readings and a value")
            << J("{'quantities': [{'name': 'a', 'value': 1, 'readings': [1, 2]}]}").toUtf8()
            << "Not a usable lab sheet: a must have either readings or a value";
        // A JSON true must not pass as the number 1.
        QTest::newRow("a reading that is no number")
            << J("{'quantities': [{'name': 'a', 'readings': [1, true]}]}").toUtf8()
            << "Not a usable lab sheet: a.readings must be a number";
        // Readings may be text, but the point is the decimal sign in the file whatever the
        // language. Taking 2,5 as 2 would alter the data silently.
        QTest::newRow("a reading typed wrong")
            << J("{'quantities': [{'name': 'a', 'readings': [1, '2,5']}]}").toUtf8()
            << "Not a usable lab sheet: a.readings: '2,5' is not a valid floating point value";
        QTest::newRow("a value typed wrong")
            << J("{'quantities': [{'name': 'a', 'value': 'x'}]}").toUtf8()
            << "Not a usable lab sheet: a.value: 'x' is not a valid floating point value";
        QTest::newRow("intermediate digits of 0")
            << J("{'quantities': [], 'intermediate_digits': 0}").toUtf8()
            << "Not a usable lab sheet: intermediate_digits must be a whole number from 1 to 14";
        // Readings bring their own ν = n − 1, so a dof beside them would be a second and
        // conflicting statement.
        QTest::newRow("dof beside readings")
            << J("{'quantities': [{'name': 'a', 'readings': [1, 2], 'u': 0.1, 'dof': 1}]}").toUtf8()
            << "Not a usable lab sheet: the dof of a goes only with a value and u";
        // A limit Δ is Type B, and dof describes a u evaluated as Type A; for a component's own ν
        // the sheet has rel_uncertainty_of_u.
        QTest::newRow("dof without u")
            << J("{'quantities': [{'name': 'a', 'value': 1, 'delta': 0.1, 'dof': 4}]}").toUtf8()
            << "Not a usable lab sheet: the dof of a goes only with a value and u";
        QTest::newRow("dof of 0")
            << J("{'quantities': [{'name': 'a', 'value': 1, 'u': 0.1, 'dof': 0}]}").toUtf8()
            << "Not a usable lab sheet: the dof of a must be above 0";
        QTest::newRow("too few samples")
            << J("{'quantities': [], 'montecarlo': {'samples': 100}}").toUtf8()
            << "Not a usable lab sheet: samples must be a whole number from 10000 to 10000000";
        QTest::newRow("three digits") << J("{'quantities': [], 'digits': 3}").toUtf8()
                                      << "Not a usable lab sheet: digits must be 1 or 2";
        // Limits the window holds too, so a sheet opened there is the sheet quirza-calc reads.
        QTest::newRow("one reading")
            << J("{'quantities': [{'name': 'd', 'readings': [1.5]}]}").toUtf8()
            << "Not a usable lab sheet: the readings of d must be at least 2 (a single value goes "
               "in value)";
        // One above the largest seed, which sheetRoundTrip takes; together the two tests fix the
        // limit from both sides.
        QTest::newRow("seed beyond the window's")
            << J("{'quantities': [], 'montecarlo': {'seed': 2147483648}}").toUtf8()
            << "Not a usable lab sheet: seed must be a whole number from 0 to 2147483647";
        // The loop runs to kMaxQuantities inclusive and so writes 1001 entries, one too many. The
        // names differ, so the complaint can come from nothing but the count.
        QByteArray many = "{\"quantities\": [";
        for (int i = 0; i <= lab::kMaxQuantities; ++i)
            many += QByteArray(i ? "," : "") + "{\"name\": \"a" + QByteArray::number(i) +
                    "\", \"value\": 1}";
        QTest::newRow("too many quantities")
            << many + "]}"
            << "Not a usable lab sheet: it holds 1001 quantities, at most 1000 are taken";
    }
    void damagedSheet() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, english);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.qzlab"));
        WriteBytes(path, bytes);
        const QString message = ErrorOf([&] { lab::LoadSheet(path); });
        // The first line of a message is Chinese and the rest English. section with index 1 takes
        // everything after the first line break.
        QVERIFY2(message.section('\n', 1).startsWith(english), qPrintable(message));
        QVERIFY(message.section('\n', 0, 0).startsWith(QStringLiteral("不是可用的实验表：")));
        QCOMPARE(ReadBytes(path), bytes); // reading changes nothing
    }

    void missingSheet() {
        QCOMPARE(ErrorOf([] { lab::LoadSheet(QStringLiteral("/nonexistent/g.qzlab")); }),
                 QStringLiteral("无法打开文件 /nonexistent/g.qzlab\nCannot open file "
                                "/nonexistent/g.qzlab"));
    }

    void sheetTooLarge() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.qzlab"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // resize sets the length without writing, so the file reads as zeros. That is no JSON
        // either, and a message about the size proves that the length is checked before the
        // content is parsed.
        QVERIFY(f.resize(100 * 1024 * 1024)); // sparse: no disk taken
        f.close();
        QCOMPARE(ErrorOf([&] { lab::LoadSheet(path); }),
                 QStringLiteral("实验表 %1 太大：100 MB，上限是 64 MB\nThe lab sheet %1 is too "
                                "large: 100 MB where the limit is 64 MB")
                     .arg(path));
    }

    // The statistics window may hand over millions of readings: the report lists their start.
    void longSeriesReported() {
        lab::LabSheet sheet;
        lab::Quantity q;
        q.name = QStringLiteral("x");
        // No parser sets this flag here; without it the quantity would count as a single value and
        // the readings would be ignored.
        q.hasReadings = true;
        // The readings alternate from 0, so odd rows of the table show 0 and even rows 1; that is
        // why row 100, the last one listed, ends in 1.
        for (int i = 0; i < 5000; ++i)
            q.readings.push_back(i % 2);
        sheet.quantities = {q};
        sheet.monteCarlo = false;
        const QString report = lab::FormatReport(*lab::Evaluate(sheet), false, '.');
        QVERIFY(report.contains(QStringLiteral("Table of readings\r\ni\tx\r\n1\t0\r\n2\t1\r\n")));
        QVERIFY(report.contains(QStringLiteral("\r\n100\t1\r\n…\r\n")));
        // The count covers all readings, though the table stops after 100: shortening concerns the
        // listing and not the evaluation.
        QVERIFY(report.contains(QStringLiteral("Number of readings n = 5000\r\n")));
        // Five thousand rows of at least five characters would pass 25000, so this limit shows
        // that the rest is not listed elsewhere in the report.
        QVERIFY(report.size() < 3000);
    }

    // Readings keep the digits they were typed with, in the file and the report; numbers still
    // read, and a text that says no more than its number is written as the number. What the
    // number's reading trims (a control character) leaves the text too.
    void typedReadings() {
        // The three readings are three cases: text with a trailing zero, a plain number, and text
        // that differs from its number by spaces alone.
        const QByteArray json = J("{'quantities': [{'name': 'm', 'unit': 'kg', 'readings': "
                                  "['0.8950', 0.8952, ' 0.8948 '], 'delta': 0.0002},"
                                  " {'name': 'x', 'unit': 'm', 'value': '38.00', 'u': 0.05},"
                                  " {'name': 'y', 'value': '\\u0001 2.5', 'u': 0.1}],"
                                  " 'formula': 'm*x*y', 'montecarlo': null}")
                                    .toUtf8();
        const lab::LabSheet sheet = lab::ParseSheet(json);
        const lab::Quantity& m = sheet.quantities.at(0);
        QCOMPARE(m.readings, (std::vector<double>{0.895, 0.8952, 0.8948}));
        QCOMPARE(sheet.quantities.at(1).value, 38.0);

        const QByteArray saved = lab::SheetToJson(sheet);
        // 0.8950 stays in quotes because a number would lose its last zero. 0.8952 was a number
        // and stays one, and the padded 0.8948 adds nothing once trimmed, so it is written as a
        // number.
        QVERIFY2(saved.contains("\"0.8950\",") && saved.contains("0.8952,") &&
                     !saved.contains("\"0.8952\"") && !saved.contains("\"0.8948\""),
                 saved.constData());
        QVERIFY(saved.contains("\"value\": \"38.00\""));
        QVERIFY(saved.contains("\"value\": 2.5"));
        // Saving a second time must not change the file any further, or a sheet would drift each
        // time it is opened and saved.
        QCOMPARE(lab::SheetToJson(lab::ParseSheet(saved)), saved);

        const lab::Evaluation e = *lab::Evaluate(sheet);
        const QString en = lab::FormatReport(e, false, '.');
        QVERIFY2(
            en.contains(QStringLiteral("i\tm (kg)\r\n1\t0.8950\r\n2\t0.8952\r\n3\t0.8948\r\n")),
            qPrintable(en));
        QVERIFY(en.contains(QStringLiteral("  Single value x = 38.00\r\n")));
        // The decimal sign is replaced in the typed text too, while its digits, with the final
        // zero, stay.
        QVERIFY(lab::FormatReport(e, true, ',').contains(QStringLiteral("1\t0,8950\r\n")));
        // The figures stay full in the JSON.
        QVERIFY(lab::EvaluationToJson(e).contains("\"mean\": 38"));
    }

    // The intermediate figures to the digits chosen: by default two more than the result's value
    // shows (9.794: 6); the JSON keeps them all. Figures from tests/lab/report_figures.py.
    void intermediateDigits_data() {
        QTest::addColumn<int>("digits");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("two more than the result's")
            << lab::kAutoDigits
            << QStringList{"  Mean x̄ = Σx_i/n = 0.998333",
                           "  Type A standard uncertainty u_A = s/√n = 8.81917E-5",
                           "  At the means g = 9.7943", "  Coverage factor k = 2",
                           "  Type B standard uncertainty u_B (limit of error Δ, uniform) = Δ/√3 = "
                           "0.0005/√3 = 0.000288675"};
        // The setting counts significant digits and not decimals: 0.998333 becomes 0.998 and 2.006
        // becomes 2.01.
        QTest::newRow("three") << 3
                               << QStringList{"  Mean x̄ = Σx_i/n = 0.998",
                                              "  At the means g = 9.79",
                                              "  Mean x̄ = Σx_i/n = 2.01"};
        // Fifteen significant digits are shown, the number a double holds reliably in decimal
        // form.
        QTest::newRow("full precision") << lab::kFullPrecision
                                        << QStringList{"  Mean x̄ = Σx_i/n = 0.998333333333333",
                                                       "  At the means g = 9.79430110508045"};
    }
    void intermediateDigits() {
        QFETCH(int, digits);
        QFETCH(QStringList, lines);
        lab::LabSheet sheet = Sheet(J(
            "{'quantities': ["
            " {'name': 'L', 'unit': 'm', 'readings': ['0.9982', '0.9985', '0.9980', '0.9984',"
            "  '0.9983', '0.9986'], 'delta': 0.0005},"
            " {'name': 'T', 'unit': 's', 'readings': ['2.006', '2.004', '2.007', '2.005', '2.006',"
            "  '2.008'], 'delta': 0.001}],"
            " 'formula': '4*π^2*L/T^2', 'name': 'g', 'unit': 'm/s^2', 'montecarlo': null}"));
        // Set on the parsed sheet, since the automatic and full settings are constants of the code
        // while the JSON takes a whole number from 1 to 14.
        sheet.intermediateDigits = digits;
        const lab::Evaluation e = *lab::Evaluate(sheet);
        // The result line must be the same in every row: the setting touches the intermediate
        // figures and must not feed its rounding back into U.
        QCOMPARE(lab::ResultText(e, '.'), QStringLiteral("g = (9.794 ± 0.017) m/s², k = 2"));
        // After the split, contains on the list asks for a whole line. A figure with extra digits
        // at the end therefore fails, which a search in the full text would miss.
        const QStringList report = lab::FormatReport(e, false, '.').split(QStringLiteral("\r\n"));
        for (const QString& line : lines)
            QVERIFY2(report.contains(line), qPrintable(line + QStringLiteral(" is not in\n") +
                                                       report.join(QLatin1Char('\n'))));
        QCOMPARE(lab::ParseSheet(lab::SheetToJson(sheet)).intermediateDigits, digits);
        QVERIFY(lab::EvaluationToJson(e).contains("\"mean\": 0.9983333333333333"));
    }

    // k = 1 reports the standard uncertainty: its relative line says so. A quantity named k
    // leaves the coverage factor k_p. The JSON's keys stay.
    void coverageWording_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("k");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("factor");
        // U is then u_c itself, 0.1, shown with two digits as 0.10; 0.1/24.866 = 0.40 %.
        QTest::newRow("k = 1") << "F" << 1.0 << "F = (24.87 ± 0.10) N/m, k = 1"
                               << "Relative standard uncertainty u_rel = 0.40 %"
                               << "  The combined standard uncertainty u_c = 0.1 is reported";
        QTest::newRow("k = 2") << "F" << 2.0 << "F = (24.87 ± 0.20) N/m, k = 2"
                               << "Relative expanded uncertainty U_rel = 0.80 %"
                               << "  Expanded uncertainty U = k·u_c = 0.2";
        // The result's name k would clash with the symbol of the coverage factor, so the factor
        // becomes k_p both in the result line and in the formula for U.
        QTest::newRow("a result named k") << "k" << 2.0 << "k = (24.87 ± 0.20) N/m, k_p = 2"
                                          << "Relative expanded uncertainty U_rel = 0.80 %"
                                          << "  Expanded uncertainty U = k_p·u_c = 0.2";
    }
    void coverageWording() {
        QFETCH(QString, name);
        QFETCH(double, k);
        QFETCH(QString, result);
        QFETCH(QString, relative);
        QFETCH(QString, factor);
        lab::LabSheet sheet = Sheet(J("{'quantities': [{'name': 'b', 'value': 24.866, 'u': 0.1}],"
                                      " 'formula': 'b', 'unit': 'N/m', 'montecarlo': null}"));
        // Name and factor are set after parsing, so one fixture serves all rows; u_c stays 0.1
        // throughout.
        sheet.name = name;
        sheet.coverage.k = k;
        const lab::Evaluation e = *lab::Evaluate(sheet);
        QCOMPARE(lab::ResultText(e, '.'), result);
        const QStringList report = lab::FormatReport(e, false, '.').split(QStringLiteral("\r\n"));
        QVERIFY2(report.contains(QStringLiteral("Result ") + result),
                 qPrintable(report.join('\n')));
        QVERIFY(report.contains(relative));
        QVERIFY2(report.contains(factor), qPrintable(report.join('\n')));
        const QByteArray json = lab::EvaluationToJson(e);
        // The key is still k when the report writes k_p, so a program that reads the JSON does not
        // depend on what the result is called.
        QVERIFY(json.contains("\"k\": " + QByteArray::number(k)));
        QVERIFY(json.contains("\"U\": "));
    }

    void unitText() {
        QCOMPARE(lab::UnitText(QStringLiteral("m/s^2")), QStringLiteral("m/s²"));
        QCOMPARE(lab::UnitText(QStringLiteral("kg·m^-3")), QStringLiteral("kg·m⁻³"));
        // An exponent that is not a number has no superscript form here, so the text is passed
        // through unchanged rather than half converted.
        QCOMPARE(lab::UnitText(QStringLiteral("a^b")), QStringLiteral("a^b"));
    }
};

// Supplies main with a QCoreApplication, so the tests run without a display. The class with
// Q_OBJECT is defined in a .cpp file, and the moc code included below needs that definition before
// it.
QTEST_GUILESS_MAIN(TstLabUncertainty)
#include "tst_lab_uncertainty.moc"
