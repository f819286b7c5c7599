// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Application.h"

#include "platform/Exception.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
QString& Title() {
    static QString title;
    return title;
}
MessageSink& Sink() {
    static MessageSink sink;
    return sink;
}
QuestionResponder& Responder() {
    static QuestionResponder responder;
    return responder;
}
} // namespace

QString ApplicationTitle() {
    return Title();
}
void SetApplicationTitle(const QString& title) {
    Title() = title;
}

void SetMessageSinkForTesting(MessageSink sink) {
    Sink() = std::move(sink);
}

void ShowMessageBox(const ShownMessage& message) {
    if (Sink()) {
        Sink()(message);
        return;
    }
    QMessageBox::Icon icon = QMessageBox::Critical;
    if (message.icon == MsgIcon::Warning)
        icon = QMessageBox::Warning;
    else if (message.icon == MsgIcon::Information)
        icon = QMessageBox::Information;
    QMessageBox box(icon, message.caption, QString(), QMessageBox::Ok,
                    QApplication::activeWindow());
    // Messages quote what the user typed or loaded; as rich text a line could show links or make
    // the box load an image from any path.
    box.setTextFormat(Qt::PlainText);
    box.setText(message.text);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void SetQuestionResponderForTesting(QuestionResponder responder) {
    Responder() = std::move(responder);
}

int AskQuestion(const Question& question) {
    if (Responder())
        return Responder()(question);
    QMessageBox box(QMessageBox::Question, question.caption, QString(), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(question.text);
    QList<QAbstractButton*> buttons;
    for (const QString& caption : question.buttons)
        buttons << box.addButton(caption, QMessageBox::AcceptRole);
    // The first button is the default (Enter); the last one is the way out: Esc and the close box
    // press it.
    if (!buttons.isEmpty()) {
        box.setDefaultButton(static_cast<QPushButton*>(buttons.constFirst()));
        box.setEscapeButton(buttons.constLast());
    }
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

SaveChoice AskToSave(const QString& text) {
    switch (AskQuestion({QStringLiteral("系统提示System Hint"),
                         text,
                         {QStringLiteral("保存&Save"), QStringLiteral("不保存&Don't Save"),
                          QStringLiteral("取消Cancel")}})) {
    case 0:
        return SaveChoice::Save;
    case 1:
        return SaveChoice::DontSave;
    default:
        return SaveChoice::Cancel;
    }
}

QString ExceptionBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void ShowException(const QString& message) {
    ShowMessageBox({ApplicationTitle(), ExceptionBoxText(message), MsgIcon::Error});
}

bool RunGuarded(const std::function<void()>& handler) noexcept {
    try {
        try {
            handler();
            return true;
        } catch (const Exception& e) {
            ShowException(e.Message());
        } catch (const std::bad_alloc&) {
            ShowException(QStringLiteral("Out of memory"));
        } catch (const std::exception& e) {
            ShowException(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            ShowException(QString());
        }
    } catch (...) {
        // Showing the box itself failed; nothing sensible is left to tell the user.
    }
    return false;
}

void ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
