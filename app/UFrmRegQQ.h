// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ModalForm.h"

class QLabel;
class QPushButton;

// The QQ payment picture, opened from the payment dialog.
class TFrmRegQQ : public ModalForm {
public:
    explicit TFrmRegQQ(QWidget* owner = nullptr);

    QLabel* Image1;
    QPushButton* BtnClose;
};

extern TFrmRegQQ* FrmRegQQ;
