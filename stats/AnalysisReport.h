// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/Document.h"
#include "stats/Summary.h"

// The data analysis table as the output layer's content: one table of the rows as the window
// shows them, for export in any of its formats.
report::Document AnalysisDocument(const QList<SummaryRow>& rows, QChar decimalSeparator);

// The statistics window's result list as the output layer's content: a line "label=value" a row
// of label and value, other lines as they are. Its text is the list as saved, each line ending in
// CR LF.
report::Document ResultsDocument(const QStringList& lines, QChar decimalSeparator);
