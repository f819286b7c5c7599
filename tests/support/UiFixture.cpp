// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiFixture.h"

#include "platform/FileDialog.h"
#include "platform/NumText.h"
#include "platform/ProgramFiles.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"

#include <QApplication>
#include <QDialog>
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
    SetQuestionResponderForTesting({});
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

namespace {

// Sees the first modal window shown once it is installed and hands it to 'onModal' from the event
// loop that runs while the window is up (the dialog's own, or the pumps of work under a progress
// dialog), so the window is complete and the call can close it. Driven by the show itself: no
// poll that fast work could finish between.
class FirstModalShown : public QObject {
public:
    explicit FirstModalShown(const std::function<void(QWidget*)>& onModal) : onModal_(onModal) {
        qApp->installEventFilter(this);
    }
    ~FirstModalShown() override { qApp->removeEventFilter(this); }

    bool Handled() const { return handled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (shown_ || event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !window->isModal())
            return false;
        shown_ = window;
        window->setProperty("quirzaExpected", true);
        qApp->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this, [this] { Handle(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Handle() {
        if (!shown_ || !shown_->isVisible())
            return; // gone before anything could use it: not handled
        handled_ = true;
        onModal_(shown_);
        // A check that failed inside 'onModal' returns early; the window would then hold the test
        // until ctest's timeout.
        if (QTest::currentTestFailed() && shown_ && shown_->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(shown_.data()))
                dialog->reject();
            else
                shown_->close();
        }
    }

    std::function<void(QWidget*)> onModal_;
    QPointer<QWidget> shown_;
    bool handled_ = false;
};

} // namespace

bool UiFixture::WithModal(const std::function<void()>& trigger,
                          const std::function<void(QWidget*)>& onModal) {
    FirstModalShown watch(onModal);
    trigger();
    return watch.Handled();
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
