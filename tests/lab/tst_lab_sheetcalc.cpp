// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

struct Run {
    int status;
    QByteArray out, err;
};

Run Calc(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUIRZA_CALC), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().replace("\r\n", "\n"),
            p.readAllStandardError().replace("\r\n", "\n")};
}

QByteArray J(const char* text) {
    return QByteArray(text).replace('\'', '"');
}

// Z = V/I and its resistive part from correlated V and I; a constant length with no u.
const char* const kSheet = "{'version': 2, 'quantities': ["
                           " {'name': 'V', 'unit': 'V', 'value': 5.0, 'u': 0.01},"
                           " {'name': 'I', 'unit': 'mA', 'value': 20.0, 'u': 0.05},"
                           " {'name': 'phi', 'unit': 'rad', 'value': 1.0, 'u': 0.001}],"
                           " 'results': [{'name': 'R', 'unit': 'ohm', 'formula': 'Z*cos(phi)'},"
                           "  {'name': 'Z', 'unit': 'ohm', 'formula': '1000*V/I'}],"
                           " 'correlations': [{'between': ['V', 'I'], 'r': 0.5}],"
                           " 'coverage': {'k': 2}, 'digits': 2}";

} // namespace

class TstLabSheetCalc : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void json() {
        const QString path = dir.filePath(QStringLiteral("z.qzlab"));
        WriteBytes(path, J(kSheet));
        const Run r = Calc({QStringLiteral("sheet"), path, QStringLiteral("--json")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.err.isEmpty());
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(r.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray results = o.value("results").toArray();
        QCOMPARE(results.size(), 2);
        const QJsonObject z = results[1].toObject();
        QCOMPARE(z.value("name").toString(), QStringLiteral("Z"));
        QCOMPARE(z.value("value").toDouble(), 250.0);
        // u(Z)/Z = √(0.002² + 0.0025² − 2·0.5·0.002·0.0025) = √5.25e-6
        QVERIFY(std::fabs(z.value("u").toDouble() - 250 * std::sqrt(5.25e-6)) < 1e-9);
        QVERIFY(z.value("dof_eff").isNull()); // Type B alone: infinite
        QCOMPARE(z.value("k").toDouble(), 2.0);
        QCOMPARE(z.value("result").toString(), QStringLiteral("Z = (250.0 ± 1.1) ohm, k = 2"));
        // The Monte Carlo check with its defaults, V and I drawn jointly: its keys and figures
        // near the propagation's (Z is close to linear over its u).
        const QJsonObject mc = z.value("mc").toObject();
        QCOMPARE(mc.keys(), (QStringList{"high", "low", "mean", "sd", "validated"}));
        QVERIFY(std::fabs(mc.value("mean").toDouble() - 250) < 0.01);
        QVERIFY(std::fabs(mc.value("sd").toDouble() / (250 * std::sqrt(5.25e-6)) - 1) < 0.01);
        QVERIFY(mc.value("low").toDouble() < 250 - 1.1 && mc.value("high").toDouble() > 250 + 1.1);
        QVERIFY(mc.value("validated").isBool());
        const QJsonArray budget = z.value("budget").toArray();
        QCOMPARE(budget.size(), 3);
        QCOMPARE(budget[0].toObject().value("name").toString(), QStringLiteral("V"));
        QCOMPARE(budget[0].toObject().value("value").toDouble(), 5.0);
        QVERIFY(budget[0].toObject().value("dof").isNull());
        QCOMPARE(budget[2].toObject().value("name").toString(), QStringLiteral("(correlation)"));
        QVERIFY(budget[2].toObject().value("c").isNull());
        double sum = 0;
        for (const QJsonValue& b : budget)
            sum += b.toObject().value("share").toDouble();
        QVERIFY(std::fabs(sum - 100) < 1e-9);
        const QJsonArray correlations = o.value("correlations").toArray();
        QCOMPARE(correlations.size(), 1);
        QCOMPARE(correlations[0].toObject().value("between").toArray(),
                 (QJsonArray{QStringLiteral("R"), QStringLiteral("Z")}));
        // R = Z cos φ: r(R, Z) = cos φ u(Z) / u(R), where φ adds Z sin φ u(φ) to R alone.
        const double uZ = 250 * std::sqrt(5.25e-6);
        const double uR = std::hypot(std::cos(1.0) * uZ, 250 * std::sin(1.0) * 0.001);
        QVERIFY(std::fabs(correlations[0].toObject().value("r").toDouble() -
                          std::cos(1.0) * uZ / uR) < 1e-9);
    }

    void text_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("en") << QStringLiteral("en")
                            << QStringList{QStringLiteral("Z = (250.0 ± 1.1) ohm, k = 2"),
                                           QStringLiteral("share %"),
                                           QStringLiteral("(correlation)"),
                                           QStringLiteral("r(R, Z) = "),
                                           QStringLiteral("Monte Carlo check (JCGM 101): M = "
                                                          "1000000 samples, seed 1"),
                                           QStringLiteral("  Monte Carlo: mean = ")};
        QTest::newRow("zh") << QStringLiteral("zh")
                            << QStringList{QStringLiteral("Z = (250.0 ± 1.1) ohm, k = 2"),
                                           QStringLiteral("份额 %"), QStringLiteral("（相关）"),
                                           QStringLiteral("蒙特卡洛法检验（JCGM 101）：M = "
                                                          "1000000 次抽样"),
                                           QStringLiteral("  蒙特卡洛法：平均值 = ")};
    }
    void text() {
        QFETCH(QString, lang);
        QFETCH(QStringList, lines);
        const QString path = dir.filePath(QStringLiteral("z.qzlab"));
        WriteBytes(path, J(kSheet));
        const Run r = Calc({QStringLiteral("sheet"), path, QStringLiteral("--lang"), lang});
        QCOMPARE(r.status, 0);
        const QString out = QString::fromUtf8(r.out);
        for (const QString& line : lines)
            QVERIFY2(out.contains(line), qPrintable(out));
    }

    void badInput_data() {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("message");
        QTest::newRow("cycle") << J("{'version': 2, 'quantities': [{'name': 'a', 'value': 1}],"
                                    " 'results': [{'name': 'p', 'formula': 'q'},"
                                    " {'name': 'q', 'formula': 'p'}]}")
                               << QStringLiteral("cycle: p → q → p");
        // The message names the cell; the other result is no reason to print half a sheet.
        QTest::newRow("bad cell")
            << J("{'version': 2, 'quantities': [{'name': 't', 'readings': ['1.0', '2,5', '3']},"
                 " {'name': 'a', 'value': 1}], 'results': [{'name': 'y', 'formula': 't^2'},"
                 " {'name': 'z', 'formula': 'a'}]}")
            << QStringLiteral("Result y: Column t, row 2: \"2,5\" is not a number");
        QTest::newRow("no result")
            << J("{'version': 2, 'quantities': [{'name': 'a', 'value': 1}], 'results': []}")
            << QStringLiteral("The sheet holds no result");
        QTest::newRow("results not a list")
            << J("{'version': 2, 'quantities': [{'name': 'a', 'value': 1}], 'results': 3}")
            << QStringLiteral("there is no results list");
    }
    void badInput() {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, message);
        const QString path = dir.filePath(QStringLiteral("bad.qzlab"));
        WriteBytes(path, sheet);
        const Run r = Calc({QStringLiteral("sheet"), path, QStringLiteral("--json")});
        QCOMPARE(r.status, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(TstLabSheetCalc)
#include "tst_lab_sheetcalc.moc"
