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
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    QStringList offenders;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1Char('.')))
            continue;
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const auto match = privateInclude.match(QString::fromUtf8(file.readAll()));
        if (match.hasMatch())
            offenders << relative + QStringLiteral(": ") + match.captured(1);
        ++files;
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
