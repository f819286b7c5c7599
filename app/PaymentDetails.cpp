// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PaymentDetails.h"

#include "platform/IniFile.h"
#include "platform/ProgramFiles.h"
#include "platform/TextFile.h"

#include <QDir>

#include <utility>

namespace {

using Field = QString PaymentDetails::*;
const std::pair<const char*, Field> kKeys[] = {
    {"Bank1Channel", &PaymentDetails::Bank1Channel},
    {"Bank1Holder", &PaymentDetails::Bank1Holder},
    {"Bank1Number", &PaymentDetails::Bank1Number},
    {"AccountChannel", &PaymentDetails::AccountChannel},
    {"AccountHolder", &PaymentDetails::AccountHolder},
    {"Account", &PaymentDetails::Account},
    {"Bank2Channel", &PaymentDetails::Bank2Channel},
    {"Bank2Holder", &PaymentDetails::Bank2Holder},
    {"Bank2Number", &PaymentDetails::Bank2Number},
    {"PhoneChannel", &PaymentDetails::PhoneChannel},
    {"PhoneHolder", &PaymentDetails::PhoneHolder},
    {"Phone", &PaymentDetails::Phone},
    {"PriceNoticeChinese", &PaymentDetails::PriceNoticeChinese},
    {"PriceNoticeEnglish", &PaymentDetails::PriceNoticeEnglish},
    {"Notice", &PaymentDetails::Notice},
    {"Picture", &PaymentDetails::Picture},
    {"QQPicture", &PaymentDetails::QQPicture},
};

// Generous for a photographed payment code.
constexpr qsizetype kMaxPictureBytes = qsizetype(64) * 1024 * 1024;

} // namespace

PaymentDetails ExamplePaymentDetails() {
    PaymentDetails d;
    d.Bank1Channel = QStringLiteral("中国银行 Bank of China（示例 EXAMPLE）");
    d.Bank1Holder = QStringLiteral("户名Holder：示例Example");
    d.Bank1Number = QStringLiteral("6216 0000 0000 0000 001");
    d.AccountChannel = QStringLiteral("支付宝 Alipay（示例 EXAMPLE）");
    d.AccountHolder = QStringLiteral("户名Holder：示例Example");
    d.Account = QStringLiteral("donate@quirza.example.org");
    d.Bank2Channel = QStringLiteral("建设银行 China Construction Bank（示例 EXAMPLE）");
    d.Bank2Holder = QStringLiteral("户名Holder：示例Example");
    d.Bank2Number = QStringLiteral("6217 0000 0000 0000 002");
    d.PhoneChannel = QStringLiteral("微信 WeChat（示例 EXAMPLE）");
    d.PhoneHolder = QStringLiteral("户名Holder：示例Example");
    d.Phone = QStringLiteral("130 0000 0000");
    d.PriceNoticeChinese =
        QStringLiteral("本软件免费使用。如果它对您有帮助，欢迎打赏作者，金额随意。");
    d.PriceNoticeEnglish = QStringLiteral("Quirza is free. Tips of any amount are welcome.");
    d.Notice = QStringLiteral("以上付款信息均为示例，并非真实账户。\n"
                              "The payment details shown are EXAMPLES, not real accounts.\n"
                              "发行者可在程序目录的 Payment.ini 中填写真实信息。\n"
                              "A distributor sets real ones in Payment.ini next to the program.");
    return d;
}

PaymentDetails LoadPaymentDetails() {
    PaymentDetails d = ExamplePaymentDetails();
    const TIniFile file(ProgramFile(QString::fromLatin1(kPaymentFileName)));
    const QString section = QStringLiteral("Payment");
    for (const auto& [name, field] : kKeys) {
        QString value = file.ReadString(section, QLatin1String(name), d.*field);
        value.replace(QLatin1String("\\n"), QLatin1String("\n"));
        d.*field = value;
    }
    return d;
}

QPixmap LoadPaymentPicture(const QString& name) {
    QPixmap picture;
    if (name.isEmpty())
        return picture;
    // Read by us, not by the image reader, so that a pipe or a device at the path is refused.
    if (const std::optional<QByteArray> bytes =
            ReadRegularFile(QDir(ProgramDir()).absoluteFilePath(name), kMaxPictureBytes))
        picture.loadFromData(*bytes);
    return picture;
}
