#include "platform/TextFile.h"

#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
qsizetype& CapacityOverride() {
    static qsizetype capacity = 0;
    return capacity;
}
} // namespace

namespace {

// The smallest limit that a memory control group sets on this process, v2 (memory.max) or v1
// (memory.limit_in_bytes), looking at its own group and those above; a container's memory is
// less than the machine's.
std::optional<qint64> ControlGroupLimit() {
    const std::optional<QByteArray> groups =
        ReadRegularFile(QStringLiteral("/proc/self/cgroup"), 65536);
    if (!groups)
        return std::nullopt;
    std::optional<qint64> least;
    for (const QByteArray& line : groups->split('\n')) {
        // "0::/path" (v2) or "4:memory:/path" (v1).
        const QList<QByteArray> parts = line.split(':');
        if (parts.size() < 3)
            continue;
        QString root;
        QString file;
        if (parts[0] == "0" && parts[1].isEmpty()) {
            root = QStringLiteral("/sys/fs/cgroup");
            file = QStringLiteral("memory.max");
        } else if (parts[1].split(',').contains("memory")) {
            root = QStringLiteral("/sys/fs/cgroup/memory");
            file = QStringLiteral("memory.limit_in_bytes");
        } else {
            continue;
        }
        QString group = QString::fromUtf8(parts.mid(2).join(':')).trimmed();
        for (;;) {
            if (const std::optional<QByteArray> value =
                    ReadRegularFile(root + group + QLatin1Char('/') + file, 64)) {
                bool ok = false;
                const qint64 bytes = value->trimmed().toLongLong(&ok); // "max" is no limit
                if (ok && bytes > 0 && (!least || bytes < *least))
                    least = bytes;
            }
            if (group.isEmpty() || group == QLatin1String("/"))
                break;
            group.truncate(std::max<qsizetype>(0, group.lastIndexOf(QLatin1Char('/'))));
        }
    }
    return least;
}

} // namespace

qint64 PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    qint64 memory = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : qint64(1) << 32;
    if (const std::optional<qint64> limit = ControlGroupLimit())
        memory = std::min(memory, *limit);
    return memory;
}

qsizetype MemoryCapacity() {
    // Asked at every piece of a load; the memory stays what it was at start.
    static const qsizetype capacity = [] {
        // QString's own limit, with room for its header.
        const qint64 largest = (std::numeric_limits<qsizetype>::max() - 64) / qint64(sizeof(QChar));
        return qsizetype(std::min(PhysicalMemory() / 4, largest));
    }();
    return capacity;
}

qsizetype MemoCapacity() {
    return CapacityOverride() > 0 ? CapacityOverride() : MemoryCapacity();
}

void SetMemoCapacityForTesting(qsizetype capacity) {
    CapacityOverride() = capacity;
}

