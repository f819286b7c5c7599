// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextDecoder.h"

#include "platform/SystemCodec.h"

#include <algorithm>

namespace {

constexpr auto kFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QStringDecoder MakeDecoder(TextDecoder::Kind kind) {
    using K = TextDecoder::Kind;
    using E = QStringConverter::Encoding;
    switch (kind) {
    case K::Utf8:
        return QStringDecoder(E::Utf8, kFlags);
    case K::Utf16LE:
        return QStringDecoder(E::Utf16LE, kFlags);
    case K::Utf16BE:
        return QStringDecoder(E::Utf16BE, kFlags);
    case K::Utf32LE:
        return QStringDecoder(E::Utf32LE, kFlags);
    case K::Utf32BE:
        return QStringDecoder(E::Utf32BE, kFlags);
    case K::Legacy:
        break;
    }
    QStringDecoder gb("GB18030", kFlags);
    return gb.isValid() ? std::move(gb) : QStringDecoder(E::Latin1, kFlags);
}

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

TextDecoder::TextDecoder(Kind kind, qsizetype bomBytes)
    : kind_(kind), skip_(bomBytes), decoder_(MakeDecoder(kind)) {}

std::optional<TextDecoder> TextDecoder::ForBom(QByteArrayView head) {
    const auto bom = QStringConverter::encodingForData(head);
    if (!bom)
        return std::nullopt;
    switch (*bom) {
    case QStringConverter::Utf8:
        return TextDecoder(Kind::Utf8, 3);
    case QStringConverter::Utf16LE:
        return TextDecoder(Kind::Utf16LE, 2);
    case QStringConverter::Utf16BE:
        return TextDecoder(Kind::Utf16BE, 2);
    case QStringConverter::Utf32LE:
        return TextDecoder(Kind::Utf32LE, 4);
    case QStringConverter::Utf32BE:
        return TextDecoder(Kind::Utf32BE, 4);
    default:
        return std::nullopt;
    }
}

qsizetype TextDecoder::RequiredSpace(qsizetype bytes) const {
    return decoder_.requiredSpace(kept_.size() + bytes) + 4;
}

// How much of 'bytes' decodes now to what it gives in front of any continuation: the rest may
// begin a character that the next piece completes.
qsizetype TextDecoder::CompleteLength(QByteArrayView bytes) const {
    const qsizetype n = bytes.size();
    switch (kind_) {
    case Kind::Utf8:
        // A lead byte followed by fewer continuation bytes than it needs, within the last three.
        for (qsizetype i = n - 1; i >= std::max<qsizetype>(0, n - 3); --i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (IsContinuation(b))
                continue;
            const qsizetype need = b >= 0xC2 && b <= 0xDF   ? 2
                                   : b >= 0xE0 && b <= 0xEF ? 3
                                   : b >= 0xF0 && b <= 0xF4 ? 4
                                                            : 1;
            return need > n - i ? i : n;
        }
        return n;
    case Kind::Utf16LE:
    case Kind::Utf16BE: {
        const qsizetype whole = n - n % 2;
        if (whole >= 2) {
            const auto hi =
                static_cast<unsigned char>(bytes[kind_ == Kind::Utf16LE ? whole - 1 : whole - 2]);
            if ((hi & 0xFC) == 0xD8) // a high surrogate waits for its low half
                return whole - 2;
        }
        return whole;
    }
    case Kind::Utf32LE:
    case Kind::Utf32BE:
        return n - n % 4;
    case Kind::Legacy:
        break;
    }
    // GB18030 does not resynchronise by itself: its second and fourth bytes take values that also
    // lead. No byte below '0' belongs to a sequence of several bytes (line breaks, blanks and tabs
    // are such bytes), so the text decodes alike up to the last one, whatever came before.
    for (qsizetype i = n - 1; i >= 0; --i)
        if (static_cast<unsigned char>(bytes[i]) < 0x30)
            return i + 1;
    return 0;
}

QChar* TextDecoder::Append(QChar* out, QByteArrayView piece, bool last) {
    QByteArray joined;
    QByteArrayView all = piece;
    if (!kept_.isEmpty()) {
        joined = kept_;
        joined.append(piece);
        all = joined;
    }
    if (skip_ > 0) {
        const qsizetype drop = std::min(skip_, all.size());
        all = all.sliced(drop);
        skip_ -= drop;
    }
    const qsizetype complete = last ? all.size() : CompleteLength(all);
    QByteArray rest = all.sliced(complete).toByteArray();
    QByteArrayView run = all.first(complete);
    QByteArray closed;
    // Qt's GB18030 keeps a cut sequence at the very end back even when decoding without state;
    // the last line decodes as it would before a line break instead, so no byte is lost.
    const bool close = last && kind_ == Kind::Legacy && !run.isEmpty() &&
                       static_cast<unsigned char>(run.back()) >= 0x30 &&
                       (SystemDecodesGb18030() || decoder_.name() != QLatin1String("ISO-8859-1"));
    if (close) {
        closed = run.toByteArray();
        closed.append('\n');
        run = closed;
    }
    // Qt gives nothing for less than one UTF-16 or UTF-32 unit on its own: a cut unit at the end
    // is one U+FFFD here, as in one decode of the whole.
    const qsizetype unit = kind_ == Kind::Utf16LE || kind_ == Kind::Utf16BE   ? 2
                           : kind_ == Kind::Utf32LE || kind_ == Kind::Utf32BE ? 4
                                                                              : 1;
    const bool cutUnit = run.size() % unit != 0;
    run.chop(run.size() % unit);
    if (!run.isEmpty()) {
        decoder_.resetState();
        QChar* const end = kind_ == Kind::Legacy && SystemDecodesGb18030()
                               ? DecodeGb18030BySystem(out, run)
                               : decoder_.appendToBuffer(out, run);
        if (kind_ == Kind::Utf8 && decoder_.hasError())
            error_ = true;
        out = close && end > out && end[-1] == u'\n' ? end - 1 : end;
    }
    if (cutUnit)
        *out++ = QChar::ReplacementCharacter;
    kept_ = std::move(rest);
    return out;
}

QString TextDecoder::Decode(QByteArrayView piece, bool last) {
    QString text(RequiredSpace(piece.size()), Qt::Uninitialized);
    QChar* end = Append(text.data(), piece, last);
    text.truncate(end - text.constData());
    return text;
}

bool IsUtf8(QByteArrayView bytes) {
    TextDecoder utf8(TextDecoder::Kind::Utf8);
    utf8.Decode(bytes, true);
    return !utf8.HasError();
}
