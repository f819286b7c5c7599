// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Plain text files of the log and the lists. Reading decodes by the rule of TextDecoder.h; CR LF,
// lone CR and lone LF each end a line (TextFileReader, LineText.h). Only regular files are read,
// and never more than the memo can take. Writing is UTF-8 without BOM, each line followed by
// CR LF (SaveMemoTextToFile), through WriteWholeFile below.

// Largest text a list or log takes, in UTF-16 code units, its line index counted too
// (LineText::HeldUnits): a quarter of the memory the program may use (the machine's, or less
// where a control group limits it) in units of two bytes, so half of it for the text, within
// what a QString holds.
qsizetype MemoryCapacity();
// Largest text the editable form of a memo takes; larger ones stay in the read-only view.
inline constexpr qsizetype kEditorCapacity = qsizetype(64) * 1024 * 1024;

// The capacity in force; tests lower it to reach the limit cheaply (0 restores MemoryCapacity()).
qsizetype MemoCapacity();
void SetMemoCapacityForTesting(qsizetype capacity);

// The save of a text file's bytes through WriteWholeFile below; throws
// Exception("Cannot create file %s"), the file left as it was.
void WriteTextFileBytes(const QString& path, const QByteArray& bytes);

// The bytes of the regular file at 'path' (links followed). Opening never blocks: a named pipe, a
// device or a folder is refused before it is read. nullopt when the file is not a regular file,
// cannot be read, or holds more than maxBytes, whatever size it reports.
std::optional<QByteArray> ReadRegularFile(const QString& path, qsizetype maxBytes);

// Makes 'bytes' the whole content of the file at 'path'; false, the file left as it was, when that
// cannot be done. A path that exists but is no regular file (a pipe, a device) is never touched.
// Normally a new file replaces the old one atomically. A file that has other hard links, or whose
// folder we may not write (or may not rename in), is rewritten in place instead, so that the
// links stay joined and a writable file can be saved; its new size is reserved on the disk
// first, so that a full disk is found before the old content is touched, and the old content is
// kept in a synced copy in SaveCopyFolder() until the new one is on the disk (a failed write puts
// it back); when no copy can be kept, the file is not written.
bool WriteWholeFile(const QString& path, const QByteArray& bytes);

// The user's cache folder for those copies. A copy that a save cut short (the program killed)
// left behind stays there with a note of the file it belongs to, until the user removes it.
QString SaveCopyFolder();
struct UnfinishedSave {
    QString file; // where the save wrote, perhaps only in part
    QString copy; // that file's content before the save
};
std::vector<UnfinishedSave> UnfinishedSaves();
// Tests: another folder (empty: the cache again), and a call half-way through an in-place write.
void SetSaveCopyFolderForTesting(const QString& folder);
void SetSaveInterruptForTesting(std::function<void()> hook);
