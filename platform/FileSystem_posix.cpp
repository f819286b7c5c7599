#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fsys {

qint64 PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

PathKind KindOf(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0)
        return PathKind::Missing;
    return S_ISREG(st.st_mode) ? PathKind::Regular : PathKind::Other;
}

ReadFile::ReadFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // Looked at before opening: opening a pipe without a writer blocks, and opening a device can
    // have effects of its own.
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Whatever was opened must still be a regular file: the path may have changed meanwhile.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return;
    }
    handle_ = fd;
}

ReadFile::~ReadFile() {
    if (IsOpen())
        ::close(int(handle_));
}

qint64 ReadFile::Size() const {
    struct stat st {};
    return IsOpen() && ::fstat(int(handle_), &st) == 0 ? qint64(st.st_size) : -1;
}

qint64 ReadFile::Read(char* data, qint64 max) {
    ssize_t got;
    do
        got = ::read(int(handle_), data, std::size_t(max));
    while (got < 0 && errno == EINTR);
    return got;
}

qint64 ReadFile::ReadAt(char* data, qint64 max, qint64 offset) {
    ssize_t got;
    do
        got = ::pread(int(handle_), data, std::size_t(max), off_t(offset));
    while (got < 0 && errno == EINTR);
    return got;
}

bool ReadFile::Rewind() {
    return ::lseek(int(handle_), 0, SEEK_SET) == 0;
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
} // namespace

bool WriteReplacing(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered: Qt 6.4 commits a buffered QSaveFile even when flushing its buffer failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    return file.write(bytes) == bytes.size() && file.commit();
}

bool MustWriteInPlace(const QString& path) {
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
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

bool WriteInPlace(const QString& path, const QByteArray& bytes) {
    // No O_TRUNC: the old content stays until the new size is known to fit.
    Fd fd(
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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

} // namespace fsys
