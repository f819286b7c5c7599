// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Console.h"

#include <QString>

#include <cstdio>

namespace console {

namespace {
FILE* File(Stream stream) {
    return stream == Stream::Out ? stdout : stderr;
}
} // namespace

bool Write(Stream stream, QStringView text) {
    const QByteArray bytes = text.toUtf8();
    FILE* file = File(stream);
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file) ==
               std::size_t(bytes.size()) &&
           !std::ferror(file);
}

bool Flush(Stream stream) {
    FILE* file = File(stream);
    return std::fflush(file) == 0 && !std::ferror(file);
}

namespace detail {
void SetStandardInputBinary() {}
} // namespace detail

} // namespace console
