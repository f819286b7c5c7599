#pragma once

#include <QString>
#include <QStringList>

// A memo's text as a list of lines. The controls keep paragraphs separated by '\n'; a final line
// break does not start another line, and an empty text has no lines.
QStringList MemoLines(const QString& text);
QString MemoTextFromLines(const QStringList& lines);

// Add a line (or a text with its own line breaks) the way the log does: an empty text, or one that
// ends with a line break, gets text + break; otherwise break + text, so the added text always
// starts on a line of its own. CR LF and lone CR in 'added' count as line breaks.
QString MemoAppend(const QString& text, const QString& added);
