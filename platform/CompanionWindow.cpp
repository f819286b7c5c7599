#include "platform/CompanionWindow.h"

#include <QEvent>

CompanionWindow::CompanionWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    if (owner)
        owner->installEventFilter(this);
}

bool CompanionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Hide)
        close();
    return QWidget::eventFilter(watched, event);
}
