// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/NumText.h"

#include <QString>
#include <QStringList>

// Number text as the program writes and reads it under the user's locale: each '.' of 'text'
// stands for the locale's decimal separator. The window tests also run under a comma locale.
inline QString Local(QString text) {
    return text.replace(QLatin1Char('.'), DecimalSeparator());
}
inline QStringList Local(QStringList lines) {
    for (QString& line : lines)
        line = Local(line);
    return lines;
}
// The separator that is not the locale's: text written with it is no number here.
inline QChar OtherSeparator() {
    return DecimalSeparator() == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
}
