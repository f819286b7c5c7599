// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Derivation.h"
#include "lab/LabSheet.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// The pendulum of the manual, without the Monte Carlo check.
QByteArray Sheet(const QString& formula, const QString& digits) {
    return QStringLiteral(
               "{\"quantities\": [{\"name\": \"L\", \"unit\": \"m\", \"readings\": [0.9982, "
               "0.9985, 0.9980, 0.9984, 0.9983, 0.9986], \"delta\": 0.0005}, {\"name\": \"T\", "
               "\"unit\": \"s\", \"value\": 2.006, \"u\": 0.002}], \"formula\": \"%1\", "
               "\"name\": \"g\", \"unit\": \"m/s^2\", \"coverage\": {\"k\": 2}, \"digits\": 2, "
               "\"montecarlo\": null%2}")
        .arg(formula,
             digits.isEmpty() ? QString() : QStringLiteral(", \"intermediate_digits\": ") + digits)
        .toUtf8();
}

QStringList Lines(const QByteArray& json, lab::ReportLanguage language) {
    const lab::Evaluation e = *lab::Evaluate(lab::ParseSheet(json));
    return report::ToText(lab::DerivationDocument(e, language, QLatin1Char('.')))
        .split(QStringLiteral("\r\n"));
}

} // namespace

class TestDerivation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void intermediateDigits_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("line"); // a pattern
        // s = 0.000216024689946929, s/√6 = 8.81917103688197E-5 (exact fractions); the doubles
        // part from them in the last digits "full" shows.
        QTest::newRow("auto: two more than 9.794 shows")
            << ""
            << R"(Type A standard uncertainty u_A = s/√n = 0\.000216025/√6 = 8\.81917E-5 m)";
        QTest::newRow("three, as chosen")
            << "3"
            << R"(Type A standard uncertainty u_A = s/√n = 0\.000216/√6 = 8\.82E-5 m)";
        QTest::newRow("full, fifteen digits")
            << "\"full\""
            << R"(Type A standard uncertainty u_A = s/√n = 0\.0002160246899469\d\d/√6 = )"
               R"(8\.8191710368\d{4}E-5 m)";
    }
    void intermediateDigits() {
        QFETCH(QString, digits);
        QFETCH(QString, line);
        const QStringList lines =
            Lines(Sheet(QStringLiteral("4*_pi^2*L/T^2"), digits), lab::ReportLanguage::English);
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(line));
        QVERIFY2(!lines.filter(pattern).isEmpty(),
                 qPrintable(lines.filter(QStringLiteral("u_A")).join('\n')));
    }

    // What the rules cannot differentiate is said, and the sensitivity given as its figure.
    void beyondTheRules() {
        const QStringList lines = Lines(Sheet(QStringLiteral("max(4*_pi^2*L/T^2, 1)"), QString()),
                                        lab::ReportLanguage::English);
        QVERIFY(lines.contains(QStringLiteral(
            "(the function max has no derivative here: the partial derivatives are given as "
            "figures)")));
        QVERIFY(lines.contains(QStringLiteral("Sensitivity c_L = ∂g/∂L = 9.81065 (numerical)")));
        QVERIFY(lines.contains(QStringLiteral("Result g = (9.794 ± 0.040) m/s², k = 2")));
    }

    // Both languages: each line in Chinese, then the same line in English beneath it.
    void bothLanguages() {
        const QStringList lines =
            Lines(Sheet(QStringLiteral("4*_pi^2*L/T^2"), QString()), lab::ReportLanguage::Both);
        const qsizetype at =
            lines.indexOf(QStringLiteral("灵敏系数 c_T = ∂g/∂T = −8π²L/T³ = -9.76501"));
        QVERIFY(at >= 0);
        QCOMPARE(lines.value(at + 1),
                 QStringLiteral("Sensitivity c_T = ∂g/∂T = −8π²L/T³ = -9.76501"));
        QVERIFY(lines.contains(QStringLiteral("测量量 L (m) / Measured quantity L (m)")));
        const qsizetype result =
            lines.indexOf(QStringLiteral("测量结果 g = (9.794 ± 0.040) m/s², k = 2"));
        QVERIFY(result >= 0);
        QCOMPARE(lines.value(result + 1), QStringLiteral("Result g = (9.794 ± 0.040) m/s², k = 2"));
    }
};

QTEST_GUILESS_MAIN(TestDerivation)
#include "tst_lab_derivation.moc"
