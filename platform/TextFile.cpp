#include "platform/TextFile.h"

#include "platform/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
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

qsizetype MemoryCapacity() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const qint64 memory = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : qint64(1) << 32;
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

bool WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.constData() + done, std::size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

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

bool WriteInPlace(const QByteArray& native, const QByteArray& bytes) {
    // No O_TRUNC: the old content stays until the new size is known to fit.
    Fd fd(::open(native.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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
    if (!WriteAll(fd.get(), bytes) || ::ftruncate(fd.get(), off_t(bytes.size())) != 0)
        return false;
    return ::fsync(fd.get()) == 0 && fd.Close();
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
        return WriteInPlace(native, bytes);
    return WriteReplacing(path, bytes);
}
