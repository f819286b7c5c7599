// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UGiveMoney.h"

#include "app/PaymentDetails.h"
#include "app/Pictures.h"
#include "app/UFrmRegQQ.h"
#include "platform/FormBuilder.h"
#include "platform/FormFont.h"
#include "platform/Memo.h"
#include "platform/Shell.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

TFrmGiveMoney* FrmGiveMoney = nullptr;

namespace {

// Payment details come from a file: labels show them as they stand, never as markup.
constexpr unsigned kDetail = kPlainText | kAccessible;

// One payment channel: its name and holder, then caption and number, then the copy button. The
// number label is named 'base'.
void AddChannel(FormTable& table, const char* parent, int top, const char* base,
                const QString& channel, const QString& holder, const QString& caption,
                const QString& value, const char* buttonName, const QString& buttonCaption,
                int width) {
    const auto name = [base](const char* suffix) { return QByteArray(base) + suffix; };
    table.push_back({ControlKind::Label,
                     name("Name"),
                     {8, top, width - 16, 17},
                     channel,
                     parent,
                     nullptr,
                     0,
                     kDetail});
    table.push_back({ControlKind::Label,
                     name("Holder"),
                     {8, top + 44, width - 193, 17},
                     holder,
                     parent,
                     nullptr,
                     0,
                     kDetail});
    table.push_back({ControlKind::Label,
                     name("Caption"),
                     {8, top + 20, 96, 17},
                     caption,
                     parent,
                     nullptr,
                     0,
                     kDetail});
    table.push_back({ControlKind::Label,
                     base,
                     {104, top + 20, width - 112, 17},
                     value,
                     parent,
                     nullptr,
                     0,
                     kDetail});
    table.push_back(
        {ControlKind::Button, buttonName, {width - 177, top + 40, 169, 25}, buttonCaption, parent});
}

FormTable PaymentControls(const PaymentDetails& d) {
    const int w = 369;
    FormTable t = {
        {ControlKind::Picture, "Image1", {0, 0, 505, 393}},
        {ControlKind::Label,
         "Label1",
         {8, 400, 497, 36},
         d.PriceNoticeChinese,
         {},
         u"宋体",
         15,
         kDetail | kWrap | kAlignTop},
        {ControlKind::Label,
         "Label3",
         {8, 440, 497, 20},
         d.PriceNoticeEnglish,
         nullptr,
         u"MS Sans Serif",
         16,
         kDetail},
        {ControlKind::Button, "BitBtn1", {408, 464, 113, 25}, QStringLiteral("关闭(&Close)")},
        {ControlKind::Group, "GroupBox1", {512, 0, w, 457}, QStringLiteral("付款信息Payment")},
    };
    const QString cardCaption = QStringLiteral("卡号Card No.:");
    AddChannel(t, "GroupBox1", 18, "LblBankCB", d.Bank1Channel, d.Bank1Holder, cardCaption,
               d.Bank1Number, "btnBtnCopyBank1", QStringLiteral("复制卡号Copy CardNumber"), w);
    AddChannel(t, "GroupBox1", 88, "LblEmail", d.AccountChannel, d.AccountHolder,
               QStringLiteral("账号Account:"), d.Account, "btnBtnCopyEmail",
               QStringLiteral("复制账号Copy CardNumber"), w);
    t.push_back({ControlKind::Group,
                 "grp1",
                 {8, 158, w - 16, 92},
                 QStringLiteral("第二个银行Second Bank"),
                 "GroupBox1"});
    AddChannel(t, "grp1", 18, "LblBankCCB", d.Bank2Channel, d.Bank2Holder, cardCaption,
               d.Bank2Number, "btnBtnCopyBank2", QStringLiteral("复制卡号Copy Card Num"), w - 16);
    AddChannel(t, "GroupBox1", 256, "LblPhone", d.PhoneChannel, d.PhoneHolder,
               QStringLiteral("手机号Phone:"), d.Phone, "BtnCopyPhone",
               QStringLiteral("复制手机号CopyPhone"), w);
    t.push_back({ControlKind::Button,
                 "BtnRegQQ",
                 {8, 328, w - 16, 25},
                 QStringLiteral("用QQ钱包或者QQ其他工具付款Pay With QQ"),
                 "GroupBox1"});
    t.push_back({ControlKind::Memo, "Memo", {8, 360, w - 16, 89}, {}, "GroupBox1", u"宋体", 12});
    return t;
}

} // namespace

