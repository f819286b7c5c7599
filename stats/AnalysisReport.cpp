// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/AnalysisReport.h"

report::Document AnalysisDocument(const QList<SummaryRow>& rows, QChar decimalSeparator) {
    report::Document doc;
    doc.title = QStringLiteral("数据分析Data Analysis");
    doc.decimalSeparator = decimalSeparator;
    doc.lineEnd = QStringLiteral("\n");
    doc.Add({report::Heading{{{doc.title}}, 1}});
    report::Table table;
    table.header = {{{QStringLiteral("项目Item")}}, {{QStringLiteral("数值Value")}}};
    table.headerInText = false;
    for (const SummaryRow& row : rows)
        table.rows.append({report::Formula(row.label), {{row.value}}});
    doc.Add({std::move(table)});
    return doc;
}
