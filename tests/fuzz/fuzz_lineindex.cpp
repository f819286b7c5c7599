// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The large-file view's line index: a file read in pieces of any size holds the lines of its
// whole text split by the simplest reading of the rule, and adding text follows the log's rule.
#include "platform/Exception.h"
#include "platform/LineText.h"
#include "platform/MemoText.h"
#include "platform/TextDecoder.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>

namespace {

QString Path() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quirza-fuzz-lines-XXXXXX"));
    return dir.filePath(QStringLiteral("in.txt"));
}

QStringList SplitLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lines << text.sliced(start, i - start).toString();
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines << text.sliced(start).toString();
    return lines;
}

void CheckIndex(const LineText& text, const QStringList& lines) {
    FUZZ_CHECK(text.LineCount() == lines.size());
    qsizetype longest = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(text.Line(i) == lines[i]);
        longest = std::max(longest, lines[i].size());
    }
    FUZZ_CHECK(text.LongestLine() == longest);
    FUZZ_CHECK(text.Text() == MemoTextFromLines(lines));
    FUZZ_CHECK(text.Line(lines.size()).isEmpty() && text.Line(-1).isEmpty());
}

// The file's text by the decoding rule in one piece.
QString WholeText(QByteArrayView bytes) {
    if (std::optional<TextDecoder> bom =
            TextDecoder::ForBom(bytes.first(std::min<qsizetype>(4, bytes.size()))))
        return bom->Decode(bytes, true);
    TextDecoder utf8(TextDecoder::Kind::Utf8);
    const QString text = utf8.Decode(bytes, true);
    return utf8.HasError() ? TextDecoder(TextDecoder::Kind::Legacy).Decode(bytes, true) : text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    const QString path = Path();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            std::abort();
    }
    const QString whole = WholeText(bytes);
    const QStringList lines = SplitLines(whole);

    TextFileReader::SetPieceSizeForTesting(1 + data[0] % 9);
    try {
        TextFileReader reader(path);
        while (!reader.AtEnd())
            reader.ReadNext();
        CheckIndex(reader.Take(), lines);
    } catch (const Exception&) {
        FUZZ_CHECK(false);
    }
    CheckIndex(LineText::FromText(whole), lines);

    // The log's add rule, on the text cut in two where the first byte says.
    const qsizetype cut = whole.isEmpty() ? 0 : data[0] % (whole.size() + 1);
    LineText added = LineText::FromText(QStringView(whole).first(cut));
    added.Append(QStringView(whole).sliced(cut));
    // The log's own text has only '\n' for breaks, as the index keeps it.
    const QString before = LineText::FromText(QStringView(whole).first(cut)).Text().toString();
    const QString expected = MemoAppend(before, whole.sliced(cut));
    CheckIndex(added, SplitLines(expected));
    return 0;
}
