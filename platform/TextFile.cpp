#include "platform/TextFile.h"

#include "platform/Exception.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <limits>

namespace {
qsizetype& CapacityOverride() {
    static qsizetype capacity = 0;
    return capacity;
}
} // namespace

qsizetype MemoryCapacity() {
    const qint64 physical = fsys::PhysicalMemory();
    const qint64 memory = physical > 0 ? physical : qint64(1) << 32;
    // QString's own limit, with room for its header.
    const qint64 largest = (std::numeric_limits<qsizetype>::max() - 64) / qint64(sizeof(QChar));
    return qsizetype(std::min(memory / 4, largest));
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

bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
    switch (fsys::KindOf(path)) {
    case fsys::PathKind::Missing: // created by the atomic save, as is a link to a missing file
        return fsys::WriteReplacing(path, bytes);
    case fsys::PathKind::Other:
        return false;
    case fsys::PathKind::Regular:
        break;
    }
    return fsys::MustWriteInPlace(path) ? fsys::WriteInPlace(path, bytes)
                                        : fsys::WriteReplacing(path, bytes);
}
