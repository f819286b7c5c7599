// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The whole wait of the statistics window, as a user sees it: loading a file into the input list
// until the list is painted, the run, both together, and the memory each line costs, beside GNU
// datamash on the same file. Then the large-file view's Editable switch beside a bare editor filled
// the same way, File > Save of a large log against a synced copy of the same bytes, a file of one
// long line, and the data analysis window beside NumPy. Figures are medians of rounds that take
// every size and every tool in turn, so a slow moment of the machine spreads over all of them;
// ratios are taken in each round and shown as their median and range.
//
// Each part is one function called from main(); a new row or table is one more function.

#include "bench/BenchSupport.h"
#include "platform/Application.h"
#include "platform/Memo.h"
#include "stats/UFrmDataAnalysis.h"
#include "stats/UFrmDyamTotal.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>

#include <malloc.h> // glibc's malloc_trim and mallopt, where there is glibc
#include <optional>

namespace {

using bench::CpuName;
using bench::Median;
using bench::PeakBytes;
using bench::ResetPeak;
using bench::RssBytes;

struct Options {
    QList<qint64> sizes;
    QList<qint64> analysisSizes;
    int rounds = 5;
    QString dir;
    QString datamash; // empty: not timed
    QString python;   // a python3 with NumPy; empty: not timed
    qint64 saveLines = 1000000;
    qint64 editableLines = 1000000;
};

// Numbers of the kinds people paste: integers, decimals of a few places, some exponents.
QByteArray GenerateNumbers(qint64 n) {
    bench::XorShift next;
    QByteArray text;
    text.reserve(qsizetype(n) * 12);
    char buf[48];
    for (qint64 i = 0; i < n; ++i) {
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

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::vector<double> Divide(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (b[i] > 0)
            r.push_back(a[i] / b[i]);
    return r;
}

double Ms(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// A bare editor the size and font of the statistics list, with its always-on scroll bar, shown:
// the peer the list's load is measured against.
void ShowLike(QPlainTextEdit& editor, const QWidget& list) {
    editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor.setFont(list.font());
    editor.resize(list.size());
    editor.show();
}

// Notes whether a widget inside the list painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* list) : list_(list) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object->isWidgetType() &&
            (object == list_ || list_->isAncestorOf(static_cast<QWidget*>(object))))
            painted = true;
        return false;
    }

private:
    QWidget* list_;
};

// The list is usable once it has painted: the load returns, then the window handles what the load
// left pending as its event loop would, which paints the list (painted here if it did not).
double LoadUntilPainted(Memo* memo, const QString& path, QString* error) {
    QElapsedTimer clock;
    clock.start();
    const bool ok = RunGuarded([&] { memo->LoadFromFile(path); });
    {
        PaintWatch watch(memo);
        QCoreApplication::processEvents();
        if (!watch.painted)
            memo->repaint();
    }
    if (!ok && error)
        *error = QStringLiteral("refused");
    return Ms(clock);
}

// Presses Return in the real open dialog once it is up, with the file's name typed in it, and
// starts the clock then: the user's wait after choosing the file is the dialog going, the load and
// the list painted.
class DialogDriver : public QObject {
public:
    DialogDriver(QString path, QElapsedTimer* clock) : path_(std::move(path)), clock_(clock) {
        qApp->installEventFilter(this);
    }
    ~DialogDriver() override { qApp->removeEventFilter(this); }
    bool pressed = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* dialog = qobject_cast<QFileDialog*>(object);
        if (event->type() == QEvent::Show && dialog && !pressed) {
            pressed = true;
            // Once its own loop runs, as a key of the user's would come.
            QTimer::singleShot(0, dialog, [this, dialog] {
                // Typed into its name box, as the user does (the outside benchmark too).
                QWidget* target = dialog;
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                    name->setFocus();
                    name->setText(path_);
                    target = name;
                } else {
                    dialog->selectFile(path_);
                }
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
                clock_->start();
                QCoreApplication::sendEvent(target, &press);
                QCoreApplication::sendEvent(target, &release);
            });
        }
        return false;
    }

private:
    QString path_;
    QElapsedTimer* clock_;
};

