// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The experiment window's wait for a range pasted from a spreadsheet: from the clipboard's text
// to the table and every column's statistics shown, and a scroll to the last row painted, beside
// NumPy reading the same rows from a CSV file and computing each column's mean and standard
// deviation (bench_sheet_numpy.py), in interleaved rounds.
#include "bench/BenchSupport.h"
#include "lab/ExperimentTable.h"
#include "lab/UFrmExperiment.h"
#include "platform/Application.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using bench::CpuName;
using bench::Median;

double Ms(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// Three columns of readings as a lab's spreadsheet holds them, with their heading: a length in
// mm to two decimals, a time in s to three, a mass in g to one.
QString Generate(qint64 rows, QChar delimiter) {
    bench::XorShift next;
    QString text = QStringLiteral("L (mm)%1t (s)%1m (g)\n").arg(delimiter);
    text.reserve(qsizetype(rows) * 24);
    char buf[96];
    const char d = char(delimiter.unicode());
    for (qint64 i = 0; i < rows; ++i) {
        const double l = 500 + double(std::int64_t(next() % 2001) - 1000) / 100;
        const double t = 1.4 + double(std::int64_t(next() % 201) - 100) / 1000;
        const double m = 50 + double(std::int64_t(next() % 101) - 50) / 10;
        const int len = std::snprintf(buf, sizeof buf, "%.2f%c%.3f%c%.1f\n", l, d, t, d, m);
        text += QLatin1String(buf, len);
    }
    return text;
}

struct QuirzaRun {
    double pasteMs = 0;
    double scrollMs = 0;
    QString mean, s;
};

// Paste into an empty sheet until the window has painted the table and its statistics, then a
// jump to the last row until it has painted.
QuirzaRun TimeQuirza(TFrmExperiment& form, const QString& text, QString* error) {
    form.Model()->SetTable({}, {}, false);
    QGuiApplication::clipboard()->setText(text);
    QCoreApplication::processEvents();
    QuirzaRun run;
    QElapsedTimer clock;
    clock.start();
    const bool ok = RunGuarded([&] { form.MnuPaste->trigger(); });
    form.repaint();
    QCoreApplication::processEvents();
    form.grab();
    run.pasteMs = Ms(clock);
    if (!ok || form.GridStats->rowCount() != 3 || !form.GridStats->item(0, 2) ||
        form.GridStats->item(0, 2)->text().isEmpty()) {
        *error = QStringLiteral("the paste gave no statistics");
        return run;
    }
    run.mean = form.GridStats->item(0, 2)->text();
    run.s = form.GridStats->item(0, 3)->text();
    clock.restart();
    form.TableData->scrollToBottom();
    form.TableData->viewport()->repaint();
    QCoreApplication::processEvents();
    run.scrollMs = Ms(clock);
    return run;
}

struct NumPyRun {
    double ms = 0;
    QByteArray figures;
};
NumPyRun TimeNumPy(const QString& python, const QString& script, const QString& path) {
    QProcess p;
    p.start(python, {script, path});
    p.waitForFinished(-1);
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    return {lines.value(0).toDouble(), lines.value(1)};
}

} // namespace

int main(int argc, char** argv) {
    bench::ChooseWindowPlatform();
    QApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("Quirza材料学软件"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("The experiment window's paste and compute."));
    cli.addHelpOption();
    cli.addOption({QStringLiteral("rows"), QStringLiteral("Rows pasted."), QStringLiteral("n"),
                   QStringLiteral("100000")});
    cli.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds; figures are their medians."),
                   QStringLiteral("n"), QStringLiteral("7")});
    cli.addOption({QStringLiteral("python"), QStringLiteral("A python3 with NumPy."),
                   QStringLiteral("path")});
    cli.addOption({QStringLiteral("script"), QStringLiteral("The NumPy peer's script."),
                   QStringLiteral("path"), QStringLiteral(QUIRZA_BENCH_SHEET_NUMPY)});
    cli.process(app);
    const qint64 rows = cli.value(QStringLiteral("rows")).toLongLong();
    const int rounds = std::max(1, cli.value(QStringLiteral("rounds")).toInt());
    const QString python = cli.isSet(QStringLiteral("python")) ? cli.value(QStringLiteral("python"))
                                                               : bench::FindNumPy();
    const QString script = cli.value(QStringLiteral("script"));

    // The clipboard holds the range tab-separated, in the locale's numbers; the peer reads
    // the same rows from a CSV file.
    const QString tsv = Generate(rows, u'\t');
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("sheet.csv"));
    {
        QFile file(csvPath);
        const QByteArray bytes = Generate(rows, u',').toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(csvPath));
            return 1;
        }
    }

    TFrmExperiment form;
    form.show();
    QCoreApplication::processEvents();
    std::vector<double> paste, scroll, numpy, ratios;
    QString error;
    QuirzaRun last;
    QByteArray numpyFigures;
    for (int round = 0; round < rounds && error.isEmpty(); ++round) {
        last = TimeQuirza(form, tsv, &error);
        paste.push_back(last.pasteMs);
        scroll.push_back(last.scrollMs);
        if (!python.isEmpty()) {
            const NumPyRun run = TimeNumPy(python, script, csvPath);
            numpy.push_back(run.ms);
            numpyFigures = run.figures;
            if (run.ms > 0)
                ratios.push_back(last.pasteMs / run.ms);
        }
    }

    std::printf("Platform: %s, %s, Qt %s, %s\n", qPrintable(QSysInfo::prettyProductName()),
                qPrintable(QGuiApplication::platformName()), qVersion(), qPrintable(CpuName()));
    std::printf("\n| %lld rows × 3 | Quirza: paste → table and statistics shown | scroll to the "
                "end | NumPy loadtxt + mean/std | ratio |\n|---|---|---|---|---|\n",
                static_cast<long long>(rows));
    if (!error.isEmpty()) {
        std::printf("| | %s | | | |\n", qPrintable(error));
        return 1;
    }
    std::printf("| medians of %d rounds | %.1f ms | %.1f ms | ", rounds, Median(paste),
                Median(scroll));
    if (!ratios.empty()) {
        const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("%.1f ms | %.2f [%.2f–%.2f] |\n", Median(numpy), Median(ratios), *lo, *hi);
    } else {
        std::printf("— (no python3 with NumPy) | — |\n");
    }
    std::printf("\nFirst column: Quirza mean %s, s %s; NumPy mean, s: %s\n", qPrintable(last.mean),
                qPrintable(last.s), numpyFigures.constData());
    return 0;
}
