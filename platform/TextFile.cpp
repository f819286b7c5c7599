// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextFile.h"

#include "platform/Exception.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <limits>

namespace {
qsizetype& CapacityOverride() {
    static qsizetype capacity = 0;
    return capacity;
}
} // namespace

qsizetype MemoryCapacity() {
    // Asked at every piece of a load; the memory stays what it was at start.
    static const qsizetype capacity = [] {
        // QString's own limit, with room for its header.
        const qint64 largest = (std::numeric_limits<qsizetype>::max() - 64) / qint64(sizeof(QChar));
        const qint64 physical = fsys::PhysicalMemory();
        const qint64 memory = physical > 0 ? physical : qint64(1) << 32;
        return qsizetype(std::min(memory / 4, largest));
    }();
    return capacity;
}

qsizetype MemoCapacity() {
    return CapacityOverride() > 0 ? CapacityOverride() : MemoryCapacity();
}

void SetMemoCapacityForTesting(qsizetype capacity) {
    CapacityOverride() = capacity;
}

namespace {
// Read in pieces, so that a file that grows as it is read stops at the bound.
constexpr qsizetype kReadPiece = qsizetype(8) * 1024 * 1024;

} // namespace

std::optional<QByteArray> ReadRegularFile(const QString& path, qsizetype maxBytes) {
    fsys::ReadFile file(path);
    const qint64 size = file.Size();
    if (!file.IsOpen() || size < 0)
        return std::nullopt;
    // The reported size is a first guess only: files in /proc report 0, others grow as we read.
    const qsizetype guess = std::min<qint64>(std::max<qint64>(size, 16 * 1024), maxBytes);
    QByteArray bytes(guess + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(std::min(2 * bytes.size(), maxBytes + 1));
        const qsizetype want = std::min(bytes.size() - used, kReadPiece);
        const qint64 got = file.Read(bytes.data() + used, want);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        used += got;
        if (used > maxBytes)
            return std::nullopt;
    }
    bytes.truncate(used);
    return bytes;
}

void WriteTextFileBytes(const QString& path, const QByteArray& bytes) {
    if (!WriteWholeFile(path, bytes))
        throw Exception(QStringLiteral("Cannot create file %1").arg(path));
}

namespace {

QString& CopyFolderOverride() {
    static QString folder;
    return folder;
}

std::function<void()>& InterruptHook() {
    static std::function<void()> hook;
    return hook;
}

constexpr const char* kWhereSuffix = ".where";

// A write in place cut short (the program killed, the power gone) would leave new text in front
// of old: the old content is kept in a flushed copy in the cache folder, with a note of where it
// belongs, until the new content is on the disk. Each is written whole or not at all, the copy
// before its note, so a note always names a whole copy.
bool WriteInPlaceKeepingCopy(const QString& path, const QByteArray& bytes) {
    const std::optional<QByteArray> old =
        ReadRegularFile(path, std::numeric_limits<qsizetype>::max() / 2);
    const QString folder = SaveCopyFolder();
    if (!old || folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString copy;
    for (int n = 1; copy.isEmpty() || QFileInfo::exists(copy) ||
                    QFileInfo::exists(copy + QLatin1String(kWhereSuffix));
         ++n) {
        if (n > 1000)
            return false;
        copy = QDir(folder).filePath(info.completeBaseName() + QLatin1Char('~') +
                                     QString::number(n) + suffix);
    }
    const QString note = copy + QLatin1String(kWhereSuffix);
    const auto removeCopy = [&] {
        // The copy before its note: a note without its copy is cleared at the next start.
        QFile::remove(copy);
        QFile::remove(note);
    };
    if (!fsys::WriteReplacing(copy, *old) ||
        !fsys::WriteReplacing(note, info.absoluteFilePath().toUtf8())) {
        removeCopy();
        return false;
    }
    const bool written = fsys::WriteInPlace(path, bytes, InterruptHook());
    // A failed write puts the old content back; only a file that holds what it should lets the
    // copy go: the new content, the old put back, or the old never touched (a write refused at
    // the start, which refuses the putting back too; its copy would warn at every start).
    if (written || fsys::WriteInPlace(path, *old) || ReadRegularFile(path, old->size()) == *old)
        removeCopy();
    return written;
}

} // namespace

bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
    switch (fsys::KindOf(path)) {
    case fsys::PathKind::Missing: // created by the atomic save, as is a link to a missing file
        return fsys::WriteReplacing(path, bytes);
    case fsys::PathKind::Other:
        return false;
    case fsys::PathKind::Regular:
        break;
    }
    return fsys::MustWriteInPlace(path) ? WriteInPlaceKeepingCopy(path, bytes)
                                        : fsys::WriteReplacing(path, bytes);
}

QString SaveCopyFolder() {
    if (!CopyFolderOverride().isEmpty())
        return CopyFolderOverride();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/unfinished-saves");
}

void SetSaveCopyFolderForTesting(const QString& folder) {
    CopyFolderOverride() = folder;
}

void SetSaveInterruptForTesting(std::function<void()> hook) {
    InterruptHook() = std::move(hook);
}

std::vector<UnfinishedSave> UnfinishedSaves() {
    std::vector<UnfinishedSave> found;
    const QString folder = SaveCopyFolder();
    if (folder.isEmpty())
        return found;
    const QDir dir(folder);
    const QString suffix = QLatin1String(kWhereSuffix);
    for (const QString& note :
         dir.entryList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Name)) {
        const QString copy = dir.filePath(note.chopped(suffix.size()));
        const std::optional<QByteArray> where = ReadRegularFile(dir.filePath(note), 65536);
        if (!where || !QFileInfo(copy).isFile()) {
            // The save removed its copy and was stopped before the note.
            QFile::remove(dir.filePath(note));
            continue;
        }
        found.push_back({QString::fromUtf8(*where), copy});
    }
    return found;
}
