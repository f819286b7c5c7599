// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

#include <windows.h>

namespace fsys {

namespace {

std::wstring Native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// The device namespace (\\.\pipe\..., \\.\COM1) names no files; opening its entries can connect
// to a pipe or a port.
bool IsDeviceNamespace(const std::wstring& native) {
    return native.rfind(L"\\\\.\\", 0) == 0;
}

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() {
        if (valid())
            ::CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE get() const { return h_; }
    HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
    // Closing can report a write error of its own.
    bool Close() { return ::CloseHandle(release()) != 0; }

private:
    HANDLE h_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A disk file, not a folder: what "regular file" means here.
bool IsRegular(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Opened for its attributes only (no read or write access), which has no effect on a device;
// folders open too, so that they can be told apart.
HANDLE OpenForQuery(const std::wstring& native) {
    return ::CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool WriteAll(HANDLE h, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        DWORD done = 0;
        const DWORD want = DWORD(std::min<qint64>(left, qint64(1) << 30));
        if (!::WriteFile(h, data, want, &done, nullptr) || done == 0)
            return false;
        data += done;
        left -= done;
    }
    return true;
}

bool SetSize(HANDLE h, qint64 size) {
    LARGE_INTEGER at;
    at.QuadPart = size;
    return ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
}

} // namespace

qint64 PhysicalMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return ::GlobalMemoryStatusEx(&status) ? qint64(status.ullTotalPhys) : 0;
}

PathKind KindOf(const QString& path) {
    if (path.isEmpty())
        return PathKind::Missing;
    const std::wstring native = Native(path);
    if (IsDeviceNamespace(native))
        return PathKind::Other;
    Handle h(OpenForQuery(native));
    if (!h.valid()) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                       error == ERROR_INVALID_NAME
                   ? PathKind::Missing
                   : PathKind::Other;
    }
    return IsRegular(h.get()) ? PathKind::Regular : PathKind::Other;
}

ReadFile::ReadFile(const QString& path) {
    // Looked at before opening for reading: reading opens a console or a port for real.
    if (KindOf(path) != PathKind::Regular)
        return;
    // Others may go on writing or deleting the file meanwhile, as on Linux.
    Handle h(::CreateFileW(Native(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    // Whatever was opened must still be a regular file: the path may have changed meanwhile.
    if (h.valid() && IsRegular(h.get()))
        handle_ = qintptr(h.release());
}

ReadFile::~ReadFile() {
    if (IsOpen())
        ::CloseHandle(HANDLE(handle_));
}

qint64 ReadFile::Size() const {
    LARGE_INTEGER size;
    return IsOpen() && ::GetFileSizeEx(HANDLE(handle_), &size) ? qint64(size.QuadPart) : -1;
}

qint64 ReadFile::Read(char* data, qint64 max) {
    DWORD got = 0;
    const DWORD want = DWORD(std::min<qint64>(max, qint64(1) << 30));
    if (!::ReadFile(HANDLE(handle_), data, want, &got, nullptr))
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
}

qint64 ReadFile::ReadAt(char* data, qint64 max, qint64 offset) {
    // A read at an offset moves the place of a handle opened for plain reads: kept and put back.
    const HANDLE h = HANDLE(handle_);
    LARGE_INTEGER zero{}, here{};
    if (!::SetFilePointerEx(h, zero, &here, FILE_CURRENT))
        return -1;
    OVERLAPPED at{};
    at.Offset = DWORD(quint64(offset) & 0xffffffffu);
    at.OffsetHigh = DWORD(quint64(offset) >> 32);
    DWORD got = 0;
    const DWORD want = DWORD(std::min<qint64>(max, qint64(1) << 30));
    const bool ok = ::ReadFile(h, data, want, &got, &at) || ::GetLastError() == ERROR_HANDLE_EOF;
    if (!::SetFilePointerEx(h, here, nullptr, FILE_BEGIN) || !ok)
        return -1;
    return got;
}

bool ReadFile::Rewind() {
    LARGE_INTEGER zero{};
    return ::SetFilePointerEx(HANDLE(handle_), zero, nullptr, FILE_BEGIN) != 0;
}

bool WriteReplacing(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    if (path.isEmpty() || (target.exists() && !target.isWritable()))
        return false;
    const std::wstring native = Native(target.absoluteFilePath());
    // Beside the file, so that the replacement stays on its volume.
    std::wstring temp;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        temp = native + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::to_wstring(::GetTickCount64() + attempt) + L".tmp";
        created = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    Handle h(created);
    if (!h.valid())
        return false;
    const bool written = WriteAll(h.get(), bytes) && ::FlushFileBuffers(h.get());
    if (!h.Close() || !written) {
        ::DeleteFileW(temp.c_str());
        return false;
    }
    // One rename, written through to the disk before it returns, over the old file if there is
    // one. (ReplaceFileW would keep the old file's access list too, but leaves a file of its own
    // behind when the old file is held open under Wine.)
    const bool replaced = ::MoveFileExW(temp.c_str(), native.c_str(),
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced)
        ::DeleteFileW(temp.c_str());
    return replaced;
}

bool MustWriteInPlace(const QString& path) {
    const std::wstring native = Native(path);
    {
        Handle h(OpenForQuery(native));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!h.valid() || !::GetFileInformationByHandle(h.get(), &info))
            return false;
        // On NTFS a file with several names stays one file only when written where it is.
        if (info.nNumberOfLinks > 1)
            return true;
    }
    // A folder that does not let us create a file beside it: tried, as its access list says more
    // than any attribute.
    const QString folder = QFileInfo(QFileInfo(path).canonicalFilePath()).path();
    const std::wstring probe = Native(folder) + L"\\.quirza-" +
                               std::to_wstring(::GetCurrentProcessId()) + L"-" +
                               std::to_wstring(::GetTickCount64()) + L".tmp";
    Handle h(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return !h.valid();
}

bool WriteInPlace(const QString& path, const QByteArray& bytes,
                  const std::function<void()>& halfWay) {
    // Not truncated on opening: the old content stays until the new size is known to fit.
    Handle h(::CreateFileW(Native(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER old;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h.valid() || !IsRegular(h.get()) || !::GetFileSizeEx(h.get(), &old) ||
        !::GetFileInformationByHandle(h.get(), &info))
        return false;
    // Refused even where the system lets the write through (an administrator under Wine).
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        return false;
    if (bytes.size() > old.QuadPart && !SetSize(h.get(), bytes.size())) {
        // The reservation may have grown the file before it failed.
        SetSize(h.get(), old.QuadPart);
        return false;
    }
    LARGE_INTEGER zero{};
    const qsizetype half = bytes.size() / 2;
    if (!::SetFilePointerEx(h.get(), zero, nullptr, FILE_BEGIN) ||
        !WriteAll(h.get(), QByteArray::fromRawData(bytes.constData(), half)))
        return false;
    if (halfWay)
        halfWay();
    if (!WriteAll(h.get(),
                  QByteArray::fromRawData(bytes.constData() + half, bytes.size() - half)) ||
        !SetSize(h.get(), bytes.size()))
        return false;
    return ::FlushFileBuffers(h.get()) && h.Close();
}

} // namespace fsys
