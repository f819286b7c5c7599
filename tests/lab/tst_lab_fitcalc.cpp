// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The fit's report and the command line that prints it: quirza-calc fit.
#include "lab/LineFit.h"
#include "lab/LineFitReport.h"
#include "tests/support/TestFiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace lab;

namespace {

// Eight readings, x from 0.5 to 4.0. The same bytes feed the file the program reads and the
// in-process fit in Spring(), so both sides of a comparison start from one source. Changing a
// digit changes the expected figures below: Σx = 18, Σx² = 51, Σy = 36.14 and Σxy = 102.29 give b
// = (8·102.29 − 18·36.14) / (8·51 − 18²) = 167.8 / 84 = 1.99762.
const QByteArray kSpring =
    "0.5 1.02\n1.0 2.04\n1.5 2.98\n2.0 4.05\n2.5 5.01\n3.0 6.03\n3.5 6.97\n4.0 8.04\n";

// status is the exit code, or -1 when the program crashed, did not start or ran out of time, so a
// check for 0 or 2 fails in those cases too.
struct Run {
    int status;
    QByteArray out;
    QByteArray err;
};

// Runs the program to its end and blocks the test meanwhile, for at most 60 s. "fit" goes in front
// of args, so callers pass just the file and the options.
Run Calc(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUIRZA_CALC), QStringList{QStringLiteral("fit")} + args);
    if (!p.waitForFinished(60000))
        return {-1, {}, "did not finish"};
    // A console program's text lines end in CR LF on Windows; the lines are what is compared.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().replace("\r\n", "\n"),
            p.readAllStandardError().replace("\r\n", "\n")};
}

// The text ends in a newline, so split() yields a ninth, empty piece; the reader takes it without
// counting a reading. The point is passed as the decimal separator to keep the parse independent
// of the machine's locale.
FitData Spring() {
    FitInputReader reader(QLatin1Char('.'));
    for (const QByteArray& line : kSpring.split('\n'))
        reader.Add(QString::fromLatin1(line));
    return reader.Take();
}

} // namespace

class TstLabFitCalc : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString spring_;

