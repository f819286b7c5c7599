// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Console.h"

#include <QString>

#include <climits>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace console {

namespace {
FILE* File(Stream stream) {
    return stream == Stream::Out ? stdout : stderr;
}

// The console the stream writes to, if it is one (not a file, a pipe or NUL).
HANDLE ConsoleOf(Stream stream) {
    const HANDLE handle =
        ::GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

// What the stream's own writes could not deliver; a console write of ours is checked where it is
// made.
bool failed[2] = {false, false};
} // namespace

bool Write(Stream stream, QStringView text) {
    FILE* file = File(stream);
    if (const HANDLE con = ConsoleOf(stream)) {
        // What the C stream holds goes first, so that the order stays.
        std::fflush(file);
        const wchar_t* data = reinterpret_cast<const wchar_t*>(text.utf16());
        qsizetype left = text.size();
        while (left > 0) {
            // Pieces of a console write are limited; a surrogate pair is never split.
            DWORD n = DWORD(qMin<qsizetype>(left, 16384));
            if (n < left && QChar::isHighSurrogate(data[n - 1]))
                --n;
            DWORD written = 0;
            if (!::WriteConsoleW(con, data, n, &written, nullptr) || written == 0) {
                failed[int(stream)] = true;
                return false;
            }
            data += written;
            left -= written;
        }
        return true;
    }
    const QByteArray bytes = text.toUtf8();
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file) ==
               std::size_t(bytes.size()) &&
           !std::ferror(file);
}

bool Flush(Stream stream) {
    FILE* file = File(stream);
    return std::fflush(file) == 0 && !std::ferror(file) && !failed[int(stream)];
}

namespace detail {
// The bytes as they are: the text mode of the C library would turn CR LF into LF and end the
// input at a Ctrl+Z byte.
void SetStandardInputBinary() {
    _setmode(_fileno(stdin), _O_BINARY);
}
} // namespace detail

} // namespace console
