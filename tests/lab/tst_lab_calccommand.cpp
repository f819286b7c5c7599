// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// quirza-calc's command line as a whole: help and version, the usage, standard input as "-", and
// output that cannot be written.
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The outcome of one process. A status of −1 stands for a process that did not start, did not
// finish in time or crashed, so it can match none of the exit codes 0, 1 and 2 that the tests
// expect.
struct Run {
    int status;
    QByteArray out, err;
};

// Runs the program once and waits for it, up to a minute for the start and another for the end.
// With outputFile given, stdout goes to that file and Run::out stays empty; stderr is still
// captured.
Run Calc(const QStringList& args, const QByteArray& input = {},
         const QString& outputFile = QString()) {
    QProcess p;
    // The redirection has to be set before start(), which is where QProcess applies it.
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile);
    p.start(QStringLiteral(QUIRZA_CALC), args);
    if (!p.waitForStarted(60000))
        return {-1, {}, "did not start"};
    p.write(input);
    // Closing the channel gives the child its end of input once the pending bytes are written.
    // Without it, a command that reads "-" would wait for more until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return {-1, {}, "did not finish"};
    // A console program's text lines end in CR LF on Windows; the lines are what is compared.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().replace("\r\n", "\n"),
            p.readAllStandardError().replace("\r\n", "\n")};
}

// Eight "x y" pairs near y = 2x: enough readings for a fit without a warning about its input, and
// plain ASCII so that the other encodings can be made from it.
const QByteArray kSpring =
    "0.5 1.02\n1.0 2.04\n1.5 2.98\n2.0 4.05\n2.5 5.01\n3.0 6.03\n3.5 6.97\n4.0 8.04\n";

// One quantity comes from six readings and one from a value with its u, so both ways of giving a
// quantity are read. The seed is fixed because standardInput compares the output of two runs byte
// for byte.
const QByteArray kSheet =
    "{\"quantities\": [{\"name\": \"L\", \"unit\": \"m\", \"readings\": [0.9982, 0.9985, 0.9980, "
    "0.9984, 0.9983, 0.9986], \"delta\": 0.0005, \"distribution\": \"uniform\"},"
    " {\"name\": \"T\", \"unit\": \"s\", \"value\": 2.006, \"u\": 0.002}],"
    " \"formula\": \"4*_pi^2*L/T^2\", \"name\": \"g\", \"unit\": \"m/s^2\","
    " \"coverage\": {\"k\": 2}, \"digits\": 2, \"round_up\": false,"
    " \"montecarlo\": {\"samples\": 20000, \"seed\": 1}}";

// What the help and usage texts are searched for. An option added to the command is not covered
// until it is added here too.
const QStringList kFitOptions{"--model",  "--method", "--weighted", "--x-unit",
                              "--y-unit", "--json",   "--lang",     "--help"};
const QStringList kUncertaintyOptions{"--json", "--lang", "--help"};

// The length is given to append() in bytes, two per UTF-16 unit, because every ASCII character has
// a zero byte: "0" becomes 30 00. The units are copied in the host's byte order, which agrees with
// the mark FF FE on a little-endian machine.
QByteArray Utf16LeWithBom(const QByteArray& utf8) {
    const QString text = QString::fromUtf8(utf8);
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

} // namespace