private Q_SLOTS:
    // A failed check here makes QtTest skip the test functions, which could not write their input
    // without the directory.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        spring_ = dir_.filePath(QStringLiteral("spring.txt"));
        WriteBytes(spring_, kSpring);
    }

    // The result line rounds the standard uncertainty to two significant digits and the value
    // to the same place; units follow the model. The figures agree with NumPy on the same data:
    // polyfit(x, y, 1, cov=True) b 1.99762 s_b 0.00967; through the origin Σxy/Σx² 2.00569,
    // s_b 0.00435; polyfit(1/x, y) b -3.4965 ± 0.9235, a 6.8933 ± 0.8071; polyfit(x, ln y)
    // B 0.54578 ± 0.06562, A = e^a 1.10981 ± 0.18388.
    void resultLines_data() {
        // The enums travel through the table as int and are cast back in resultLines().
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("method");
        QTest::addColumn<QStringList>("expected");
        // s_b = 0.00967 keeps two digits as 0.0097, so the last place is 1e-4 and 1.99762 becomes
        // 1.9976.
        QTest::newRow("line") << int(FitModel::Line) << int(FitMethod::LeastSquares)
                              << QStringList{"b = (1.9976 ± 0.0097) cm/N",
                                             "a = (0.023 ± 0.024) cm"};
        QTest::newRow("origin") << int(FitModel::Origin) << int(FitMethod::LeastSquares)
                                << QStringList{"b = (2.0057 ± 0.0043) cm/N"};
        // Readings half the set apart are paired: 5.01 − 1.02, 6.03 − 2.04, 6.97 − 2.98 and 8.04 −
        // 4.05 are each 3.99 over Δx = 2, so b = 1.995 with no scatter. Then a = 4.5175 − 1.995 ·
        // 2.25 = 0.02875, printed at full precision because no uncertainty sets a place to round
        // to.
        QTest::newRow("differences: a has no uncertainty")
            << int(FitModel::Line) << int(FitMethod::Differences)
            << QStringList{"b = (1.995 ± 0) cm/N", "a = 0.0287500000000001 cm"};
        QTest::newRow("exp: B per unit of x")
            << int(FitModel::Exp) << int(FitMethod::LeastSquares)
            << QStringList{"B = (0.546 ± 0.066) 1/N", "A = (1.11 ± 0.18) cm"};
        // The model is y = a + b/x, hence cm·N for b. The uncertainty 0.9235 becomes 0.92, and
        // -3.4965 rounds to -3.50 with its zero kept to show the place.
        QTest::newRow("inverse: b in units of y times x")
            << int(FitModel::Inverse) << int(FitMethod::LeastSquares)
            << QStringList{"b = (-3.50 ± 0.92) cm·N", "a = (6.89 ± 0.81) cm"};
    }
    void resultLines() {
        QFETCH(int, model);
        QFETCH(int, method);
        QFETCH(QStringList, expected);
        FitOptions options;
        options.model = FitModel(model);
        options.method = FitMethod(method);
        const FitResult fit = Fit(Spring(), options);
        // Comparing the whole list also catches an extra or missing line, such as an intercept for
        // the model through the origin.
        QCOMPARE(ResultLines(fit, {QStringLiteral("N"), QStringLiteral("cm")}, QLatin1Char('.')),
                 expected);
    }

    // Both languages carry the same figures in the same order; only the labels differ.
    void reportLanguages() {
        const FitResult fit = Fit(Spring(), {});
        const FitUnits units{QStringLiteral("N"), QStringLiteral("cm")};
        const QStringList zh =
            FitReport(fit, units, true, QLatin1Char('.')).split(QStringLiteral("\r\n"));
        const QStringList en =
            FitReport(fit, units, false, QLatin1Char('.')).split(QStringLiteral("\r\n"));
        QCOMPARE(zh.size(), en.size());
        // Two digits more than the result line's b = 1.9976.
        QVERIFY(zh.contains(QStringLiteral("斜率b=1.997619")));
        QVERIFY(en.contains(QStringLiteral("Slope b=1.997619")));
        QVERIFY(en.contains(QStringLiteral("Standard uncertainty of b s_b=0.00966952")));
        QVERIFY(en.contains(QStringLiteral("Σxy=102.29")));
        QCOMPARE(zh.last(), QString()); // every line ends in CR LF
        // After the title and the method's name, row by row the same figures.
        for (qsizetype i = 2; i + 1 < zh.size(); ++i)
            QCOMPARE(zh[i].section(QLatin1Char('='), -1), en[i].section(QLatin1Char('='), -1));
    }

    // The figures worked out to the digits chosen; a = 4/175 and b = 839/420 exactly (Python
    // fractions on the readings).
    void reportDigits_data() {
        QTest::addColumn<int>("digits");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("three") << 3 << QStringList{"Slope b=2", "Intercept a=0.0229", "Σxy=102"};
        QTest::newRow("full") << kFullPrecision
                              << QStringList{"Slope b=1.99761904761905", "Σxy=102.29"};
    }
    void reportDigits() {
        QFETCH(int, digits);
        QFETCH(QStringList, lines);
        const QStringList en = FitReport(Fit(Spring(), {}), {}, false, QLatin1Char('.'), digits)
                                   .split(QStringLiteral("\r\n"));
        for (const QString& line : lines)
            QVERIFY2(en.contains(line), qPrintable(line + QLatin1Char('\n') + en.join('\n')));
        // The result lines keep their own rounding.
        QVERIFY(en.contains(QStringLiteral("b = (1.9976 ± 0.0097)")));
    }

    // Full precision in JSON: every number reads back to the double the fit computed.
    void json_data() {
        // nulls names the keys that must be present with the value null: quantities the chosen
        // model or method does not yield.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("method");
        QTest::addColumn<QStringList>("nulls");
        QTest::newRow("line") << QStringList{} << int(FitModel::Line)
                              << int(FitMethod::LeastSquares)
                              << QStringList{"chi2_dof", "A", "B", "sA", "sB"};
        QTest::newRow("origin") << QStringList{"--model", "origin"} << int(FitModel::Origin)
                                << int(FitMethod::LeastSquares)
                                << QStringList{"a", "sa", "chi2_dof", "A", "B", "sA", "sB"};
        // Successive differences give b and its uncertainty but no residual statistics, so r, R2
        // and s_res are null along with sa.
        QTest::newRow("differences")
            << QStringList{"--method", "diff"} << int(FitModel::Line) << int(FitMethod::Differences)
            << QStringList{"sa", "r", "R2", "s_res", "chi2_dof", "A", "B", "sA", "sB"};
        QTest::newRow("power") << QStringList{"--model", "power"} << int(FitModel::Power)
                               << int(FitMethod::LeastSquares) << QStringList{"chi2_dof"};
    }
    // Fits the same readings in process and holds the program's JSON against that result, so the
    // table needs no figures of its own.
    void json() {
        QFETCH(QStringList, args);
        QFETCH(int, model);
        QFETCH(int, method);
        QFETCH(QStringList, nulls);
        const Run run = Calc(QStringList{spring_, QStringLiteral("--json")} + args);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(run.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        FitOptions options;
        options.model = FitModel(model);
        options.method = FitMethod(method);
        const FitResult fit = Fit(Spring(), options);
        // Equal counts together with the presence of each listed key prove that the object has
        // exactly these 15 keys. A new field in the output therefore needs an entry here.
        const QStringList keys{"n",     "dof",      "a",      "b", "sa", "sb", "r", "R2",
                               "s_res", "chi2_dof", "result", "A", "B",  "sA", "sB"};
        QCOMPARE(o.keys().size(), keys.size());
        for (const QString& key : keys)
            QVERIFY2(o.contains(key), qPrintable(key));
        for (const QString& key : nulls)
            QVERIFY2(o.value(key).isNull(), qPrintable(key));
        QCOMPARE(o.value("n").toInt(), 8);
        QCOMPARE(o.value("dof").toInt(), fit.dof);
        QCOMPARE(o.value("b").toDouble(), fit.b);
        // The optional results are compared only where this fit has them; nulls covers the ones
        // that must be absent.
        if (fit.sb)
            QCOMPARE(o.value("sb").toDouble(), *fit.sb);
        if (fit.r)
            QCOMPARE(o.value("r").toDouble(), *fit.r);
        if (fit.A)
            QCOMPARE(o.value("A").toDouble(), *fit.A);
        // No unit options were passed to the program, so the expected line is built with empty
        // units.
        QCOMPARE(o.value("result").toString(), ResultLines(fit, {}, QLatin1Char('.')).first());
    }

    void report() {
        const Run run = Calc({spring_, "--x-unit", "N", "--y-unit", "cm", "--lang", "en"});
        QCOMPARE(run.status, 0);
        const QString text = QString::fromUtf8(run.out);
        // The newlines on both sides make sure the result stands on a line of its own.
        QVERIFY(text.contains(QStringLiteral("\nb = (1.9976 ± 0.0097) cm/N\n")));
        // Calc() has already turned CR LF into LF. A CR left over would mean the program sent CR
        // LF through a text stream that added another CR, giving CR CR LF on Windows.
        QVERIFY(!text.contains(QLatin1Char('\r')));
    }

    // A spreadsheet's header row names the units where the command line gives none.
    void headerUnits() {
        const QString path = dir_.filePath(QStringLiteral("header.csv"));
        WriteBytes(path, "F (N)\tx (cm)\r\n" + kSpring);
        const Run run = Calc({path, "--lang", "en"});
        QCOMPARE(run.status, 0);
        QVERIFY2(
            QString::fromUtf8(run.out).contains(QStringLiteral("\nb = (1.9976 ± 0.0097) cm/N\n")),
            run.out.constData());
        const Run given = Calc({path, "--y-unit", "mm", "--lang", "en"});
        QVERIFY(QString::fromUtf8(given.out).contains(QStringLiteral(" mm/N\n")));
    }

    // Errors go to stderr with status 2 and nothing on stdout.
    void errors_data() {
        QTest::addColumn<QByteArray>("content"); // written to the file given, when not empty
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("a bad line") << QByteArray("1 2\n3 x\n") << QStringList{}
                                    << "Line 2 is not a pair of numbers: '3 x'";
        QTest::newRow("a missing file") << QByteArray() << QStringList{} << "Cannot open file";
        QTest::newRow("y <= 0 for exp")
            << QByteArray("1 2\n2 -3\n3 4\n") << QStringList{"--model", "exp"}
            << "Line 2: y ≤ 0 has no logarithm ln y.";
        QTest::newRow("weighted without u") << kSpring << QStringList{"--weighted"}
                                            << "The weighted fit needs u(y) in a third column.";
        QTest::newRow("UTF-16 without BOM")
            << QByteArray("1\0\t\0"
                          "2\0\n\0",
                          8)
            << QStringList{}
            << "Line 1 holds a NUL character: the file may be UTF-16 without a byte-order mark";
        QTest::newRow("a result beyond the double range")
            // A slope of 2e308 whatever the sums' precision.
            << QByteArray("0 -1e308\n1e-300 1e308\n2e-300 1e308\n") << QStringList{}
            << "The fit's result is out of range";
        QTest::newRow("an unknown model")
            << kSpring << QStringList{"--model", "cubic"} << "unknown model cubic";
    }
    void errors() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString path = dir_.filePath(QStringLiteral("input.txt"));
        QFile::remove(path);
        if (!content.isEmpty())
            WriteBytes(path, content);
        const Run run = Calc(QStringList{path} + args);
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    }
};

// No window is opened, so the test runs without a display.
QTEST_GUILESS_MAIN(TstLabFitCalc)
#include "tst_lab_fitcalc.moc"
