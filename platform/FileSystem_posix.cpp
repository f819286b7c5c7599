// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fsys {

namespace {

// A small file of /proc or /sys, whole; empty when it cannot be read.
QByteArray SmallSystemFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(65536) : QByteArray();
}

// The smallest limit that a memory control group sets on this process, v2 (memory.max) or v1
// (memory.limit_in_bytes), in its own group and those above; 0 for none. A container has less
// memory than the machine it runs on.
qint64 ControlGroupLimit() {
    qint64 least = 0;
    for (const QByteArray& line :
         SmallSystemFile(QStringLiteral("/proc/self/cgroup")).split('\n')) {
        // "0::/path" (v2) or "4:memory:/path" (v1).
        const QList<QByteArray> parts = line.split(':');
        if (parts.size() < 3)
            continue;
        QString root;
        QString file;
        if (parts[0] == "0" && parts[1].isEmpty()) {
            root = QStringLiteral("/sys/fs/cgroup");
            file = QStringLiteral("/memory.max");
        } else if (parts[1].split(',').contains("memory")) {
            root = QStringLiteral("/sys/fs/cgroup/memory");
            file = QStringLiteral("/memory.limit_in_bytes");
        } else {
            continue;
        }
        QString group = QString::fromUtf8(parts.mid(2).join(':')).trimmed();
        for (;;) {
            bool ok = false;
            // "max", or a number near 2^63, is no limit.
            const qint64 bytes = SmallSystemFile(root + group + file).trimmed().toLongLong(&ok);
            if (ok && bytes > 0 && bytes < (qint64(1) << 60) && (least == 0 || bytes < least))
                least = bytes;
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
    const qint64 machine = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
    const qint64 group = ControlGroupLimit();
    return group > 0 && (machine == 0 || group < machine) ? group : machine;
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

// Writes bytes from..to-1 at their own places.
bool WriteAll(int fd, const QByteArray& bytes, qsizetype from, qsizetype to) {
    qsizetype done = from;
    while (done < to) {
        const ssize_t n =
            ::pwrite(fd, bytes.constData() + done, std::size_t(to - done), off_t(done));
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

bool WriteInPlace(const QString& path, const QByteArray& bytes,
                  const std::function<void()>& halfWay) {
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
    const qsizetype half = bytes.size() / 2;
    if (!WriteAll(fd.get(), bytes, 0, half))
        return false;
    if (halfWay)
        halfWay();
    if (!WriteAll(fd.get(), bytes, half, bytes.size()) ||
        ::ftruncate(fd.get(), off_t(bytes.size())) != 0)
        return false;
    return ::fsync(fd.get()) == 0 && fd.Close();
}

} // namespace fsys
