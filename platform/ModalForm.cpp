// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ModalForm.h"

#include "platform/Application.h"
#include "platform/ScreenFit.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

namespace {
constexpr const char* kResultProp = "quirzaModalResult";
constexpr const char* kHandlerProp = "quirzaHasHandler";
constexpr const char* kEnterProp = "quirzaEnterButton";

void CloseWithResult(QAbstractButton* button) {
    const QVariant result = button->property(kResultProp);
    if (!result.isValid())
        return;
    if (auto* form = qobject_cast<QDialog*>(button->window()))
        form->done(result.toInt());
}
} // namespace

ModalForm::ModalForm(QWidget* parent) : QDialog(parent) {
    // Fixed dialog border: a close box, no resizing, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
}

int ModalForm::ShowModal() {
    setResult(mrNone);
    return exec();
}

void ModalForm::SetClientSize(int width, int height) {
    designed_ = QSize(width, height);
    setFixedSize(designed_);
}

void ModalForm::SetLaidOut(int preferredWidth, int preferredHeight) {
    laidOut_ = true;
    designed_ = QSize(preferredWidth, preferredHeight);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(designed_);
}

void ModalForm::FitLaidOut() {
    const QSize room = RoomOnScreen(this);
    QLayout* content = fitArea_ ? fitArea_->widget()->layout() : layout();
    const QSize least = content ? content->totalMinimumSize() : QSize();
    if (!fitArea_ && (least.width() > room.width() || least.height() > room.height()))
        fitArea_ = MoveLaidOutIntoFitArea(this);
    resize(designed_.expandedTo(fitArea_ ? QSize() : least).boundedTo(room));
}

void ModalForm::FitToScreen() {
    if (designed_.isEmpty())
        return;
    if (laidOut_) {
        FitLaidOut();
        return;
    }
    const QSize room = RoomOnScreen(this);
    const double scale = std::min({1.0, double(room.width()) / designed_.width(),
                                   double(room.height()) / designed_.height()});
    if (scale >= LeastFitScale(this)) {
        if (fitArea_) {
            MoveChildren(fitArea_->widget(), this);
            delete fitArea_;
            fitArea_ = nullptr;
        }
        // The whole designed layout, a little smaller where the screen is a little small.
        if (scale < 1 || scaled_)
            ScaleContent(this, scale);
        scaled_ = scale < 1;
        setFixedSize(int(designed_.width() * scale), int(designed_.height() * scale));
        return;
    }
    if (scaled_)
        ScaleContent(this, 1.0);
    scaled_ = false;
    if (!fitArea_)
        fitArea_ = MoveIntoFitArea(this);
    fitArea_->widget()->setFixedSize(designed_);
    // A scroll bar along one side takes room from the other, which may then need one too.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QSize client = designed_.boundedTo(room);
    for (int pass = 0; pass < 2; ++pass) {
        if (client.width() < designed_.width())
            client.setHeight(qMin(room.height(), designed_.height() + bar));
        if (client.height() < designed_.height())
            client.setWidth(qMin(room.width(), designed_.width() + bar));
    }
    setFixedSize(client);
    fitArea_->setGeometry(rect());
}

void ModalForm::BindResult(QAbstractButton* button, int result, bool isDefault) {
    button->setProperty(kResultProp, result);
    if (auto* push = qobject_cast<QPushButton*>(button))
        push->setDefault(isDefault);
    connect(button, &QAbstractButton::clicked, this, [button] {
        if (!button->property(kHandlerProp).toBool())
            CloseWithResult(button);
    });
}

void ModalForm::SetYesButton(QAbstractButton* button) {
    BindResult(button, mrYes, true);
}
void ModalForm::SetOkButton(QAbstractButton* button) {
    BindResult(button, mrOk, true);
    okButton_ = button;
}
void ModalForm::SetNoButton(QAbstractButton* button) {
    BindResult(button, mrNo, false);
    cancelButton_ = button;
}
void ModalForm::SetCloseButton(QAbstractButton* button) {
    BindResult(button, mrCancel, false);
    closeButton_ = button;
}
void ModalForm::SetEnterButton(QWidget* edit, QAbstractButton* button) {
    edit->setProperty(kEnterProp, QVariant::fromValue<QObject*>(button));
}

void ModalForm::setVisible(bool visible) {
    const bool showing = visible && !isVisible();
    // Before the children are shown, so that a scroll area made here shows with them.
    if (showing) {
        FitToScreen();
        OwnByOpener(this);
    }
    QDialog::setVisible(visible);
    if (showing)
        BringToFront(this);
}

void ModalForm::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        // Qt's auto-default buttons would make the first button in the focus chain the default of
        // a form that has none, so Enter in an edit would press it; keyPressEvent decides instead.
        for (QPushButton* push : findChildren<QPushButton*>())
            push->setAutoDefault(false);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            QRect frame = frameGeometry();
            frame.moveCenter(avail.center());
            // A window as large as the screen keeps its title bar on it.
            frame.moveTop(qMax(frame.top(), avail.top()));
            frame.moveLeft(qMax(frame.left(), avail.left()));
            move(frame.topLeft());
        }
        RunGuarded([this] { FormShow(); });
    }
    QDialog::showEvent(event);
}

void ModalForm::closeEvent(QCloseEvent* event) {
    // The close box ends a modal showing with mrCancel, unless the form's done() keeps it open.
    if (isVisible())
        done(mrCancel);
    event->setAccepted(!isVisible());
}

void ModalForm::reject() {
    // The button that leaves without accepting anything, as the header says.
    for (QAbstractButton* button : {cancelButton_, closeButton_, okButton_}) {
        if (button) {
            if (button->isEnabled())
                button->click();
            return;
        }
    }
}

void ModalForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Enter presses the focused button, else the focused edit's own button, else the form's
        // default (Yes-kind) button, else nothing.
        QWidget* focus = focusWidget();
        QAbstractButton* target = qobject_cast<QPushButton*>(focus);
        if (target && target->window() != this)
            target = nullptr;
        if (!target && focus && focus->window() == this)
            target = qobject_cast<QAbstractButton*>(focus->property(kEnterProp).value<QObject*>());
        if (!target) {
            for (QPushButton* push : findChildren<QPushButton*>())
                if (push->isDefault() && push->window() == this && push->isVisible())
                    target = push;
        }
        if (target && target->isEnabled())
            target->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OnClick(QAbstractButton* button, QObject* context, std::function<void()> handler) {
    button->setProperty(kHandlerProp, true);
    QObject::connect(button, &QAbstractButton::clicked, context, [button, h = std::move(handler)] {
        if (RunGuarded(h))
            CloseWithResult(button);
    });
}
