// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: any bytes read without harm, and a flag written reads back, with every other
// line of the file kept byte for byte.
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

QString Path() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quirza-fuzz-ini-XXXXXX"));
    return dir.filePath(QStringLiteral("Quirza.ini"));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file without the breaks and the lines that name the key or its section: what a
// write must leave as it was.
QList<QByteArray> OtherLines(QByteArray bytes) {
    if (bytes.startsWith("\xef\xbb\xbf")) // a BOM, no line
        bytes.remove(0, 3);
    QList<QByteArray> lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        for (const QByteArray& part : line.split('\r')) {
            const QByteArray t = part.trimmed().toLower();
            if (!t.isEmpty() && !t.startsWith("bguichinese") && !t.startsWith('['))
                lines << part;
        }
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = Path();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            std::abort();
    }
    TIniFile ini(path);
    const QString section = QStringLiteral("Application");
    const QString key = QStringLiteral("bGUIChinese");
    // Whatever the bytes, reading is quiet; a key that is there reads alike with either default.
    const QString text = ini.ReadString(section, key, QStringLiteral("\1"));
    if (text == QStringLiteral("\1"))
        FUZZ_CHECK(ini.ReadBool(section, key, true) && !ini.ReadBool(section, key, false));
    (void)ini.ReadString(QStringLiteral("Payment"), QStringLiteral("Notice"), QString());

    const bool value = size % 2 == 0;
    try {
        ini.WriteBool(section, key, value);
    } catch (const Exception&) {
        FUZZ_CHECK(false);
    }
    FUZZ_CHECK(ini.ReadBool(section, key, !value) == value);
    FUZZ_CHECK(ini.ReadString(section, key, QString()) == (value ? u"1" : u"0"));
    FUZZ_CHECK(OtherLines(ReadAll(path)) == OtherLines(bytes));
    return 0;
}