// The Load button, the name typed into the real open dialog, from Return until the list has
// painted.
double LoadThroughDialog(TFrmDyamTotal& form, const QString& path, QString* error) {
    QElapsedTimer clock;
    bool ok = false;
    {
        DialogDriver driver(path, &clock);
        ok = RunGuarded([&] { form.BtnLoadInput->click(); }) && driver.pressed;
    }
    {
        PaintWatch watch(form.MemoInput);
        QCoreApplication::processEvents();
        if (!watch.painted)
            form.MemoInput->repaint();
    }
    if (!ok && error)
        *error = QStringLiteral("the open dialog did not load it");
    return clock.isValid() ? Ms(clock) : 0;
}

// A click on Statistics until the results list has painted.
double RunUntilPainted(TFrmDyamTotal& form) {
    QElapsedTimer clock;
    clock.start();
    form.BtnCalc->click();
    PaintWatch watch(form.MemoOutput);
    QCoreApplication::processEvents();
    if (!watch.painted)
        form.MemoOutput->repaint();
    return Ms(clock);
}

// GNU datamash over the file with the given operations, each on column 1.
double TimeDatamash(const QString& datamash, const QString& path, const QStringList& operations,
                    QByteArray* out) {
    QStringList args;
    for (const QString& op : operations)
        args << op << QStringLiteral("1");
    QProcess p;
    p.setStandardInputFile(path);
    QElapsedTimer clock;
    clock.start();
    p.start(datamash, args);
    p.waitForFinished(-1);
    const double ms = Ms(clock);
    if (out)
        *out = p.readAllStandardOutput().trimmed();
    return ms;
}

const QStringList kFiveNumbers = {QStringLiteral("count"), QStringLiteral("max"),
                                  QStringLiteral("min"), QStringLiteral("sum"),
                                  QStringLiteral("mean")};

// Load, run, load + run, peak memory a line and datamash for each size.
void StatsTable(const Options& o) {
    if (o.sizes.isEmpty())
        return;
    TFrmDyamTotal form;
    form.show();
    QCoreApplication::processEvents();

    struct Figures {
        std::vector<double> load, run, total, datamash, peak;
        QString error;
        QStringList result;
        QByteArray datamashOut;
    };
    std::map<qint64, Figures> figures;
    std::map<qint64, QString> paths;
    for (qint64 n : o.sizes) {
        paths[n] = QDir(o.dir).filePath(QStringLiteral("stats-%1.txt").arg(n));
        if (!WriteFile(paths[n], GenerateNumbers(n)))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(paths[n]));
    }
    for (int round = 0; round < o.rounds; ++round) {
        for (qint64 n : o.sizes) {
            Figures& f = figures[n];
            form.BtnClear->click();
            form.MemoOutput->Clear();
            QCoreApplication::processEvents();
            ResetPeak();
            const qint64 base = RssBytes();
            QString error;
            const double load = LoadThroughDialog(form, paths[n], &error);
            if (!error.isEmpty() || form.MemoInput->LineCount() != n) {
                f.error = error.isEmpty()
                              ? QStringLiteral("%1 lines loaded").arg(form.MemoInput->LineCount())
                              : error;
                continue;
            }
            const double run = RunUntilPainted(form);
            f.load.push_back(load);
            f.run.push_back(run);
            f.total.push_back(load + run);
            f.peak.push_back(n ? double(PeakBytes() - base) / double(n) : 0);
            f.result = form.MemoOutput->Lines();
            if (!o.datamash.isEmpty())
                f.datamash.push_back(
                    TimeDatamash(o.datamash, paths[n], kFiveNumbers, &f.datamashOut));
        }
    }
    form.BtnClear->click();

    std::printf("\n| N lines | load | run | load + run | peak memory / line | datamash | "
                "(load + run) / datamash | run / datamash |\n|---|---|---|---|---|---|---|---|\n");
    for (qint64 n : o.sizes) {
        const Figures& f = figures[n];
        if (f.load.empty()) {
            std::printf("| %lld | %s | | | | | | |\n", static_cast<long long>(n),
                        qPrintable(f.error));
            continue;
        }
        std::printf("| %lld | %.1f ms | %.1f ms | %.1f ms | %.0f B | ", static_cast<long long>(n),
                    Median(f.load), Median(f.run), Median(f.total), Median(f.peak));
        if (!f.datamash.empty())
            std::printf("%.1f ms | %s | %s |\n", Median(f.datamash),
                        qPrintable(bench::RatioText(Divide(f.total, f.datamash))),
                        qPrintable(bench::RatioText(Divide(f.run, f.datamash))));
        else
            std::printf("— | — | — |\n");
    }
    std::printf("\nResults at the largest size:\n");
    const Figures& last = figures[o.sizes.back()];
    for (const QString& line : last.result)
        std::printf("  %s\n", qPrintable(line));
    if (!last.datamashOut.isEmpty())
        std::printf("  datamash: %s\n", last.datamashOut.constData());
}

