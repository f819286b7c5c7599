#pragma once

#include <QWidget>

// A window of its own that belongs to another one (a plot beside the dialog it came from): it
// stays usable while its owner runs modally, closes when the owner hides and dies with it.
class CompanionWindow : public QWidget {
public:
    explicit CompanionWindow(QWidget* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
