// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The build must stand on Qt's public API alone: a private header or a Qt6::*Private target ties
// every build and package to one exact Qt release.

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

class TestPublicQt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sourcesIncludeOnlyPublicHeaders();
    void buildSearchesOnlyPublicIncludeFolders();
};

// Every source and header of the project, the build folders aside.
void TestPublicQt::sourcesIncludeOnlyPublicHeaders() {
    const QRegularExpression privateInclude(
        QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]*(/private/|_p\.h)[^>"]*)[>"])"),
        QRegularExpression::MultilineOption);
    const QString root = QStringLiteral(QUIRZA_SOURCE_DIR);
    int files = 0;
    QStringList offenders;
    auto check = [&](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const auto match = privateInclude.match(QString::fromUtf8(file.readAll()));
        if (match.hasMatch())
            offenders << path.mid(root.size() + 1) + QStringLiteral(": ") + match.captured(1);
        ++files;
        return true;
    };
    const QStringList patterns{QStringLiteral("*.cpp"), QStringLiteral("*.h")};
    // The build folders are left out before they are entered: under Wine a prefix inside one
    // holds the drive letter of the whole file system.
    const QFileInfoList top = QDir(root).entryInfoList(QDir::Dirs | QDir::Files |
                                                       QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : top) {
        if (entry.fileName().startsWith(QLatin1String("build")) ||
            entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (entry.isFile()) {
            if (QDir::match(patterns, entry.fileName()))
                QVERIFY2(check(entry.filePath()), qPrintable(entry.filePath()));
            continue;
        }
        QDirIterator it(entry.filePath(), patterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QVERIFY2(check(path), qPrintable(path));
        }
    }
    QVERIFY2(files > 50, "the sources were not found");
    QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
}

// A Qt6::*Private target adds Qt's versioned include folders (QtGui/6.4.2 and the like).
void TestPublicQt::buildSearchesOnlyPublicIncludeFolders() {
    QFile file(QStringLiteral(QUIRZA_COMPILE_COMMANDS));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QJsonArray commands = QJsonDocument::fromJson(file.readAll()).array();
    QVERIFY(!commands.isEmpty());
    const QRegularExpression versioned(QStringLiteral(R"(/Qt\w+/\d+\.\d+\.\d+\b)"));
    bool sawQt = false;
    for (const QJsonValue& entry : commands) {
        const QString command = entry.toObject().value(QLatin1String("command")).toString();
        sawQt = sawQt || command.contains(QLatin1String("QtCore"));
        const auto match = versioned.match(command);
        QVERIFY2(!match.hasMatch(),
                 qPrintable(entry.toObject().value(QLatin1String("file")).toString() +
                            QStringLiteral(" includes ") + match.captured(0)));
    }
    QVERIFY2(sawQt, "no compile command names Qt's include folders");
}

QTEST_GUILESS_MAIN(TestPublicQt)
#include "tst_platform_publicqt.moc"
