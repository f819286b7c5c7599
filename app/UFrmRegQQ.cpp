// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UFrmRegQQ.h"

#include "app/PaymentDetails.h"
#include "app/Pictures.h"
#include "platform/FormBuilder.h"
#include "platform/FormFont.h"

#include <QLabel>
#include <QPushButton>

TFrmRegQQ* FrmRegQQ = nullptr;

TFrmRegQQ::TFrmRegQQ(QWidget* owner) : ModalForm(owner) {
    setObjectName(QStringLiteral("FrmRegQQ"));
    setWindowTitle(QStringLiteral("用QQ付款"));
    setFont(FormFont(QStringLiteral("宋体"), 12));
    SetClientSize(379, 519);

    BuildForm(
        this,
        {
            {ControlKind::Picture, "Image1", {0, 0, 377, 481}},
            {ControlKind::Button, "BtnClose", {136, 488, 105, 25}, QStringLiteral("关闭&Close")},
        });
    Image1 = Control<QLabel>(this, "Image1");
    BtnClose = Control<QPushButton>(this, "BtnClose");
    const PaymentDetails details = LoadPaymentDetails();
    QPixmap picture = LoadPaymentPicture(details.QQPicture);
    if (picture.isNull())
        picture = ExamplePaymentPicture(
            377, 481, QStringLiteral("QQ钱包付款码 示例\nQQ Wallet code EXAMPLE"));
    Image1->setPixmap(picture);

    SetCloseButton(BtnClose);
}
