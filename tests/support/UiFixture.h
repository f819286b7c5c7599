// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Application.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class QWidget;

// A small fixture for window tests: program files in a temporary folder, message boxes recorded
// instead of shown, and a watchdog that fails at once on a modal window nobody expected.
class UiFixture {
public:
    UiFixture();
    ~UiFixture();

    // Messages shown since the last Reset(), oldest first.
    const QList<ShownMessage>& Messages() const { return messages_; }
    QString LastMessageText() const;
    // Questions asked since the last Reset(), answered with the button 'AnswerQuestions' names
    // (-1, closing the box, until told otherwise).
    const QList<Question>& Questions() const { return questions_; }
    void AnswerQuestions(int button) { answer_ = button; }
    void Reset(); // call from init(): clears the messages, fresh program and config folders
    // Real message boxes and questions until the next Reset(), for tests of the box itself.
    void UseRealMessageBoxes();

    QString ProgramDirPath() const { return dir_->path(); }
    QString TempPath(const QString& name) const;
    // The user's configuration folder the program sees; it does not exist until written.
    QString ConfigDirPath() const;

    // Runs 'trigger' (which opens a modal window) and, once the first modal window it shows is up,
    // 'onModal' with it. False when 'trigger' returned without showing one, or closed it before the
    // event loop ran while it was up.
    static bool WithModal(const std::function<void()>& trigger,
                          const std::function<void(QWidget*)>& onModal);

    // Fails the running test when a modal window stays open longer than this without being
    // expected (WithModal marks the windows it expects).
    static void StartWatchdog(int timeoutMs = 10000);

private:
    QList<ShownMessage> messages_;
    QList<Question> questions_;
    int answer_ = -1;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QTemporaryDir> configDir_;
};
