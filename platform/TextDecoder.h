// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>

#include <optional>

// The one decoding rule of the text files: a BOM names the encoding (UTF-8, UTF-16 or UTF-32;
// the BOM itself is no character), else valid UTF-8 is UTF-8, else the text is GB18030 (the
// superset of the GBK files older versions wrote; Latin-1 where the system has no GB18030).

// Decodes a text given in pieces to exactly the text one decode of all its bytes gives. The last
// bytes of a piece that may begin a character continued in the next piece are kept back and
// decoded in front of it; every run of bytes is decoded on its own and the last one as the end of
// the input, so no byte is lost or changed at a cut, whatever the bytes are.
class TextDecoder {
public:
    enum class Kind { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Legacy };

    // 'bomBytes' at the start of the input are a BOM and give no character.
    explicit TextDecoder(Kind kind, qsizetype bomBytes = 0);
    // The decoder of a text whose first (up to 4) bytes are 'head' when they hold a BOM.
    static std::optional<TextDecoder> ForBom(QByteArrayView head);

    // Most UTF-16 units the next piece of 'bytes' bytes can give.
    qsizetype RequiredSpace(qsizetype bytes) const;
    // Writes at 'out' the characters that the piece completes and returns the end of what it
    // wrote; 'last' ends the input, so whatever was kept back is decoded too.
    QChar* Append(QChar* out, QByteArrayView piece, bool last);
    QString Decode(QByteArrayView piece, bool last);
    // UTF-8 only: an invalid or cut sequence was met (and replaced).
    bool HasError() const { return error_; }

private:
    qsizetype CompleteLength(QByteArrayView bytes) const;

    Kind kind_;
    qsizetype skip_; // BOM bytes still to drop
    QStringDecoder decoder_;
    QByteArray kept_;
    bool error_ = false;
};

// The bytes are valid UTF-8 (so the rule takes them as such without a BOM).
bool IsUtf8(QByteArrayView bytes);
