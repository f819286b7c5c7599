// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MemoText.h"

QString MemoTextFromLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1Char('\n');
    }
    return text;
}

QString MemoAppend(const QString& text, const QString& added) {
    QString piece = added;
    // CR LF must go first; replacing lone CR before it would turn one CR LF into two breaks,
    // adding an empty line.
    piece.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    piece.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty() || text.endsWith(QLatin1Char('\n')))
        return text + piece + QLatin1Char('\n');
    // No break follows here, so "a" plus "b" gives "a\nb", and the next add takes this branch
    // again.
    return text + QLatin1Char('\n') + piece;
}
