// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QAbstractButton;
class QScrollArea;

// Modal results in the platform's numbering.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// A window shown modally and only hidden when it closes. Buttons carry a kind:
// Yes-kind is the default button (Enter) and gives mrYes; No-kind is the cancel button and gives
// mrNo; Close-kind and the close box give mrCancel; Ok-kind is a default button giving mrOk.
// Esc presses the No-kind button, else the Close-kind one, else the Ok-kind one; a form with
// none of them stays open.
class ModalForm : public QDialog {
public:
    explicit ModalForm(QWidget* parent = nullptr);

    // Shows the window modally and returns its modal result.
    int ShowModal();

    // A Yes-kind button closes with mrYes after its handler, unless the handler threw or called
    // KeepOpen(). Handlers attach through OnClick so that they run through the guard.
    void SetYesButton(QAbstractButton* button);
    void SetNoButton(QAbstractButton* button);
    void SetCloseButton(QAbstractButton* button);
    void SetOkButton(QAbstractButton* button);
    // Enter in 'edit' presses 'button' (a computing button without modal result) instead of the
    // default button.
    void SetEnterButton(QWidget* edit, QAbstractButton* button);

    // The designed client size. Each showing centres the window on the desktop; where the
    // screen's available area cannot hold that size, the whole layout is drawn a little smaller
    // (down to LeastFitScale), or, on a much smaller screen, the window takes what there is and
    // its content scrolls inside it, every control in its designed place.
    void SetClientSize(int width, int height);
    QSize DesignedSize() const { return designed_; }
    // A form that its layout places, in place of SetClientSize: it can be resized, and each
    // showing gives it the preferred client size where the screen's available area holds that,
    // else the area, down to the least size its layout takes; on a screen smaller still, its
    // content scrolls inside it at that least size.
    void SetLaidOut(int preferredWidth, int preferredHeight);
    bool LaidOut() const { return laidOut_; }
    // Null while the whole layout shows, at its designed size or drawn smaller.
    QScrollArea* FitArea() const { return fitArea_; }

protected:
    // Fired before each showing; exceptions are shown by the guard.
    virtual void FormShow() {}

    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BindResult(QAbstractButton* button, int result, bool isDefault);
    void FitToScreen();
    void FitLaidOut();

    QAbstractButton* cancelButton_ = nullptr;
    QAbstractButton* closeButton_ = nullptr;
    QAbstractButton* okButton_ = nullptr;
    QSize designed_;
    QScrollArea* fitArea_ = nullptr;
    bool scaled_ = false; // drawn smaller than designed to fit the screen
    bool laidOut_ = false;
};

// Connects a click handler that runs through the guard. For a button bound to a modal result the
// window closes with that result only when the handler returned normally.
void OnClick(QAbstractButton* button, QObject* context, std::function<void()> handler);
