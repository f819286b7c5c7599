// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UAboutBox.h"

#include "app/Pictures.h"
#include "platform/FormBuilder.h"
#include "platform/FormFont.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TAboutBox* AboutBox = nullptr;

namespace {
FormTable AboutControls() {
    const unsigned text = kAlignTop;
    return {
        {ControlKind::Panel, "Panel1", {8, 8, 281, 217}},
        {ControlKind::Picture, "ProgramIcon", {16, 16, 33, 33}, {}, "Panel1"},
        {ControlKind::Label,
         "ProductName",
         {64, 16, 181, 17},
         QStringLiteral("Quirza材料计算器"),
         "Panel1",
         nullptr,
         0,
         text},
        {ControlKind::Label,
         "Version",
         {64, 40, 201, 17},
         QStringLiteral("版本号Version：2022"),
         "Panel1",
         nullptr,
         0,
         text},
        {ControlKind::Label,
         "Copyright",
         {8, 72, 257, 17},
         QStringLiteral("作者：Quirza开发组"),
         "Panel1",
         nullptr,
         0,
         text},
        {ControlKind::Label,
         "CopyrightEn",
         {8, 96, 257, 17},
         QStringLiteral("Author: the Quirza team"),
         "Panel1",
         nullptr,
         0,
         text},
        {ControlKind::Label,
         "Comments",
         {8, 120, 257, 33},
         QStringLiteral("本软件可以自由复制和传播，但请保持完整，不要修改后以他人名义发布。"),
         "Panel1",
         nullptr,
         0,
         text | kWrap},
        {ControlKind::Label,
         "CommentsEn",
         {8, 160, 257, 49},
         QStringLiteral("You may copy and pass on this program freely; please keep it whole and do "
                        "not publish changed copies under another name."),
         "Panel1",
         nullptr,
         0,
         text | kWrap},
        {ControlKind::Button, "OKButton", {103, 236, 75, 25}, QStringLiteral("关闭&OK")},
    };
}
} // namespace

TAboutBox::TAboutBox(QWidget* owner) : ModalForm(owner) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于本软件About"));
    setFont(FormFont(QStringLiteral("宋体"), 12));
    setWindowIcon(::ProgramIcon());
    SetClientSize(298, 263);

    BuildForm(this, AboutControls());
    Panel1 = Control<QFrame>(this, "Panel1");
    ProgramIcon = Control<QLabel>(this, "ProgramIcon");
    ProgramIcon->setPixmap(ProgramPicture(64));
    ProductName = Control<QLabel>(this, "ProductName");
    Version = Control<QLabel>(this, "Version");
    Copyright = Control<QLabel>(this, "Copyright");
    CopyrightEn = Control<QLabel>(this, "CopyrightEn");
    Comments = Control<QLabel>(this, "Comments");
    CommentsEn = Control<QLabel>(this, "CommentsEn");
    OKButton = Control<QPushButton>(this, "OKButton");
    SetOkButton(OKButton);
}
