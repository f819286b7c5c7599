// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QString>

// What the payment dialogs show. The built-in values are EXAMPLES, not real accounts. A
// distributor sets real ones, without touching the code, in "Payment.ini" next to the executable:
//
//   [Payment]
//   Bank1Channel=中国银行 Bank of China
//   Bank1Number=6216 ...
//   Notice=first line\nsecond line
//
// Keys are the field names below; a key left out keeps its example. "\n" in a value is a line
// break. Picture and QQPicture name image files (absolute, or relative to the executable's
// directory) shown in place of the drawn examples. The file is read when the dialogs are built.
struct PaymentDetails {
    QString Bank1Channel;
    QString Bank1Holder;
    QString Bank1Number;
    QString AccountChannel;
    QString AccountHolder;
    QString Account;
    QString Bank2Channel;
    QString Bank2Holder;
    QString Bank2Number;
    QString PhoneChannel;
    QString PhoneHolder;
    QString Phone;
    QString PriceNoticeChinese;
    QString PriceNoticeEnglish;
    QString Notice;
    QString Picture;
    QString QQPicture;
};

PaymentDetails ExamplePaymentDetails();

// The examples overlaid with what the file sets; a missing or unreadable file, or one that is no
// regular file, leaves them as they are (the dialogs must open whatever state the file is in).
PaymentDetails LoadPaymentDetails();

// The picture a Picture or QQPicture field names; null when the name is empty or the file is
// missing, no regular file or no picture.
QPixmap LoadPaymentPicture(const QString& name);

inline constexpr const char* kPaymentFileName = "Payment.ini";
