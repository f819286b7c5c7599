// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SystemCodec.h"

// Qt's GB18030 (ICU) serves on Linux.
bool SystemDecodesGb18030() {
    return false;
}

QChar* DecodeGb18030BySystem(QChar* out, QByteArrayView) {
    return out;
}
