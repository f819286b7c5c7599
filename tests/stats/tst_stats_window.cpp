// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialog.h"
#include "platform/Memo.h"
#include "stats/UFrmDyamTotal.h"
#include "tests/support/LocalNumbers.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <memory>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QStringList Repeat(const QString& line, int n) {
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << line;
    return lines;
}

QStringList Five(int count, const QString& max, const QString& min, const QString& sum,
                 const QString& ave) {
    return {QStringLiteral("有效数据个数TotalDataCount=") + QString::number(count),
            QStringLiteral("数据最大值MaxValue=") + Local(max),
            QStringLiteral("数据最小值MinValue=") + Local(min),
            QStringLiteral("数据总和TotalValue=") + Local(sum),
            QStringLiteral("数据平均值AveValue=") + Local(ave)};
}

// Runs 'action' inside the run's next event pump, as a user's click would be.
template <typename F> void DuringPump(QObject* context, F action) {
    QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

// Calls 'painted' at each paint of a widget.
class PaintSpy : public QObject {
public:
    PaintSpy(QWidget* widget, std::function<void()> painted) : painted_(std::move(painted)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted_();
        return false;
    }

private:
    std::function<void()> painted_;
};

} // namespace

class TstStatsWindow : public QObject {
    Q_OBJECT

    UiFixture fx;
    std::unique_ptr<TFrmDyamTotal> frm;
    QList<int> positions; // iProgressPos at each pump
    QList<int> bar;       // what PBar showed then

