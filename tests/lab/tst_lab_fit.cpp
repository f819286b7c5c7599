// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/FitInput.h"
#include "lab/LineFit.h"
#include "platform/LineText.h"
#include "platform/TextFile.h"
#include "tests/support/TestFiles.h"

#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <boost/multiprecision/cpp_int.hpp>

#include <cmath>
#include <limits>
#include <random>

using namespace lab;
using boost::multiprecision::cpp_rational;

namespace {

constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

FitData Parse(const QString& text, QChar sep = QLatin1Char('.')) {
    FitInputReader reader(sep);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n')))
        reader.Add(line);
    return reader.Take();
}

// Agreement to 'digits' significant digits; an expected NaN stands for a figure that must be
// absent.
void CheckFigure(const char* name, std::optional<double> got, double expected, double rel) {
    if (std::isnan(expected)) {
        QVERIFY2(!got, qPrintable(QStringLiteral("%1 should be absent, is %2")
                                      .arg(QLatin1String(name))
                                      .arg(got.value_or(0), 0, 'g', 17)));
        return;
    }
    QVERIFY2(got, qPrintable(QStringLiteral("%1 missing").arg(QLatin1String(name))));
    const double tol = rel * std::max(std::fabs(expected), 1e-300);
    QVERIFY2(std::fabs(*got - expected) <= tol, qPrintable(QStringLiteral("%1 = %2, expected %3")
                                                               .arg(QLatin1String(name))
                                                               .arg(*got, 0, 'g', 17)
                                                               .arg(expected, 0, 'g', 17)));
}

// The least-squares figures computed exactly from the doubles given, in rational arithmetic;
// only the final square roots are taken in double.
struct Exact {
    double a, b, sa, sb, r, R2, sRes, chi2;
};

Exact ExactFit(const FitData& d, bool origin, bool weighted) {
    const std::size_t n = d.Size();
    std::vector<cpp_rational> w(n, cpp_rational(1));
    if (weighted)
        for (std::size_t i = 0; i < n; ++i)
            w[i] = 1 / (cpp_rational(d.u[i]) * cpp_rational(d.u[i]));
    cpp_rational s, sx, sy, sxx, sxy, syy;
    for (std::size_t i = 0; i < n; ++i) {
        const cpp_rational x(d.x[i]), y(d.y[i]);
        s += w[i];
        sx += w[i] * x;
        sy += w[i] * y;
        sxx += w[i] * x * x;
        sxy += w[i] * x * y;
        syy += w[i] * y * y;
    }
    const cpp_rational cxx = sxx - sx * sx / s, cxy = sxy - sx * sy / s, cyy = syy - sy * sy / s;
    cpp_rational a, b;
    if (origin) {
        b = sxy / sxx;
    } else {
        b = cxy / cxx;
        a = (sy - b * sx) / s;
    }
    cpp_rational sse, chi2;
    for (std::size_t i = 0; i < n; ++i) {
        const cpp_rational e = cpp_rational(d.y[i]) - a - b * cpp_rational(d.x[i]);
        sse += e * e;
        chi2 += w[i] * e * e;
    }
    const int dof = int(n) - (origin ? 1 : 2);
    const cpp_rational scale = weighted ? cpp_rational(1) : sse / dof;
    const cpp_rational xbar = sx / s;
    Exact out{};
    out.a = static_cast<double>(a);
    out.b = static_cast<double>(b);
    out.sb = std::sqrt(static_cast<double>(scale / (origin ? sxx : cxx)));
    out.sa = origin ? kNull : std::sqrt(static_cast<double>(scale * (1 / s + xbar * xbar / cxx)));
    // r from r², so that no product of the sums leaves the double range here either.
    out.R2 = static_cast<double>(cxy * cxy / (cxx * cyy));
    out.r = std::copysign(std::sqrt(out.R2), static_cast<double>(cxy));
    out.sRes = std::sqrt(static_cast<double>(sse / dof));
    out.chi2 = weighted ? static_cast<double>(chi2 / dof) : kNull;
    return out;
}

} // namespace

class TstLabFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Hand-checked fits; expected figures are exact fractions worked out on paper (the spring
    // row: exact rational arithmetic, which NumPy's polyfit(x, y, 1, cov=True) matches to 13
    // digits: b 1.9976190476190476, a 0.02285714285714282, s_b 0.009669520260646394,
    // s_a 0.024414341905997602).
    void leastSquares_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("weighted");
        // a, b, s_a, s_b, r, R², s_res, χ²/ν; NaN: absent
        QTest::addColumn<QList<double>>("expected");
        QTest::addColumn<QString>("error");

        const int line = int(FitModel::Line), origin = int(FitModel::Origin);
        QTest::newRow("exact line y = 1 + 2x")
            << "0 1\n1 3\n2 5\n3 7\n4 9" << line << false
            << QList<double>{1, 2, 0, 0, 1, 1, 0, kNull} << QString();
        QTest::newRow("four points, paper sums") // Sxx 5, Sxy 11, Syy 26, SSE 1.8
            << "1 3\n2 5\n3 6\n4 10" << line << false << QList<double>{0.5,
                                                                       2.2,
                                                                       std::sqrt(1.35),
                                                                       std::sqrt(0.18),
                                                                       11 / std::sqrt(130.0),
                                                                       121.0 / 130,
                                                                       std::sqrt(0.9),
                                                                       kNull}
            << QString();
        QTest::newRow("textbook spring, F in N against extension in cm")
            << "0.5 1.02\n1.0 2.04\n1.5 2.98\n2.0 4.05\n2.5 5.01\n3.0 6.03\n3.5 6.97\n4.0 8.04"
            << line << false << QList<double>{0.02285714285714307, 1.9976190476190474,
                                              0.0244143419059975,  0.009669520260646353,
                                              0.9999297154317879,  0.9998594358034962,
                                              0.03133282674362509, kNull}
            << QString();
        QTest::newRow("through the origin") // b = 31/14, SSE = 5/14, Σy² = 69
            << "1 2\n2 4\n3 7" << origin << false << QList<double>{0,
                                                                   31.0 / 14,
                                                                   kNull,
                                                                   std::sqrt(5.0 / 392),
                                                                   5 / std::sqrt(228.0 / 9),
                                                                   961.0 / 966,
                                                                   std::sqrt(5.0 / 28),
                                                                   kNull}
            << QString();
        QTest::newRow("weighted, one heavy point") // w = 1, 1, 4: b = 11/7, a = -4/21
            << "0 0 1\n1 1 1\n2 3 0.5" << line << true
            << QList<double>{-4.0 / 21,
                             11.0 / 7,
                             std::sqrt(17.0 / 21),
                             std::sqrt(2.0 / 7),
                             5.5 / std::sqrt(3.5 * (37 - 169.0 / 6)),
                             30.25 / (3.5 * (37 - 169.0 / 6)),
                             std::sqrt(81.0 / 441),
                             4.0 / 21}
            << QString();
        // A naive Σx² - (Σx)²/n loses every digit here; the intercept is 3 exactly.
        QTest::newRow("x around 1e9 in steps of 1")
            << "1000000000 2000000003.5\n1000000001 2000000004.5\n1000000002 2000000006.5\n"
               "1000000003 2000000009.5"
            << line << false
            << QList<double>{3,
                             2,
                             std::sqrt(1e17 + 3e8 + 0.35),
                             std::sqrt(0.1),
                             10 / std::sqrt(105.0),
                             20.0 / 21,
                             std::sqrt(0.5),
                             kNull}
            << QString();
        QTest::newRow("two points: no scatter left to measure")
            << "1 1\n3 5" << line << false << QList<double>{-1, 2, kNull, kNull, 1, 1, kNull, kNull}
            << QString();
        QTest::newRow("horizontal data: slope 0, no correlation")
            << "1 4\n2 4\n3 4" << line << false << QList<double>{4, 0, 0, 0, kNull, kNull, 0, kNull}
            << QString();
        QTest::newRow("vertical data: all x equal")
            << "2 1\n2 5\n2 9" << line << false << QList<double>{}
            << "所有x都相同，斜率无定义。 All x are equal: the slope is undefined.";
        QTest::newRow("through the origin with every x 0")
            << "0 1\n0 2" << origin << false << QList<double>{}
            << "所有x都为0，斜率无定义。 All x are 0: the slope is undefined.";
        QTest::newRow("one reading")
            << "1 2" << line << false << QList<double>{}
            << "直线拟合至少需要2组数据。 A line fit needs at least two readings.";
        QTest::newRow("weighted without a third column")
            << "1 2\n2 3" << line << true << QList<double>{}
            << "加权拟合需要第三列u(y)。 The weighted fit needs u(y) in a third column.";
        QTest::newRow("weighted with u(y) = 0")
            << "1 2 0.1\n2 3 0\n3 4 0.1" << line << true << QList<double>{}
            << "第2行的u(y)不大于0。 Line 2: u(y) must be greater than 0.";
    }
    void leastSquares() {
        QFETCH(QString, input);
        QFETCH(int, model);
        QFETCH(bool, weighted);
        QFETCH(QList<double>, expected);
        QFETCH(QString, error);
        const FitData data = Parse(input);
        FitOptions options;
        options.model = FitModel(model);
        options.weighted = weighted;
        if (!error.isEmpty()) {
            QCOMPARE(ErrorOf([&] { Fit(data, options); }), error);
            return;
        }
        const FitResult fit = Fit(data, options);
        QCOMPARE(fit.n, data.Size());
        QCOMPARE(fit.dof, int(data.Size()) - (options.model == FitModel::Origin ? 1 : 2));
        const double rel = 1e-13;
        // An exact zero must come out as one (the exact line leaves no residual at all).
        auto near = [&](const char* name, std::optional<double> got, double want) {
            if (want == 0 && got) {
                QVERIFY2(std::fabs(*got) < 1e-15, name);
                return;
            }
            CheckFigure(name, got, want, rel);
        };
        near("a", fit.a, expected[0]);
        near("b", fit.b, expected[1]);
        near("s_a", fit.sa, expected[2]);
        near("s_b", fit.sb, expected[3]);
        near("r", fit.r, expected[4]);
        near("R2", fit.R2, expected[5]);
        near("s_res", fit.sRes, expected[6]);
        near("chi2/dof", fit.chi2Dof, expected[7]);
        // The residuals are what the line leaves of each y.
        for (std::size_t i = 0; i < data.Size(); ++i)
            QVERIFY(std::fabs(fit.residuals[i] - (data.y[i] - fit.a - fit.b * data.x[i])) <=
                    1e-9 * (1 + std::fabs(data.y[i])));
    }

    // Against exact rational arithmetic on the same doubles, to 12 significant digits, on data
    // that defeat the textbook formulas: large offsets, decimals that are no binary fractions.
    void exactRational_data() {
        QTest::addColumn<double>("x0");
        QTest::addColumn<double>("dx");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("origin");
        QTest::addColumn<bool>("weighted");
        QTest::addColumn<double>("xScale"); // x, y and u(y) multiplied by these
        QTest::addColumn<double>("yScale");
        QTest::newRow("x around 1e9, steps of 1")
            << 1e9 << 1.0 << 200 << false << false << 1.0 << 1.0;
        QTest::newRow("x around 1e9, weighted") << 1e9 << 1.0 << 60 << false << true << 1.0 << 1.0;
        // Enough readings that the sums are taken in pieces on several threads and joined.
        QTest::newRow("x around 1e9, summed in pieces")
            << 1e9 << 1.0 << 140000 << false << false << 1.0 << 1.0;
        QTest::newRow("x 0.1 steps from 12345.6")
            << 12345.6 << 0.1 << 300 << false << false << 1.0 << 1.0;
        QTest::newRow("through the origin") << 0.3 << 0.7 << 100 << true << false << 1.0 << 1.0;
        QTest::newRow("through the origin, weighted")
            << 0.3 << 0.7 << 100 << true << true << 1.0 << 1.0;
        // Magnitudes whose fourth powers (Sxx·Syy) or squares times Dekker's 2^27 leave the
        // double range: the sums are taken scaled by powers of two.
        QTest::newRow("x and y near 1e148")
            << 0.3 << 0.7 << 100 << false << false << 1e148 << 1e148;
        QTest::newRow("x and y near 1e150")
            << 0.3 << 0.7 << 100 << false << false << 1e150 << 1e150;
        QTest::newRow("x and y near 1e150, weighted")
            << 0.3 << 0.7 << 100 << false << true << 1e150 << 1e150;
        QTest::newRow("x near 1e150 through the origin")
            << 0.3 << 0.7 << 100 << true << false << 1e150 << 1.0;
        QTest::newRow("x and y near 1e-100")
            << 0.3 << 0.7 << 100 << false << false << 1e-100 << 1e-100;
        QTest::newRow("x near 1e-150, y near 1e150, weighted")
            << 0.3 << 0.7 << 100 << false << true << 1e-150 << 1e150;
    }
    void exactRational() {
        QFETCH(double, x0);
        QFETCH(double, dx);
        QFETCH(int, n);
        QFETCH(bool, origin);
        QFETCH(bool, weighted);
        QFETCH(double, xScale);
        QFETCH(double, yScale);
        std::mt19937_64 random(20260417); // stated seed: the data are the same on every run
        std::normal_distribution<double> noise(0, 0.37);
        std::uniform_real_distribution<double> spread(0.1, 0.9);
        FitData data;
        for (int i = 0; i < n; ++i) {
            const double x = x0 + dx * i;
            data.x.push_back(x * xScale);
            // y of a line with an intercept small against b·x, rounded to decimals as readings are
            data.y.push_back(std::round((0.731 + 2.5 * x + noise(random)) * 1000) / 1000 * yScale);
            data.u.push_back(spread(random) * yScale);
            data.line.push_back(i + 1);
        }
        if (!weighted)
            data.u.clear();
        FitOptions options;
        options.model = origin ? FitModel::Origin : FitModel::Line;
        options.weighted = weighted;
        const FitResult fit = Fit(data, options);
        const Exact want = ExactFit(data, origin, weighted);
        const double rel = 1e-12;
        CheckFigure("a", origin ? std::optional<double>() : fit.a, origin ? kNull : want.a, rel);
        CheckFigure("b", fit.b, want.b, rel);
        CheckFigure("s_a", fit.sa, want.sa, rel);
        CheckFigure("s_b", fit.sb, want.sb, rel);
        CheckFigure("r", fit.r, want.r, rel);
        if (!origin) // through the origin R² is 1 - SSE/ΣY², not r²
            CheckFigure("R²", fit.R2, want.R2, rel);
        CheckFigure("s_res", fit.sRes, want.sRes, rel);
        CheckFigure("chi2/dof", fit.chi2Dof, want.chi2, rel);
    }

    void differences_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("sb");
        QTest::addColumn<QList<double>>("diffs");
        QTest::addColumn<QString>("error");
        // Spring: 8 loads of 0.5 N, extension in cm; k = 4, differences over 2 N.
        QTest::newRow("8 readings")
            << "0.5 1.02\n1.0 2.04\n1.5 2.98\n2.0 4.05\n2.5 5.01\n3.0 6.03\n3.5 6.97\n4.0 8.04"
            << (3.99 + 3.99 + 3.99 + 3.99) / 4 / 2 << 0.0 << QList<double>{3.99, 3.99, 3.99, 3.99}
            << QString();
        // 10 readings, k = 5, x step 2: differences over 10, mean 20.4, variance 0.7 / 4.
        QTest::newRow("10 readings")
            << "0 1\n2 5\n4 9\n6 13\n8 17\n10 21\n12 25.5\n14 29\n16 34\n18 37.5" << 2.04
            << std::sqrt(0.175 / 5) / 10 << QList<double>{20, 20.5, 20, 21, 20.5} << QString();
        QTest::newRow("uneven spacing refused")
            << "0 1\n1 2\n2 3\n3.5 4\n4 5\n5 6" << 0.0 << 0.0 << QList<double>{}
            << "x不等间距：第3行到第4行的间隔是1.5，平均间隔是1，不能用逐差法（请用最小二乘法）。 "
               "The x are not equally spaced: the step from line 3 to line 4 is 1.5 against a "
               "mean step of 1, so successive differences cannot be used (use least squares).";
        QTest::newRow("odd count refused")
            << "0 1\n1 2\n2 3\n3 4\n4 5" << 0.0 << 0.0 << QList<double>{}
            << "逐差法需要偶数组数据，至少4组（现有5组）。 Successive differences need an even "
               "number of readings, at least 4 (there are 5).";
    }
    void differences() {
        QFETCH(QString, input);
        QFETCH(double, b);
        QFETCH(double, sb);
        QFETCH(QList<double>, diffs);
        QFETCH(QString, error);
        FitOptions options;
        options.method = FitMethod::Differences;
        const FitData data = Parse(input);
        if (!error.isEmpty()) {
            QCOMPARE(ErrorOf([&] { Fit(data, options); }), error);
            return;
        }
        const FitResult fit = Fit(data, options);
        QCOMPARE(fit.k, data.Size() / 2);
        QCOMPARE(fit.dof, int(fit.k) - 1);
        QCOMPARE(int(fit.diffs.size()), diffs.size());
        for (qsizetype i = 0; i < diffs.size(); ++i) {
            QCOMPARE(fit.diffs[std::size_t(i)].high - fit.diffs[std::size_t(i)].low, fit.k);
            QVERIFY(std::fabs(fit.diffs[std::size_t(i)].dy - diffs[i]) < 1e-12);
        }
        QVERIFY2(std::fabs(fit.b - b) < 1e-12, qPrintable(QString::number(fit.b, 'g', 17)));
        QVERIFY2(std::fabs(*fit.sb - sb) < 1e-12, qPrintable(QString::number(*fit.sb, 'g', 17)));
        // Differences equal in decimals are equal: no spread made of binary rounding.
        if (sb == 0)
            QCOMPARE(*fit.sb, 0.0);
        QVERIFY(!fit.r && !fit.sa);
    }

    // Each curve fitted as its line: readings made exactly from known constants give them back.
    void linearised_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("first");  // A, or a for y = a + b/x
        QTest::addColumn<double>("second"); // B, or b
        QTest::addColumn<QString>("error");
        QString exp, power, inverse;
        for (int i = 1; i <= 6; ++i) {
            exp += QStringLiteral("%1 %2\n").arg(i).arg(3 * std::exp(-0.4 * i), 0, 'g', 17);
            power += QStringLiteral("%1 %2\n").arg(i).arg(2 * std::pow(i, 1.5), 0, 'g', 17);
            inverse += QStringLiteral("%1 %2\n").arg(i).arg(5 + 4.0 / i, 0, 'g', 17);
        }
        QTest::newRow("y = A e^(Bx)") << int(FitModel::Exp) << exp << 3.0 << -0.4 << QString();
        QTest::newRow("y = A x^B") << int(FitModel::Power) << power << 2.0 << 1.5 << QString();
        QTest::newRow("y = a + b/x")
            << int(FitModel::Inverse) << inverse << 5.0 << 4.0 << QString();
        QTest::newRow("exp with y <= 0 named")
            << int(FitModel::Exp) << "1 2\n\n2 0\n3 -1\n4 5" << 0.0 << 0.0
            << "第3、4行的y≤0，不能取对数ln y。 Lines 3, 4: y ≤ 0 has no logarithm ln y.";
        QTest::newRow("power with x <= 0 named")
            << int(FitModel::Power) << "0 2\n2 3\n3 4" << 0.0 << 0.0
            << "第1行的x≤0或y≤0，不能取对数ln x、ln y。 Line 1: x ≤ 0 or y ≤ 0 has no logarithm "
               "ln x, ln y.";
        QTest::newRow("inverse with x = 0 named")
            << int(FitModel::Inverse) << "1 2\n0 3\n3 4" << 0.0 << 0.0
            << "第2行的x=0，不能取倒数1/x。 Line 2: x = 0 has no reciprocal 1/x.";
    }
    void linearised() {
        QFETCH(int, model);
        QFETCH(QString, input);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(QString, error);
        FitOptions options;
        options.model = FitModel(model);
        const FitData data = Parse(input);
        if (!error.isEmpty()) {
            QCOMPARE(ErrorOf([&] { Fit(data, options); }), error);
            return;
        }
        const FitResult fit = Fit(data, options);
        const bool curve = options.model != FitModel::Inverse;
        QCOMPARE(fit.HasCurve(), curve);
        const double gotFirst = curve ? *fit.A : fit.a;
        const double gotSecond = curve ? *fit.B : fit.b;
        QVERIFY2(std::fabs(gotFirst - first) < 1e-12,
                 qPrintable(QString::number(gotFirst, 'g', 17)));
        QVERIFY2(std::fabs(gotSecond - second) < 1e-12,
                 qPrintable(QString::number(gotSecond, 'g', 17)));
        if (curve)
            QCOMPARE(fit.a, std::log(*fit.A)); // the line fitted is ln y = ln A + B·X
        // The curve drawn passes through the readings.
        for (const auto& run : CurvePoints(fit, 1, 6, 5))
            for (const auto& [x, y] : run)
                QVERIFY(std::fabs(y - data.y[std::size_t(std::lround(x)) - 1]) <
                        1e-9 * (1 + std::fabs(y)));
    }

    // Every model is one row, found by its enum and by its name, and its way back to y undoes its
    // transform: a point on the fitted line maps to the curve's y.
    void modelTable() {
        QSet<QString> names;
        for (const FitModelRow& row : kFitModels) {
            QCOMPARE(&ModelRow(row.model), &row);
            QCOMPARE(ModelNamed(QString::fromLatin1(row.name)), &row);
            names.insert(QString::fromLatin1(row.name));
            for (const double x : {0.5, 2.0, 7.0}) {
                const double a = 0.3, b = -0.7;
                const double y = row.inverse(a, b, x);
                QVERIFY(row.accepts(x, y));
                QVERIFY2(std::fabs(row.toY(y) - (a + b * row.toX(x))) < 1e-14, row.name);
            }
        }
        QCOMPARE(names.size(), qsizetype(std::size(kFitModels)));
        QCOMPARE(ModelNamed(u"polynomial"), nullptr);
    }

    void grammar_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QChar>("sep");
        QTest::addColumn<QList<double>>("values"); // x, y (, u) of each reading in turn
        QTest::addColumn<QList<qint64>>("lines");
        QTest::addColumn<QString>("error");
        const QChar point('.'), comma(',');
        QTest::newRow("tab, spaces, semicolon, comma; blank lines skipped")
            << "1\t2\n\n 3   4 \n5;6\n7 ; 8\n9,10\n  \n1e3, -2.5E-1" << point
            << QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1000, -0.25}
            << QList<qint64>{1, 3, 4, 5, 6, 8} << QString();
        QTest::newRow("third column u(y)")
            << "1 2 0.1\n3;4;0.2" << point << QList<double>{1, 2, 0.1, 3, 4, 0.2}
            << QList<qint64>{1, 2} << QString();
        QTest::newRow("comma decimals, the comma then no separator")
            << "1,5\t2,25\n3,5;4\n,5 6" << comma << QList<double>{1.5, 2.25, 3.5, 4, 0.5, 6}
            << QList<qint64>{1, 2, 3} << QString();
        QTest::newRow("comma decimals: a comma between numbers is a bad line")
            << "1,5 2\n3,4" << comma << QList<double>{} << QList<qint64>{}
            << "第2行不是一对数值：'3,4' Line 2 is not a pair of numbers: '3,4'";
        QTest::newRow("a word, named with its line")
            << "1 2\n\n3 abc\n5 6" << point << QList<double>{} << QList<qint64>{}
            << "第3行不是一对数值：'3 abc' Line 3 is not a pair of numbers: '3 abc'";
        QTest::newRow("one number")
            << "1 2\n3" << point << QList<double>{} << QList<qint64>{}
            << "第2行不是一对数值：'3' Line 2 is not a pair of numbers: '3'";
        QTest::newRow("four numbers")
            << "1 2 3 4" << point << QList<double>{} << QList<qint64>{}
            << "第1行不是一对数值：'1 2 3 4' Line 1 is not a pair of numbers: '1 2 3 4'";
        QTest::newRow("two separators in a row")
            << "1;;2" << point << QList<double>{} << QList<qint64>{}
            << "第1行不是一对数值：'1;;2' Line 1 is not a pair of numbers: '1;;2'";
        QTest::newRow("a third column that stops")
            << "1 2 0.1\n3 4" << point << QList<double>{} << QList<qint64>{}
            << "第2行有2个数，前面的行有3个 Line 2 holds 2 numbers where the lines before it "
               "hold 3: '3 4'";
        QTest::newRow("beyond the double range")
            << "1 1e400" << point << QList<double>{} << QList<qint64>{}
            << "第1行的数值超出了双精度数的范围（约 1.8E308） Line 1: a number is beyond the range "
               "of the double numbers (about 1.8E308)";
        QTest::newRow("full-width characters")
            << "1　2" << point << QList<double>{} << QList<qint64>{}
            << "第1行不是一对数值：'1　2' Line 1 is not a pair of numbers: '1　2'";
        QTest::newRow("a control character is no blank")
            << "1 2\n3\x01 4" << point << QList<double>{} << QList<qint64>{}
            << "第2行不是一对数值：'3\x01 4' Line 2 is not a pair of numbers: '3\x01 4'";
    }
    void grammar() {
        QFETCH(QString, input);
        QFETCH(QChar, sep);
        QFETCH(QList<double>, values);
        QFETCH(QList<qint64>, lines);
        QFETCH(QString, error);
        FitData data;
        const QString got = ErrorOf([&] { data = Parse(input, sep); });
        QCOMPARE(got, error);
        if (!error.isEmpty())
            return;
        QList<double> seen;
        QList<qint64> seenLines;
        for (std::size_t i = 0; i < data.Size(); ++i) {
            seen << data.x[i] << data.y[i];
            if (data.HasU())
                seen << data.u[i];
            seenLines << data.line[i];
        }
        QCOMPARE(seen, values);
        QCOMPARE(seenLines, lines);
    }

    // A first line that is not numbers names the columns, as a spreadsheet's header does; the
    // line reader, the text's pieces and the file's bytes agree on each.
    void header_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QList<qint64>>("lines");
        QTest::addColumn<QString>("error");
        QTest::newRow("tabs, units in parentheses")
            << "t (s)\tx (m)\n1\t2\n3\t4" << QStringList{"t", "x"} << QStringList{"s", "m"}
            << QList<qint64>{2, 3} << QString();
        QTest::newRow("spaces, each unit kept to its name")
            << "t (s)  x(m)\n1 2" << QStringList{"t", "x"} << QStringList{"s", "m"}
            << QList<qint64>{2} << QString();
        QTest::newRow("three columns without units")
            << "x;y;u\n1;2;0.1" << QStringList{"x", "y", "u"} << QStringList{"", "", ""}
            << QList<qint64>{2} << QString();
        QTest::newRow("Chinese names, full-width parentheses, brackets")
            << "时间（s）,距离 [cm]\n1,2" << QStringList{"时间", "距离"} << QStringList{"s", "cm"}
            << QList<qint64>{2} << QString();
        QTest::newRow("blank lines before the header")
            << "\n  \nx y\n\n1 2" << QStringList{"x", "y"} << QStringList{"", ""}
            << QList<qint64>{5} << QString();
        QTest::newRow("names after the first line are a bad line")
            << "1 2\nx y" << QStringList{} << QStringList{} << QList<qint64>{}
            << "第2行不是一对数值：'x y' Line 2 is not a pair of numbers: 'x y'";
        QTest::newRow("a header with a number is a bad line")
            << "x 5\n1 2" << QStringList{} << QStringList{} << QList<qint64>{}
            << "第1行不是一对数值：'x 5' Line 1 is not a pair of numbers: 'x 5'";
        QTest::newRow("one name is a bad line")
            << "x\n1 2" << QStringList{} << QStringList{} << QList<qint64>{}
            << "第1行不是一对数值：'x' Line 1 is not a pair of numbers: 'x'";
        QTest::newRow("three names over pairs")
            << "x y u\n\n1 2" << QStringList{} << QStringList{} << QList<qint64>{}
            << "第3行有2个数，第1行的标题有3列 Line 3 holds 2 numbers where the header in line 1 "
               "names 3 columns: '1 2'";
    }
    void header() {
        QFETCH(QString, input);
        QFETCH(QStringList, names);
        QFETCH(QStringList, units);
        QFETCH(QList<qint64>, lines);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("header.csv"));
        WriteBytes(path, input.toUtf8());
        FitData byLine, byPieces, byFile;
        QCOMPARE(ErrorOf([&] { byLine = Parse(input); }), error);
        QCOMPARE(ErrorOf([&] { byPieces = ReadFitText(input, QLatin1Char('\n'), '.'); }), error);
        QCOMPARE(ErrorOf([&] { byFile = ReadFitFile(path, QLatin1Char('.')); }), error);
        for (const FitData* d : {&byLine, &byPieces, &byFile}) {
            QCOMPARE(d->names, names);
            QCOMPARE(d->units, units);
            QCOMPARE(QList<qint64>(d->line.begin(), d->line.end()), lines);
        }
    }

    // A large text is read in pieces on several threads: the same readings, and the error of the
    // first bad line in order, wherever the pieces are cut.
    void pieces_data() {
        QTest::addColumn<qint64>("badLine"); // 0: none
        QTest::addColumn<QString>("badText");
        QTest::addColumn<qint64>("threeFrom"); // lines from here on get a third column; 0: none
        QTest::addColumn<QString>("error");
        const qint64 n = 300000;
        QTest::newRow("all good") << qint64(0) << QString() << qint64(0) << QString();
        QTest::newRow("a bad line near the end")
            << n - 5 << "7 x" << qint64(0)
            << QStringLiteral("第%1行不是一对数值：'7 x' Line %1 is not a pair of numbers: '7 x'")
                   .arg(n - 5);
        QTest::newRow("a third column from the middle on")
            << qint64(0) << QString() << n / 2 + 1
            << QStringLiteral(
                   "第%1行有3个数，前面的行有2个 Line %1 holds 3 numbers where the lines "
                   "before it hold 2: '%2 %3 0.5'")
                   .arg(n / 2 + 1)
                   .arg(n / 2)
                   .arg(n);
        QTest::newRow("a bad line before a change of columns")
            << qint64(1000) << "1 2 3 4" << n - 10
            << QStringLiteral("第1000行不是一对数值：'1 2 3 4' Line 1000 is not a pair of numbers: "
                              "'1 2 3 4'");
    }
    void pieces() {
        QFETCH(qint64, badLine);
        QFETCH(QString, badText);
        QFETCH(qint64, threeFrom);
        QFETCH(QString, error);
        const qint64 n = 300000;
        QString text;
        for (qint64 line = 1; line <= n; ++line) {
            if (line == badLine)
                text += badText;
            else if (line % 1000 == 0)
                text += QString(); // blank lines count as lines
            else
                text +=
                    QString::number(line - 1) + QLatin1Char(' ') + QString::number(2 * (line - 1));
            if (threeFrom && line >= threeFrom && line != badLine && line % 1000 != 0)
                text += QStringLiteral(" 0.5");
            text += QLatin1Char('\n');
        }
        FitData pieces, oneByOne;
        QCOMPARE(ErrorOf([&] { pieces = ReadFitText(text, QLatin1Char('\n'), QLatin1Char('.')); }),
                 error);
        QCOMPARE(ErrorOf([&] { oneByOne = Parse(text); }), error);
        QCOMPARE(pieces.x, oneByOne.x);
        QCOMPARE(pieces.y, oneByOne.y);
        QCOMPARE(pieces.line, oneByOne.line);
        if (error.isEmpty())
            QCOMPARE(qint64(pieces.Size()), n - n / 1000);
    }

    void cleanup() {
        SetFitReadBytesForTesting(0);
        SetMemoCapacityForTesting(0);
    }

    // The readings held are bounded by the memory the program may use (here made small): a file
    // of more is refused, saying how many fit.
    void tooManyReadings() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pairs.txt"));
        WriteBytes(path, "1 2\n3 4\n5 6\n7 8\n9 10\n");
        SetMemoCapacityForTesting(64); // 128 bytes: four readings
        QCOMPARE(ErrorOf([&] { ReadFitFile(path, QLatin1Char('.')); }),
                 QStringLiteral("读数太多：内存最多容纳 4 对 Too many readings: the memory takes "
                                "at most 4 pairs"));
        SetMemoCapacityForTesting(80);
        QCOMPARE(ReadFitFile(path, QLatin1Char('.')).Size(), std::size_t(5));
    }

    // A file is read from its bytes in pieces: the same readings wherever a read ends, a CR LF
    // cut between two reads among them.
    void fileReads() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pairs.txt"));
        WriteBytes(path, "1 2\r\n\r\n3 4\r5 6\n\n7 -8\r\n9 10");
        // From the longest line's six bytes on: a read of six ends between a CR and its LF.
        for (qsizetype bytes = 6; bytes <= 17; ++bytes) {
            SetFitReadBytesForTesting(bytes == 17 ? 0 : bytes);
            const FitData data = ReadFitFile(path, QLatin1Char('.'));
            QCOMPARE(data.x, (std::vector<double>{1, 3, 5, 7, 9}));
            QCOMPARE(data.y, (std::vector<double>{2, 4, 6, -8, 10}));
            QCOMPARE(data.line, (std::vector<std::int64_t>{1, 3, 4, 6, 7}));
        }
    }

    // Encodings: a BOM names one; UTF-16 without one is refused, not read as numbers between
    // NULs; a header in GB18030 reads as such.
    void fileEncodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("error");
        auto utf16 = [](const QString& text) {
            return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        };
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBFx y\n1 2\n3 4") << QList<double>{1, 3}
            << QStringList{"x", "y"} << QString();
        QTest::newRow("UTF-16LE with BOM")
            << QByteArray("\xFF\xFE") + utf16(QStringLiteral("1 2\r\n3 4\r\n"))
            << QList<double>{1, 3} << QStringList{} << QString();
        QTest::newRow("UTF-16LE without BOM")
            << utf16(QStringLiteral("1\t2\r\n3\t4\r\n")) << QList<double>{} << QStringList{}
            << "第1行有NUL字符：文件可能是没有BOM的UTF-16，请另存为UTF-8 Line 1 holds a NUL "
               "character: the file may be UTF-16 without a byte-order mark; save it as UTF-8";
        QStringEncoder gb("GB18030");
        if (gb.isValid())
            QTest::newRow("GB18030 header")
                << QByteArray(gb.encode(QStringLiteral("时间(s) 距离(m)\r\n1 2\r\n")))
                << QList<double>{1} << QStringList{"时间", "距离"} << QString();
    }
    void fileEncodings() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<double>, x);
        QFETCH(QStringList, names);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pairs.txt"));
        WriteBytes(path, bytes);
        FitData data;
        QCOMPARE(ErrorOf([&] { data = ReadFitFile(path, QLatin1Char('.')); }), error);
        QCOMPARE(QList<double>(data.x.begin(), data.x.end()), x);
        QCOMPARE(data.names, names);
    }

    // A line of megabytes is named by its start, wherever it stands and whatever reads it.
    void hugeLineQuoted() {
        const QByteArray line = "1 " + QByteArray(3 * 1024 * 1024, 'x');
        const QString expected = QStringLiteral("第2行不是一对数值：'1 %1…' Line 2 is not a pair "
                                                "of numbers: '1 %1…'")
                                     .arg(QString(38, QLatin1Char('x')));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.txt"));
        WriteBytes(path, "1 2\n" + line + "\n3 4\n");
        QCOMPARE(ErrorOf([&] { ReadFitFile(path, QLatin1Char('.')); }), expected);
        // Longer than a read: the line is refused by its start.
        SetFitReadBytesForTesting(1024);
        QCOMPARE(ErrorOf([&] { ReadFitFile(path, QLatin1Char('.')); }), expected);
        const QString text = QString::fromLatin1("1 2\n" + line);
        QCOMPARE(ErrorOf([&] { ReadFitText(text, QLatin1Char('\n'), '.'); }), expected);
    }

    void missingFile() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("none.txt"));
        QCOMPARE(ErrorOf([&] { ReadFitFile(missing, QLatin1Char('.')); }),
                 QStringLiteral("无法打开文件 %1\nCannot open file %1").arg(missing));
        QCOMPARE(ErrorOf([&] { ReadFitFile(dir.path(), QLatin1Char('.')); }),
                 QStringLiteral("无法打开文件 %1\nCannot open file %1").arg(dir.path()));
    }
};

QTEST_GUILESS_MAIN(TstLabFit)
#include "tst_lab_fit.moc"