// The input list's load beside a bare QPlainTextEdit of the same size and font, each until painted,
// for the sizes that go into the editor: the bare editor reads the file in one piece and takes it
// through setPlainText, the least a list of lines built on the editor can do.
void BareEditorTable(const Options& o) {
    QList<qint64> sizes;
    for (qint64 n : o.sizes)
        if (n > 0 && n <= Memo::kViewLines)
            sizes << n;
    if (sizes.isEmpty())
        return;
    TFrmDyamTotal form;
    form.show();
    QPlainTextEdit bare;
    ShowLike(bare, *form.MemoInput);
    QCoreApplication::processEvents();
    std::map<qint64, QString> paths;
    for (qint64 n : sizes) {
        paths[n] = QDir(o.dir).filePath(QStringLiteral("bare-%1.txt").arg(n));
        WriteFile(paths[n], GenerateNumbers(n));
    }
    std::map<qint64, std::vector<double>> memo, plain;
    for (int round = 0; round < o.rounds; ++round) {
        for (qint64 n : sizes) {
            form.BtnClear->click();
            QCoreApplication::processEvents();
            memo[n].push_back(LoadUntilPainted(form.MemoInput, paths[n], nullptr));
            bare.clear();
            QCoreApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            QFile file(paths[n]);
            if (file.open(QIODevice::ReadOnly))
                bare.setPlainText(QString::fromUtf8(file.readAll()));
            {
                PaintWatch watch(&bare);
                QCoreApplication::processEvents();
                if (!watch.painted)
                    bare.repaint();
            }
            plain[n].push_back(Ms(clock));
        }
    }
    std::printf(
        "\n| N lines | list load | bare QPlainTextEdit load | list / bare |\n|---|---|---|---|\n");
    for (qint64 n : sizes)
        std::printf("| %lld | %.1f ms | %.1f ms | %s |\n", static_cast<long long>(n),
                    Median(memo[n]), Median(plain[n]),
                    qPrintable(bench::RatioText(Divide(memo[n], plain[n]))));
}

// File > Save of a large log (the log is a memo like the lists) against dd writing the same
// bytes and syncing them, as the save's commit does.
void SaveTable(const Options& o) {
    if (o.saveLines <= 0)
        return;
    const QString in = QDir(o.dir).filePath(QStringLiteral("log-in.txt"));
    const QString out = QDir(o.dir).filePath(QStringLiteral("log-saved.txt"));
    const QString copy = QDir(o.dir).filePath(QStringLiteral("log-dd.txt"));
    WriteFile(in, GenerateNumbers(o.saveLines));
    Memo log(QStringLiteral("Memo"), nullptr);
    log.resize(600, 400);
    log.show();
    log.LoadFromFile(in);
    const QString dd = QStandardPaths::findExecutable(QStringLiteral("dd"));
    std::vector<double> save, synced;
    for (int round = 0; round < o.rounds; ++round) {
        QFile::remove(out);
        QElapsedTimer clock;
        clock.start();
        log.SaveToFile(out);
        save.push_back(Ms(clock));
        if (!dd.isEmpty()) {
            QFile::remove(copy);
            QProcess p;
            clock.start();
            p.start(dd, {QStringLiteral("if=") + out, QStringLiteral("of=") + copy,
                         QStringLiteral("bs=4M"), QStringLiteral("conv=fdatasync"),
                         QStringLiteral("status=none")});
            p.waitForFinished(-1);
            synced.push_back(Ms(clock));
        }
    }
    std::printf("\n| Save of a %lld-line log (%lld bytes) | dd conv=fdatasync | ratio |\n"
                "|---|---|---|\n| %.1f ms | ",
                static_cast<long long>(o.saveLines), static_cast<long long>(QFileInfo(out).size()),
                Median(save));
    if (!synced.empty())
        std::printf("%.1f ms | %.2f |\n", Median(synced), Median(save) / Median(synced));
    else
        std::printf("— | — |\n");
}

