// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QChar>

// GB18030 through the operating system, where Qt has none (Qt without ICU, as on Windows): code
// page 54936, else 936 (GBK, GB18030's two-byte part) where the system lacks 54936, as Wine does.
// Elsewhere Qt's own decoder is used and these are not.
bool SystemDecodesGb18030();
// Decodes 'bytes' on their own, as the end of the input, at 'out', which has room for one unit a
// byte; returns the end of what was written.
QChar* DecodeGb18030BySystem(QChar* out, QByteArrayView bytes);
