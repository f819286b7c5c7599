// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// A memo's text from its lines: the controls keep paragraphs separated by '\n', each line here
// followed by one (a final break starts no line, and no lines are an empty text).
QString MemoTextFromLines(const QStringList& lines);

// Add a line (or a text with its own line breaks) the way the log does: an empty text, or one that
// ends with a line break, gets text + break; otherwise break + text, so the added text always
// starts on a line of its own. CR LF and lone CR in 'added' count as line breaks.
QString MemoAppend(const QString& text, const QString& added);
