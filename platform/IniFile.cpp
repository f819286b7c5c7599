#include "platform/IniFile.h"

#include "platform/Exception.h"

#include <QFile>
#include <QSaveFile>

// Keys and values are handled as bytes; the wide-character variant is not needed.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

bool LoadIni(const QString& path, CSimpleIniA& ini) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return ini.LoadData(bytes.constData(), std::size_t(bytes.size())) >= 0;
}

// Decimal or 0x-prefixed hexadecimal, as the profile functions read integers.
bool ParseInt(const char* s, long& out) {
    if (!s)
        return false;
    std::string v(s);
    const auto b = v.find_first_not_of(" \t");
    const auto e = v.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    v = v.substr(b, e - b + 1);
    int base = 10;
    std::size_t start = 0;
    if (v[0] == '-' || v[0] == '+')
        start = 1;
    if (v.size() > start + 2 && v[start] == '0' && (v[start + 1] == 'x' || v[start + 1] == 'X'))
        base = 16;
    errno = 0;
    char* end = nullptr;
    out = std::strtol(v.c_str(), &end, base);
    return errno == 0 && end && *end == '\0' && end != v.c_str() + start;
}

} // namespace

TIniFile::TIniFile(QString path) : path_(std::move(path)) {}
TIniFile::~TIniFile() = default;

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    CSimpleIniA ini;
    if (!LoadIni(path_, ini))
        return defaultValue;
    long value = 0;
    if (!ParseInt(ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr),
                  value))
        return defaultValue;
    return value != 0;
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    CSimpleIniA ini;
    ini.SetSpaces(false);
    LoadIni(path_, ini);
    ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value ? "1" : "0");
    std::string data;
    const auto fail = [this] {
        throw Exception(QStringLiteral("Unable to write to %1").arg(path_));
    };
    if (ini.Save(data) < 0)
        fail();
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        fail();
    if (file.write(data.data(), qint64(data.size())) != qint64(data.size()) || !file.commit())
        fail();
}
