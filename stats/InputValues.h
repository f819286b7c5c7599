// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QStringView>

#include <vector>

// Every value of a column of numbers held as one text, each line ended by 'lineEnd' (the last one
// may lack it), read line by line as the statistics run reads them (ReadStatsLine): blank lines
// are skipped, and the first line in order that is no number throws its error. A large text is
// read in pieces of whole lines on several threads.
std::vector<double> ReadStatsValues(QStringView text, QChar lineEnd, QChar decimalSeparator);
