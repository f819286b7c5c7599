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
#include <numbers>

namespace {

// Runs the calculator program as a separate process on lab sheets written to a temporary folder,
// and checks its exit code and both output streams. Each test writes its own sheet, passes its
// arguments to Calc and judges the Run that comes back, so no test depends on another having run.
// Good sheets must end with status 0; faulty sheets or arguments must end with status 2 and a
// message on standard error.
struct Run {
    // The program's exit code, or -1 after a crash, so a crash cannot pass for an error the
    // program reported.
    int status;
    QByteArray out, err;
};

// Blocks for up to 60 s. QProcess buffers both channels while it waits, so they can be read one
// after the other at the end.
Run Calc(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUIRZA_CALC), args);
    p.waitForFinished(60000);
    // A console program's text lines end in CR LF on Windows; the lines are what is compared.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().replace("\r\n", "\n"),
            p.readAllStandardError().replace("\r\n", "\n")};
}

// The pendulum of the manual: L from six readings and a ruler, T as one value with its u.
const QByteArray kSheet =
    "{\"quantities\": [{\"name\": \"L\", \"unit\": \"m\", \"readings\": [0.9982, 0.9985, 0.9980, "
    "0.9984, 0.9983, 0.9986], \"delta\": 0.0005, \"distribution\": \"uniform\"},"
    " {\"name\": \"T\", \"unit\": \"s\", \"value\": 2.006, \"u\": 0.002}],"
    " \"formula\": \"4*_pi^2*L/T^2\", \"name\": \"g\", \"unit\": \"m/s^2\","
    " \"coverage\": {\"k\": 2}, \"digits\": 2, \"round_up\": false,"
    " \"montecarlo\": {\"samples\": 100000, \"seed\": 1}}";

} // namespace

