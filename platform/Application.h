// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The application's title: caption of its error boxes and the name the task bar shows.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

enum class MsgIcon { Error, Warning, Information };

struct ShownMessage {
    QString caption;
    QString text;
    MsgIcon icon;
};

// Every message box of the program goes through here; tests install a sink that records the
// message instead of blocking on a box. Passing an empty function restores the real box.
using MessageSink = std::function<void(const ShownMessage&)>;
void SetMessageSinkForTesting(MessageSink sink);
void ShowMessageBox(const ShownMessage& message);

// A question with buttons of its own, through the same sink idea: tests answer it with a
// responder instead of a box. Returns the index of the button chosen, or -1 when the box was
// closed without one (Esc).
struct Question {
    QString caption;
    QString text;
    QStringList buttons;
};
using QuestionResponder = std::function<int(const Question&)>;
void SetQuestionResponderForTesting(QuestionResponder responder);
int AskQuestion(const Question& question);

// Asks whether to save what would otherwise be lost, as a question captioned "系统提示System Hint":
// Save (the default, button 0), Don't Save (1) or Cancel (2, and Esc).
enum class SaveChoice { Save, DontSave, Cancel };
SaveChoice AskToSave(const QString& text);

// The default exception handler: a box captioned with the application title, error icon, OK.
// A "." is appended when the message is not empty and its last character's code is above '.'.
QString ExceptionBoxText(const QString& message);
void ShowException(const QString& message);

// The one guard around every handler a control or menu calls: whatever escapes is shown by the
// default exception handler and the program goes on. Exceptions never unwind through Qt.
// Returns true when the handler ran to its end.
bool RunGuarded(const std::function<void()>& handler) noexcept;

// Connect a signal to a handler that runs through the guard.
template <typename Sender, typename Signal, typename Context, typename Handler>
auto ConnectGuarded(Sender* sender, Signal signal, Context* context, Handler handler) {
    return QObject::connect(sender, signal, context,
                            [h = std::move(handler)](auto&&...) { RunGuarded(h); });
}

// Process pending events (the statistics run's pump).
void ProcessMessages();
