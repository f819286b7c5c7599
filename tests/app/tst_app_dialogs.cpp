// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PaymentDetails.h"
#include "app/UAboutBox.h"
#include "app/UFrmRegQQ.h"
#include "app/UGiveMoney.h"
#include "platform/Memo.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

class DialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void windows_data();
    void windows();
    void controls_data();
    void controls();
    void copyButtons_data();
    void copyButtons();
    void examplesAreMarked();
    void paymentDetailsFromFile();
    void paymentFilesThatAreNoRegularFiles();
    void closing_data();
    void closing();
    void qqDialogClosesBackToPayment();

private:
    QWidget* Form(const QString& name) const;

    std::unique_ptr<UiFixture> fixture_;
};

void DialogsTest::initTestCase() {
    fixture_ = std::make_unique<UiFixture>();
    UiFixture::StartWatchdog();
    AboutBox = new TAboutBox;
    FrmRegQQ = new TFrmRegQQ;
    FrmGiveMoney = new TFrmGiveMoney;
}

void DialogsTest::cleanupTestCase() {
    delete FrmGiveMoney;
    delete FrmRegQQ;
    delete AboutBox;
    FrmGiveMoney = nullptr;
    FrmRegQQ = nullptr;
    AboutBox = nullptr;
    fixture_.reset();
}

void DialogsTest::init() {
    fixture_->Reset();
}

QWidget* DialogsTest::Form(const QString& name) const {
    if (name == QLatin1String("AboutBox"))
        return AboutBox;
    if (name == QLatin1String("FrmGiveMoney"))
        return FrmGiveMoney;
    return FrmRegQQ;
}

void DialogsTest::windows_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QString>("fontFamily");
    QTest::addColumn<int>("fontPixels");

    QTest::newRow("About") << "AboutBox"
                           << "关于本软件About" << QSize(298, 263) << "宋体" << 12;
    QTest::newRow("payment") << "FrmGiveMoney"
                             << "打赏作者" << QSize(884, 494) << "MS Sans Serif" << 11;
    QTest::newRow("QQ") << "FrmRegQQ"
                        << "用QQ付款" << QSize(379, 519) << "宋体" << 12;
}

void DialogsTest::windows() {
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QFETCH(QSize, clientSize);
    QFETCH(QString, fontFamily);
    QFETCH(int, fontPixels);

    QWidget* w = Form(form);
    QCOMPARE(w->objectName(), form);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->size(), clientSize);
    QCOMPARE(w->minimumSize(), clientSize);
    QCOMPARE(w->maximumSize(), clientSize);
    QCOMPARE(w->font().family(), fontFamily);
    QCOMPARE(w->font().pixelSize(), fontPixels);
}

void DialogsTest::controls_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("OKButton") << "AboutBox"
                              << "OKButton"
                              << "关闭&OK";
    QTest::newRow("ProductName") << "AboutBox"
                                 << "ProductName"
                                 << "Quirza材料计算器";
    QTest::newRow("Version") << "AboutBox"
                             << "Version"
                             << "版本号Version：2022";
    QTest::newRow("BitBtn1") << "FrmGiveMoney"
                             << "BitBtn1"
                             << "关闭(&Close)";
    QTest::newRow("btnBtnCopyBank1") << "FrmGiveMoney"
                                     << "btnBtnCopyBank1"
                                     << "复制卡号Copy CardNumber";
    QTest::newRow("btnBtnCopyEmail") << "FrmGiveMoney"
                                     << "btnBtnCopyEmail"
                                     << "复制账号Copy CardNumber";
    QTest::newRow("btnBtnCopyBank2") << "FrmGiveMoney"
                                     << "btnBtnCopyBank2"
                                     << "复制卡号Copy Card Num";
    QTest::newRow("BtnCopyPhone") << "FrmGiveMoney"
                                  << "BtnCopyPhone"
                                  << "复制手机号CopyPhone";
    QTest::newRow("BtnRegQQ") << "FrmGiveMoney"
                              << "BtnRegQQ"
                              << "用QQ钱包或者QQ其他工具付款Pay With QQ";
    QTest::newRow("BtnClose") << "FrmRegQQ"
                              << "BtnClose"
                              << "关闭&Close";
}

void DialogsTest::controls() {
    QFETCH(QString, form);
    QFETCH(QString, name);
    QFETCH(QString, text);

    QWidget* control = Form(form)->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->text(), text);
    else
        QCOMPARE(qobject_cast<QLabel*>(control)->text(), text);
}

void DialogsTest::copyButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");

    QTest::newRow("first bank") << "btnBtnCopyBank1"
                                << "LblBankCB";
    // Its caption reads almost like the first bank's; it copies the account.
    QTest::newRow("account") << "btnBtnCopyEmail"
                             << "LblEmail";
    QTest::newRow("second bank") << "btnBtnCopyBank2"
                                 << "LblBankCCB";
    QTest::newRow("phone") << "BtnCopyPhone"
                           << "LblPhone";
}

void DialogsTest::copyButtons() {
    QFETCH(QString, button);
    QFETCH(QString, label);

    // Every channel its own value, so copying the wrong label shows.
    const QStringList labels = {"LblBankCB", "LblEmail", "LblBankCCB", "LblPhone"};
    QStringList texts;
    for (const QString& name : labels)
        texts << FrmGiveMoney->findChild<QLabel*>(name)->text();
    QCOMPARE(QSet<QString>(texts.begin(), texts.end()).size(), labels.size());

    QGuiApplication::clipboard()->setText(QStringLiteral("<before>"));
    FrmGiveMoney->findChild<QPushButton*>(button)->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), texts[labels.indexOf(label)]);
    QVERIFY(!FrmGiveMoney->isVisible());
    QVERIFY(fixture_->Messages().isEmpty());
}