// One line of a megabyte, numbers separated by commas: until the input list has painted it.
void LongLineTable(const Options& o) {
    QByteArray line;
    for (int i = 0; line.size() < 1000000; ++i)
        line += QByteArray::number(i % 1000) + ',';
    const QString path = QDir(o.dir).filePath(QStringLiteral("long-line.txt"));
    WriteFile(path, line);
    TFrmDyamTotal form;
    form.show();
    QCoreApplication::processEvents();
    std::vector<double> load;
    for (int round = 0; round < o.rounds; ++round) {
        form.BtnClear->click();
        QCoreApplication::processEvents();
        load.push_back(LoadUntilPainted(form.MemoInput, path, nullptr));
    }
    std::printf("\n| One line of %lld bytes | load until painted |\n|---|---|\n| | %.1f ms |\n",
                static_cast<long long>(line.size()), Median(load));
}

// The view's Editable switch on a large file until the editor has painted, and the memory it
// adds a line, beside a bare QPlainTextEdit of the same size filled the same way (a fresh document
// without undo, the same pieces of whole lines through one cursor).
void EditableTable(const Options& o) {
    const qint64 n = o.editableLines;
    if (n <= 0)
        return;
    const QString path = QDir(o.dir).filePath(QStringLiteral("editable-%1.txt").arg(n));
    const QByteArray bytes = GenerateNumbers(n);
    WriteFile(path, bytes);
    const QString text = QString::fromUtf8(bytes);
    TFrmDyamTotal form;
    form.show();
    QCoreApplication::processEvents();
    std::vector<double> editable, bare, editableBytes, bareBytes;
    QString error;
    for (int round = 0; round < o.rounds; ++round) {
        form.BtnClear->click();
        QCoreApplication::processEvents();
        LoadUntilPainted(form.MemoInput, path, nullptr);
        if (!form.MemoInput->IsLargeView()) {
            error = QStringLiteral("not in the view");
            break;
        }
        ResetPeak();
        qint64 base = RssBytes();
        QElapsedTimer clock;
        clock.start();
        const bool ok = RunGuarded([&] { form.MemoInput->MakeEditable(); });
        form.repaint();
        QCoreApplication::processEvents();
        editable.push_back(Ms(clock));
        editableBytes.push_back(double(PeakBytes() - base) / double(n));
        if (!ok || form.MemoInput->LineCount() != n) {
            error = QStringLiteral("switch failed");
            break;
        }
        form.BtnClear->click();
        QCoreApplication::processEvents();

        ResetPeak();
        base = RssBytes();
        {
            QPlainTextEdit edit;
            ShowLike(edit, *form.MemoInput);
            QCoreApplication::processEvents();
            clock.start();
            auto* doc = new QTextDocument(&edit);
            doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
            doc->setDefaultFont(edit.font());
            doc->setUndoRedoEnabled(false);
            edit.setDocument(doc);
            QTextCursor cursor(doc);
            const QStringView all(text);
            for (qsizetype pos = 0; pos < all.size();) {
                qsizetype end = std::min(pos + qsizetype(256) * 1024, all.size());
                if (end < all.size())
                    end = all.lastIndexOf(QLatin1Char('\n'), end - 1) + 1;
                cursor.insertText(all.sliced(pos, end - pos).toString());
                pos = end;
            }
            doc->setUndoRedoEnabled(true);
            edit.repaint();
            QCoreApplication::processEvents();
            bare.push_back(Ms(clock));
            bareBytes.push_back(double(PeakBytes() - base) / double(n));
        }
        QCoreApplication::processEvents();
    }
    std::printf(
        "\n| Editable on %lld lines | time | bytes a line | bare editor | bare bytes a line "
        "| time / bare | bytes / bare |\n|---|---|---|---|---|---|---|\n",
        static_cast<long long>(n));
    if (!error.isEmpty()) {
        std::printf("| %s | | | | | | |\n", qPrintable(error));
        return;
    }
    std::printf("| | %.1f ms | %.0f B | %.1f ms | %.0f B | %s | %s |\n", Median(editable),
                Median(editableBytes), Median(bare), Median(bareBytes),
                qPrintable(bench::RatioText(Divide(editable, bare))),
                qPrintable(bench::RatioText(Divide(editableBytes, bareBytes))));
}

