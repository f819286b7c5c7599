#include "platform/TextFile.h"

#include "platform/Exception.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
qsizetype& CapacityOverride() {
    static qsizetype capacity = 0;
    return capacity;
}
} // namespace

qsizetype MemoCapacity() {
    return CapacityOverride() > 0 ? CapacityOverride() : kMemoCapacity;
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
QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file %1").arg(path));
    // No encoding takes more than 4 bytes per UTF-16 unit (a BOM aside), so a file beyond that is
    // refused before it is read into memory.
    const qsizetype capacity = MemoCapacity();
    if (file.size() > 4 * qint64(capacity) + 4)
        throw Exception(QStringLiteral("Text exceeds memo capacity"));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot open file %1").arg(path));
    QString text = DecodeText(bytes);
    if (text.size() > capacity)
        throw Exception(QStringLiteral("Text exceeds memo capacity"));
    return text;
}
} // namespace

QStringList LoadLinesFromFile(const QString& path) {
    return SplitLines(ReadText(path));
}

QString LoadMemoTextFromFile(const QString& path) {
    QString text = ReadText(path);
    // In place: CR LF and a lone CR become LF; files without CR are left untouched.
    qsizetype r = text.indexOf(QLatin1Char('\r'));
    if (r >= 0) {
        QChar* d = text.data();
        const qsizetype n = text.size();
        qsizetype w = r;
        for (; r < n; ++r) {
            if (d[r] == QLatin1Char('\r')) {
                d[w++] = QLatin1Char('\n');
                if (r + 1 < n && d[r + 1] == QLatin1Char('\n'))
                    ++r;
            } else {
                d[w++] = d[r];
            }
        }
        text.truncate(w);
    }
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text.append(QLatin1Char('\n'));
    return text;
}

void SaveLinesToFile(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    // Unbuffered: Qt 6.4 commits a buffered QSaveFile even when flushing its buffer failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Exception(QStringLiteral("Cannot create file %1").arg(path));
    QStringEncoder utf8(QStringConverter::Utf8);
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += utf8(line);
        bytes += "\r\n";
    }
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot create file %1").arg(path));
}
