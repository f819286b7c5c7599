// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

// What the text files need of the operating system, kept to the promises they make; one
// implementation a platform (FileSystem_posix.cpp, FileSystem_win.cpp), chosen by the build.
namespace fsys {

// Bytes of physical memory; 0 when the system does not say.
qint64 PhysicalMemory();

enum class PathKind { Missing, Regular, Other };
// What stands at 'path', links followed. Looked at without opening anything that could block or
// have effects of its own (a pipe, a device).
PathKind KindOf(const QString& path);

// A regular file opened for reading; a pipe, a device or a folder is refused before it is opened,
// and whatever was opened is checked once more. Closes itself.
class ReadFile {
public:
    explicit ReadFile(const QString& path);
    ~ReadFile();
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    bool IsOpen() const { return handle_ != kNone; }
    qint64 Size() const; // as the file reports it; -1 when it cannot say
    // Up to 'max' bytes from the current place: the count, 0 at the end, -1 on an error.
    qint64 Read(char* data, qint64 max);
    // The same from 'offset', leaving the current place alone.
    qint64 ReadAt(char* data, qint64 max, qint64 offset);
    bool Rewind();

private:
    static constexpr qintptr kNone = -1;
    qintptr handle_ = kNone;
};

// Makes 'bytes' the content of the file at 'path' by writing a new file beside it, flushed to the
// disk, and putting it in the old one's place in one step; false, the old file whole and nothing
// left behind, when that fails. A file that may not be written is refused.
bool WriteReplacing(const QString& path, const QByteArray& bytes);

// A save that replaces the file by a new one would split it from its other hard links, or cannot
// be done at all: the folder does not let us create the new file or rename it over the old one.
bool MustWriteInPlace(const QString& path);
// Rewrites the regular file at 'path' in place: its new size reserved on the disk first, so that
// a full disk is found before the old content is touched, then written, cut to size and flushed.
// 'halfWay' (tests: a save cut short) runs when the first half of the bytes is written.
bool WriteInPlace(const QString& path, const QByteArray& bytes,
                  const std::function<void()>& halfWay = {});

} // namespace fsys