int OpenRegularFileForReading(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // Looked at before opening: opening a pipe without a writer blocks, and opening a device can
    // have effects of its own.
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Whatever was opened must still be a regular file: the path may have changed meanwhile.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closing can report a write error of its own.
    bool Close() {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Read in pieces, so that a file that grows as it is read stops at the bound.
constexpr qsizetype kReadPiece = qsizetype(8) * 1024 * 1024;

} // namespace

std::optional<QByteArray> ReadRegularFile(const QString& path, qsizetype maxBytes) {
    Fd fd(OpenRegularFileForReading(path));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        return std::nullopt;
    // The reported size is a first guess only: files in /proc report 0, others grow as we read.
    const qsizetype guess = std::min<qint64>(std::max<qint64>(st.st_size, 16 * 1024), maxBytes);
    QByteArray bytes(guess + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(std::min(2 * bytes.size(), maxBytes + 1));
        const qsizetype want = std::min(bytes.size() - used, kReadPiece);
        const ssize_t got = ::read(fd.get(), bytes.data() + used, std::size_t(want));
        if (got < 0 && errno == EINTR)
            continue;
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

// Writes 'length' bytes from 'data' at 'offset'; the test hook may stop it half-way.
bool WriteAllAt(int fd, const char* data, qsizetype length, qsizetype offset = 0) {
    qsizetype done = 0;
    while (done < length) {
        const ssize_t n =
            ::pwrite(fd, data + done, std::size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool SyncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The first 'size' bytes of 'from' into 'to', through a small buffer.
bool CopyBytes(int from, int to, qint64 size) {
    QByteArray buffer(qsizetype(1) << 20, Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const ssize_t got =
            ::pread(from, buffer.data(), std::size_t(std::min<qint64>(buffer.size(), size - at)),
                    off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !WriteAllAt(to, buffer.constData(), got, qsizetype(at)))
            return false;
        at += got;
    }
    return true;
}

QString& CopyFolderOverride() {
    static QString folder;
    return folder;
}

std::function<void()>& InterruptHook() {
    static std::function<void()> hook;
    return hook;
}

constexpr const char* kWhereSuffix = ".where";

// The old content of a file about to be written in place, kept on the disk until the new one is.
class KeptCopy {
public:
    // Copies the first 'size' bytes of 'fd', the file at 'path'; Made() is false when that failed.
    KeptCopy(const QString& path, int fd, qint64 size) {
        const QString folder = SaveCopyFolder();
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return;
        const QFileInfo info(path);
        const QString suffix =
            info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        for (int n = 1; n < 1000 && copyFd_ < 0; ++n) {
            copy_ = QDir(folder).filePath(info.completeBaseName() + QLatin1Char('~') +
                                          QString::number(n) + suffix);
            copyFd_ = ::open(QFile::encodeName(copy_).constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (copyFd_ < 0 && errno != EEXIST)
                return;
        }
        if (copyFd_ < 0)
            return;
        // The copy first, then the note of where it belongs: a note always names a whole copy.
        const QByteArray where = QFileInfo(path).absoluteFilePath().toUtf8();
        const QByteArray whereName = QFile::encodeName(copy_ + QLatin1String(kWhereSuffix));
        if (!CopyBytes(fd, copyFd_, size) || ::fsync(copyFd_) != 0)
            return;
        const int whereFd =
            ::open(whereName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (whereFd < 0)
            return;
        const bool written =
            WriteAllAt(whereFd, where.constData(), where.size()) && ::fsync(whereFd) == 0;
        ::close(whereFd);
        made_ = written && SyncFolder(QFile::encodeName(folder));
    }
    ~KeptCopy() {
        if (copyFd_ >= 0)
            ::close(copyFd_);
        // A copy that was not made whole, or that the save no longer needs, goes.
        if (!made_ || done_)
            Remove();
    }
    KeptCopy(const KeptCopy&) = delete;
    KeptCopy& operator=(const KeptCopy&) = delete;

    bool Made() const { return made_; }
    // Puts the old content back after a failed write; true when the file is whole again.
    bool Restore(int fd) const {
        const int copy = ::open(QFile::encodeName(copy_).constData(), O_RDONLY | O_CLOEXEC);
        if (copy < 0)
            return false;
        struct stat st {};
        const bool ok = ::fstat(copy, &st) == 0 && CopyBytes(copy, fd, st.st_size) &&
                        ::ftruncate(fd, st.st_size) == 0 && ::fsync(fd) == 0;
        ::close(copy);
        return ok;
    }
    // The file holds what it should (the new or the restored content): the copy may go.
    void Done() { done_ = true; }

private:
    void Remove() const {
        if (copy_.isEmpty())
            return;
        // The copy before its note: a note without its copy is ignored and cleared at start.
        ::unlink(QFile::encodeName(copy_).constData());
        ::unlink(QFile::encodeName(copy_ + QLatin1String(kWhereSuffix)).constData());
    }

    QString copy_;
    int copyFd_ = -1;
    bool made_ = false;
    bool done_ = false;
};

// Replacing the file by a new one would split it from its other names, or cannot be done at all:
// the folder does not let us create the temporary file or rename it over the old one.
bool MustWriteInPlace(const QString& path, const struct stat& file) {
    if (file.st_nlink > 1)
        return true;
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFileInfo(path).canonicalFilePath()).path());
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return true;
    // In a sticky folder (such as /tmp) only the owner of the file or of the folder may rename it.
    struct stat dir {};
    const uid_t me = ::geteuid();
    return ::stat(folder.constData(), &dir) == 0 && (dir.st_mode & S_ISVTX) && me != 0 &&
           file.st_uid != me && dir.st_uid != me;
}

bool WriteInPlace(const QString& path, const QByteArray& native, const QByteArray& bytes) {
    // No O_TRUNC: the old content stays until the new size is known to fit.
    Fd fd(::open(native.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (bytes.size() > st.st_size) {
        if (::posix_fallocate(fd.get(), 0, off_t(bytes.size())) != 0) {
            // The reservation may have grown the file before it failed.
            (void)!::ftruncate(fd.get(), st.st_size);
            return false;
        }
    }
    // A write cut short (the program killed, the power gone) would leave new text in front of
    // old: the old content is kept in the cache folder until the new one is on the disk.
    KeptCopy kept(path, fd.get(), st.st_size);
    if (!kept.Made()) {
        (void)!::ftruncate(fd.get(), st.st_size);
        return false;
    }
    const qsizetype half = bytes.size() / 2;
    bool written = WriteAllAt(fd.get(), bytes.constData(), half);
    if (written && InterruptHook())
        InterruptHook()();
    written = written &&
              WriteAllAt(fd.get(), bytes.constData() + half, bytes.size() - half, half) &&
              ::ftruncate(fd.get(), off_t(bytes.size())) == 0 && ::fsync(fd.get()) == 0;
    if (written || kept.Restore(fd.get()))
        kept.Done();
    return written && fd.Close();
}

bool WriteReplacing(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered: Qt 6.4 commits a buffered QSaveFile even when flushing its buffer failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return false;
    struct stat st {};
    // A missing file (or a link to one) is created by the atomic save.
    if (::stat(native.constData(), &st) != 0)
        return WriteReplacing(path, bytes);
    if (!S_ISREG(st.st_mode))
        return false;
    if (MustWriteInPlace(path, st))
        return WriteInPlace(path, native, bytes);
    return WriteReplacing(path, bytes);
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