TFrmGiveMoney::TFrmGiveMoney(QWidget* owner) : ModalForm(owner) {
    setObjectName(QStringLiteral("FrmGiveMoney"));
    setWindowTitle(QStringLiteral("打赏作者"));
    setFont(FormFont(QStringLiteral("MS Sans Serif"), 11));
    SetClientSize(884, 494);
    const PaymentDetails d = LoadPaymentDetails();

    BuildForm(this, PaymentControls(d));
    Image1 = Control<QLabel>(this, "Image1");
    QPixmap picture = LoadPaymentPicture(d.Picture);
    if (picture.isNull())
        picture =
            ExamplePaymentPicture(505, 393, QStringLiteral("付款码 示例  Payment code EXAMPLE"));
    Image1->setPixmap(picture);
    Label1 = Control<QLabel>(this, "Label1");
    Label3 = Control<QLabel>(this, "Label3");
    BitBtn1 = Control<QPushButton>(this, "BitBtn1");
    SetCloseButton(BitBtn1);
    GroupBox1 = Control<QGroupBox>(this, "GroupBox1");
    grp1 = Control<QGroupBox>(this, "grp1");
    const auto channel = [this](const char* base, QLabel*& name, QLabel*& caption, QLabel*& value,
                                QPushButton*& copy, const char* button) {
        const QByteArray b(base);
        name = Control<QLabel>(this, (b + "Name").constData());
        caption = Control<QLabel>(this, (b + "Caption").constData());
        value = Control<QLabel>(this, base);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        caption->setBuddy(value);
        copy = Control<QPushButton>(this, button);
    };
    channel("LblBankCB", LblBankCBName, LblBankCBCaption, LblBankCB, btnBtnCopyBank1,
            "btnBtnCopyBank1");
    channel("LblEmail", LblEmailName, LblEmailCaption, LblEmail, btnBtnCopyEmail,
            "btnBtnCopyEmail");
    channel("LblBankCCB", LblBankCCBName, LblBankCCBCaption, LblBankCCB, btnBtnCopyBank2,
            "btnBtnCopyBank2");
    channel("LblPhone", LblPhoneName, LblPhoneCaption, LblPhone, BtnCopyPhone, "BtnCopyPhone");
    BtnRegQQ = Control<QPushButton>(this, "BtnRegQQ");

    Memo = Control<::Memo>(this, "Memo");
    Memo->setReadOnly(true);
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Base, QColor(0xc0, 0xc0, 0xc0));
    palette.setColor(QPalette::Text, QColor(0x00, 0x00, 0x80));
    Memo->setPalette(palette);
    Memo->setPlainText(d.Notice);

    OnClick(btnBtnCopyBank1, this, [this] { btnBtnCopyBank1Click(); });
    OnClick(btnBtnCopyEmail, this, [this] { btnBtnCopyEmailClick(); });
    OnClick(btnBtnCopyBank2, this, [this] { btnBtnCopyBank2Click(); });
    OnClick(BtnCopyPhone, this, [this] { BtnCopyPhoneClick(); });
    OnClick(BtnRegQQ, this, [this] { BtnRegQQClick(); });
}

void TFrmGiveMoney::btnBtnCopyBank1Click() {
    ClipboardSetText(LblBankCB->text());
}
void TFrmGiveMoney::btnBtnCopyEmailClick() {
    ClipboardSetText(LblEmail->text());
}
void TFrmGiveMoney::btnBtnCopyBank2Click() {
    ClipboardSetText(LblBankCCB->text());
}
void TFrmGiveMoney::BtnCopyPhoneClick() {
    ClipboardSetText(LblPhone->text());
}

void TFrmGiveMoney::BtnRegQQClick() {
    if (FrmRegQQ)
        FrmRegQQ->ShowModal();
}
