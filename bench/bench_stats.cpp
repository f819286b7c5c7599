// Times the statistics run and the loading of its input over large generated inputs, beside the
// toolkit's own floor for loading and, when it is installed, GNU datamash on the same file.

#include "bench/AnalysisBench.h"
#include "platform/Application.h"
#include "platform/Memo.h"
#include "platform/TextFile.h"
#include "stats/UFrmDyamTotal.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextDocumentLayout>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Numbers of the kinds people paste: integers, decimals of a few places, some exponents.
QByteArray GenerateNumbers(int n) {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    QByteArray text;
    text.reserve(qsizetype(n) * 12);
    char buf[48];
    for (int i = 0; i < n; ++i) {
        const std::uint64_t r = next();
        const double x = double(std::int64_t(r % 2000000001ull) - 1000000000) / 1000.0;
        int len = 0;
        switch (r >> 60) {
        case 0:
            len = std::snprintf(buf, sizeof buf, "%lld\n", static_cast<long long>(x));
            break;
        case 1:
            len = std::snprintf(buf, sizeof buf, "%.4e\n", x);
            break;
        default:
            len = std::snprintf(buf, sizeof buf, "%.3f\n", x);
            break;
        }
        text.append(buf, len);
    }
    return text;
}

double BestOf(int repeats, const std::function<void()>& prepare,
              const std::function<void()>& timed) {
    double best = std::numeric_limits<double>::infinity();
    for (int r = 0; r < repeats; ++r) {
        if (prepare)
            prepare();
        QElapsedTimer clock;
        clock.start();
        timed();
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("Quirza材料学软件"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Statistics run and input loading figures."));
    cli.addHelpOption();
    cli.addOption({QStringLiteral("sizes"), QStringLiteral("Line counts, comma-separated."),
                   QStringLiteral("list"), QStringLiteral("10000,100000,1000000")});
    cli.addOption({QStringLiteral("repeat"), QStringLiteral("Runs per figure; the best is shown."),
                   QStringLiteral("n"), QStringLiteral("3")});
    cli.addOption({QStringLiteral("keep-dir"),
                   QStringLiteral("Write the generated files stats-N.txt into this folder and keep "
                                  "them (to compare with other tools)."),
                   QStringLiteral("dir")});
    cli.addOption({QStringLiteral("no-datamash"), QStringLiteral("Do not time GNU datamash.")});
    cli.process(app);

    QList<int> sizes;
    for (const QString& s : cli.value(QStringLiteral("sizes")).split(QLatin1Char(','))) {
        bool ok = false;
        const int n = s.trimmed().toInt(&ok);
        if (!ok || n < 0) {
            std::fprintf(stderr, "bad size '%s'\n", qPrintable(s));
            return 2;
        }
        sizes << n;
    }
    const int repeats = std::max(1, cli.value(QStringLiteral("repeat")).toInt());
    QTemporaryDir tempDir;
    const QString dir = cli.isSet(QStringLiteral("keep-dir"))
                            ? cli.value(QStringLiteral("keep-dir"))
                            : tempDir.path();
    QDir().mkpath(dir);
    const QString datamash = cli.isSet(QStringLiteral("no-datamash"))
                                 ? QString()
                                 : QStandardPaths::findExecutable(QStringLiteral("datamash"));

    // Errors go to the console instead of a box nobody can close.
    SetMessageSinkForTesting(
        [](const ShownMessage& m) { std::fprintf(stderr, "error box: %s\n", qPrintable(m.text)); });

    TFrmDyamTotal form;
    form.show();
    QCoreApplication::processEvents();
    int updates = 0;
    TFrmDyamTotal::SetProgressProbeForTesting([&updates](int) { ++updates; });

    std::printf("platform %s, best of %d\n", qPrintable(QGuiApplication::platformName()), repeats);
    for (int n : sizes) {
        const QString path = QDir(dir).filePath(QStringLiteral("stats-%1.txt").arg(n));
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(GenerateNumbers(n)) < 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        std::printf("\n%d lines (%s)\n", n, qPrintable(path));

        // Loading: the input list from the file, beside the toolkit's own floor for the same text.
        const double load = BestOf(
            repeats, [&] { form.MemoInput->Clear(); }, [&] { form.MemoInput->LoadFromFile(path); });
        QString text;
        {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return 1;
            text = DecodeText(file.readAll());
        }
        std::unique_ptr<QTextDocument> doc;
        const double floor = BestOf(
            repeats, [&] { doc = std::make_unique<QTextDocument>(); },
            [&] { doc->setPlainText(text); });
        const double floorPlain = BestOf(
            repeats,
            [&] {
                doc = std::make_unique<QTextDocument>();
                doc->setDocumentLayout(new QPlainTextDocumentLayout(doc.get()));
            },
            [&] { doc->setPlainText(text); });
        doc.reset();
        std::printf("  load into MemoInput        %9.1f ms\n", load);
        std::printf("  QTextDocument::setPlainText %8.1f ms   ratio %.2f\n", floor, load / floor);
        std::printf("    same, plain-text layout  %9.1f ms   ratio %.2f\n", floorPlain,
                    load / floorPlain);

        // The run, as a click on Statistics (auto-clear on).
        if (form.MemoInput->LineCount() != n) {
            std::fprintf(stderr, "loaded %d lines, expected %d\n", form.MemoInput->LineCount(), n);
            return 1;
        }
        int runUpdates = 0;
        const double run = BestOf(
            repeats, [&] { updates = 0; },
            [&] {
                form.BtnCalc->click();
                runUpdates = updates;
            });
        const QStringList result = form.MemoOutput->Lines();
        std::printf("  statistics run             %9.1f ms   %.1f ns/line   %d progress updates\n",
                    run, n ? run * 1e6 / n : 0.0, runUpdates);
        for (const QString& line : result)
            std::printf("    %s\n", qPrintable(line));

        if (!datamash.isEmpty()) {
            QByteArray out;
            const double dm = BestOf(repeats, {}, [&] {
                QProcess p;
                p.setStandardInputFile(path);
                p.start(datamash,
                        {QStringLiteral("count"), QStringLiteral("1"), QStringLiteral("max"),
                         QStringLiteral("1"), QStringLiteral("min"), QStringLiteral("1"),
                         QStringLiteral("sum"), QStringLiteral("1"), QStringLiteral("mean"),
                         QStringLiteral("1")});
                p.waitForFinished(-1);
                out = p.readAllStandardOutput().trimmed();
            });
            std::printf("  datamash                   %9.1f ms   run/datamash %.2f\n", dm,
                        run / dm);
            std::printf("    %s\n", out.constData());
        }
        std::fflush(stdout);
    }
    TFrmDyamTotal::SetProgressProbeForTesting({});
    PrintAnalysisBench();
    SetMessageSinkForTesting({});
    return 0;
}
