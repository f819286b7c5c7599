#include "app/UGiveMoney.h"

#include "app/PaymentDetails.h"
#include "app/Pictures.h"
#include "app/UFrmRegQQ.h"
#include "platform/FormFont.h"
#include "platform/Memo.h"
#include "platform/Shell.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

TFrmGiveMoney* FrmGiveMoney = nullptr;

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Payment details come from a file: show them as they stand, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

// One payment channel: its name and holder, then caption and number, then the copy button.
struct Channel {
    QLabel* name;
    QLabel* holder;
    QLabel* caption;
    QLabel* value;
    QPushButton* copy;
};

Channel MakeChannel(QWidget* parent, int top, const char* base, const QString& channel,
                    const QString& holder, const QString& caption, const QString& value,
                    const char* buttonName, const QString& buttonCaption, int width) {
    const QByteArray b(base);
    Channel c;
    c.name = MakeLabel(parent, (b + "Name").constData(), channel, QRect(8, top, width - 16, 17));
    c.holder =
        MakeLabel(parent, (b + "Holder").constData(), holder, QRect(8, top + 44, width - 193, 17));
    c.caption = MakeLabel(parent, (b + "Caption").constData(), caption, QRect(8, top + 20, 96, 17));
    c.value = MakeLabel(parent, base, value, QRect(104, top + 20, width - 112, 17));
    c.value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    c.caption->setBuddy(c.value);
    c.copy = MakeButton(parent, buttonName, buttonCaption, QRect(width - 177, top + 40, 169, 25));
    return c;
}

} // namespace

TFrmGiveMoney::TFrmGiveMoney(QWidget* owner) : ModalForm(owner) {
    setObjectName(QStringLiteral("FrmGiveMoney"));
    setWindowTitle(QStringLiteral("打赏作者"));
    setFont(FormFont(QStringLiteral("MS Sans Serif"), 11));
    SetClientSize(884, 494);
    const PaymentDetails d = LoadPaymentDetails();

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 505, 393);
    Image1->setScaledContents(true);
    QPixmap picture = LoadPaymentPicture(d.Picture);
    if (picture.isNull())
        picture =
            ExamplePaymentPicture(505, 393, QStringLiteral("付款码 示例  Payment code EXAMPLE"));
    Image1->setPixmap(picture);

    Label1 = MakeLabel(this, "Label1", d.PriceNoticeChinese, QRect(8, 400, 497, 36));
    Label1->setFont(FormFont(QStringLiteral("宋体"), 15));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3 = MakeLabel(this, "Label3", d.PriceNoticeEnglish, QRect(8, 440, 497, 20));
    Label3->setFont(FormFont(QStringLiteral("MS Sans Serif"), 16));

    BitBtn1 = MakeButton(this, "BitBtn1", QStringLiteral("关闭(&Close)"), QRect(408, 464, 113, 25));
    SetCloseButton(BitBtn1);

    const int w = 369;
    GroupBox1 = new QGroupBox(QStringLiteral("付款信息Payment"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(512, 0, w, 457);

    const QString cardCaption = QStringLiteral("卡号Card No.:");
    Channel bank1 =
        MakeChannel(GroupBox1, 18, "LblBankCB", d.Bank1Channel, d.Bank1Holder, cardCaption,
                    d.Bank1Number, "btnBtnCopyBank1", QStringLiteral("复制卡号Copy CardNumber"), w);
    LblBankCBName = bank1.name;
    LblBankCBCaption = bank1.caption;
    LblBankCB = bank1.value;
    btnBtnCopyBank1 = bank1.copy;

    Channel account = MakeChannel(GroupBox1, 88, "LblEmail", d.AccountChannel, d.AccountHolder,
                                  QStringLiteral("账号Account:"), d.Account, "btnBtnCopyEmail",
                                  QStringLiteral("复制账号Copy CardNumber"), w);
    LblEmailName = account.name;
    LblEmailCaption = account.caption;
    LblEmail = account.value;
    btnBtnCopyEmail = account.copy;

    grp1 = new QGroupBox(QStringLiteral("第二个银行Second Bank"), GroupBox1);
    grp1->setObjectName(QStringLiteral("grp1"));
    grp1->setGeometry(8, 158, w - 16, 92);
    Channel bank2 = MakeChannel(grp1, 18, "LblBankCCB", d.Bank2Channel, d.Bank2Holder, cardCaption,
                                d.Bank2Number, "btnBtnCopyBank2",
                                QStringLiteral("复制卡号Copy Card Num"), w - 16);
    LblBankCCBName = bank2.name;
    LblBankCCBCaption = bank2.caption;
    LblBankCCB = bank2.value;
    btnBtnCopyBank2 = bank2.copy;

    Channel phone = MakeChannel(GroupBox1, 256, "LblPhone", d.PhoneChannel, d.PhoneHolder,
                                QStringLiteral("手机号Phone:"), d.Phone, "BtnCopyPhone",
                                QStringLiteral("复制手机号CopyPhone"), w);
    LblPhoneName = phone.name;
    LblPhoneCaption = phone.caption;
    LblPhone = phone.value;
    BtnCopyPhone = phone.copy;

    BtnRegQQ =
        MakeButton(GroupBox1, "BtnRegQQ", QStringLiteral("用QQ钱包或者QQ其他工具付款Pay With QQ"),
                   QRect(8, 328, w - 16, 25));

    Memo = new ::Memo(QStringLiteral("Memo"), GroupBox1);
    Memo->setGeometry(8, 360, w - 16, 89);
    Memo->setReadOnly(true);
    Memo->setFont(FormFont(QStringLiteral("宋体"), 12));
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
