// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The formula fit beside SciPy's curve_fit: y = A·exp(−x/tau) + C on 10^4 and 10^6 readings, the
// same data and starting values, the fit alone timed on both sides (SciPy's interpreter start,
// import and reading of the data left out). Rounds interleave the two; figures are medians, the
// ratio the median of each round's ratio.
#include "BenchSupport.h"
#include "lab/CurveFit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

lab::FitData Generate(std::size_t n) {
    lab::FitData d;
    bench::XorShift random;
    d.x.resize(n);
    d.y.resize(n);
    d.line.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 10.0 * double(i) / double(n - 1);
        // Noise uniform in ±0.02: the sum of two uniforms, about 0.008 standard deviation.
        const double u1 = double(random() >> 11) * 0x1p-53, u2 = double(random() >> 11) * 0x1p-53;
        d.x[i] = x;
        d.y[i] = 5 * std::exp(-x / 2) + 1 + 0.01 * (u1 + u2 - 1);
        d.line[i] = std::int64_t(i) + 1;
    }
    return d;
}

bool WriteBinary(const QString& path, const lab::FitData& d) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const qint64 bytes = qint64(d.x.size() * sizeof(double));
    return f.write(reinterpret_cast<const char*>(d.x.data()), bytes) == bytes &&
           f.write(reinterpret_cast<const char*>(d.y.data()), bytes) == bytes;
}

struct PeerRun {
    double ms = -1;
    QByteArray figures;
};

PeerRun TimeSciPy(const QString& python, const QString& path, std::size_t n) {
    static const QString script = QStringLiteral(
        "import sys, time\n"
        "import numpy as np\n"
        "from scipy.optimize import curve_fit\n"
        "n = int(sys.argv[2])\n"
        "d = np.fromfile(sys.argv[1], dtype=np.float64)\n"
        "x, y = d[:n], d[n:]\n"
        "f = lambda x, A, tau, C: A * np.exp(-x / tau) + C\n"
        "t = time.perf_counter()\n"
        "p, c = curve_fit(f, x, y, p0=[1.0, 1.0, 0.0])\n"
        "print((time.perf_counter() - t) * 1000)\n"
        "print(' '.join(repr(v) for v in p), ' '.join(repr(v) for v in np.sqrt(np.diag(c))))\n");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, path, QString::number(n)});
    PeerRun run;
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return run;
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    run.ms = lines.value(0).toDouble();
    run.figures = lines.value(1);
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("The formula fit beside SciPy's curve_fit."));
    cli.addHelpOption();
    cli.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds; figures are their medians."),
                   QStringLiteral("n"), QStringLiteral("5")});
    cli.addOption({QStringLiteral("python"), QStringLiteral("A python3 with SciPy."),
                   QStringLiteral("path"), QStringLiteral("/usr/bin/python3")});
    cli.process(app);
    const int rounds = std::max(1, cli.value(QStringLiteral("rounds")).toInt());
    const QString python = cli.value(QStringLiteral("python"));

    std::printf("Platform: %s, Qt %s, %s, %d cores; medians of %d interleaved rounds\n",
                qPrintable(QSysInfo::prettyProductName()), qVersion(), qPrintable(bench::CpuName()),
                QThread::idealThreadCount(), rounds);
    std::printf("\n| readings | Quirza: FitCurve | SciPy curve_fit | ratio [min–max] |\n"
                "|---|---|---|---|\n");
    QTemporaryDir dir;
    lab::CurveOptions options;
    options.model = QStringLiteral("A*exp(-x/tau)+C");
    options.start = {
        {QStringLiteral("A"), 1}, {QStringLiteral("tau"), 1}, {QStringLiteral("C"), 0}};
    for (const std::size_t n : {std::size_t(10000), std::size_t(1000000)}) {
        const lab::FitData data = Generate(n);
        const QString path = dir.filePath(QStringLiteral("xy%1.bin").arg(n));
        if (!WriteBinary(path, data)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        lab::CurveFit last;
        QByteArray peerFigures;
        const bench::Rounds timed(rounds, {[&] {
                                               QElapsedTimer clock;
                                               clock.start();
                                               last = lab::FitCurve(data, options);
                                               return double(clock.nsecsElapsed()) / 1e6;
                                           },
                                           [&] {
                                               const PeerRun run = TimeSciPy(python, path, n);
                                               if (run.ms > 0)
                                                   peerFigures = run.figures;
                                               return run.ms;
                                           }});
        std::printf("| %zu | %.1f ms | ", n, timed.Median(0));
        if (!timed.Ran(1))
            std::printf("— (no python3 with SciPy) | — |\n");
        else
            std::printf("%.1f ms | %s |\n", timed.Median(1), qPrintable(timed.Ratio(0, 1)));
        std::printf("|  | %s A %.10g tau %.10g C %.10g, u %.3g %.3g %.3g, %d iterations | %s | |\n",
                    last.params.converged ? "converged" : "NOT converged", last.params.values[0],
                    last.params.values[1], last.params.values[2],
                    last.params.converged ? last.params.U(0) : 0.0,
                    last.params.converged ? last.params.U(1) : 0.0,
                    last.params.converged ? last.params.U(2) : 0.0, last.params.iterations,
                    peerFigures.constData());
    }
    return 0;
}
