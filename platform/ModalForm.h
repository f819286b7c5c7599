#pragma once

#include <QDialog>

class QAbstractButton;

// Modal results in the platform's numbering.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// A window shown modally and only hidden when it closes. Buttons carry a kind:
// Yes-kind is the default button (Enter) and gives mrYes; No-kind is the cancel button (Esc) and
// gives mrNo; Close-kind and the close box give mrCancel; Ok-kind is a default button giving mrOk.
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

    // Centre on the desktop at the next showing (the windows are placed there each time).
    void SetClientSize(int width, int height);

protected:
    // Fired before each showing; exceptions are shown by the guard.
    virtual void FormShow() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BindResult(QAbstractButton* button, int result, bool isDefault);

    QAbstractButton* cancelButton_ = nullptr;
};

// Connects a click handler that runs through the guard. For a button bound to a modal result the
// window closes with that result only when the handler returned normally.
void OnClick(QAbstractButton* button, QObject* context, std::function<void()> handler);