class TstLabUncertaintyCalc : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void json() {
        const QString path = dir.filePath(QStringLiteral("g.qzlab"));
        WriteBytes(path, kSheet);
        const Run r = Calc({QStringLiteral("uncertainty"), path, QStringLiteral("--json")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.err.isEmpty());
        QJsonParseError error;
        // A text that does not parse gives an empty object here; the error is checked next, before
        // any value is used.
        const QJsonObject o = QJsonDocument::fromJson(r.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray q = o.value("quantities").toArray();
        QCOMPARE(q.size(), 2);
        QCOMPARE(q[0].toObject().value("n").toInt(), 6);
        // The six readings add up to 5.99, and 5.99 / 6 = 0.99833…
        QCOMPARE(q[0].toObject().value("mean").toDouble(), 0.9983333333333333);
        // T is a single value, so there is no s. A missing key reads as undefined, for which
        // isNull() is false: the key has to be there with null.
        QVERIFY(q[1].toObject().value("s").isNull());
        QVERIFY(q[1].toObject().value("dof").isNull()); // infinite
        QCOMPARE(q[1].toObject().value("u").toDouble(), 0.002);
        const QJsonObject y = o.value("y").toObject();
        const double L = 0.9983333333333333, T = 2.006;
        // A relative error of a few units in the last place, tighter than QCOMPARE's 1e-12 for
        // doubles.
        QVERIFY(std::fabs(y.value("value").toDouble() /
                              (4 * std::numbers::pi * std::numbers::pi * L / (T * T)) -
                          1) < 1e-15);
        QCOMPARE(y.value("k").toDouble(), 2.0);
        QCOMPARE(y.value("sensitivities").toArray().size(), 2);
        QCOMPARE(y.value("sensitivities").toArray()[1].toObject().value("name").toString(),
                 QStringLiteral("T"));
        const QJsonObject mc = y.value("mc").toObject();
        QCOMPARE(mc.value("failed").toInt(), 0);
        QVERIFY(mc.value("validated").isBool());
        QVERIFY(mc.value("low").toDouble() < mc.value("high").toDouble());
        // u_c is about 0.01975, nearly all of it from T, so U = 2 · 0.01975 = 0.0395, which to two
        // digits is 0.040; the value is rounded to the same place.
        QCOMPARE(o.value("result").toString(), QStringLiteral("g = (9.794 ± 0.040) m/s², k = 2"));
        // Numbers at full precision: the shortest text that reads back to the same double.
        QVERIFY(r.out.contains("\"mean\": 0.9983333333333333"));
    }

    void report() {
        const QString path = dir.filePath(QStringLiteral("g.qzlab"));
        WriteBytes(path, kSheet);
        const Run r = Calc(
            {QStringLiteral("uncertainty"), path, QStringLiteral("--lang"), QStringLiteral("en")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.startsWith("Evaluation of measurement uncertainty\n"));
        QVERIFY(r.out.contains("Result g = (9.794 ± 0.040) m/s², k = 2\n"));
        const Run zh = Calc(
            {QStringLiteral("uncertainty"), path, QStringLiteral("--lang"), QStringLiteral("zh")});
        QVERIFY(zh.out.startsWith("测量不确定度评定\n"));
    }

    // The same report as the window's: readings as typed, k = 1 as a standard uncertainty, the
    // intermediates to the sheet's digits.
    void reportAsTyped() {
        const QString path = dir.filePath(QStringLiteral("typed.qzlab"));
        QByteArray sheet = kSheet;
        // As a JSON string the reading keeps its final zero, which a JSON number would lose.
        sheet.replace("0.9980", "\"0.9980\"")
            .replace("\"k\": 2}", "\"k\": 1}, \"intermediate_digits\": 3");
        WriteBytes(path, sheet);
        const Run r = Calc(
            {QStringLiteral("uncertainty"), path, QStringLiteral("--lang"), QStringLiteral("en")});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains("\n3\t0.9980\n"), r.out.constData());
        QVERIFY(r.out.contains("  Mean x̄ = Σx_i/n = 0.998\n"));
        QVERIFY(r.out.contains(", k = 1\nRelative standard uncertainty u_rel = "));
        const Run json = Calc({QStringLiteral("uncertainty"), path, QStringLiteral("--json")});
        // Rounding the intermediates is for the report; the JSON output keeps full precision.
        QVERIFY(json.out.contains("\"mean\": 0.9983333333333333"));
        QVERIFY(json.out.contains("\"U\": "));
    }

    void errors_data() {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("damaged sheet") << QByteArray("{\"quantities\": [") << QStringList()
                                       << QByteArray("quirza-calc: 不是可用的实验表：JSON 在第");
        // In 4*_pi^2*L/Q^2 the Q is the 11th character, counted from 1.
        QTest::newRow("unknown name")
            << QByteArray(kSheet).replace("L/T^2", "L/Q^2") << QStringList()
            << QByteArray("Unknown name \"Q\" in the formula (character 11)");
        // The limit 1.7e308 still fits a double, so the sheet is read; it is the expanded
        // uncertainty that goes past the range.
        QTest::newRow("U beyond the double range")
            << QByteArray(R"({"quantities": [{"name": "x", "value": 1, "delta": 1.7e308}]})")
            << QStringList() << QByteArray("The expanded uncertainty U = k·u_c is out of range");
        QTest::newRow("an assignment for a formula")
            << QByteArray(kSheet).replace("4*_pi^2*L/T^2", "L=5") << QStringList()
            << QByteArray("The \"=\" at character 2 of the formula assigns");
        QTest::newRow("unknown option") << kSheet << QStringList{QStringLiteral("--csv")}
                                        << QByteArray("quirza-calc: unexpected argument --csv");
    }
    // The err column is matched as a part of the message, so a row may give just its start.
    // Standard output must stay empty, so that a caller does not take a partial result for a whole
    // one.
    void errors() {
        QFETCH(QByteArray, sheet);
        QFETCH(QStringList, extra);
        QFETCH(QByteArray, err);
        const QString path = dir.filePath(QStringLiteral("bad.qzlab"));
        WriteBytes(path, sheet);
        const Run r = Calc(QStringList{QStringLiteral("uncertainty"), path} + extra);
        QCOMPARE(r.status, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(err), r.err.constData());
    }

    void missingFile() {
        const Run r = Calc({QStringLiteral("uncertainty"), QStringLiteral("/nonexistent.qzlab")});
        QCOMPARE(r.status, 2);
        // Compared whole, unlike in errors(): the Chinese line comes first, then the English one,
        // each naming the path.
        QCOMPARE(r.err, QStringLiteral("quirza-calc: 无法打开文件 /nonexistent.qzlab\nCannot open "
                                       "file /nonexistent.qzlab\n")
                            .toUtf8());
    }
};

// The calculator runs in its own process, so the test needs no display.
QTEST_GUILESS_MAIN(TstLabUncertaintyCalc)
#include "tst_lab_uncertaintycalc.moc"
