// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "particle/UFrmAckDyam.h"

#include "platform/FormBuilder.h"
#include "platform/FormFont.h"

#include <QFont>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>

TFrmAckDyam::TFrmAckDyam(QWidget* owner) : ModalForm(owner) {
    setObjectName(QStringLiteral("FrmAckDyam"));
    SetClientSize(428, 246);
    setWindowTitle(QStringLiteral("运动学知识"));
    setFont(FormFont(QStringLiteral("宋体"), 12));

    BuildForm(
        this,
        {
            {ControlKind::TextEdit, "REdit", {8, 8, 417, 201}, {}, {}, nullptr, 0, kAccessible},
            {ControlKind::Button, "BtnClose", {168, 216, 105, 25}, QStringLiteral("关闭&Close")},
        });
    REdit = Control<QTextEdit>(this, "REdit");
    BtnClose = Control<QPushButton>(this, "BtnClose");
    REdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    REdit->setAcceptRichText(true);
    // Trailing blanks belong to the lines.
    const QStringList lines = {
        QStringLiteral("物体静止时，空间对物体空间的运动梯度为0，运动旋度为0."),
        QString(),
        QStringLiteral("当运动状态与时间无关的时候，运动的梯度为0，运动的旋度为0。即运动的速"),
        QStringLiteral("度为0，运动的加速度为0."),
        QString(),
        QStringLiteral("When object hold still, space to the sport steps degree of object "),
        QStringLiteral("space is 0, sport Xuan degree is 0."),
        QString(),
        QStringLiteral("When exercise the appearance has nothing to do with time of time, "),
        QStringLiteral("sport of steps degree is 0, sport of Xuan degree is 0.The speed "),
        QStringLiteral("namely exercising is 0, exercise of acceleration is 0."),
    };
    REdit->setPlainText(lines.join(QLatin1Char('\n')));

    SetCloseButton(BtnClose);
}
