#pragma once

#include <QString>
#include <QStringList>

// Plain text files of the log and the lists. Reading honours a BOM, else takes valid UTF-8, else
// decodes GB18030 (the superset of the GBK files older versions wrote); CR LF, lone CR and lone LF
// each end a line. Writing is UTF-8 without BOM, each line followed by CR LF, and atomic: a failed
// save leaves the old file whole.

// Largest text a list or log takes, in UTF-16 code units: what memory allows, a quarter of the
// machine's memory in units of two bytes (half of it for the text), within what a QString holds.
qsizetype MemoryCapacity();
// Largest text the editable form of a memo takes; larger ones stay in the read-only view.
inline constexpr qsizetype kEditorCapacity = qsizetype(64) * 1024 * 1024;

// The capacity in force; tests lower it to reach the limit cheaply (0 restores MemoryCapacity()).
qsizetype MemoCapacity();
void SetMemoCapacityForTesting(qsizetype capacity);

// Throws Exception("Cannot open file %s") or Exception("Text exceeds memo capacity").
QStringList LoadLinesFromFile(const QString& path);

// The same lines as one text the way a memo holds them: each line followed by '\n'. Same rules
// and errors as LoadLinesFromFile, without a string per line (large inputs load in one piece).
QString LoadMemoTextFromFile(const QString& path);

// Throws Exception("Cannot create file %s").
void SaveLinesToFile(const QString& path, const QStringList& lines);
// The atomic save itself: a failed write leaves the old file whole. Same error.
void WriteTextFileBytes(const QString& path, const QByteArray& bytes);

// Decoding rule above, on bytes already read.
QString DecodeText(const QByteArray& bytes);
QStringList SplitLines(QStringView text);
