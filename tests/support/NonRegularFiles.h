// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

#include <optional>

#ifdef Q_OS_WIN
#include <QDir>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

// What may stand at a path besides a regular file, for the tests of what the program refuses and
// keeps; one place that knows each platform's calls.

#ifdef Q_OS_WIN
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// Windows has no named pipes among the files of a folder: tests that need one skip there.
inline constexpr const char* kNoFifoReason =
    "Windows has no named pipes in folders; devices (NUL, CON) are tested instead";

// A named pipe at 'path'; false where the platform has none.
inline bool MakeFifo(const QString& path) {
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    return mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
#endif
}

inline bool IsFifo(const QString& path) {
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
#endif
}

// A second name of the file 'existing' (NTFS has hard links too).
inline bool MakeHardLink(const QString& existing, const QString& name) {
#ifdef Q_OS_WIN
    return CreateHardLinkW(QDir::toNativeSeparators(name).toStdWString().c_str(),
                           QDir::toNativeSeparators(existing).toStdWString().c_str(), nullptr);
#else
    return link(QFile::encodeName(existing).constData(), QFile::encodeName(name).constData()) == 0;
#endif
}

// Which file a path names and how many names it has; nullopt when there is none.
struct FileIdentity {
    quint64 id = 0;
    quint64 links = 0;
};
inline std::optional<FileIdentity> IdentityOf(const QString& path) {
#ifdef Q_OS_WIN
    HANDLE h =
        CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok)
        return std::nullopt;
    return FileIdentity{(quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                        info.nNumberOfLinks};
#else
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_ino), quint64(st.st_nlink)};
#endif
}

inline quint64 LinkCount(const QString& path) {
    const std::optional<FileIdentity> id = IdentityOf(path);
    return id ? id->links : 0;
}

// Holds the file at 'path' open as another program would that lets others read it but not write,
// rename or delete it; only Windows locks files so (Locks() is false elsewhere).
class HeldOpen {
public:
    explicit HeldOpen(const QString& path) {
#ifdef Q_OS_WIN
        h_ = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ,
                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
        Q_UNUSED(path);
#endif
    }
    ~HeldOpen() {
#ifdef Q_OS_WIN
        if (h_ != INVALID_HANDLE_VALUE)
            CloseHandle(h_);
#endif
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
#ifdef Q_OS_WIN
    bool Locks() const {
        return h_ != INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
#else
    bool Locks() const {
        return false;
    }
#endif
};
