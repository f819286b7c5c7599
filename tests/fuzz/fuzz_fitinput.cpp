// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The line fit's input: a file read from its bytes in pieces of any size holds what the line
// reader gives for its decoded lines one by one (readings, lines, header, or the first bad
// line's error), as does the text read in pieces; any bytes give readings or the reader's
// error, never another exception or a crash.
#include "lab/FitInput.h"
#include "platform/Exception.h"
#include "platform/TextDecoder.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>

namespace {

QString Path() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quirza-fuzz-fit-XXXXXX"));
    return dir.filePath(QStringLiteral("in.txt"));
}

struct Read {
    lab::FitData data;
    QString error;
};

template <typename F> Read Run(F read) {
    Read r;
    try {
        r.data = read();
    } catch (const Exception& e) {
        r.error = e.Message();
    }
    return r;
}

bool Same(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

void CheckSame(const Read& a, const Read& b) {
    FUZZ_CHECK(a.error == b.error);
    if (!a.error.isEmpty())
        return;
    FUZZ_CHECK(Same(a.data.x, b.data.x) && Same(a.data.y, b.data.y) && Same(a.data.u, b.data.u));
    FUZZ_CHECK(a.data.line == b.data.line);
    FUZZ_CHECK(a.data.names == b.data.names && a.data.units == b.data.units);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile f(Path());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(bytes.data(), bytes.size()) != bytes.size())
            return 0;
    }
    // The first byte picks the decimal separator and the size of the reads.
    const QChar sep = size > 0 && data[0] % 2 ? QLatin1Char(',') : QLatin1Char('.');
    const qsizetype readBytes = size > 0 ? 8 + data[0] % 64 : 0;

    lab::SetFitReadBytesForTesting(0);
    const Read whole = Run([&] { return lab::ReadFitFile(Path(), sep); });
    lab::SetFitReadBytesForTesting(readBytes);
    const Read pieces = Run([&] { return lab::ReadFitFile(Path(), sep); });
    lab::SetFitReadBytesForTesting(0);

    // Plain UTF-8 (no BOM) read line by line after one decode of the whole.
    if (TextDecoder::ForBom(bytes.first(std::min<qsizetype>(4, bytes.size()))) || !IsUtf8(bytes))
        return 0;
    const QString text = QString::fromUtf8(bytes);
    Read byLine;
    qsizetype longest = 0; // of the lines read, their breaks counted
    try {
        lab::FitInputReader reader(sep);
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == u'\r' || text[i] == u'\n') {
                longest = std::max(longest, i - start + 2);
                if (i < text.size() || start < text.size())
                    reader.Add(QStringView(text).sliced(start, i - start));
                if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() &&
                    text[i + 1] == u'\n')
                    ++i;
                start = i + 1;
            }
        }
        byLine.data = reader.Take();
    } catch (const Exception& e) {
        byLine.error = e.Message();
    }
    CheckSame(whole, byLine);
    // A line longer than a read is refused by its start, whatever follows; others agree.
    if (longest * 3 < readBytes)
        CheckSame(pieces, byLine);
    QString lf = text;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    CheckSame(Run([&] { return lab::ReadFitText(lf, QLatin1Char('\n'), sep); }), byLine);
    return 0;
}
