#include "app/UMain.h"
#include "platform/FileDialog.h"
#include "platform/LargeTextView.h"
#include "platform/Memo.h"
#include "platform/WorkProgress.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QAction>
#include <QTest>

#include <limits>

// The log's file commands on a log too large for the editor.
class LargeLogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void openAddSaveAndNew();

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
}

void LargeLogTest::cleanup() {
    FileDialog::SetResponderForTesting({});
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
}

QTEST_MAIN(LargeLogTest)
#include "tst_app_largelog.moc"
