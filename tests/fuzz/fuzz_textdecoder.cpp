// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The text files' decoder: the bytes given in pieces cut anywhere decode to the text of one
// piece, and one piece to what Qt's converter gives for the whole without state.
#include "platform/TextDecoder.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QStringDecoder>

#include <cstdint>

namespace {

using Kind = TextDecoder::Kind;

QString InPieces(Kind kind, qsizetype bom, QByteArrayView bytes, QByteArrayView cuts) {
    TextDecoder decoder(kind, bom);
    QString text;
    qsizetype at = 0;
    qsizetype c = 0;
    while (at < bytes.size()) {
        // Piece lengths 1 to 7 from the cut bytes in turn; 0 gives an empty piece first.
        const qsizetype length =
            cuts.isEmpty() ? 1 : qsizetype(static_cast<unsigned char>(cuts[c++ % cuts.size()]) % 8);
        if (length == 0)
            text += decoder.Decode({}, false);
        const qsizetype take = std::min(std::max<qsizetype>(length, 1), bytes.size() - at);
        text += decoder.Decode(bytes.sliced(at, take), false);
        at += take;
    }
    text += decoder.Decode({}, true);
    return text;
}

QString QtDecode(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    return QStringDecoder(encoding, QStringConverter::Flag::Stateless |
                                        QStringConverter::Flag::ConvertInitialBom)(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // First byte: the encoding and how many bytes of the text are a BOM; second: how long the
    // cut pattern is.
    const Kind kind = Kind(data[0] % 6);
    const qsizetype bom = (data[0] / 6) % 5;
    const QByteArrayView rest(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2);
    const qsizetype cutBytes = std::min<qsizetype>(data[1] % 16, rest.size());
    const QByteArrayView cuts = rest.first(cutBytes);
    const QByteArrayView bytes = rest.sliced(cutBytes);

    TextDecoder whole(kind, bom);
    const QString once = whole.Decode(bytes, true);
    const QString pieces = InPieces(kind, bom, bytes, cuts);
    FUZZ_CHECK(pieces == once);

    const QByteArrayView text = bytes.sliced(std::min(bom, bytes.size()));
    switch (kind) {
    case Kind::Utf8:
        FUZZ_CHECK(once == QtDecode(QStringConverter::Utf8, text));
        break;
    case Kind::Utf16LE:
    case Kind::Utf16BE:
    case Kind::Utf32LE:
    case Kind::Utf32BE: {
        // Qt gives nothing for less than one unit on its own; the decoder gives U+FFFD for it.
        const qsizetype unit = kind == Kind::Utf16LE || kind == Kind::Utf16BE ? 2 : 4;
        const auto encoding = kind == Kind::Utf16LE   ? QStringConverter::Utf16LE
                              : kind == Kind::Utf16BE ? QStringConverter::Utf16BE
                              : kind == Kind::Utf32LE ? QStringConverter::Utf32LE
                                                      : QStringConverter::Utf32BE;
        QString expected = QtDecode(encoding, text.first(text.size() - text.size() % unit));
        if (text.size() % unit)
            expected += QChar::ReplacementCharacter;
        FUZZ_CHECK(once == expected);
        break;
    }
    case Kind::Legacy: {
        // Qt keeps a cut sequence at the very end back; the decoder decodes the end as it would
        // before a line break.
        QByteArray closed = text.toByteArray();
        closed.append('\n');
        QString expected =
            QStringDecoder("GB18030", QStringConverter::Flag::Stateless |
                                          QStringConverter::Flag::ConvertInitialBom)(closed);
        expected.chop(1);
        FUZZ_CHECK(once == expected);
        break;
    }
    }
    return 0;
}
