// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QPushButton;
class QScrollArea;

// A window of its own that belongs to another one (a plot beside the dialog it came from): it
// stays usable while its owner runs modally, closes when the owner hides and dies with it.
// Each showing places it beside its owner where the screen has room, always within the screen's
// available area; where even its smallest layout does not fit there, its content scrolls.
class CompanionWindow : public QWidget {
public:
    explicit CompanionWindow(QWidget* owner);

    // Null while the whole layout fits on the screen.
    QScrollArea* FitArea() const { return fitArea_; }

    void setVisible(bool visible) override;

    // Set by ShowsPicture.
    QPushButton* BtnSavePicture = nullptr;
    QPushButton* BtnClose = nullptr;

protected:
    // Lays the window out as 'picture' over a row of "保存图像Save Picture" (PNG or SVG, offered
    // as 'baseName') and "关闭&Close".
    void ShowsPicture(QWidget* picture, const QString& baseName);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc presses Close.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FitToScreen();
    void PlaceBesideOwner();

    QScrollArea* fitArea_ = nullptr;
};
