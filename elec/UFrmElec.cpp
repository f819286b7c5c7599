// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "elec/UFrmElec.h"

#include "elec/ElecReport.h"
#include "elec/UFrmForcePicture.h"
#include "platform/Application.h"
#include "platform/FormBuilder.h"
#include "platform/FormFont.h"
#include "platform/LabeledEdit.h"
#include "platform/LetterIcon.h"
#include "platform/NumText.h"

#include <QGroupBox>
#include <QPushButton>
#include <QStyle>

#include <numbers>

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

// In tab order: the compute area's edits and buttons, then the buttons under it.
FormTable ElecControls() {
    const auto edit = [](const char* name, int left, int top, int width) {
        return FormControl{ControlKind::LabeledEdit, name, {left, top, width, 20}, {}, "GroupBox1"};
    };
    const auto button = [](const char* name, const QString& caption, int left, int top, int width) {
        return FormControl{ControlKind::Button, name, {left, top, width, 25}, caption, "GroupBox1"};
    };
    return {
        {ControlKind::Group, "GroupBox1", {0, 0, 833, 425}, QStringLiteral("计算区Compute Area")},
        edit("EditX1", 8, 40, 121),
        edit("EditY1", 8, 80, 121),
        edit("EditZ1", 8, 120, 121),
        edit("EditM1", 8, 160, 121),
        edit("EditQ1", 8, 200, 121),
        edit("EditQ2", 152, 200, 121),
        edit("EditM2", 152, 160, 121),
        edit("EditZ2", 152, 120, 121),
        edit("EditY2", 152, 80, 121),
        edit("EditX2", 152, 40, 121),
        edit("EditFx", 664, 40, 161),
        edit("EditFy", 664, 80, 161),
        edit("EditFz", 664, 120, 161),
        edit("EditAngleXY", 664, 160, 161),
        edit("EditAngleXYZ", 664, 200, 161),
        button("BtnCalc", QStringLiteral("计算电磁场的数值 Compute Electromagnetism"), 280, 40,
               377),
        edit("EditF", 664, 240, 161),
        edit("EditS", 664, 280, 161),
        button("BtnDatasSample", QStringLiteral("数值例子Datas Sample"), 8, 272, 265),
        button("BtnFSample", QStringLiteral("力等数据的例子Sample"), 664, 312, 161),
        edit("EditEps", 8, 240, 265),
        button("BtnCalcF", QStringLiteral("用Fx/Fy/Fz计算F use Fx/Fy/Fz Compute F"), 280, 80, 377),
        // Under the two computing buttons, in the middle column's free space.
        button("BtnDiagram", QStringLiteral("图示Diagram"), 280, 120, 377),
        button("BtnExport", QStringLiteral("导出报告Export…"), 280, 160, 185),
        button("BtnCopyReport", QStringLiteral("复制报告Copy"), 472, 160, 185),
        {ControlKind::Button, "BtnClose", {336, 432, 145, 25}, QStringLiteral("关闭&Close")},
        {ControlKind::Button, "BtnChinese", {0, 432, 105, 25}, QStringLiteral("中文Chinese")},
        {ControlKind::Button, "BtnEnglish", {112, 432, 105, 25}, QStringLiteral("英文English")},
    };
}

} // namespace

TFrmElec::TFrmElec(QWidget* parent) : ModalForm(parent) {
    setObjectName(QStringLiteral("FrmElec"));
    setWindowTitle(QStringLiteral("电磁场计算 The electromagnetism field computes"));
    setFont(FormFont(QStringLiteral("宋体"), 12));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    SetClientSize(837, 463);

    BuildForm(this, ElecControls());
    GroupBox1 = Control<QGroupBox>(this, "GroupBox1");
    EditX1 = Control<LabeledEdit>(this, "EditX1");
    EditY1 = Control<LabeledEdit>(this, "EditY1");
    EditZ1 = Control<LabeledEdit>(this, "EditZ1");
    EditM1 = Control<LabeledEdit>(this, "EditM1");
    EditQ1 = Control<LabeledEdit>(this, "EditQ1");
    EditQ2 = Control<LabeledEdit>(this, "EditQ2");
    EditM2 = Control<LabeledEdit>(this, "EditM2");
    EditZ2 = Control<LabeledEdit>(this, "EditZ2");
    EditY2 = Control<LabeledEdit>(this, "EditY2");
    EditX2 = Control<LabeledEdit>(this, "EditX2");
    EditFx = Control<LabeledEdit>(this, "EditFx");
    EditFy = Control<LabeledEdit>(this, "EditFy");
    EditFz = Control<LabeledEdit>(this, "EditFz");
    EditAngleXY = Control<LabeledEdit>(this, "EditAngleXY");
    EditAngleXYZ = Control<LabeledEdit>(this, "EditAngleXYZ");
    EditF = Control<LabeledEdit>(this, "EditF");
    EditS = Control<LabeledEdit>(this, "EditS");
    EditEps = Control<LabeledEdit>(this, "EditEps");
    BtnCalc = Control<QPushButton>(this, "BtnCalc");
    BtnDatasSample = Control<QPushButton>(this, "BtnDatasSample");
    BtnFSample = Control<QPushButton>(this, "BtnFSample");
    BtnCalcF = Control<QPushButton>(this, "BtnCalcF");
    BtnDiagram = Control<QPushButton>(this, "BtnDiagram");
    BtnExport = Control<QPushButton>(this, "BtnExport");
    BtnCopyReport = Control<QPushButton>(this, "BtnCopyReport");
    BtnClose = Control<QPushButton>(this, "BtnClose");
    BtnChinese = Control<QPushButton>(this, "BtnChinese");
    BtnEnglish = Control<QPushButton>(this, "BtnEnglish");
    BtnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    BtnChinese->setIcon(LetterIcon(QStringLiteral("Cn")));
    BtnEnglish->setIcon(LetterIcon(QStringLiteral("En")));
    for (QPushButton* b : {BtnClose, BtnChinese, BtnEnglish})
        b->setIconSize(QSize(16, 16));

    SetCloseButton(BtnClose);
    OnClick(BtnChinese, this, [this] { BtnChineseClick(); });
    OnClick(BtnEnglish, this, [this] { BtnEnglishClick(); });
    OnClick(BtnCalc, this, [this] { BtnCalcClick(); });
    OnClick(BtnDatasSample, this, [this] { BtnDatasSampleClick(); });
    OnClick(BtnFSample, this, [this] { BtnFSampleClick(); });
    OnClick(BtnCalcF, this, [this] { BtnCalcFClick(); });
    OnClick(BtnDiagram, this, [this] { BtnDiagramClick(); });
    OnClick(BtnExport, this, [this] { exporter_.Export(this, ReportDocument()); });
    OnClick(BtnCopyReport, this, [this] {
        const report::Document doc = ReportDocument();
        ReportExporter::Copy(doc, report::ToText(doc));
    });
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
    // The report's labels are the captions: one table of them.
    for (const ElecQuantity& q : ElecQuantities())
        for (const FieldEdit& fe : kFieldEdits)
            if (fe.field == q.field)
                (this->*fe.edit)->SetLabelText(
                    QString::fromUtf16(chinese ? q.chinese : q.english));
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

report::Document TFrmElec::ReportDocument() const {
    report::Document doc = ElecDocument(Elec, bChinese);
    if (ForcePicture && ForcePicture->isVisible())
        doc.Add({WidgetFigure(ForcePicture->Picture, {}), false});
    return doc;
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
