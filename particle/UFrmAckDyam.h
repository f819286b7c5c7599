// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ModalForm.h"

class QPushButton;
class QTextEdit;

// A short note on kinematics; created once and reused, so what the user types into it lasts
// until the program ends.
class TFrmAckDyam : public ModalForm {
    Q_OBJECT

public:
    explicit TFrmAckDyam(QWidget* owner = nullptr);

    QTextEdit* REdit;
    QPushButton* BtnClose;
};
