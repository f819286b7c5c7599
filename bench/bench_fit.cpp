// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The line fit window's whole wait over a large file, as a user sees it: the file loaded into the
// input list, the Fit click, and the window painted with its report, plot and residuals; beside
// NumPy's loadtxt and polyfit(x, y, 1, cov=True) on the same file. Figures are medians of rounds
// that take each tool in turn, so a slow moment of the machine spreads over both.

#include "bench/BenchSupport.h"
#include "lab/FitInput.h"
#include "lab/UFrmLineFit.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Memo.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using bench::CpuName;
using bench::Median;

// Readings as a lab file holds them: x in steps of 0.01 from 1000, y on a line with noise, three
// decimals, tab-separated.
QByteArray GeneratePairs(qint64 n) {
    bench::XorShift next;
    QByteArray text;
    text.reserve(qsizetype(n) * 22);
    char buf[64];
    for (qint64 i = 0; i < n; ++i) {
        const double x = 1000 + double(i) / 100;
        const double noise = double(std::int64_t(next() % 2001) - 1000) / 1000;
        const int len = std::snprintf(buf, sizeof buf, "%.2f\t%.3f\n", x, 0.731 + 2.5 * x + noise);
        text.append(buf, len);
    }
    return text;
}

double Ms(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// Load, Fit, and the window painted: what the user waits for from Load to the drawn plot.
double TimeQuirza(TFrmLineFit& form, const QString& path, QString* error) {
    form.MemoInput->Clear();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    const bool ok = RunGuarded([&] {
        form.MemoInput->LoadFromFile(path);
        form.BtnFitClick();
    });
    form.repaint();
    QCoreApplication::processEvents();
    form.Plot->grab();
    const double ms = Ms(clock);
    if (!ok || !form.Shown())
        *error = QStringLiteral("the fit failed");
    return ms;
}

// NumPy timed inside Python (the interpreter's start and the import left out, as for a user
// who has both open); prints the milliseconds, then b and a.
struct NumPyRun {
    double ms = 0;
    QByteArray figures;
};
NumPyRun TimeNumPy(const QString& python, const QString& path) {
    static const QString script = QStringLiteral(
        "import sys, time\n"
        "import numpy as np\n"
        "t = time.perf_counter()\n"
        "d = np.loadtxt(sys.argv[1])\n"
        "p, c = np.polyfit(d[:, 0], d[:, 1], 1, cov=True)\n"
        "ms = (time.perf_counter() - t) * 1000\n"
        "print(ms)\n"
        "print(repr(p[0]), repr(p[1]), repr(c[0, 0] ** 0.5), repr(c[1, 1] ** 0.5))\n");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, path});
    p.waitForFinished(-1);
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    NumPyRun run;
    run.ms = lines.value(0).toDouble();
    run.figures = lines.value(1);
    return run;
}

// The reading alone, from the file's bytes to the readings held: its time and the memory it
// takes at its peak, beside NumPy's loadtxt of the same file.
struct ReadRun {
    double ms = 0;
    double bytesPerPair = 0;
};
ReadRun TimeRead(const QString& path, qint64 pairs, QString* error) {
    bench::ResetPeak();
    const qint64 before = bench::RssBytes();
    QElapsedTimer clock;
    clock.start();
    ReadRun run;
    try {
        const lab::FitData data = lab::ReadFitFile(path, QLatin1Char('.'));
        run.ms = Ms(clock);
        run.bytesPerPair = double(bench::PeakBytes() - before) / double(std::max<qint64>(1, pairs));
        if (qint64(data.Size()) != pairs)
            *error = QStringLiteral("read %1 pairs").arg(data.Size());
    } catch (const Exception& e) {
        *error = e.Message();
    }
    return run;
}

double TimeNumPyRead(const QString& python, const QString& path) {
    static const QString script = QStringLiteral("import sys, time\n"
                                                 "import numpy as np\n"
                                                 "t = time.perf_counter()\n"
                                                 "d = np.loadtxt(sys.argv[1])\n"
                                                 "print((time.perf_counter() - t) * 1000)\n");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, path});
    p.waitForFinished(-1);
    return p.readAllStandardOutput().trimmed().toDouble();
}

