// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Derivative.h"
#include "lab/Uncertainty.h"

#include <QTest>

#include <cmath>

using lab::SymbolicFormula;

namespace {

QHash<QString, double> Point(const QString& text) {
    QHash<QString, double> out;
    for (const QString& pair : text.split(QLatin1Char(','))) {
        const QStringList kv = pair.split(QLatin1Char('='));
        out.insert(kv.at(0), kv.at(1).toDouble());
    }
    return out;
}

QStringList Names(const QHash<QString, double>& point) {
    QStringList names = point.keys();
    names.sort();
    return names;
}

} // namespace

class TestDerivative : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void derivativeValues_data();
    void derivativeValues();
    void printedForms_data();
    void printedForms();
    void beyondTheRules_data();
    void beyondTheRules();
};

void TestDerivative::derivativeValues_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("point");
    QTest::addColumn<double>("expected");
    const auto Row = [](const char* f, const char* v, const char* p, double d) {
        QTest::addRow("d(%s)/d%s", f, v)
            << QString::fromUtf8(f) << QString::fromUtf8(v) << QString::fromUtf8(p) << d;
    };
    // From reference_derivative.py (mpmath's numerical derivative at 30 digits).
    Row("4*_pi^2*L/T^2", "L", "L=0.99833,T=2.006", 9.8106521920672267);
    Row("4*_pi^2*L/T^2", "T", "L=0.99833,T=2.006", -9.7649734824590971);
    Row("sqrt(x^2+y^2)", "x", "x=3,y=4", 0.6);
    Row("x*sin(y)/(1+x)", "y", "x=0.7,y=1.3", 0.11014657649247717);
    Row("exp(-x/tau)*cos(w*x)", "tau", "x=0.4,tau=1.7,w=3", 0.039638094738649945);
    Row("x^y", "y", "x=1.9,y=2.5", 3.1938916383975075);
    Row("x^y", "x", "x=1.9,y=2.5", 6.5474231572428553);
    Row("log10(a*b)-ln(b)+log2(a)", "a", "a=3.5,b=0.25", 0.53628272079777578);
    Row("atan(x/2)+asin(x/3)-acos(x/4)", "x", "x=0.9", 1.0218076976031146);
    Row("tanh(x)+sinh(x)*cosh(x)+tan(x)", "x", "x=0.6", 3.990276502439555);
    Row("asinh(x)+acosh(1+x)+atanh(x/2)", "x", "x=0.6", 2.2075842441885293);
    Row("abs(x-3)/x", "x", "x=1.2", -2.0833333333333333);
    Row("-x^-2*3", "x", "x=1.5", 1.7777777777777778);
    Row("1000*V/I*cos(phi)", "phi", "V=4.999,I=19.661,phi=1.04446", -219.84651191263843);
}

void TestDerivative::derivativeValues() {
    QFETCH(QString, formula);
    QFETCH(QString, variable);
    QFETCH(QString, point);
    QFETCH(double, expected);
    const QHash<QString, double> at = Point(point);
    const QStringList names = Names(at);
    const SymbolicFormula f(formula, names);
    QVERIFY2(f.Usable(), qPrintable(f.Why(false)));
    // The tree reads the formula as muparser does: the same value at the point.
    lab::Formula parsed(formula, names);
    std::vector<double> x;
    for (const QString& n : names)
        x.push_back(at.value(n));
    QCOMPARE(f.Eval(at), parsed.Eval(x));
    const SymbolicFormula d = f.Derivative(variable);
    const double got = d.Eval(at);
    QVERIFY2(std::fabs(got - expected) <= 1e-13 * std::max(1.0, std::fabs(expected)),
             qPrintable(QStringLiteral("%1 = %2, expected %3")
                            .arg(d.Text())
                            .arg(got, 0, 'g', 17)
                            .arg(expected, 0, 'g', 17)));
}

void TestDerivative::printedForms_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("superscripts"); // true superscript runs
    const QStringList lt{QStringLiteral("L"), QStringLiteral("T")};
    QTest::newRow("pendulum by L") << "4*_pi^2*L/T^2" << lt << "L"
                                   << "4π²/T²" << 0;
    QTest::newRow("pendulum by T") << "4*_pi^2*L/T^2" << lt << "T"
                                   << "−8π²L/T³" << 0;
    QTest::newRow("π typed, × and −") << "4×π^2×L/T^2 − L" << lt << "L"
                                      << "4π²/T² − 1" << 0;
    QTest::newRow("a constant factor drops") << "2*x + 3" << QStringList{"x"} << "x"
                                             << "2" << 0;
    QTest::newRow("x to the 1 is x") << "x^2/2" << QStringList{"x"} << "x"
                                     << "x" << 0;
    QTest::newRow("a root") << "sqrt(x^2+y^2)" << QStringList{"x", "y"} << "x"
                            << "x/√(x² + y²)" << 0;
    QTest::newRow("long names take a dot")
        << "1000*V/I*cos(phi)" << QStringList{"I", "V", "phi"} << "phi"
        << "−1000V·sin(phi)/I" << 0;
    QTest::newRow("a subscripted name") << "m_1*g*h" << QStringList{"m_1", "g", "h"} << "h"
                                        << "m_1·g" << 0;
    QTest::newRow("a power of a quantity") << "x^y" << QStringList{"x", "y"} << "y"
                                           << "x^y·ln(x)" << 1;
    QTest::newRow("log is the natural one") << "log(x)+log10(x)" << QStringList{"x"} << "x"
                                            << "1/x + 1/(x·ln(10))" << 0;
    QTest::newRow("independent of it") << "a*b" << QStringList{"a", "b", "c"} << "c"
                                       << "0" << 0;
}

void TestDerivative::printedForms() {
    QFETCH(QString, formula);
    QFETCH(QStringList, names);
    QFETCH(QString, variable);
    QFETCH(QString, text);
    QFETCH(int, superscripts);
    const SymbolicFormula d = SymbolicFormula(formula, names).Derivative(variable);
    QVERIFY(d.Usable());
    QCOMPARE(report::Shown(d.Runs()).remove(QLatin1Char('^')),
             QString(text).remove(QLatin1Char('^')).remove(QLatin1Char('_')));
    QCOMPARE(d.Text(), text);
    int raised = 0;
    for (const report::Run& r : d.Runs())
        raised += r.script == report::Script::Super;
    QCOMPARE(raised, superscripts);
}

void TestDerivative::beyondTheRules_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("why");
    QTest::newRow("min") << "min(x, 2)"
                         << "the function min has no derivative here";
    QTest::newRow("sum") << "sum(x, x, 1)"
                         << "the function sum has no derivative here";
    QTest::newRow("conditional") << "x > 1 ? x : 1"
                                 << "the formula holds a conditional or a comparison (>)";
}

void TestDerivative::beyondTheRules() {
    QFETCH(QString, formula);
    QFETCH(QString, why);
    const SymbolicFormula f(formula, {QStringLiteral("x")});
    QVERIFY(!f.Usable());
    QCOMPARE(f.Why(false), why);
    const SymbolicFormula d = f.Derivative(QStringLiteral("x"));
    QVERIFY(!d.Usable());
    QVERIFY(d.Runs().isEmpty());
    QVERIFY(std::isnan(d.Eval({{QStringLiteral("x"), 1.0}})));
}

QTEST_GUILESS_MAIN(TestDerivative)
#include "tst_lab_derivative.moc"
