// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SystemCodec.h"

#include <climits>

#include <windows.h>

namespace {
UINT CodePage() {
    static const UINT page = ::IsValidCodePage(54936) ? 54936 : 936;
    return page;
}
} // namespace

bool SystemDecodesGb18030() {
    return true;
}

QChar* DecodeGb18030BySystem(QChar* out, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // Pieces end after a byte below '0', which belongs to no sequence of several bytes, so
        // a long run is cut only where the text decodes alike on both sides.
        qsizetype n = left;
        if (n > INT_MAX / 2) {
            n = INT_MAX / 2;
            while (n > 1 && static_cast<unsigned char>(data[n - 1]) >= 0x30)
                --n;
        }
        const int got = ::MultiByteToWideChar(CodePage(), 0, data, int(n),
                                              reinterpret_cast<wchar_t*>(out), int(n));
        out += got;
        data += n;
        left -= n;
    }
    return out;
}
