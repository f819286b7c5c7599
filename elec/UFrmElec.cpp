#include "elec/UFrmElec.h"

#include "elec/UFrmForcePicture.h"
#include "platform/Application.h"
#include "platform/FormFont.h"
#include "platform/LabeledEdit.h"
#include "platform/LetterIcon.h"
#include "platform/NumText.h"

#include <QGroupBox>
#include <QPushButton>
#include <QStyle>

#include <numbers>

TFrmElec* FrmElec = nullptr;

namespace {

// Read and shown in this order; reading stops at the first bad edit, so the order is visible.
struct FieldEdit {
    LabeledEdit* TFrmElec::*edit;
    double ElecState::*field;
};
constexpr FieldEdit kFieldEdits[] = {
    {&TFrmElec::EditX1, &ElecState::X1},
    {&TFrmElec::EditY1, &ElecState::Y1},
    {&TFrmElec::EditZ1, &ElecState::Z1},
    {&TFrmElec::EditQ1, &ElecState::Q1},
    {&TFrmElec::EditM1, &ElecState::M1},
    {&TFrmElec::EditX2, &ElecState::X2},
    {&TFrmElec::EditY2, &ElecState::Y2},
    {&TFrmElec::EditZ2, &ElecState::Z2},
    {&TFrmElec::EditQ2, &ElecState::Q2},
    {&TFrmElec::EditM2, &ElecState::M2},
    {&TFrmElec::EditF, &ElecState::F},
    {&TFrmElec::EditFx, &ElecState::Fx},
    {&TFrmElec::EditFy, &ElecState::Fy},
    {&TFrmElec::EditFz, &ElecState::Fz},
    {&TFrmElec::EditAngleXY, &ElecState::AngleXY},
    {&TFrmElec::EditAngleXYZ, &ElecState::AngleXYZ},
    {&TFrmElec::EditS, &ElecState::S},
    {&TFrmElec::EditEps, &ElecState::Eps},
};

struct LabelCaption {
    LabeledEdit* TFrmElec::*edit;
    const char16_t* chinese;
    const char16_t* english;
};
// The English typos ("Postion", "Positon") are the program's own captions.
constexpr LabelCaption kLabelCaptions[] = {
    {&TFrmElec::EditX1, u"粒子1的X轴位置X1(m)", u"Position X1(m)"},
    {&TFrmElec::EditY1, u"粒子1的Y轴位置Y1(m)", u"Position Y1(m)"},
    {&TFrmElec::EditZ1, u"粒子1的Z轴位置Z1(m)", u"Position Z1(m)"},
    {&TFrmElec::EditQ1, u"粒子1的电量Q1(C)", u"Elec Q1(C)"},
    {&TFrmElec::EditM1, u"粒子1的质量M1(kg)", u"Mass M1(kg)"},
    {&TFrmElec::EditX2, u"粒子2的X轴位置X2(m)", u"Postion X2(m)"},
    {&TFrmElec::EditY2, u"粒子2的Y轴位置Y2(m)", u"Positon Y2(m)"},
    {&TFrmElec::EditZ2, u"粒子2的Z轴位置Z2(m)", u"Positon Z2(m)"},
    {&TFrmElec::EditQ2, u"粒子2的电量Q2(C)", u"Elec Q2(C)"},
    {&TFrmElec::EditM2, u"粒子2的质量M2(kg)", u"Mass M2(kg)"},
    {&TFrmElec::EditFx, u"X轴的力Fx(N)", u"X Axis Force Fx(N)"},
    {&TFrmElec::EditFy, u"Y轴的力Fy(N)", u"Y Axis Force Fy(N)"},
    {&TFrmElec::EditFz, u"Z轴的力Fz(N)", u"Z Axis Force Fz(N)"},
    {&TFrmElec::EditAngleXY, u"力的XY轴的夹角AngleXY(rad)", u"XY Axis AngleXY(rad)"},
    {&TFrmElec::EditAngleXYZ, u"力的XYZ轴的夹角AngleXYZ(rad)", u"XYZ Axis AngleXYZ(rad)"},
    {&TFrmElec::EditF, u"合力F(N)", u"Total Force F(N)"},
    {&TFrmElec::EditS, u"两点距离S(m)", u"2 Points Distance S(m)"},
    {&TFrmElec::EditEps, u"相对介电常数Eps", u"Eps"},
};

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent, int left,
                        int top, int width, int height) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setGeometry(left, top, width, height);
    return button;
}

LabeledEdit* MakeEdit(const QString& name, QWidget* parent, int left, int top, int width) {
    auto* edit = new LabeledEdit(name, parent);
    edit->Place(left, top, width, 20);
    return edit;
}

} // namespace