void DialogsTest::examplesAreMarked() {
    const PaymentDetails d = ExamplePaymentDetails();
    for (const QString& channel :
         {d.Bank1Channel, d.AccountChannel, d.Bank2Channel, d.PhoneChannel})
        QVERIFY2(channel.contains(QLatin1String("EXAMPLE")), qPrintable(channel));
    QVERIFY(FrmGiveMoney->findChild<::Memo*>("Memo")->toPlainText().contains("EXAMPLES"));
    QVERIFY(FrmGiveMoney->findChild<::Memo*>("Memo")->isReadOnly());
}

void DialogsTest::paymentDetailsFromFile() {
    QFile file(QDir(fixture_->ProgramDirPath()).filePath("Payment.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("; set by the distributor\n"
               "[Payment]\n"
               "Bank1Number = 6222 1111 2222 3333\n"
               "Phone=139 1234 5678\n"
               "Notice=第一行\\nsecond line\n"
               "[Other]\n"
               "Account=not this one\n");
    file.close();

    TFrmGiveMoney dialog;
    const PaymentDetails examples = ExamplePaymentDetails();
    QCOMPARE(dialog.LblBankCB->text(), QStringLiteral("6222 1111 2222 3333"));
    QCOMPARE(dialog.LblPhone->text(), QStringLiteral("139 1234 5678"));
    QCOMPARE(dialog.LblEmail->text(), examples.Account);
    QCOMPARE(dialog.LblBankCCB->text(), examples.Bank2Number);
    QCOMPARE(dialog.Memo->Lines(), (QStringList{"第一行", "second line"}));

    dialog.BtnCopyPhone->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("139 1234 5678"));
}

// Pipes in place of the program's files would stop the program before its first window; they
// count as missing, and the examples show.
void DialogsTest::paymentFilesThatAreNoRegularFiles() {
    if (kWindows)
        QSKIP(kNoFifoReason);
    const QDir dir(fixture_->ProgramDirPath());
    QVERIFY(MakeFifo(dir.filePath("Payment.ini")));
    const PaymentDetails examples = ExamplePaymentDetails();
    {
        const Deadline deadline("building the payment dialog over a pipe");
        TFrmGiveMoney dialog;
        QCOMPARE(dialog.LblBankCB->text(), examples.Bank1Number);
        QCOMPARE(dialog.Image1->pixmap().size(), QSize(505, 393));
    }
    QVERIFY(QFile::remove(dir.filePath("Payment.ini")));

    WriteBytes(dir.filePath("Payment.ini"), "[Payment]\nPicture=code.png\nQQPicture=qq.png\n");
    QVERIFY(MakeFifo(dir.filePath("code.png")));
    QImage real(10, 12, QImage::Format_RGB32);
    real.fill(Qt::red);
    QVERIFY(real.save(dir.filePath("qq.png")));
    const Deadline deadline("building the payment dialogs over a pipe and /dev/zero");
    TFrmGiveMoney dialog;
    QCOMPARE(dialog.Image1->pixmap().size(), QSize(505, 393));
    {
        TFrmRegQQ qq;
        QCOMPARE(qq.Image1->pixmap().size(), QSize(10, 12));
    }
    QVERIFY(QFile::remove(dir.filePath("qq.png")));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath("qq.png")));
    TFrmRegQQ qq;
    QCOMPARE(qq.Image1->pixmap().size(), QSize(377, 481));
}

void DialogsTest::closing_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("how"); // a button's name, or "Enter"
    QTest::addColumn<int>("result");

    QTest::newRow("About: Enter") << "AboutBox"
                                  << "Enter" << int(mrOk);
    QTest::newRow("About: OK") << "AboutBox"
                               << "OKButton" << int(mrOk);
    QTest::newRow("payment: close") << "FrmGiveMoney"
                                    << "BitBtn1" << int(mrCancel);
    QTest::newRow("QQ: close") << "FrmRegQQ"
                               << "BtnClose" << int(mrCancel);
}

void DialogsTest::closing() {
    QFETCH(QString, form);
    QFETCH(QString, how);
    QFETCH(int, result);

    auto* dialog = static_cast<ModalForm*>(Form(form));
    int got = -1;
    QVERIFY(UiFixture::WithModal([&] { got = dialog->ShowModal(); },
                                 [&](QWidget* modal) {
                                     QCOMPARE(modal, dialog);
                                     if (how == QLatin1String("Enter"))
                                         QTest::keyClick(modal, Qt::Key_Return);
                                     else
                                         modal->findChild<QPushButton*>(how)->click();
                                 }));
    QCOMPARE(got, result);
    QVERIFY(!dialog->isVisible());
}

void DialogsTest::qqDialogClosesBackToPayment() {
    bool paymentStillOpen = false;
    bool qqShown = false;
    QVERIFY(UiFixture::WithModal([&] { FrmGiveMoney->ShowModal(); },
                                 [&](QWidget* payment) {
                                     QCOMPARE(payment, FrmGiveMoney);
                                     qqShown = UiFixture::WithModal(
                                         [&] { FrmGiveMoney->BtnRegQQ->click(); },
                                         [&](QWidget* qq) {
                                             QCOMPARE(qq, FrmRegQQ);
                                             FrmRegQQ->BtnClose->click();
                                         });
                                     paymentStillOpen = FrmGiveMoney->isVisible();
                                     FrmGiveMoney->BitBtn1->click();
                                 }));
    QVERIFY(qqShown);
    QVERIFY(paymentStillOpen);
    QVERIFY(!FrmRegQQ->isVisible());
    QVERIFY(fixture_->Messages().isEmpty());
}

QTEST_MAIN(DialogsTest)
#include "tst_app_dialogs.moc"
