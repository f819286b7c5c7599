// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/LabeledEdit.h"

#include <QLineEdit>
#include <QMap>
#include <QString>
#include <QWidget>

// The particle dialog's edit for each of the 24 quantities, by objectName.
inline const QMap<QString, QString> kEditOf = {
    {"X0", "EditmdX0"},   {"Y0", "EditmdY0"}, {"Z0", "EditmdZ0"},   {"Xt", "EditmdXt"},
    {"Yt", "EditmdYt"},   {"Zt", "EditmdZt"}, {"Vx0", "EditmdVx0"}, {"Vy0", "EditmdVy0"},
    {"Vz0", "EditmdVz0"}, {"Vxt", "EditVxt"}, {"Vyt", "EditVyt"},   {"Vzt", "EditVzt"},
    {"Ax", "EditAx"},     {"Ay", "EditAY"},   {"Az", "EditAZ"},     {"Fx", "EditFx"},
    {"Fy", "EditFy"},     {"Fz", "EditFz"},   {"M", "EditM"},       {"T0", "EditT0"},
    {"T", "EditT"},       {"F", "EditF"},     {"A", "EditA"},       {"V", "EditV"}};

inline LabeledEdit* Edit(QWidget* dialog, const QString& field) {
    auto* edit = dynamic_cast<LabeledEdit*>(dialog->findChild<QLineEdit*>(kEditOf.value(field)));
    if (!edit)
        qFatal("no edit for %s", qPrintable(field));
    return edit;
}
