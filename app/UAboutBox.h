// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ModalForm.h"

class QFrame;
class QLabel;
class QPushButton;

// Help > About: the product's name, version, authorship and the notice on passing it on.
class TAboutBox : public ModalForm {
public:
    explicit TAboutBox(QWidget* owner = nullptr);

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* CopyrightEn;
    QLabel* Comments;
    QLabel* CommentsEn;
    QPushButton* OKButton;
};

extern TAboutBox* AboutBox;
