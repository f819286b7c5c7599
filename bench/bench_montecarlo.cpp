// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Monte Carlo check timed end to end, as the user waits for it: `quirza-calc uncertainty`
// on a lab sheet with a five-input formula (a fresh process each round, from its start to its
// exit), and the uncertainty window's Calculate until the window has painted its report and
// histogram; beside NumPy's vectorised Monte Carlo of the same model, also a fresh process from
// start to exit: the same draws, y, its mean and standard deviation, the interval's ranks by
// partition and the histogram. Rounds take each tool in turn, so a slow moment of a machine that
// others share spreads over all; every ratio is taken within a round.
#include "bench/BenchSupport.h"
#include "lab/UFrmUncertainty.h"
#include "platform/Application.h"
#include "platform/FileDialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLibraryInfo>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::CpuName;
using bench::Median;

// y = (a + b)·c/d² + sqrt(e): a and d from readings with a limit of error (t and uniform),
// b triangular, c normal, e a standard uncertainty given directly.
QByteArray Sheet(qint64 samples) {
    return QStringLiteral(
               "{\"quantities\": ["
               "{\"name\": \"a\", \"readings\": [10.1, 10.3, 9.9, 10.0, 10.2, 10.1], \"delta\": "
               "0.05},"
               "{\"name\": \"b\", \"value\": 2.0, \"delta\": 0.1, \"distribution\": "
               "\"triangular\"},"
               "{\"name\": \"c\", \"value\": 3.0, \"delta\": 0.06, \"distribution\": \"normal\"},"
               "{\"name\": \"d\", \"readings\": [1.51, 1.49, 1.50, 1.52], \"delta\": 0.01},"
               "{\"name\": \"e\", \"value\": 4.0, \"u\": 0.2}],"
               " \"formula\": \"(a + b)*c/d^2 + sqrt(e)\", \"coverage\": {\"level\": 0.95},"
               " \"montecarlo\": {\"samples\": %1, \"seed\": 1}}")
        .arg(samples)
        .toUtf8();
}

// The same model in NumPy; it prints the interval so the two can be held side by side.
const char* const kNumPy = R"(
import sys, numpy as np
M = int(sys.argv[1])
g = np.random.default_rng(1)
ra = np.array([10.1, 10.3, 9.9, 10.0, 10.2, 10.1]); rd = np.array([1.51, 1.49, 1.50, 1.52])
sa = ra.std(ddof=1) / np.sqrt(ra.size); sd = rd.std(ddof=1) / np.sqrt(rd.size)
a = ra.mean() + sa * g.standard_t(ra.size - 1, M) + g.uniform(-0.05, 0.05, M)
b = 2.0 + g.uniform(0, 0.1, M) - g.uniform(0, 0.1, M)
c = 3.0 + g.normal(0, 0.02, M)
d = rd.mean() + sd * g.standard_t(rd.size - 1, M) + g.uniform(-0.01, 0.01, M)
e = 4.0 + g.normal(0, 0.2, M)
y = (a + b) * c / d**2 + np.sqrt(e)
y = y[np.isfinite(y)]
m = y.size
mean = y.mean(); s = y.std(ddof=1)
q = int(np.floor(0.95 * m + 0.5)); r = (m - q + 1) // 2
ranks = [r - 1, r + q - 1, max(0, int(0.0005 * m) - 1), max(0, int(0.9995 * m) - 1)]
p = np.partition(y, ranks)
counts, _ = np.histogram(y, bins=60, range=(min(p[ranks[0]], p[ranks[2]]), max(p[ranks[1]], p[ranks[3]])))
print('[%.5f, %.5f]' % (p[ranks[0]], p[ranks[1]]))
)";

// A process from its start to its exit, in seconds; its standard output in 'out'.
double TimeProcess(const QString& program, const QStringList& args, QByteArray* out) {
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    p.waitForFinished(-1);
    const double s = double(clock.nsecsElapsed()) / 1e9;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        std::exit(1);
    }
    *out = p.readAllStandardOutput();
    return s;
}