int ReadMode(const QString& path, qint64 n, int rounds, const QString& python) {
    std::vector<double> perPair;
    QString error;
    const bench::Rounds timed(
        rounds, {[&] {
                     if (!error.isEmpty())
                         return -1.0;
                     const ReadRun run = TimeRead(path, n, &error);
                     perPair.push_back(run.bytesPerPair);
                     return run.ms;
                 },
                 [&] { return python.isEmpty() ? -1.0 : TimeNumPyRead(python, path); }});
    std::printf("Platform: %s, %s, %u threads\n", qPrintable(QSysInfo::prettyProductName()),
                qPrintable(CpuName()), std::thread::hardware_concurrency());
    std::printf("\n| %lld pairs | Quirza: file read | peak memory a pair | NumPy loadtxt | "
                "ratio |\n|---|---|---|---|---|\n",
                static_cast<long long>(n));
    if (!error.isEmpty()) {
        std::printf("| | %s | | | |\n", qPrintable(error));
        return 1;
    }
    const std::vector<double> quirza = timed.Times(0);
    const auto [lo, hi] = std::minmax_element(quirza.begin(), quirza.end());
    std::printf("| medians of %d rounds | %.1f ms (%.1f–%.1f) | %.1f B | ", rounds, timed.Median(0),
                *lo, *hi, Median(perPair));
    if (timed.Ran(1))
        std::printf("%.1f ms | %s |\n", timed.Median(1), qPrintable(timed.Ratio(0, 1)));
    else
        std::printf("— (no python3 with NumPy) | — |\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bench::ChooseWindowPlatform();
    QApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("Quirza材料学软件"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("The line fit window's whole wait."));
    cli.addHelpOption();
    cli.addOption({QStringLiteral("pairs"), QStringLiteral("Pairs in the file."),
                   QStringLiteral("n"), QStringLiteral("1000000")});
    cli.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds; figures are their medians."),
                   QStringLiteral("n"), QStringLiteral("7")});
    cli.addOption({QStringLiteral("python"), QStringLiteral("A python3 with NumPy."),
                   QStringLiteral("path")});
    cli.addOption({QStringLiteral("read"),
                   QStringLiteral("Time the file's reading alone and the memory it takes.")});
    cli.process(app);
    const qint64 n = cli.value(QStringLiteral("pairs")).toLongLong();
    const int rounds = std::max(1, cli.value(QStringLiteral("rounds")).toInt());
    const QString python = cli.isSet(QStringLiteral("python")) ? cli.value(QStringLiteral("python"))
                                                               : bench::FindNumPy();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pairs.txt"));
    {
        QFile file(path);
        const QByteArray bytes = GeneratePairs(n);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    if (cli.isSet(QStringLiteral("read")))
        return ReadMode(path, n, rounds, python);

    TFrmLineFit form;
    form.show();
    QCoreApplication::processEvents();
    QString error;
    QByteArray numpyFigures;
    const bench::Rounds timed(rounds, {[&] { return TimeQuirza(form, path, &error); },
                                       [&] {
                                           if (python.isEmpty())
                                               return -1.0;
                                           const NumPyRun run = TimeNumPy(python, path);
                                           numpyFigures = run.figures;
                                           return run.ms;
                                       }});

    std::printf("Platform: %s, %s, Qt %s, %s, %u threads\n",
                qPrintable(QSysInfo::prettyProductName()),
                qPrintable(QGuiApplication::platformName()), qVersion(), qPrintable(CpuName()),
                std::thread::hardware_concurrency());
    std::printf("\n| %lld pairs | Quirza: load + fit + plot shown | NumPy loadtxt + polyfit(cov) | "
                "ratio |\n|---|---|---|---|\n",
                static_cast<long long>(n));
    if (!error.isEmpty()) {
        std::printf("| | %s | | |\n", qPrintable(error));
        return 1;
    }
    std::printf("| medians of %d rounds | %.1f ms | ", rounds, timed.Median(0));
    if (timed.Ran(1))
        std::printf("%.1f ms | %s |\n", timed.Median(1), qPrintable(timed.Ratio(0, 1)));
    else
        std::printf("— (no python3 with NumPy) | — |\n");
    if (const auto& fit = form.Shown())
        std::printf("\nQuirza: b %.17g a %.17g s_b %.17g s_a %.17g\n", fit->b, fit->a,
                    fit->sb.value_or(0), fit->sa.value_or(0));
    if (!numpyFigures.isEmpty())
        std::printf("NumPy:  b a s_b s_a %s\n", numpyFigures.constData());
    return 0;
}