// NumPy on the same file: loadtxt, the quartiles and the standard deviation, timed inside Python
// (the interpreter's start and the import are left out, as for a user who has both open).
double TimeNumPy(const QString& python, const QString& path) {
    static const QString script = QStringLiteral("import sys, time\n"
                                                 "import numpy as np\n"
                                                 "t = time.perf_counter()\n"
                                                 "a = np.loadtxt(sys.argv[1])\n"
                                                 "q = np.percentile(a, [0, 25, 50, 75, 100])\n"
                                                 "s = a.std(ddof=1)\n"
                                                 "m = a.mean()\n"
                                                 "print((time.perf_counter() - t) * 1000)\n");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, path});
    p.waitForFinished(-1);
    return p.readAllStandardOutput().trimmed().toDouble();
}

// From a click on Analysis>> until its window has painted the table and both charts; the window
// is closed from inside its modal loop once it has.
double TimeAnalysisClick(TFrmDyamTotal& form) {
    QElapsedTimer clock;
    double ms = 0;
    QTimer::singleShot(0, &form, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (auto* analysis = dynamic_cast<TFrmDataAnalysis*>(window)) {
            analysis->grab();
            ms = Ms(clock);
            analysis->close();
        }
    });
    clock.start();
    form.BtnAnalysis->click();
    return ms;
}