QString Interval(const QByteArray& json) {
    const QJsonObject mc = QJsonDocument::fromJson(json)
                               .object()
                               .value(QStringLiteral("y"))
                               .toObject()
                               .value(QStringLiteral("mc"))
                               .toObject();
    return QStringLiteral("[%1, %2]")
        .arg(mc.value(QStringLiteral("low")).toDouble(), 0, 'f', 5)
        .arg(mc.value(QStringLiteral("high")).toDouble(), 0, 'f', 5);
}

// Calculate until the window has painted its report and histogram.
double TimeWindow(TFrmUncertainty& frm) {
    frm.LblResult->clear();
    frm.repaint();
    QElapsedTimer clock;
    clock.start();
    frm.BtnCalc->click();
    frm.repaint();
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("Quirza"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("The Monte Carlo check's whole wait."));
    cli.addHelpOption();
    const QCommandLineOption samplesOpt(QStringLiteral("samples"),
                                        QStringLiteral("Sample counts, comma-separated."),
                                        QStringLiteral("M"), QStringLiteral("1000000,10000000"));
    const QCommandLineOption roundsOpt(QStringLiteral("rounds"), QStringLiteral("Rounds."),
                                       QStringLiteral("n"), QStringLiteral("7"));
    const QCommandLineOption noWindowOpt(QStringLiteral("no-window"),
                                         QStringLiteral("Leave the window out."));
    cli.addOptions({samplesOpt, roundsOpt, noWindowOpt});
    cli.process(app);

    const QString calc =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quirza-calc"));
    const QString python = bench::FindNumPy();
    if (python.isEmpty()) {
        std::fprintf(stderr, "No python3 with NumPy (Debian's python3-numpy)\n");
        return 1;
    }
    const int rounds = std::max(1, cli.value(roundsOpt).toInt());
    std::printf("%s, %s, Qt %s, platform %s, %d cores available; medians of %d interleaved "
                "rounds, each a fresh process from start to exit\n",
                qPrintable(QSysInfo::prettyProductName()), qPrintable(CpuName()), qVersion(),
                qPrintable(QGuiApplication::platformName()), QThread::idealThreadCount(), rounds);
    std::printf("%-9s %11s %11s %11s  %-22s %-22s  %s\n", "samples", "calc s", "window s",
                "NumPy s", "calc / NumPy", "window / NumPy", "95 % interval: calc | NumPy");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.qzlab"));
    for (const QString& m : cli.value(samplesOpt).split(QLatin1Char(','))) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(Sheet(m.toLongLong())) < 0)
            return 1;
        f.close();
        std::unique_ptr<TFrmUncertainty> frm;
        if (!cli.isSet(noWindowOpt)) {
            frm = std::make_unique<TFrmUncertainty>(nullptr);
            FileDialog::SetResponderForTesting([&](const FileDialog&) { return path; });
            frm->show();
            frm->BtnOpen->click();
            FileDialog::SetResponderForTesting({});
            QCoreApplication::processEvents();
        }
        QByteArray calcOut, numpyOut;
        const bench::Rounds timed(
            rounds, {[&] {
                         return TimeProcess(
                             calc, {QStringLiteral("uncertainty"), path, QStringLiteral("--json")},
                             &calcOut);
                     },
                     [&] {
                         return TimeProcess(
                             python, {QStringLiteral("-c"), QLatin1String(kNumPy), m}, &numpyOut);
                     },
                     [&] { return frm ? TimeWindow(*frm) : -1.0; }});
        std::printf(
            "%-9s %11.3f %11s %11.3f  %-22s %-22s  %s | %s\n", qPrintable(m), timed.Median(0),
            frm ? qPrintable(QString::number(timed.Median(2), 'f', 3)) : "-", timed.Median(1),
            qPrintable(timed.Ratio(0, 1, 3)), frm ? qPrintable(timed.Ratio(2, 1, 3)) : "-",
            qPrintable(Interval(calcOut)), numpyOut.trimmed().constData());
    }
    return 0;
}
