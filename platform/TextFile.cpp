#include "platform/TextFile.h"

#include "platform/Exception.h"
#include "platform/LineText.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace {
qsizetype& CapacityOverride() {
    static qsizetype capacity = 0;
    return capacity;
}
} // namespace

qsizetype MemoryCapacity() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const qint64 memory = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : qint64(1) << 32;
    // QString's own limit, with room for its header.
    const qint64 largest = (std::numeric_limits<qsizetype>::max() - 64) / qint64(sizeof(QChar));
    return qsizetype(std::min(memory / 4, largest));
}

qsizetype MemoCapacity() {
    return CapacityOverride() > 0 ? CapacityOverride() : MemoryCapacity();
}

void SetMemoCapacityForTesting(qsizetype capacity) {
    CapacityOverride() = capacity;
}

QString DecodeText(const QByteArray& bytes) {
    if (auto bom = QStringConverter::encodingForData(bytes)) {
        // The default flags drop the BOM itself; it is no character of the first line.
        QStringDecoder decoder(*bom);
        return decoder(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    if (gb.isValid())
        return gb(bytes);
    return QString::fromLatin1(bytes);
}

QStringList SplitLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start).toString());
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

namespace {
LineText ReadLines(const QString& path) {
    TextFileReader reader(path);
    while (!reader.AtEnd())
        reader.ReadNext();
    return reader.Take();
}
} // namespace

QStringList LoadLinesFromFile(const QString& path) {
    const LineText text = ReadLines(path);
    QStringList lines;
    lines.reserve(text.LineCount());
    for (qsizetype i = 0; i < text.LineCount(); ++i)
        lines.append(text.Line(i).toString());
    return lines;
}

QString LoadMemoTextFromFile(const QString& path) {
    return ReadLines(path).Text().toString();
}

void SaveLinesToFile(const QString& path, const QStringList& lines) {
    QStringEncoder utf8(QStringConverter::Utf8);
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += utf8(line);
        bytes += "\r\n";
    }
    WriteTextFileBytes(path, bytes);
}

void WriteTextFileBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered: Qt 6.4 commits a buffered QSaveFile even when flushing its buffer failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Exception(QStringLiteral("Cannot create file %1").arg(path));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot create file %1").arg(path));
}
