// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Console.h"

#include <cstdio>

namespace console {

std::optional<QByteArray> ReadStandardInput(qsizetype maxBytes) {
    detail::SetStandardInputBinary();
    QByteArray bytes;
    char piece[65536];
    for (;;) {
        const std::size_t got = std::fread(piece, 1, sizeof piece, stdin);
        if (qsizetype(got) > maxBytes - bytes.size())
            return std::nullopt;
        bytes.append(piece, qsizetype(got));
        if (got < sizeof piece)
            break;
    }
    if (std::ferror(stdin))
        return std::nullopt;
    return bytes;
}

} // namespace console