    void RecordProgress(std::function<void(int)> also = {}) {
        TFrmDyamTotal::SetProgressProbeForTesting([this, also](int pos) {
            positions << pos;
            bar << frm->PBar->value();
            if (also)
                also(pos);
        });
    }

private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }

    void init() {
        fx.Reset();
        positions.clear();
        bar.clear();
        TFrmDyamTotal::SetProgressProbeForTesting({});
        frm = std::make_unique<TFrmDyamTotal>();
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    }

    void cleanup() {
        TFrmDyamTotal::SetProgressProbeForTesting({});
        frm.reset();
    }

    void firstShowing() {
        QCOMPARE(frm->windowTitle(), QStringLiteral("运动统计Exercise to statistics"));
        QCOMPARE(frm->size(), QSize(1085, 597));
        QCOMPARE(frm->MemoInput->Lines(), Local(QStringList{"10", "10.2", "11.5", "9.6", "7.8",
                                                            "5.6", "1.1", "1.4", "2.7", "7.9"}));
        QCOMPARE(frm->MemoOutput->Lines(), QStringList{QStringLiteral("就绪")});
        QVERIFY(frm->ChkAutoClear->isChecked());
        QCOMPARE(frm->PBar->value(), 0);
        QCOMPARE(frm->PBar->minimum(), 0);
        QCOMPARE(frm->PBar->maximum(), 100);
        QCOMPARE(frm->iProgressPos, 0);
        QVERIFY(!frm->bRunning);
        QVERIFY(frm->MemoInput->lineWrapMode() != QPlainTextEdit::NoWrap);
        QVERIFY(frm->MemoOutput->lineWrapMode() != QPlainTextEdit::NoWrap);
    }

    // Where each control stands, with what caption: tst_app_formtables, from the window's
    // table.

    void tabOrderFollowsTheGroups() {
        const QStringList expected{
            "MemoInput",    "BtnClear",          "BtnLoadInput", "BtnSaveInput",   "BtnCalc",
            "ChkAutoClear", "BtnStopCalc",       "BtnAnalysis",  "BtnUncertainty", "BtnLineFit",
            "BtnExportResults", "BtnCopyResults",
            "MemoOutput",   "BitBtnClearOutput", "BtnLoadOuput", "BtnSaveOuput",   "BtnClose"};
        QStringList chain;
        QWidget* w = frm->MemoInput;
        do {
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w->objectName();
            w = w->nextInFocusChain();
        } while (w != frm->MemoInput);
        QCOMPARE(chain, expected);
    }

    // The line fit button, in the free space of the operator group, opens what the start-up
    // hands it (the Function menu's line fit window) and nothing without it.
    void lineFitButton() {
        int opened = 0;
        frm->BtnLineFit->click();
        frm->OpenLineFit = [&] { ++opened; };
        frm->BtnLineFit->click();
        QCOMPARE(opened, 1);
        QVERIFY(fx.Messages().isEmpty());
        const QWidget* group = frm->BtnLineFit->parentWidget();
        QVERIFY(group->rect().contains(frm->BtnLineFit->geometry()));
        for (const QWidget* other : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != frm->BtnLineFit)
                QVERIFY2(!other->geometry().intersects(frm->BtnLineFit->geometry()),
                         qPrintable(other->objectName()));
    }

    void buttonPictures() {
        auto image = [](const QPushButton* b) { return b->icon().pixmap(16, 16).toImage(); };
        QCOMPARE(frm->BtnClear->iconSize(), QSize(16, 16));
        QVERIFY(!frm->BtnClear->icon().isNull());
        QCOMPARE(image(frm->BtnClear), image(frm->BitBtnClearOutput));
        QCOMPARE(image(frm->BtnLoadInput), image(frm->BtnLoadOuput));
        QCOMPARE(image(frm->BtnSaveInput), image(frm->BtnSaveOuput));
        QVERIFY(image(frm->BtnClear) != image(frm->BtnLoadInput));
        QVERIFY(image(frm->BtnClear) != image(frm->BtnSaveInput));
        QVERIFY(image(frm->BtnLoadInput) != image(frm->BtnSaveInput));
        QVERIFY(frm->BtnCalc->icon().isNull());
        QVERIFY(frm->BtnStopCalc->icon().isNull());
    }

    void sampleRun() {
        frm->BtnCalc->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QCOMPARE(frm->MemoOutput->Lines(), Five(10, "11.5", "1.1", "67.8", "6.78"));
        QCOMPARE(frm->PBar->value(), 100);
        QCOMPARE(frm->iProgressPos, 9);
        QVERIFY(!frm->bRunning);
    }

    void progressPositions_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("updates"); // positions run 0, 1, ..., updates - 1
        QTest::newRow("99 lines: every line") << 99 << 99;
        QTest::newRow("150 lines: every line, beyond the bar's end") << 150 << 150;
        QTest::newRow("250 lines: every second line") << 250 << 125;
        QTest::newRow("1000 lines: every tenth line") << 1000 << 100;
    }

    void progressPositions() {
        QFETCH(int, lines);
        QFETCH(int, updates);
        frm->MemoInput->SetLines(Repeat("2", lines));
        RecordProgress();
        frm->BtnCalc->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QCOMPARE(positions.size(), updates);
        for (int k = 0; k < updates; ++k) {
            QCOMPARE(positions[k], k);
            QCOMPARE(bar[k], qMin(k, 100)); // full from position 100 on
        }
        QCOMPARE(frm->PBar->value(), 100);
        QCOMPARE(frm->MemoOutput->Lines().first(),
                 QStringLiteral("有效数据个数TotalDataCount=") + QString::number(lines));
    }

    void errorsWriteNoResult_data() {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("bar");
        QTest::newRow("cleared input")
            << QStringList{} << QStringLiteral("Invalid floating point operation.") << 100;
        QTest::newRow("abc after three numbers")
            << QStringList{"1", "2", "3", "abc", "4"}
            << QStringLiteral("'abc' is not a valid floating point value.") << 3;
        QTest::newRow("sum too large")
            << QStringList{"1e308", "", "1e308"} << QStringLiteral("Floating point overflow.") << 2;
        // The message quotes the line exactly; the box shows it as text (Application.cpp).
        QTest::newRow("a line of markup")
            << QStringList{"  <b>abc</b> <a href=\"https://example.org/\">fix</a>"}
            << QStringLiteral("'<b>abc</b> <a href=\"https://example.org/\">fix</a>' is not a "
                              "valid floating point value.")
            << 0;
    }

    void errorsWriteNoResult() {
        QFETCH(QStringList, input);
        QFETCH(QString, message);
        QFETCH(int, bar);
        if (input.isEmpty())
            frm->BtnClear->click();
        else
            frm->MemoInput->SetLines(input);
        frm->BtnCalc->click();
        QCOMPARE(fx.Messages().size(), 1);
        QCOMPARE(fx.Messages().first().caption, QStringLiteral("Quirza材料学软件"));
        QCOMPARE(fx.Messages().first().icon, MsgIcon::Error);
        QCOMPARE(fx.LastMessageText(), message);
        QCOMPARE(frm->MemoOutput->Lines(), QStringList{});
        QCOMPARE(frm->PBar->value(), bar);
        QCOMPARE(frm->MemoInput->Lines(), input);
        QVERIFY(frm->bRunning);
        QVERIFY(frm->isVisible());
    }

    void stopDuringRun_data() {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<int>("lastPosition");
        QTest::addColumn<QStringList>("output");
        // Stop is clicked in the pump at position 30, that is before line 300 is read.
        QTest::newRow("numbers follow: no result") << Repeat("1", 1000) << 30 << QStringList{};
        QTest::newRow("noticed at the next non-blank line, pumps go on till then")
            << Repeat("1", 300) + Repeat(" ", 300) + Repeat("1", 400) << 60 << QStringList{};
        QTest::newRow("only blank lines follow: the run completes")
            << Repeat("1", 300) + Repeat("", 700) << 99 << Five(300, "1", "1", "300", "1");
    }

    void stopDuringRun() {
        QFETCH(QStringList, input);
        QFETCH(int, lastPosition);
        QFETCH(QStringList, output);
        frm->MemoInput->SetLines(input);
        RecordProgress([this](int pos) {
            if (pos == 30)
                DuringPump(frm.get(), [this] { frm->BtnStopCalc->click(); });
        });
        frm->BtnCalc->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QCOMPARE(positions.last(), lastPosition);
        QCOMPARE(frm->MemoOutput->Lines(), output);
        QCOMPARE(frm->PBar->value(), output.isEmpty() ? lastPosition : 100);
        QVERIFY(!frm->bRunning);
    }

    void stopWithNoRunChangesNothing() {
        frm->BtnStopCalc->click();
        QVERIFY(!frm->bRunning);
        QCOMPARE(frm->MemoOutput->Lines(), QStringList{QStringLiteral("就绪")});
        QCOMPARE(frm->MemoInput->LineCount(), 10);
        QCOMPARE(frm->PBar->value(), 0);
        QVERIFY(fx.Messages().isEmpty());
    }

    void editsDuringPump_data() {
        QTest::addColumn<bool>("insertAbove");
        QTest::addColumn<QStringList>("output");
        // Line k holds k, 300 lines (step 3); the edit is made in the pump before line 150 is read.
        QTest::newRow("a read and an unread line changed: only the unread one counts")
            << false << Five(300, "1000", "0", "45650", "152.166666666667");
        QTest::newRow("a line inserted at the top: later lines are read by their new index")
            << true << Five(300, "298", "0", "44700", "149");
    }

    void editsDuringPump() {
        QFETCH(bool, insertAbove);
        QFETCH(QStringList, output);
        QStringList input;
        for (int k = 0; k < 300; ++k)
            input << QString::number(k);
        frm->MemoInput->SetLines(input);
        RecordProgress([&](int pos) {
            if (pos != 50)
                return;
            DuringPump(frm.get(), [&] {
                QTextDocument* doc = frm->MemoInput->document();
                if (insertAbove) {
                    QTextCursor(doc).insertText(QStringLiteral("7777\n"));
                    return;
                }
                for (auto [line, text] : {std::pair{10, "500"}, std::pair{200, "1000"}}) {
                    QTextCursor c(doc->findBlockByNumber(line));
                    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                    c.insertText(QString::fromLatin1(text));
                }
            });
        });
        frm->BtnCalc->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QCOMPARE(frm->MemoOutput->Lines(), output);
    }

    void inputReplacedDuringRun_data() {
        QTest::addColumn<bool>("load");
        QTest::addColumn<QStringList>("output");
        // 300 lines of 1; at line 150 the input is cleared, or loaded from a file of 300 lines
        // of 2.
        QTest::newRow("cleared: the rest reads as blank")
            << false << Five(150, "1", "1", "150", "1");
        QTest::newRow("loaded: the rest is read from the new text")
            << true << Five(300, "2", "1", "450", "1.5");
    }

    void inputReplacedDuringRun() {
        QFETCH(bool, load);
        QFETCH(QStringList, output);
        const QString path = fx.TempPath("twos.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("2\r\n").repeated(300));
        f.close();
        FileDialog::SetResponderForTesting([&](const FileDialog&) { return path; });
        frm->MemoInput->SetLines(Repeat("1", 300));
        RecordProgress([&](int pos) {
            if (pos == 50)
                DuringPump(frm.get(), [&] {
                    if (load)
                        frm->BtnLoadInput->click();
                    else
                        frm->BtnClear->click();
                });
        });
        frm->BtnCalc->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QCOMPARE(positions.size(), 100); // the count taken at the start still drives the loop
        QCOMPARE(frm->MemoOutput->Lines(), output);
    }

    void secondStatisticsClickStartsAfresh_data() {
        QTest::addColumn<QString>("then"); // what follows the click in the same pump
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("pumps");
        QTest::newRow("the new run gives its results, the interrupted one none")
            << "" << Five(500, "1", "1", "500", "1") << "" << 21 + 100;
        QTest::newRow("Stop ends the new run") << "stop" << QStringList{} << "" << 21 + 1;
        QTest::newRow("an error of the new run ends both")
            << "bad line" << QStringList{}
            << QStringLiteral("'x' is not a valid floating point value.") << 21 + 1;
    }

    void secondStatisticsClickStartsAfresh() {
        QFETCH(QString, then);
        QFETCH(QStringList, output);
        QFETCH(QString, message);
        QFETCH(int, pumps);
        frm->MemoInput->SetLines(Repeat("1", 500)); // step 5
        bool clicked = false;
        RecordProgress([&](int pos) {
            if (pos == 20 && !clicked) {
                clicked = true;
                // Separate events, as the user's clicks and edits are.
                DuringPump(frm.get(), [&] { frm->BtnCalc->click(); });
                if (then == QLatin1String("stop"))
                    DuringPump(frm.get(), [&] { frm->BtnStopCalc->click(); });
                if (then == QLatin1String("bad line"))
                    DuringPump(frm.get(), [&] { frm->MemoInput->SetLines({"x"}); });
            }
        });
        frm->BtnCalc->click();
        QCOMPARE(fx.LastMessageText(), message);
        QCOMPARE(fx.Messages().size(), message.isEmpty() ? 0 : 1);
        // The new run goes from the top, with the line count taken at its click.
        QCOMPARE(positions.size(), pumps);
        QCOMPARE(positions[21], 0);
        QCOMPARE(frm->MemoOutput->Lines(), output);
        QCOMPARE(frm->bRunning, !message.isEmpty());
    }

    // Holding Enter on Statistics queues a click per auto-repeat: however many arrive during a
    // run, the program lives and the last run's results are right.
    void manyQueuedClicksDuringRun() {
        frm->MemoInput->SetLines(Repeat("2", 1000));
        frm->BtnCalc->setFocus();
        bool queued = false;
        RecordProgress([&](int pos) {
            if (pos != 30 || queued)
                return;
            queued = true;
            for (int k = 0; k < 30000; ++k) {
                QCoreApplication::postEvent(
                    frm->BtnCalc,
                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, {}, true));
                QCoreApplication::postEvent(
                    frm->BtnCalc,
                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, {}, true));
            }
        });
        frm->BtnCalc->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QCOMPARE(positions.size(), 31 + 100);
        QCOMPARE(frm->MemoOutput->Lines(), Five(1000, "2", "2", "2000", "2"));
        QCOMPARE(frm->PBar->value(), 100);
        QVERIFY(!frm->bRunning);
    }

    void closingDuringRunWaitsForItsEnd_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("close button") << false;
        QTest::newRow("title bar's close box") << true;
    }

    void closingDuringRunWaitsForItsEnd() {
        QFETCH(bool, closeBox);
        frm->hide();
        frm->MemoInput->SetLines(Repeat("3", 1000));
        QList<bool> visible;
        RecordProgress([&](int pos) {
            visible << frm->isVisible();
            if (pos == 10)
                DuringPump(frm.get(), [&] {
                    if (closeBox)
                        frm->close();
                    else
                        frm->BtnClose->click();
                });
        });
        int result = -1;
        const bool shown = UiFixture::WithModal([&] { result = frm->ShowModal(); },
                                                [&](QWidget*) { frm->BtnCalc->click(); });
        QVERIFY(shown);
        QCOMPARE(result, int(mrCancel));
        QCOMPARE(visible.size(), 100);
        QVERIFY(!visible.contains(false));
        QVERIFY(!frm->isVisible());
        QCOMPARE(frm->MemoOutput->Lines(), Five(1000, "3", "3", "3000", "3"));
    }

    void autoClear_data() {
        QTest::addColumn<bool>("loadOutput");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QStringList>("before");
        QTest::newRow("ticked, after a load") << true << true << QStringList{};
        QTest::newRow("not ticked, after a load") << true << false << QStringList{"a", "b c"};
        QTest::newRow("not ticked, first run") << false << false << QStringList{"就绪"};
    }

    void autoClear() {
        QFETCH(bool, loadOutput);
        QFETCH(bool, ticked);
        QFETCH(QStringList, before);
        if (loadOutput) {
            const QString path = fx.TempPath("earlier.txt");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("a\r\nb c\r\n");
            f.close();
            FileDialog::SetResponderForTesting([&](const FileDialog&) { return path; });
            frm->BtnLoadOuput->click();
            QCOMPARE(frm->MemoOutput->Lines(), (QStringList{"a", "b c"}));
        }
        frm->ChkAutoClear->setChecked(ticked);
        frm->BtnCalc->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QCOMPARE(frm->MemoOutput->Lines(), before + Five(10, "11.5", "1.1", "67.8", "6.78"));
    }

    // The cleared results list paints no earlier than a frame into the run, so a short run paints
    // it once, with its results, when the event loop next runs.
    void shortRunPaintsNoEmptyResults() {
        QElapsedTimer clock;
        bool running = false;
        QList<qint64> during; // ms into the run
        int after = 0;
        PaintSpy spy(frm->MemoOutput->viewport(), [&] {
            if (running)
                during << clock.elapsed();
            else
                ++after;
        });
        QCoreApplication::processEvents();
        after = 0;
        RecordProgress();
        running = true;
        clock.start();
        frm->BtnCalc->click();
        running = false;
        QCOMPARE(positions.size(), 10);
        for (qint64 ms : during)
            QVERIFY2(ms >= WorkProgress::kFrameMs, qPrintable(QString::number(ms)));
        QTRY_VERIFY(after > 0);
        QCOMPARE(frm->MemoOutput->Lines(), Five(10, "11.5", "1.1", "67.8", "6.78"));
    }

    void saveThenLoadBothLists() {
        QList<const FileDialog*> used;
        QStringList offered;
        QStringList shapes;
        QString answer;
        FileDialog::SetResponderForTesting([&](const FileDialog& d) -> std::optional<QString> {
            used << &d;
            offered << d.FileName();
            shapes << d.ShownFilters().join('|') + '|' + d.DefaultExt();
            if (answer.isEmpty())
                return std::nullopt;
            return answer;
        });
        const QStringList input{"3", " 4.5", "", "-7"};
        frm->MemoInput->SetLines(input);

        answer = fx.TempPath("data");
        frm->BtnSaveInput->click();
        QFile saved(fx.TempPath("data.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("3\r\n 4.5\r\n\r\n-7\r\n"));
        frm->BtnLoadOuput->click();
        QCOMPARE(frm->MemoOutput->Lines(), input);

        frm->MemoOutput->Add(QStringLiteral("结果"));
        answer = fx.TempPath("result");
        frm->BtnSaveOuput->click();
        frm->BtnClear->click();
        frm->BtnLoadInput->click();
        QCOMPARE(frm->MemoInput->Lines(), input + QStringList{"结果"});

        // A cancelled dialog changes nothing.
        answer.clear();
        frm->BtnLoadOuput->click();
        frm->BtnSaveInput->click();
        QCOMPARE(frm->MemoOutput->Lines(), input + QStringList{"结果"});

        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        // One save and one open dialog serve both lists, each offering its last name.
        const QList<const FileDialog*> dialogs{&frm->SaveDlg, &frm->OpenDlg, &frm->SaveDlg,
                                               &frm->OpenDlg, &frm->OpenDlg, &frm->SaveDlg};
        QCOMPARE(used, dialogs);
        QCOMPARE(offered, (QStringList{"", "", fx.TempPath("data.txt"), fx.TempPath("data.txt"),
                                       fx.TempPath("result.txt"), fx.TempPath("result.txt")}));
        QCOMPARE(shapes, Repeat(QStringLiteral("文本数据文件(*.txt)|所有的数据文件(*.*)|txt"), 6));
    }

    void loadReplacesTheList_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("1\r\n2\r\n") << QStringList{"1", "2"};
        QTest::newRow("LF, no final break") << QByteArray("1\n2") << QStringList{"1", "2"};
        QTest::newRow("lone CR") << QByteArray("1\r2\r") << QStringList{"1", "2"};
        QTest::newRow("mixed, with empty lines")
            << QByteArray("1\r\r\n2\n\n\r") << QStringList{"1", "", "2", "", ""};
        QTest::newRow("only a break") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("GBK text") << QByteArray("\xbe\xcd\xd0\xf7\r\n3")
                                  << QStringList{QStringLiteral("就绪"), "3"};
    }

    void loadReplacesTheList() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString path = fx.TempPath("in.dat"); // any extension loads as plain text
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        FileDialog::SetResponderForTesting([&](const FileDialog&) { return path; });
        frm->MemoInput->moveCursor(QTextCursor::End);
        frm->MemoInput->insertPlainText(QStringLiteral("typed"));
        frm->BtnLoadInput->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QCOMPARE(frm->MemoInput->Lines(), lines);
        QCOMPARE(frm->MemoInput->LineCount(), lines.size());
        // As after any replacement of the whole text: caret at the start, nothing to undo.
        QCOMPARE(frm->MemoInput->textCursor().position(), 0);
        QVERIFY(!frm->MemoInput->document()->isUndoAvailable());
        QVERIFY(!frm->MemoInput->document()->isModified());
    }

    void loadingWhatIsNoFileKeepsTheList_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("named pipe without writer") << "pipe";
        QTest::newRow("named pipe with a writer that never closes") << "pipe with writer";
        QTest::newRow("link to /dev/zero") << "zero";
    }

    void loadingWhatIsNoFileKeepsTheList() {
        QFETCH(QString, what);
        if (kWindows && what != QLatin1String("missing"))
            QSKIP(kNoFifoReason);
        const QString path = fx.TempPath("in.txt");
#ifndef Q_OS_WIN
        int writer = -1;
        const QByteArray native = QFile::encodeName(path);
        if (what.startsWith(QLatin1String("pipe")))
            QVERIFY(MakeFifo(path));
        if (what == QLatin1String("pipe with writer")) {
            writer = open(native.constData(), O_RDWR | O_NONBLOCK);
            QVERIFY(writer >= 0 && write(writer, "1\n", 2) == 2);
        }
        if (what == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
#endif
        const QStringList before = frm->MemoInput->Lines();
        FileDialog::SetResponderForTesting([&](const FileDialog&) { return path; });
        {
            const Deadline deadline("Load");
            frm->BtnLoadInput->click();
            frm->BtnLoadOuput->click();
        }
#ifndef Q_OS_WIN
        if (writer >= 0)
            close(writer);
#endif
        const QString error = QStringLiteral("Cannot open file %1.").arg(path);
        QCOMPARE(fx.Messages().size(), 2);
        QCOMPARE(fx.Messages()[0].text, error);
        QCOMPARE(fx.Messages()[1].text, error);
        QCOMPARE(frm->MemoInput->Lines(), before);
        QCOMPARE(frm->MemoOutput->Lines(), QStringList{QStringLiteral("就绪")});
    }

    void wrappedLongLineCountsAsOneValue() {
        const QString digits = QString("1234567890").repeated(30);
        frm->MemoInput->SetLines({digits, "5"});
        const QTextBlock first = frm->MemoInput->document()->firstBlock();
        QTRY_VERIFY(first.layout() && first.layout()->lineCount() > 1); // really shown wrapped
        frm->BtnCalc->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        const QStringList lines = frm->MemoOutput->Lines();
        QCOMPARE(lines.first(), QStringLiteral("有效数据个数TotalDataCount=2"));
        QCOMPARE(lines[1], QStringLiteral("数据最大值MaxValue=") + Local("1.23456789012346E299"));
        QCOMPARE(lines[2], QStringLiteral("数据最小值MinValue=5"));
    }
};

QTEST_MAIN(TstStatsWindow)
#include "tst_stats_window.moc"
