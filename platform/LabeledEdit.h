// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

class QLabel;

// An edit box with its caption label 3 pixels above it, as one control.
class LabeledEdit : public QLineEdit {
public:
    LabeledEdit(const QString& name, QWidget* parent);

    QLabel* EditLabel() const { return label_; }
    void SetLabelText(const QString& text);
    QString LabelText() const;

    // Places the edit; the label goes above it with the same left edge.
    void Place(int left, int top, int width, int height = 20);

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void PlaceLabel();
    QLabel* label_;
};
