// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UMain.h"
#include "app/Ufilefuncs.h"
#include "platform/FileDialog.h"
#include "platform/LargeTextView.h"
#include "platform/Memo.h"
#include "platform/Printing.h"
#include "platform/WorkProgress.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <limits>

namespace {

int PdfPageCount(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int count = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++count;
    return count;
}

// Digits and now and then a space: a line of 'size' characters that wraps at words.
QString LongLine(qsizetype size) {
    QString line;
    line.reserve(size);
    for (qsizetype i = 0; line.size() < size; ++i)
        line += QString::number(i * 7919 % 100000) + (i % 3 ? QString() : QStringLiteral(" "));
    line.truncate(size);
    return line;
}

// The body of the current printer's pages, where PrintStrings puts the lines.
QRect PrintedBody() {
    QPrinter& printer = CurrentPrinter();
    const QFont font(QFont(), &printer);
    const int lineHeight =
        QFontMetrics(font, &printer).size(Qt::TextSingleLine, QStringLiteral("A")).height();
    return LayoutPrintedPage(printer.pageLayout(), printer.resolution(), lineHeight).body;
}

} // namespace

// The log's file commands on a log too large for the editor.
class LargeLogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void openAddSaveAndNew();
    void printsALongLineWhole();
    void cancelledPrintLeavesNothing_data();
    void cancelledPrintLeavesNothing();

private:
    UiFixture fixture_;
    std::unique_ptr<TFrmMain> main_;
};

void LargeLogTest::initTestCase() {
    UiFixture::StartWatchdog();
}

void LargeLogTest::init() {
    fixture_.Reset();
    WorkProgress::SetDelayForTesting(-1);
    main_ = std::make_unique<TFrmMain>();
    main_->resize(800, 600);
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    QPrinter& printer = CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fixture_.TempPath("print.pdf"));
}

void LargeLogTest::cleanup() {
    FileDialog::SetResponderForTesting({});
    QFile::remove(fixture_.TempPath("print.pdf"));
    WorkProgress::SetDelayForTesting(std::numeric_limits<int>::min());
    main_.reset();
}

void LargeLogTest::openAddSaveAndNew() {
    QByteArray bytes;
    for (int i = 0; i <= Memo::kViewLines; ++i)
        bytes += QByteArray::number(i) + (i % 2 ? "\n" : "\r\n");
    const QString in = fixture_.TempPath("big.txt");
    WriteBytes(in, bytes);
    FileDialog::SetResponderForTesting([in](const FileDialog&) { return in; });
    main_->MnuOpenText->trigger();
    QVERIFY(fixture_.Messages().isEmpty());
    ::Memo* log = main_->Memo;
    QVERIFY(log->IsLargeView());
    // The view takes the log's whole place in the window.
    QCOMPARE(log->View()->parentWidget()->geometry(), log->rect());
    QVERIFY(log->View()->isVisible());

    // A report goes after the last line, the view staying.
    log->Add(QStringLiteral("报告Report\r\n质量M(kg)=2"));
    QVERIFY(log->IsLargeView());

    const QString out = fixture_.TempPath("saved.txt");
    FileDialog::SetResponderForTesting([out](const FileDialog&) { return out; });
    main_->MnuSaveText->trigger();
    QByteArray expected = bytes;
    expected.replace("\r\n", "\n").replace("\n", "\r\n");
    expected += QStringLiteral("报告Report\r\n质量M(kg)=2\r\n").toUtf8();
    QCOMPARE(ReadBytes(out), expected);

    main_->MnuNewText->trigger();
    QVERIFY(!log->IsLargeView());
    QCOMPARE(log->LineCount(), 0);
    QVERIFY(!log->View()->isVisible());

    // Ctrl+Z brings back what New replaced, the report with it; then what the open replaced.
    log->setFocus();
    QTest::keyClick(log, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(log->IsLargeView());
    QCOMPARE(log->LineCount(), int(Memo::kViewLines) + 3);
    QCOMPARE(log->Line(log->LineCount() - 1), QStringLiteral("质量M(kg)=2"));
    QTest::keyClick(log->View(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!log->IsLargeView());
    QCOMPARE(log->Lines(), QStringList{QStringLiteral("就绪")});
    QVERIFY(fixture_.Messages().isEmpty());
}

// Two megabytes on one line, printed in a time that grows with its length (one layout of the
// whole line took minutes).
void LargeLogTest::printsALongLineWhole() {
    const QString line = LongLine(2'000'000);
    main_->Memo->SetLines({line});
    QVERIFY(main_->Memo->IsLargeView());
    {
        const Deadline deadline("Print of a 2 MB line", 60);
        main_->MnuPrint->trigger();
    }
    QVERIFY(fixture_.Messages().isEmpty());
    const QList<PrintedPiece> pieces =
        LayoutPrintedLines({line}, QFont(), &CurrentPrinter(), PrintedBody());
    QString rebuilt;
    for (const PrintedPiece& p : pieces)
        rebuilt += p.text;
    QCOMPARE(rebuilt, line);
    QVERIFY(pieces.constLast().page > 100);
    QCOMPARE(PdfPageCount(ReadBytes(fixture_.TempPath("print.pdf"))), pieces.constLast().page + 1);
}

// Cancel while the pages are laid out, or while they are drawn: no file, no message, the log as
// it was.
void LargeLogTest::cancelledPrintLeavesNothing_data() {
    QTest::addColumn<int>("cancelAt"); // the bar's value, of 1000; the drawing is the upper half
    QTest::newRow("while laying out") << 0;
    QTest::newRow("while drawing") << 600;
}

void LargeLogTest::cancelledPrintLeavesNothing() {
    QFETCH(int, cancelAt);
    const QString line = LongLine(2'000'000);
    main_->Memo->SetLines({QStringLiteral("first"), line});
    const QString pdf = fixture_.TempPath("print.pdf");
    WorkProgress::SetDelayForTesting(0);
    int seen = -1;
    QVERIFY(UiFixture::WithModal([&] { main_->MnuPrint->trigger(); },
                                 [&](QWidget* modal) {
                                     auto* dialog = qobject_cast<QProgressDialog*>(modal);
                                     QVERIFY(dialog);
                                     auto* cancel = dialog->findChild<QPushButton*>();
                                     QVERIFY(cancel);
                                     QCOMPARE(cancel->text(), QStringLiteral("取消Cancel"));
                                     auto* bar = dialog->findChild<QProgressBar*>();
                                     QVERIFY(bar);
                                     const auto maybeCancel = [=, &seen](int value) {
                                         if (seen < cancelAt && value >= cancelAt)
                                             cancel->click();
                                         seen = value;
                                     };
                                     maybeCancel(bar->value());
                                     connect(bar, &QProgressBar::valueChanged, dialog, maybeCancel);
                                 }));
    QVERIFY(seen >= cancelAt);
    QVERIFY(seen < 1000);
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(fixture_.Messages().isEmpty());
    QCOMPARE(main_->Memo->LineCount(), 2);
    QCOMPARE(main_->Memo->Line(1), line);

    // The printer serves the next print as before.
    main_->Memo->SetLines({QStringLiteral("after")});
    WorkProgress::SetDelayForTesting(-1);
    main_->MnuPrint->trigger();
    QVERIFY(fixture_.Messages().isEmpty());
    QCOMPARE(PdfPageCount(ReadBytes(pdf)), 1);
}

QTEST_MAIN(LargeLogTest)
#include "tst_app_largelog.moc"
