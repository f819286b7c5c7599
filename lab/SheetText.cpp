// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/SheetText.h"

#include "platform/Exception.h"
#include "platform/NumText.h"

namespace lab {

std::vector<QStringList> ParseDelimited(QStringView text, QChar delimiter) {
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool rowStarted = false;
    const qsizetype n = text.size();
    const auto endRow = [&] {
        row << field;
        field.clear();
        rows.push_back(std::move(row));
        row = QStringList();
        rowStarted = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            rowStarted = true;
        } else if (c == delimiter) {
            row << field;
            field.clear();
            rowStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRow();
        } else {
            // Runs of plain characters at once: a pasted range of 10^5 rows is mostly these.
            qsizetype j = i + 1;
            while (j < n && text[j] != delimiter && text[j] != u'\r' && text[j] != u'\n' &&
                   text[j] != u'"')
                ++j;
            field += text.sliced(i, j - i);
            i = j - 1;
            rowStarted = true;
        }
    }
    if (rowStarted || !field.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

QString ToDelimited(const std::vector<QStringList>& rows, QChar delimiter, QStringView eol) {
    QString out;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += delimiter;
            const QString& f = row[i];
            if (f.contains(delimiter) || f.contains(u'"') || f.contains(u'\n') ||
                f.contains(u'\r')) {
                QString q = f;
                q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                out += u'"' + q + u'"';
            } else {
                out += f;
            }
        }
        out += eol;
    }
    return out;
}

QChar CsvDelimiter(QChar decimalSeparator) {
    return decimalSeparator == u',' ? QChar(u';') : QChar(u',');
}

Heading SplitHeading(QStringView heading) {
    const QStringView h = Trim(heading);
    for (const auto& [open, close] :
         {std::pair{u'(', u')'}, std::pair{u'（', u'）'}, std::pair{u'[', u']'}}) {
        if (h.endsWith(close)) {
            const qsizetype at = h.lastIndexOf(open);
            if (at > 0)
                return {Trim(h.first(at)).toString(),
                        Trim(h.sliced(at + 1, h.size() - at - 2)).toString()};
        }
    }
    if (const qsizetype slash = h.indexOf(u'/'); slash > 0)
        return {Trim(h.first(slash)).toString(), Trim(h.sliced(slash + 1)).toString()};
    return {h.toString(), QString()};
}

QString JoinHeading(const QString& name, const QString& unit) {
    return unit.isEmpty() ? name : name + QStringLiteral(" (") + unit + u')';
}

std::optional<QString> SheetNumberText(QStringView typed, QChar decimalSeparator) {
    QString t = Trim(typed).toString();
    if (t.isEmpty())
        return std::nullopt;
    // A point reads beside a decimal comma too: numbers copied from elsewhere often have one,
    // and no thousands separator is ever read.
    if (decimalSeparator != u'.')
        t.replace(decimalSeparator, u'.');
    try {
        StrToFloat(t, u'.');
    } catch (const Exception&) {
        return std::nullopt;
    }
    return t;
}

QString ShownNumberText(const QString& sheetText, QChar decimalSeparator) {
    if (decimalSeparator == u'.')
        return sheetText;
    QString t = sheetText;
    return t.replace(u'.', decimalSeparator);
}

bool IsHeadingRow(const QStringList& fields, QChar decimalSeparator) {
    for (const QString& f : fields)
        if (!Trim(f).isEmpty() && !SheetNumberText(f, decimalSeparator))
            return true;
    return false;
}

} // namespace lab