TFrmElec::TFrmElec(QWidget* parent) : ModalForm(parent) {
    setObjectName(QStringLiteral("FrmElec"));
    setWindowTitle(QStringLiteral("电磁场计算 The electromagnetism field computes"));
    setFont(FormFont(QStringLiteral("宋体"), 12));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    SetClientSize(837, 463);

    // Created in tab order, so the focus chain follows it.
    GroupBox1 = new QGroupBox(QStringLiteral("计算区Compute Area"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(0, 0, 833, 425);
    QWidget* g = GroupBox1;
    EditX1 = MakeEdit(QStringLiteral("EditX1"), g, 8, 40, 121);
    EditY1 = MakeEdit(QStringLiteral("EditY1"), g, 8, 80, 121);
    EditZ1 = MakeEdit(QStringLiteral("EditZ1"), g, 8, 120, 121);
    EditM1 = MakeEdit(QStringLiteral("EditM1"), g, 8, 160, 121);
    EditQ1 = MakeEdit(QStringLiteral("EditQ1"), g, 8, 200, 121);
    EditQ2 = MakeEdit(QStringLiteral("EditQ2"), g, 152, 200, 121);
    EditM2 = MakeEdit(QStringLiteral("EditM2"), g, 152, 160, 121);
    EditZ2 = MakeEdit(QStringLiteral("EditZ2"), g, 152, 120, 121);
    EditY2 = MakeEdit(QStringLiteral("EditY2"), g, 152, 80, 121);
    EditX2 = MakeEdit(QStringLiteral("EditX2"), g, 152, 40, 121);
    EditFx = MakeEdit(QStringLiteral("EditFx"), g, 664, 40, 161);
    EditFy = MakeEdit(QStringLiteral("EditFy"), g, 664, 80, 161);
    EditFz = MakeEdit(QStringLiteral("EditFz"), g, 664, 120, 161);
    EditAngleXY = MakeEdit(QStringLiteral("EditAngleXY"), g, 664, 160, 161);
    EditAngleXYZ = MakeEdit(QStringLiteral("EditAngleXYZ"), g, 664, 200, 161);
    BtnCalc = MakeButton(QStringLiteral("BtnCalc"),
                         QStringLiteral("计算电磁场的数值 Compute Electromagnetism"), g, 280, 40,
                         377, 25);
    EditF = MakeEdit(QStringLiteral("EditF"), g, 664, 240, 161);
    EditS = MakeEdit(QStringLiteral("EditS"), g, 664, 280, 161);
    BtnDatasSample = MakeButton(QStringLiteral("BtnDatasSample"),
                                QStringLiteral("数值例子Datas Sample"), g, 8, 272, 265, 25);
    BtnFSample = MakeButton(QStringLiteral("BtnFSample"), QStringLiteral("力等数据的例子Sample"), g,
                            664, 312, 161, 25);
    EditEps = MakeEdit(QStringLiteral("EditEps"), g, 8, 240, 265);
    BtnCalcF =
        MakeButton(QStringLiteral("BtnCalcF"),
                   QStringLiteral("用Fx/Fy/Fz计算F use Fx/Fy/Fz Compute F"), g, 280, 80, 377, 25);

    // Under the two computing buttons, in the middle column's free space.
    BtnDiagram = MakeButton(QStringLiteral("BtnDiagram"), QStringLiteral("图示Diagram"), g, 280,
                            120, 377, 25);

    BtnClose = MakeButton(QStringLiteral("BtnClose"), QStringLiteral("关闭&Close"), this, 336, 432,
                          145, 25);
    BtnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    BtnChinese = MakeButton(QStringLiteral("BtnChinese"), QStringLiteral("中文Chinese"), this, 0,
                            432, 105, 25);
    BtnChinese->setIcon(LetterIcon(QStringLiteral("Cn")));
    BtnEnglish = MakeButton(QStringLiteral("BtnEnglish"), QStringLiteral("英文English"), this, 112,
                            432, 105, 25);
    BtnEnglish->setIcon(LetterIcon(QStringLiteral("En")));
    for (QPushButton* b : {BtnClose, BtnChinese, BtnEnglish})
        b->setIconSize(QSize(16, 16));

    const QList<QWidget*> tabOrder = {
        EditX1,       EditY1,     EditZ1,   EditM1,     EditQ1,         EditQ2,     EditM2,
        EditZ2,       EditY2,     EditX2,   EditFx,     EditFy,         EditFz,     EditAngleXY,
        EditAngleXYZ, BtnCalc,    EditF,    EditS,      BtnDatasSample, BtnFSample, EditEps,
        BtnCalcF,     BtnDiagram, BtnClose, BtnChinese, BtnEnglish};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    SetCloseButton(BtnClose);
    OnClick(BtnChinese, this, [this] { BtnChineseClick(); });
    OnClick(BtnEnglish, this, [this] { BtnEnglishClick(); });
    OnClick(BtnCalc, this, [this] { BtnCalcClick(); });
    OnClick(BtnDatasSample, this, [this] { BtnDatasSampleClick(); });
    OnClick(BtnFSample, this, [this] { BtnFSampleClick(); });
    OnClick(BtnCalcF, this, [this] { BtnCalcFClick(); });
    OnClick(BtnDiagram, this, [this] { BtnDiagramClick(); });
    // Enter in an edit computes: in a force component the total force, elsewhere the force
    // between the particles.
    for (LabeledEdit* edit : GroupBox1->findChildren<LabeledEdit*>()) {
        const bool component = edit == EditFx || edit == EditFy || edit == EditFz;
        SetEnterButton(edit, component ? BtnCalcF : BtnCalc);
    }
    // A picture on view follows the language buttons (connected after their handlers); it
    // keeps the values it was drawn with.
    for (QPushButton* b : {BtnChinese, BtnEnglish})
        ConnectGuarded(b, &QPushButton::clicked, this, [this] {
            if (ForcePicture)
                ForcePicture->Picture->SetTexts(PictureTexts());
        });

    bChinese = true;
    Elec.Reset();
    WriteEdits();
}

void TFrmElec::WriteEdits() {
    for (const FieldEdit& fe : kFieldEdits)
        (this->*fe.edit)->setText(FloatToStr(Elec.*fe.field));
}

void TFrmElec::ReadEdits() {
    // Each field is stored as soon as it is read: a bad edit leaves the earlier ones taken.
    for (const FieldEdit& fe : kFieldEdits)
        Elec.*fe.field = StrToFloat((this->*fe.edit)->text());
}

void TFrmElec::ApplyCaptions(bool chinese) {
    for (const LabelCaption& lc : kLabelCaptions)
        (this->*lc.edit)->SetLabelText(QString::fromUtf16(chinese ? lc.chinese : lc.english));
}

void TFrmElec::SetChineseCaptions() {
    ApplyCaptions(true);
}
void TFrmElec::SetEnglishCaptions() {
    ApplyCaptions(false);
}

void TFrmElec::FormShow() {
    if (bChinese)
        SetChineseCaptions();
    else
        SetEnglishCaptions();
}

void TFrmElec::BtnChineseClick() {
    SetChineseCaptions();
    bChinese = true;
}

void TFrmElec::BtnEnglishClick() {
    SetEnglishCaptions();
    bChinese = false;
}

void TFrmElec::BtnCalcClick() {
    ReadEdits();
    Elec.CalcForce();
    WriteEdits();
}

void TFrmElec::BtnCalcFClick() {
    ReadEdits();
    Elec.CalcF();
    WriteEdits();
}

void TFrmElec::BtnDatasSampleClick() {
    Elec.X1 = 0;
    Elec.X2 = 2;
    Elec.Y1 = 0;
    Elec.Y2 = 1;
    Elec.Z1 = 0;
    Elec.Z2 = 3;
    Elec.Q1 = 1;
    Elec.Q2 = 2;
    Elec.M1 = 3;
    Elec.M2 = 4;
    Elec.Eps = 1;
    WriteEdits();
}

void TFrmElec::BtnFSampleClick() {
    // A force of 2 N along the Y axis.
    Elec.Fx = 0;
    Elec.Fy = 2;
    Elec.Fz = 0;
    Elec.F = 2;
    Elec.AngleXY = std::numbers::pi / 2;
    Elec.AngleXYZ = 0;
    WriteEdits();
}

void TFrmElec::BtnDiagramClick() {
    BtnCalcClick();
    if (!ForcePicture)
        ForcePicture = new TFrmForcePicture(this);
    ForcePicture->ShowPicture(Elec, PictureTexts());
}

ForcePictureTexts TFrmElec::PictureTexts() const {
    ForcePictureTexts texts;
    texts.chinese = bChinese;
    texts.force = EditF->LabelText();
    texts.angleXY = EditAngleXY->LabelText();
    texts.angleXYZ = EditAngleXYZ->LabelText();
    texts.distance = EditS->LabelText();
    texts.charge1 = EditQ1->LabelText();
    texts.charge2 = EditQ2->LabelText();
    return texts;
}
