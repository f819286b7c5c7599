// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ModalForm.h"

class Memo;
class QGroupBox;
class QLabel;
class QPushButton;

// Register: the payment picture, the price notice and the payment details with buttons that copy
// the numbers. Its texts come from PaymentDetails (examples unless a distributor set them).
class TFrmGiveMoney : public ModalForm {
public:
    explicit TFrmGiveMoney(QWidget* owner = nullptr);

    void btnBtnCopyBank1Click();
    void btnBtnCopyEmailClick();
    void btnBtnCopyBank2Click();
    void BtnCopyPhoneClick();
    void BtnRegQQClick();

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label3;
    QPushButton* BitBtn1;
    QGroupBox* GroupBox1;
    QLabel* LblBankCBName;
    QLabel* LblBankCBCaption;
    QLabel* LblBankCB;
    QPushButton* btnBtnCopyBank1;
    QLabel* LblEmailName;
    QLabel* LblEmailCaption;
    QLabel* LblEmail;
    QPushButton* btnBtnCopyEmail;
    QGroupBox* grp1;
    QLabel* LblBankCCBName;
    QLabel* LblBankCCBCaption;
    QLabel* LblBankCCB;
    QPushButton* btnBtnCopyBank2;
    QLabel* LblPhoneName;
    QLabel* LblPhoneCaption;
    QLabel* LblPhone;
    QPushButton* BtnCopyPhone;
    QPushButton* BtnRegQQ;
    ::Memo* Memo;
};

extern TFrmGiveMoney* FrmGiveMoney;
