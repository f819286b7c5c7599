#include "app/UAboutBox.h"

#include "app/Pictures.h"
#include "platform/FormFont.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TAboutBox* AboutBox = nullptr;

namespace {
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                  bool wrap = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}
} // namespace

TAboutBox::TAboutBox(QWidget* owner) : ModalForm(owner) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于本软件About"));
    setFont(FormFont(QStringLiteral("宋体"), 12));
    setWindowIcon(::ProgramIcon());
    SetClientSize(298, 263);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 217);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(16, 16, 33, 33);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(ProgramPicture(64));

    ProductName = MakeLabel(Panel1, "ProductName", QStringLiteral("Quirza材料计算器"),
                            QRect(64, 16, 181, 17));
    Version =
        MakeLabel(Panel1, "Version", QStringLiteral("版本号Version：2022"), QRect(64, 40, 201, 17));
    Copyright =
        MakeLabel(Panel1, "Copyright", QStringLiteral("作者：Quirza开发组"), QRect(8, 72, 257, 17));
    CopyrightEn = MakeLabel(Panel1, "CopyrightEn", QStringLiteral("Author: the Quirza team"),
                            QRect(8, 96, 257, 17));
    Comments = MakeLabel(
        Panel1, "Comments",
        QStringLiteral("本软件可以自由复制和传播，但请保持完整，不要修改后以他人名义发布。"),
        QRect(8, 120, 257, 33), true);
    CommentsEn =
        MakeLabel(Panel1, "CommentsEn",
                  QStringLiteral("You may copy and pass on this program freely; please keep "
                                 "it whole and do not publish changed copies under another "
                                 "name."),
                  QRect(8, 160, 257, 49), true);

    OKButton = new QPushButton(QStringLiteral("关闭&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(103, 236, 75, 25);
    SetOkButton(OKButton);
}
