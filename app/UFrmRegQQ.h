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