// The data analysis window end to end, straight after a load (the values read from the list) and
// after a Statistics run over the same list, beside NumPy on the same file.
void AnalysisTable(const Options& o) {
    if (o.analysisSizes.isEmpty())
        return;
    std::map<qint64, QString> paths;
    for (qint64 n : o.analysisSizes) {
        paths[n] = QDir(o.dir).filePath(QStringLiteral("analysis-%1.txt").arg(n));
        WriteFile(paths[n], GenerateNumbers(n));
    }
    TFrmDyamTotal form;
    form.show();
    QCoreApplication::processEvents();
    struct Figures {
        std::vector<double> afterLoad, afterRun, numpy;
    };
    std::map<qint64, Figures> figures;
    for (int round = 0; round < o.rounds; ++round) {
        for (qint64 n : o.analysisSizes) {
            Figures& f = figures[n];
            form.BtnClear->click();
            QCoreApplication::processEvents();
            LoadUntilPainted(form.MemoInput, paths[n], nullptr);
            f.afterLoad.push_back(TimeAnalysisClick(form));
            form.BtnCalc->click();
            f.afterRun.push_back(TimeAnalysisClick(form));
            if (!o.python.isEmpty())
                f.numpy.push_back(TimeNumPy(o.python, paths[n]));
        }
    }
    form.BtnClear->click();
    std::printf("\n| Data analysis, N values | after a load | after Statistics | NumPy loadtxt + "
                "percentile + std | after a load / NumPy | after Statistics / NumPy |\n"
                "|---|---|---|---|---|---|\n");
    for (qint64 n : o.analysisSizes) {
        const Figures& f = figures[n];
        std::printf("| %lld | %.1f ms | %.1f ms | ", static_cast<long long>(n), Median(f.afterLoad),
                    Median(f.afterRun));
        if (!f.numpy.empty())
            std::printf("%.1f ms | %s | %s |\n", Median(f.numpy),
                        qPrintable(bench::RatioText(Divide(f.afterLoad, f.numpy))),
                        qPrintable(bench::RatioText(Divide(f.afterRun, f.numpy))));
        else
            std::printf("— | — | — |\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    // The real platform when there is a display, else offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Large blocks straight from the system and back to it when freed, so that resident memory
        // follows what the program holds.
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    // The offscreen platform warns at every window that it cannot pass size hints on.
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (!text.contains(QLatin1String("propagateSizeHints")))
                qt_message_output(type, context, text);
        });
    QApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("Quirza材料学软件"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("The statistics window's whole wait."));
    cli.addHelpOption();
    cli.addOption({QStringLiteral("sizes"), QStringLiteral("Line counts, comma-separated."),
                   QStringLiteral("list"),
                   QStringLiteral("1000,10000,30000,100000,300000,1000000,10000000")});
    cli.addOption({QStringLiteral("analysis-sizes"),
                   QStringLiteral("Value counts for the data analysis window (empty: none)."),
                   QStringLiteral("list"), QStringLiteral("100000,1000000,10000000")});
    cli.addOption({QStringLiteral("editable-lines"),
                   QStringLiteral("Lines made editable from the view (0: no such figures)."),
                   QStringLiteral("n"), QStringLiteral("1000000")});
    cli.addOption({QStringLiteral("rounds"),
                   QStringLiteral("Rounds over all sizes; figures are their medians."),
                   QStringLiteral("n"), QStringLiteral("5")});
    cli.addOption({QStringLiteral("save-lines"),
                   QStringLiteral("Lines of the log saved (0: no save figures)."),
                   QStringLiteral("n"), QStringLiteral("1000000")});
    cli.addOption({QStringLiteral("keep-dir"),
                   QStringLiteral("Write the generated files into this folder and keep them."),
                   QStringLiteral("dir")});
    cli.addOption({QStringLiteral("no-datamash"), QStringLiteral("Do not time GNU datamash.")});
    cli.addOption({QStringLiteral("no-numpy"), QStringLiteral("Do not time NumPy.")});
    cli.process(app);

    Options o;
    auto sizes = [&cli](const QString& option, QList<qint64>& out) {
        for (const QString& s : cli.value(option).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 n = s.trimmed().toLongLong(&ok);
            if (!ok || n < 0) {
                std::fprintf(stderr, "bad size '%s'\n", qPrintable(s));
                return false;
            }
            out << n;
        }
        return true;
    };
    if (!sizes(QStringLiteral("sizes"), o.sizes) ||
        !sizes(QStringLiteral("analysis-sizes"), o.analysisSizes))
        return 2;
    o.editableLines = cli.value(QStringLiteral("editable-lines")).toLongLong();
    o.rounds = std::max(1, cli.value(QStringLiteral("rounds")).toInt());
    o.saveLines = cli.value(QStringLiteral("save-lines")).toLongLong();
    QTemporaryDir tempDir;
    o.dir = cli.isSet(QStringLiteral("keep-dir")) ? cli.value(QStringLiteral("keep-dir"))
                                                  : tempDir.path();
    QDir().mkpath(o.dir);
    if (!cli.isSet(QStringLiteral("no-datamash")))
        o.datamash = QStandardPaths::findExecutable(QStringLiteral("datamash"));
    if (!cli.isSet(QStringLiteral("no-numpy")) && !o.analysisSizes.isEmpty())
        o.python = bench::FindNumPy();

    // Errors go to the console instead of a box nobody can close.
    SetMessageSinkForTesting(
        [](const ShownMessage& m) { std::fprintf(stderr, "error box: %s\n", qPrintable(m.text)); });

    std::printf("platform %s, Qt %s, %s, %d cores; medians of %d interleaved rounds, ratios as "
                "median [min–max] of the rounds' ratios%s%s\n",
                qPrintable(QGuiApplication::platformName()), qVersion(), qPrintable(CpuName()),
                QThread::idealThreadCount(), o.rounds,
                o.datamash.isEmpty() ? ", datamash not found" : "",
                o.python.isEmpty() && !o.analysisSizes.isEmpty() ? ", NumPy not found" : "");
    std::fflush(stdout);
    StatsTable(o);
    std::fflush(stdout);
    BareEditorTable(o);
    std::fflush(stdout);
    SaveTable(o);
    std::fflush(stdout);
    EditableTable(o);
    std::fflush(stdout);
    LongLineTable(o);
    std::fflush(stdout);
    AnalysisTable(o);
    SetMessageSinkForTesting({});
    return 0;
}
