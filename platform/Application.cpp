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
std::function<SaveChoice()>& SaveAnswer() {
    static std::function<SaveChoice()> answer;
    return answer;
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
    // The last button is the way out: Esc and the close box press it.
    if (!buttons.isEmpty())
        box.setEscapeButton(buttons.constLast());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

void SetSaveAnswerForTesting(std::function<SaveChoice()> answer) {
    SaveAnswer() = std::move(answer);
}

SaveChoice AskToSave(const QString& text) {
    const QString caption = QStringLiteral("系统提示System Hint");
    if (Sink()) {
        Sink()({caption, text, MsgIcon::Question});
        return SaveAnswer() ? SaveAnswer()() : SaveChoice::DontSave;
    }
    QMessageBox box(QMessageBox::Question, caption, QString(), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    const struct {
        QMessageBox::StandardButton button;
        const char* name;
        QString caption;
    } kButtons[] = {
        {QMessageBox::Save, "BtnSave", QStringLiteral("保存&Save")},
        {QMessageBox::Discard, "BtnDontSave", QStringLiteral("不保存&Don't Save")},
        {QMessageBox::Cancel, "BtnCancel", QStringLiteral("取消Cancel")},
    };
    for (const auto& b : kButtons) {
        QPushButton* button = box.addButton(b.button);
        button->setObjectName(QLatin1String(b.name));
        button->setText(b.caption);
    }
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Save))
        return SaveChoice::Save;
    if (box.clickedButton() == box.button(QMessageBox::Discard))
        return SaveChoice::DontSave;
    return SaveChoice::Cancel;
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