// Each test starts the real program with its arguments and looks at exit status, stdout and
// stderr. The tests share the two input files that initTestCase writes to dir_, which is removed
// with the object.
class TstLabCalcCommand : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private Q_SLOTS:
    // Qt Test calls this before the data functions and tests, and runs none of them if it fails;
    // they build paths to these files without looking whether they exist.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        WriteBytes(dir_.filePath(QStringLiteral("spring.txt")), kSpring);
        WriteBytes(dir_.filePath(QStringLiteral("g.qzlab")), kSheet);
    }

    // Help and version are answers, not errors: on stdout, status 0. Each help names every
    // option of its command; the usage without a command names every option of both.
    void helpAndVersion_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("named");
        // The text stops after the year's dot, so the rest of the version may change without
        // touching the rows.
        QTest::newRow("--version") << QStringList{"--version"} << QStringList{"quirza-calc 2022."};
        QTest::newRow("-v") << QStringList{"-v"} << QStringList{"quirza-calc 2022."};
        // The options of uncertainty need no list of their own here: --json, --lang and --help are
        // all in kFitOptions.
        QTest::newRow("--help") << QStringList{"--help"}
                                << kFitOptions + QStringList{"--version", "uncertainty", "fit"};
        QTest::newRow("fit --help") << QStringList{"fit", "--help"} << kFitOptions;
        // No input file is given, so this also shows that asking for help comes before the
        // complaint about a missing one.
        QTest::newRow("fit -h, after other options")
            << QStringList{"fit", "--model", "exp", "-h"} << kFitOptions;
        QTest::newRow("uncertainty --help")
            << QStringList{"uncertainty", "--help"} << kUncertaintyOptions;
    }
    void helpAndVersion() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, named);
        const Run r = Calc(args);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        for (const QString& name : named)
            QVERIFY2(r.out.contains(name.toUtf8()),
                     qPrintable(name + QLatin1String(" in ") + r.out));
        // Rows of more than one argument begin with the command's name, which its own help must
        // repeat in the first line. Rows of one argument concern the program as a whole.
        if (args.size() > 1)
            QVERIFY(
                r.out.startsWith("Usage: quirza-calc " + args.first().toUtf8() + " [options] "));
    }

    // Without a command, or with one it does not know, the usage goes to stderr with status 2;
    // it names every option of both commands.
    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("complaint");
        QTest::newRow("nothing") << QStringList{} << QByteArray();
        QTest::newRow("an unknown command")
            << QStringList{"plot", "x.txt"} << QByteArray("quirza-calc: unknown command plot\n");
        QTest::newRow("an unknown option before the command")
            << QStringList{"--quiet", "fit", "x.txt"}
            << QByteArray("quirza-calc: Unknown option 'quiet'.\n");
    }
    void usage() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, complaint);
        const Run r = Calc(args);
        QCOMPARE(r.status, 2);
        QVERIFY(r.out.isEmpty());
        // For the row without a complaint this demands that stderr begins with the usage itself.
        QVERIFY2(r.err.startsWith(complaint + "Usage: quirza-calc uncertainty "),
                 r.err.constData());
        for (const QString& name : kFitOptions + kUncertaintyOptions + QStringList{"--version"})
            QVERIFY2(r.err.contains(name.toUtf8()), qPrintable(name));
    }

    // "-" reads the input from standard input, decoded and split into lines as a file is: the
    // output is the file's, byte for byte.
    void standardInput_data() {
        // The input's path must be the second argument in each row, since standardInput replaces
        // the element at index 1 by "-".
        QTest::addColumn<QStringList>("fileArgs");
        QTest::addColumn<QByteArray>("input");
        const QString spring = dir_.filePath(QStringLiteral("spring.txt"));
        const QString sheet = dir_.filePath(QStringLiteral("g.qzlab"));
        QTest::newRow("fit, report") << QStringList{"fit", spring, "--lang", "en"} << kSpring;
        QTest::newRow("fit, JSON") << QStringList{"fit", spring, "--json"} << kSpring;
        // A copy, because replace() changes the array in place and kSpring is shared by the other
        // rows.
        QByteArray crlf = kSpring;
        QTest::newRow("fit, CR LF line ends")
            << QStringList{"fit", spring, "--lang", "zh"} << crlf.replace("\n", "\r\n");
        QTest::newRow("fit, UTF-16 with a BOM")
            << QStringList{"fit", spring, "--lang", "en"} << Utf16LeWithBom(kSpring);
        QTest::newRow("uncertainty, report")
            << QStringList{"uncertainty", sheet, "--lang", "en"} << kSheet;
        QTest::newRow("uncertainty, JSON") << QStringList{"uncertainty", sheet, "--json"} << kSheet;
    }
    void standardInput() {
        QFETCH(QStringList, fileArgs);
        QFETCH(QByteArray, input);
        const Run fromFile = Calc(fileArgs);
        // The run from the file must succeed and print something first; otherwise two equal
        // failures would pass as equal output.
        QCOMPARE(fromFile.status, 0);
        QVERIFY(!fromFile.out.isEmpty());
        QStringList stdinArgs = fileArgs;
        stdinArgs[1] = QStringLiteral("-");
        const Run fromStdin = Calc(stdinArgs, input);
        QVERIFY2(fromStdin.err.isEmpty(), fromStdin.err.constData());
        QCOMPARE(fromStdin.status, 0);
        QCOMPARE(fromStdin.out, fromFile.out);
    }

    void standardInputErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("fit, a bad line")
            << QStringList{"fit", "-"} << QByteArray("1 2\n3 x\n")
            << QByteArray("quirza-calc fit: 第2行不是一对数值：'3 x' Line 2 is not a pair of numbers");
        QTest::newRow("uncertainty, a damaged sheet")
            << QStringList{"uncertainty", "-"} << QByteArray("{\"quantities\": [")
            << QByteArray("quirza-calc: 不是可用的实验表");
        // The readings on standard input are good, so the extra argument is the one reason to
        // fail.
        QTest::newRow("a second input")
            << QStringList{"fit", "-", "more.txt"} << kSpring
            << QByteArray("quirza-calc fit: unexpected argument more.txt\n");
    }
    void standardInputErrors() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, err);
        const Run r = Calc(args, input);
        QCOMPARE(r.status, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith(err), r.err.constData());
    }

    // Output that cannot be written (a full disk) fails the command, with a message; before, the
    // results were lost with status 0.
    void fullDisk_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("fit") << QStringList{"fit", dir_.filePath(QStringLiteral("spring.txt"))};
        QTest::newRow("fit --json")
            << QStringList{"fit", dir_.filePath(QStringLiteral("spring.txt")), "--json"};
        QTest::newRow("uncertainty")
            << QStringList{"uncertainty", dir_.filePath(QStringLiteral("g.qzlab"))};
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("--version") << QStringList{"--version"};
    }
    void fullDisk() {
#ifdef Q_OS_WIN
        QSKIP("no device that refuses every write");
#else
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        QFETCH(QStringList, args);
        // Writes to /dev/full fail with "no space left on device". The message can still be read
        // because stderr stays a pipe.
        const Run r = Calc(args, {}, QStringLiteral("/dev/full"));
        // Status 1 keeps a failed write apart from the 2 that wrong arguments and bad input give.
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.startsWith("quirza-calc: cannot write the output"), r.err.constData());
#endif
    }
};

QTEST_GUILESS_MAIN(TstLabCalcCommand)
#include "tst_lab_calccommand.moc"
