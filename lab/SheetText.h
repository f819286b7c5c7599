// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// The experiment sheet's table as text: a range pasted from a spreadsheet (tab-separated), the
// clipboard's copy, and CSV files in the user's separators. Readings stay the texts typed; the
// sheet keeps them with a decimal point ("10.00"), the table shows them in the user's separator.
namespace lab {

// Rows of fields. Quoted fields ("a;b", "say ""x""") may hold the delimiter, quotes and line
// breaks; CR LF, LF and a lone CR end a row; a last empty line is no row. Spaces are kept.
std::vector<QStringList> ParseDelimited(QStringView text, QChar delimiter);
// Fields quoted where they hold the delimiter, a quote or a line break; each row ends in 'eol'.
QString ToDelimited(const std::vector<QStringList>& rows, QChar delimiter,
                    QStringView eol = u"\r\n");
// A CSV file's field delimiter where the decimal separator is 'decimalSeparator': ';' beside a
// decimal comma, as the spreadsheets of those locales write, else ','.
QChar CsvDelimiter(QChar decimalSeparator);

// A column heading "t (s)", "t（s）" or "t/s" as name and unit; a heading without one is the
// name alone. Both are trimmed.
struct Heading {
    QString name;
    QString unit;
};
Heading SplitHeading(QStringView heading);
QString JoinHeading(const QString& name, const QString& unit);

// A reading as the user typed it (spaces around it dropped; the user's separator, or a point)
// in the sheet's form with a decimal point, kept digit for digit; nullopt when it is no number.
// An empty text is no reading: nullopt as well.
std::optional<QString> SheetNumberText(QStringView typed, QChar decimalSeparator);
// The sheet's form as the table shows it.
QString ShownNumberText(const QString& sheetText, QChar decimalSeparator);
// True when a row of a pasted range is a heading: any of its fields is not a number.
bool IsHeadingRow(const QStringList& fields, QChar decimalSeparator);

} // namespace lab
