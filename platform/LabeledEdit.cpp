// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LabeledEdit.h"

#include "platform/ScreenFit.h"

#include <QLabel>

#include <cmath>
#include <limits>

LabeledEdit::LabeledEdit(const QString& name, QWidget* parent)
    : QLineEdit(parent), label_(new QLabel(parent)) {
    setObjectName(name);
    label_->setObjectName(name + QStringLiteral("Label"));
    label_->setBuddy(this);
    MarkFitsText(label_);
    label_->setText(name);
    setAccessibleName(name);
    // Qt cuts typed and pasted text at 32767 characters; the number grammar and its error
    // message must see the whole text.
    setMaxLength(std::numeric_limits<int>::max());
}

void LabeledEdit::SetLabelText(const QString& text) {
    label_->setText(text);
    label_->adjustSize();
    setAccessibleName(text);
    PlaceLabel();
}

QString LabeledEdit::LabelText() const {
    return label_->text();
}

void LabeledEdit::Place(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    PlaceLabel();
}

void LabeledEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    PlaceLabel();
}

void LabeledEdit::PlaceLabel() {
    const int h = label_->sizeHint().height();
    // 3 pixels above an edit of the usual 20, in proportion on a form drawn smaller.
    const int gap = int(std::lround(3.0 * height() / 20));
    label_->setGeometry(x(), y() - gap - h, std::max(label_->sizeHint().width(), width()), h);
}
