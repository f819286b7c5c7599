// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/AnalysisReport.h"

report::Document AnalysisDocument(const QList<SummaryRow>& rows, QChar decimalSeparator) {
    report::Document doc;
    doc.title = QStringLiteral("数据分析Data Analysis");
    doc.decimalSeparator = decimalSeparator;
    doc.lineEnd = QStringLiteral("\n");
    // The text is the table as copied: the rows alone.
    doc.Add({report::Heading{{{doc.title}}, 1}, false});
    report::Table table;
    table.header = {{{QStringLiteral("项目Item")}}, {{QStringLiteral("数值Value")}}};
    table.headerInText = false;
    for (const SummaryRow& row : rows)
        table.rows.append({report::Formula(row.label), {{row.value}}});
    doc.Add({std::move(table)});
    return doc;
}

report::Document ResultsDocument(const QStringList& lines, QChar decimalSeparator) {
    report::Document doc;
    doc.title = QStringLiteral("运动统计Exercise to statistics");
    doc.decimalSeparator = decimalSeparator;
    doc.Add({report::Heading{{{QStringLiteral("结果Result")}}, 1}, false});
    report::Table table;
    table.header = {{{QStringLiteral("项目Item")}}, {{QStringLiteral("数值Value")}}};
    table.headerInText = false;
    // Split at the first '=' and joined by it again: the text gives each line back as it is,
    // a line without one (a note, a loaded file's) in a cell of its own.
    table.textSeparator = QStringLiteral("=");
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            table.rows.append({{{line}}});
        else
            table.rows.append({{{line.left(eq)}}, {{line.mid(eq + 1)}}});
    }
    doc.Add({std::move(table)});
    return doc;
}
