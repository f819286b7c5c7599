// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Templates.h"

#include "lab/LabSheet.h"
#include "platform/Exception.h"
#include "platform/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace lab {
namespace {

// The course's order, not the alphabet's: the resource holds one file per id.
const char* const kBuiltIn[] = {"pendulum", "young", "hooke",        "archimedes", "freefall",
                                "lens",     "ohm",   "newton-rings", "michelson",  "sound"};

const QString kSuffix = QStringLiteral(".qzlab");
constexpr qsizetype kMaxNameLength = 100;

QString BuiltInPath(const QString& id) {
    return QStringLiteral(":/templates/") + id + kSuffix;
}

[[noreturn]] void Fail(const QString& chinese, const QString& english) {
    throw Exception(Bilingual(chinese, english));
}

bool IsChinese(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF);
}

// Windows keeps these names for devices, with any extension.
bool IsDeviceName(const QString& name) {
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (fixed.contains(stem))
        return true;
    return stem.size() == 4 &&
           (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem.at(3) >= QLatin1Char('1') && stem.at(3) <= QLatin1Char('9');
}

QString CheckedName(const QString& typed) {
    QString name = typed.trimmed();
    if (name.endsWith(kSuffix, Qt::CaseInsensitive))
        name.chop(kSuffix.size());
    name = name.trimmed();
    if (name.isEmpty())
        Fail(QStringLiteral("模板需要一个名称"), QStringLiteral("A template needs a name"));
    if (name.size() > kMaxNameLength)
        Fail(QStringLiteral("模板名称太长：至多 %1 个字符").arg(kMaxNameLength),
             QStringLiteral("The template's name is too long: at most %1 characters")
                 .arg(kMaxNameLength));
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F)
            Fail(QStringLiteral("模板名称中不能有 %1").arg(c.isPrint() ? c : QChar(u'?')),
                 QStringLiteral("A template's name cannot hold %1 (it names a file)")
                     .arg(c.isPrint() ? QString(c) : QStringLiteral("a control character")));
    // A leading dot hides the file on Linux; Windows drops a trailing one.
    if (name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('.')))
        Fail(QStringLiteral("模板名称不能以“.”开头或结尾"),
             QStringLiteral("A template's name cannot begin or end with \".\""));
    if (IsDeviceName(name))
        Fail(QStringLiteral("“%1”是 Windows 的设备名，不能作模板名称").arg(name),
             QStringLiteral("\"%1\" names a device on Windows and cannot name a template")
                 .arg(name));
    return name;
}

QByteArray ReadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("无法打开内置模板 %1").arg(path),
             QStringLiteral("Cannot open the built-in template %1").arg(path));
    return file.readAll();
}

} // namespace

void SplitTitle(const QString& title, QString& chinese, QString& english) {
    qsizetype last = -1;
    for (qsizetype i = 0; i < title.size(); ++i)
        if (IsChinese(title.at(i)))
            last = i;
    if (last < 0 || title.mid(last + 1).trimmed().isEmpty()) {
        chinese = english = title.trimmed();
        return;
    }
    chinese = title.left(last + 1).trimmed();
    english = title.mid(last + 1).trimmed();
}

std::vector<TemplateInfo> BuiltInTemplates() {
    std::vector<TemplateInfo> list;
    for (const char* id : kBuiltIn) {
        TemplateInfo t;
        t.id = QString::fromLatin1(id);
        t.builtIn = true;
        t.path = BuiltInPath(t.id);
        t.title = QJsonDocument::fromJson(ReadResource(t.path))
                      .object()
                      .value(QLatin1String("title"))
                      .toString(t.id);
        SplitTitle(t.title, t.titleZh, t.titleEn);
        list.push_back(t);
    }
    return list;
}

std::vector<TemplateInfo> UserTemplates() {
    std::vector<TemplateInfo> list;
    const QDir folder(UserTemplateFolder());
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::Readable,
                             QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo& file : files) {
        TemplateInfo t;
        t.id = t.title = t.titleZh = t.titleEn = file.completeBaseName();
        t.path = file.filePath();
        list.push_back(t);
    }
    return list;
}

std::vector<TemplateInfo> ListTemplates() {
    std::vector<TemplateInfo> list = BuiltInTemplates();
    for (TemplateInfo& t : UserTemplates())
        list.push_back(std::move(t));
    return list;
}

ExperimentSheet LoadTemplate(const TemplateInfo& t) {
    return t.builtIn ? ParseExperiment(ReadResource(t.path)) : LoadExperiment(t.path);
}

ExperimentSheet LoadTemplate(const QString& id) {
    for (const char* builtIn : kBuiltIn)
        if (id == QLatin1String(builtIn))
            return ParseExperiment(ReadResource(BuiltInPath(id)));
    for (const TemplateInfo& t : UserTemplates())
        if (t.id == id)
            return LoadExperiment(t.path);
    QStringList ids;
    for (const char* builtIn : kBuiltIn)
        ids << QString::fromLatin1(builtIn);
    Fail(
        QStringLiteral("没有名为“%1”的模板（内置的有 %2）").arg(id, ids.join(QStringLiteral(", "))),
        QStringLiteral("There is no template \"%1\" (the built-in ones: %2)")
            .arg(id, ids.join(QStringLiteral(", "))));
}

QString UserTemplateFolder() {
    return UserConfigDir() + QStringLiteral("templates") + QDir::separator();
}

QString UserTemplatePath(const QString& name) {
    return UserTemplateFolder() + CheckedName(name) + kSuffix;
}

QString SaveAsTemplate(const ExperimentSheet& sheet, const QString& name) {
    const QString path = UserTemplatePath(name);
    const QString folder = UserTemplateFolder();
    if (!QDir().mkpath(folder))
        Fail(QStringLiteral("无法创建模板文件夹 %1").arg(QDir::toNativeSeparators(folder)),
             QStringLiteral("Cannot create the templates folder %1")
                 .arg(QDir::toNativeSeparators(folder)));
    // A student who opens it sees what the teacher called it.
    ExperimentSheet saved = sheet;
    if (saved.title.trimmed().isEmpty())
        saved.title = QFileInfo(path).completeBaseName();
    SaveExperiment(path, saved);
    return path;
}

} // namespace lab
