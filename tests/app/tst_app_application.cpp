// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The application object as the program makes it: the name, version and desktop file name that
// tie its windows to the desktop entry, and Qt's own texts in the desktop's language. The test
// runs as on a Chinese desktop (main() below sets the locale before the application exists).
#include "app/Startup.h"
#include "app/UAboutBox.h"
#include "platform/QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

class ApplicationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void identity() {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quirza"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("2022.1"));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.quirza.Quirza"));
        QVERIFY(QCoreApplication::organizationName().isEmpty()); // keeps ~/.config/Quirza
    }

    void standardButtonsReadChinese_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << QStringLiteral("确定");
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("取消");
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("是(&Y)");
        QTest::newRow("No") << int(QDialogButtonBox::No) << QStringLiteral("否(&N)");
    }

    void standardButtonsReadChinese() {
        QFETCH(int, button);
        QFETCH(QString, text);
        QCOMPARE(QLocale::system().name(), QStringLiteral("zh_CN"));
        const QDialogButtonBox box{QDialogButtonBox::StandardButton(button)};
        QCOMPARE(box.button(QDialogButtonBox::StandardButton(button))->text(), text);
    }

    void fileDialogReadsChinese() {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("文件类型："));
    }

    void ownCaptionsStayAsTheyAre() {
        // Both languages in one string, whatever Qt's translations say about "OK".
        TAboutBox about;
        QCOMPARE(about.windowTitle(), QStringLiteral("关于本软件About"));
        QStringList captions;
        for (const QPushButton* b : about.findChildren<QPushButton*>())
            captions << b->text();
        QVERIFY2(captions.contains(QStringLiteral("关闭&OK")), qPrintable(captions.join('|')));
    }

    void translatorForLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("ok"); // empty: Qt has nothing to translate for it

        QTest::newRow("simplified Chinese") << "zh_CN" << QStringLiteral("确定");
        QTest::newRow("traditional Chinese") << "zh_TW" << QStringLiteral("確定");
        QTest::newRow("English stays Qt's own") << "en_US" << QString();
        QTest::newRow("C locale") << "C" << QString();
    }

    void translatorForLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, ok);
        const std::unique_ptr<QTranslator> translator = QtTranslatorFor(QLocale(locale));
        const QString translated =
            translator ? translator->translate("QPlatformTheme", "OK") : QString();
        QCOMPARE(translated, ok);
    }
};

int main(int argc, char* argv[]) {
    // The desktop's locale as Qt reads it on start.
    qputenv("LC_ALL", "zh_CN.UTF-8");
    qputenv("LANG", "zh_CN.UTF-8");
    qunsetenv("LANGUAGE");
    QuirzaApplication app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_application.moc"
