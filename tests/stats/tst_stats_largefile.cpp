// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Memo.h"
#include "platform/NumText.h"
#include "platform/WorkProgress.h"
#include "stats/UFrmDyamTotal.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <limits>

namespace {

// More lines than the editor takes: whole numbers 0..976 among blank lines, padded lines and
// every kind of line break, the last line without one.
struct NumbersFile {
    QByteArray bytes;
    qint64 count = 0;
    qint64 sum = 0;
};

NumbersFile MakeNumbers() {
    static const char* const breaks[] = {"\n", "\r\n", "\r"};
    NumbersFile f;
    for (int i = 0; i <= Memo::kViewLines + 50; ++i) {
        const int v = (i * 7919) % 977 - 300;
        if (i % 10 == 3)
            f.bytes += " \t ";
        else
            f.bytes +=
                (i % 10 == 5 ? "\t" : "") + QByteArray::number(v) + (i % 10 == 7 ? "  " : "");
        if (i % 10 != 3) {
            ++f.count;
            f.sum += v;
        }
        if (i != Memo::kViewLines + 50)
            f.bytes += breaks[i % 3];
    }
    return f;
}

QStringList Expected(const NumbersFile& f) {
    const QChar sep = DecimalSeparator();
    return {QStringLiteral("有效数据个数TotalDataCount=%1").arg(f.count),
            QStringLiteral("数据最大值MaxValue=676"), QStringLiteral("数据最小值MinValue=-300"),
            QStringLiteral("数据总和TotalValue=%1").arg(f.sum),
            QStringLiteral("数据平均值AveValue=") +
                FloatToStr(double(f.sum) / double(f.count), sep)};
}

} // namespace

class TestStatsLargeFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sameResultsInBothForms();
    void stopInBothForms();
    void resultsAddedToAViewedOutput();

private:
    UiFixture fixture_;
    std::unique_ptr<TFrmDyamTotal> frm_;
};

void TestStatsLargeFile::initTestCase() {
    UiFixture::StartWatchdog();
}

void TestStatsLargeFile::init() {
    fixture_.Reset();
    WorkProgress::SetDelayForTesting(-1);
    frm_ = std::make_unique<TFrmDyamTotal>();
    frm_->show();
}

void TestStatsLargeFile::cleanup() {
    TFrmDyamTotal::SetProgressProbeForTesting({});
    WorkProgress::SetDelayForTesting(std::numeric_limits<int>::min());
    frm_.reset();
}

void TestStatsLargeFile::sameResultsInBothForms() {
    const NumbersFile numbers = MakeNumbers();
    const QString path = fixture_.TempPath("numbers.txt");
    WriteBytes(path, numbers.bytes);
    frm_->MemoInput->LoadFromFile(path);
    QVERIFY(frm_->MemoInput->IsLargeView());
    frm_->BtnCalc->click();
    QCOMPARE(frm_->MemoOutput->Lines(), Expected(numbers));
    QCOMPARE(frm_->PBar->value(), 100);
    QVERIFY(!frm_->bRunning);

    QVERIFY(frm_->MemoInput->MakeEditable());
    frm_->BtnCalc->click();
    QCOMPARE(frm_->MemoOutput->Lines(), Expected(numbers));
    QVERIFY(fixture_.Messages().isEmpty());
}

// Stop is seen at the same line in both forms, and no result is written.
void TestStatsLargeFile::stopInBothForms() {
    const NumbersFile numbers = MakeNumbers();
    const QString path = fixture_.TempPath("numbers.txt");
    WriteBytes(path, numbers.bytes);
    frm_->MemoInput->LoadFromFile(path);
    int last = -1;
    TFrmDyamTotal::SetProgressProbeForTesting([this, &last](int position) {
        last = position;
        if (position == 40)
            frm_->BtnStopCalc->click();
    });
    for (const bool view : {true, false}) {
        QCOMPARE(frm_->MemoInput->IsLargeView(), view);
        frm_->BtnCalc->click();
        QCOMPARE(last, 40);
        QCOMPARE(frm_->PBar->value(), 40);
        QCOMPARE(frm_->MemoOutput->LineCount(), 0);
        QVERIFY(!frm_->bRunning);
        if (view)
            QVERIFY(frm_->MemoInput->MakeEditable());
    }
}

void TestStatsLargeFile::resultsAddedToAViewedOutput() {
    QByteArray earlier;
    for (int i = 0; i <= Memo::kViewLines; ++i)
        earlier += "earlier result\r\n";
    const QString path = fixture_.TempPath("results.txt");
    WriteBytes(path, earlier);
    frm_->MemoOutput->LoadFromFile(path);
    QVERIFY(frm_->MemoOutput->IsLargeView());
    frm_->ChkAutoClear->setChecked(false);
    frm_->BtnCalc->click();
    QVERIFY(frm_->MemoOutput->IsLargeView());
    const int n = frm_->MemoOutput->LineCount();
    QCOMPARE(n, Memo::kViewLines + 1 + 5);
    QCOMPARE(frm_->MemoOutput->Line(n - 5), QStringLiteral("有效数据个数TotalDataCount=10"));
    QCOMPARE(frm_->MemoOutput->Line(n - 1), QStringLiteral("数据平均值AveValue=6.78"));
    QCOMPARE(frm_->MemoOutput->Line(n - 6), QStringLiteral("earlier result"));
}

QTEST_MAIN(TestStatsLargeFile)
#include "tst_stats_largefile.moc"
