// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CompanionWindow.h"

#include "platform/Application.h"
#include "platform/PictureFile.h"
#include "platform/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

CompanionWindow::CompanionWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    if (owner)
        owner->installEventFilter(this);
}

void CompanionWindow::ShowsPicture(QWidget* picture, const QString& baseName) {
    BtnSavePicture = new QPushButton(QStringLiteral("保存图像Save Picture"), this);
    BtnSavePicture->setObjectName(QStringLiteral("BtnSavePicture"));
    BtnClose = new QPushButton(QStringLiteral("关闭&Close"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSavePicture);
    buttons->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture, 1);
    layout->addLayout(buttons);

    ConnectGuarded(BtnSavePicture, &QPushButton::clicked, this,
                   [this, picture, baseName] { SavePictureAs(picture, this, baseName); });
    ConnectGuarded(BtnClose, &QPushButton::clicked, this, [this] { close(); });
}

bool CompanionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Hide)
        close();
    return QWidget::eventFilter(watched, event);
}

void CompanionWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && BtnClose && BtnClose->isEnabled()) {
        BtnClose->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CompanionWindow::setVisible(bool visible) {
    // Before the children are shown, so that a scroll area made here shows with them.
    const bool showing = visible && !isVisible();
    if (showing) {
        FitToScreen();
        OwnByOpener(this);
    }
    QWidget::setVisible(visible);
    if (showing) {
        PlaceBesideOwner();
        BringToFront(this);
        // Some window managers tell the frame only once the window is up: placed again then.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                PlaceBesideOwner();
        });
    }
}

void CompanionWindow::PlaceBesideOwner() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = FrameMargins(this);
    // A frame taller or wider than the area (its size guessed before the platform knew the
    // frame) is made to fit first.
    const QSize room = available.size().shrunkBy(frame);
    if (width() > room.width() || height() > room.height())
        resize(size().boundedTo(room));
    const QSize frameSize = size().grownBy(frame);
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect ownerFrame = owner && owner->isVisible() ? owner->frameGeometry()
                                                         : QRect(available.center(), QSize(1, 1));
    const QPoint corner = PlaceBeside(ownerFrame, frameSize, available);
    // move() places the frame's corner of a window that has one.
    move(corner);
}

void CompanionWindow::FitToScreen() {
    const QSize room = RoomOnScreen(this);
    if (!fitArea_ && layout()) {
        const QSize least = layout()->totalMinimumSize();
        if (least.width() > room.width() || least.height() > room.height()) {
            fitArea_ = MoveLaidOutIntoFitArea(this);
        }
    }
    resize(size().boundedTo(room));
}
