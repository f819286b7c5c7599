#include "UiFixture.h"

#include "platform/FileDialog.h"
#include "platform/NumText.h"
#include "platform/ProgramFiles.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

UiFixture::UiFixture() {
    // A run under another locale (ctest's *_comma tests) tests nothing if that locale is missing
    // and the C locale's '.' stands in.
    const QString expected = qEnvironmentVariable("QUIRZA_EXPECT_DECIMAL_SEPARATOR");
    if (!expected.isEmpty() && expected != QString(DecimalSeparator()))
        qFatal("the decimal separator is '%s', not '%s': is the locale %s installed (make deps)?",
               qPrintable(QString(DecimalSeparator())), qPrintable(expected),
               qgetenv("LC_ALL").constData());
    SetApplicationTitle(QStringLiteral("Quirza材料学软件"));
    Reset();
}

UiFixture::~UiFixture() {
    SetMessageSinkForTesting({});
    SetQuestionResponderForTesting({});
    FileDialog::SetResponderForTesting({});
    SetProgramDirForTesting(QString());
    SetUserConfigDirForTesting(QString());
    SetSaveCopyFolderForTesting(QString());
    SetShellOpenerForTesting({});
}

void UiFixture::Reset() {
    messages_.clear();
    dir_ = std::make_unique<QTemporaryDir>();
    SetProgramDirForTesting(dir_->path());
    configDir_ = std::make_unique<QTemporaryDir>();
    // A folder that does not exist yet, as on a first start.
    SetUserConfigDirForTesting(ConfigDirPath());
    // Saves in place keep the old content here, not in the user's cache.
    SetSaveCopyFolderForTesting(configDir_->filePath(QStringLiteral("unfinished-saves")));
    // No test starts the desktop's programs: this opener succeeds and opens nothing.
    SetShellOpenerForTesting({QStringLiteral("true")});
    FileDialog::SetResponderForTesting({});
    SetMessageSinkForTesting([this](const ShownMessage& m) { messages_.append(m); });
    questions_.clear();
    answer_ = -1;
    SetQuestionResponderForTesting([this](const Question& q) {
        questions_.append(q);
        return answer_;
    });
}

void UiFixture::UseRealMessageBoxes() {
    SetMessageSinkForTesting({});
}

QString UiFixture::LastMessageText() const {
    return messages_.isEmpty() ? QString() : messages_.constLast().text;
}

QString UiFixture::ConfigDirPath() const {
    return configDir_->filePath(QStringLiteral("Quirza"));
}

QString UiFixture::TempPath(const QString& name) const {
    return dir_->filePath(name);
}

bool UiFixture::WithModal(const std::function<void()>& trigger,
                          const std::function<void(QWidget*)>& onModal, int timeoutMs) {
    QWidget* before = QApplication::activeModalWidget();
    bool seen = false;
    QElapsedTimer clock;
    clock.start();
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before && modal->isVisible()) {
            poll->stop();
            seen = true;
            modal->setProperty("quirzaExpected", true);
            onModal(modal);
            poll->deleteLater();
        } else if (clock.elapsed() > timeoutMs) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
    QPointer<QTimer> alive(poll);
    trigger();
    delete alive.data();
    return seen;
}

void UiFixture::StartWatchdog(int timeoutMs) {
    auto* dog = new QTimer(qApp);
    dog->setInterval(250);
    auto since = std::make_shared<QElapsedTimer>();
    auto watched = std::make_shared<QPointer<QWidget>>();
    QObject::connect(dog, &QTimer::timeout, dog, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->property("quirzaExpected").toBool()) {
            *watched = nullptr;
            return;
        }
        if (*watched != modal) {
            *watched = modal;
            since->start();
        } else if (since->elapsed() > timeoutMs) {
            std::fprintf(stderr, "FAIL: unexpected modal window '%s' (%s) left open\n",
                         qPrintable(modal->windowTitle()), modal->metaObject()->className());
            std::_Exit(3);
        }
    });
    dog->start();
}
