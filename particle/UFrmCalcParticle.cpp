// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "particle/UFrmCalcParticle.h"

#include "particle/MotionPlot.h"
#include "particle/UFrmMotionPlot.h"
#include "particle/Uparticle.h"
#include "platform/Application.h"
#include "platform/FormBuilder.h"
#include "platform/FormFont.h"
#include "platform/LabeledEdit.h"
#include "platform/LetterIcon.h"
#include "platform/NumText.h"

#include <QGroupBox>
#include <QPushButton>

namespace {
using Form = TFrmCalcParticle;
using EditMember = LabeledEdit* Form::*;
using Field = double ParticleState::*;

struct EditPlace {
    EditMember edit;
    const char* name;
    int left;
    int top;
    int width;
};

// In tab order; three columns and nine rows inside the group box.
const EditPlace kEditPlaces[] = {
    {&Form::EditmdX0, "EditmdX0", 8, 40, 153},      {&Form::EditmdY0, "EditmdY0", 8, 80, 153},
    {&Form::EditmdZ0, "EditmdZ0", 8, 120, 153},     {&Form::EditmdXt, "EditmdXt", 176, 40, 169},
    {&Form::EditmdYt, "EditmdYt", 176, 80, 169},    {&Form::EditmdZt, "EditmdZt", 176, 120, 169},
    {&Form::EditmdVx0, "EditmdVx0", 360, 40, 169},  {&Form::EditmdVy0, "EditmdVy0", 360, 80, 169},
    {&Form::EditmdVz0, "EditmdVz0", 360, 120, 169}, {&Form::EditVxt, "EditVxt", 360, 160, 169},
    {&Form::EditVyt, "EditVyt", 360, 200, 169},     {&Form::EditVzt, "EditVzt", 360, 240, 169},
    {&Form::EditAx, "EditAx", 8, 160, 153},         {&Form::EditAY, "EditAY", 8, 200, 153},
    {&Form::EditAZ, "EditAZ", 8, 240, 153},         {&Form::EditFz, "EditFz", 176, 240, 169},
    {&Form::EditFy, "EditFy", 176, 200, 169},       {&Form::EditFx, "EditFx", 176, 160, 169},
    {&Form::EditM, "EditM", 8, 280, 153},           {&Form::EditT0, "EditT0", 8, 320, 153},
    {&Form::EditT, "EditT", 8, 360, 153},           {&Form::EditF, "EditF", 176, 280, 169},
    {&Form::EditA, "EditA", 176, 320, 169},         {&Form::EditV, "EditV", 176, 360, 169},
};

using ButtonMember = QPushButton* Form::*;

struct ButtonPlace {
    ButtonMember button;
    const char* name;
    const char* caption; // empty: set by the caption sets
    int left;
    int top;
    int width;
};

// Group box buttons in tab order.
const ButtonPlace kGroupButtons[] = {
    {&Form::BtnCalcXYZ, "BtnCalcXYZ", "用V0/VT/T/T0/A计算X/Y/Z use V0/Vt/T/To/A Calc X/Y/Z", 8, 392,
     521},
    {&Form::BtnSample, "BtnSample", "得到例子参数Set Args For Sample", 8, 576, 521},
    {&Form::BtnCalcVt, "BtnCalcVt", "用V0/T/T0/A计算Vt use V0/T/T0/A Calc Vt", 8, 432, 521},
    {&Form::BtnCalcA, "BtnCalcA", "用V0/Vt/T/T0计算A use V0/Vt/T/T0 Calc A", 8, 472, 521},
    {&Form::BtnCalcF, "BtnCalcF", "用Fx/Fy/Fz计算F use Fx/Fy/Fz Calc F", 8, 512, 521},
    {&Form::BtnCalcTotalVAndA, "BtnCalcTotalVAndA", "计算总的A和V Calc Total A and V", 8, 544, 521},
    {&Form::BtnCalcAllF, "BtnCalcAllF", "", 360, 280, 169},
    {&Form::BtnShowAck, "BtnShowAck", "运动学知识 Kinetics knowledge", 360, 360, 169},
};

struct CaptionRow {
    EditMember edit; // a label, or else the button below
    ButtonMember button;
    const char* chinese;
    const char* english;
};

const CaptionRow kCaptions[] = {
    {&Form::EditmdX0, nullptr, "初始X轴位置X0(m)", "init X pos X0(m)"},
    {&Form::EditmdY0, nullptr, "初始Y轴位置Y0(m)", "init Y Pos Y0(m)"},
    {&Form::EditmdZ0, nullptr, "初始Z轴位置Z0(m)", "init Z pos Z0(m)"},
    {&Form::EditmdXt, nullptr, "t时刻X轴位置Xt(m)", "t moment X pos Xt(m)"},
    {&Form::EditmdYt, nullptr, "t时刻Y轴位置Yt(m)", "t moment Y pos Yt(m)"},
    {&Form::EditmdZt, nullptr, "t时刻Z轴位置Zt(m)", "t moment Z pos Zt(m)"},
    {&Form::EditmdVx0, nullptr, "X轴初始速度Vx0(m/s)", "X axis init Vx0(m/s)"},
    {&Form::EditmdVy0, nullptr, "Y轴初始速度Vy0(m/s)", "Y axis init Vy0(m/s)"},
    {&Form::EditmdVz0, nullptr, "Z轴初始速度Vz0(m/s)", "Z axis init Vz0(m/s)"},
    {&Form::EditVxt, nullptr, "X轴t时刻速度Vxt(m/s)", "X axis t moment Speed Vxt(m/s)"},
    {&Form::EditVyt, nullptr, "Y轴t时刻速度Vyt(m/s)", "Y axis t moment Speed Vyt(m/s)"},
    {&Form::EditVzt, nullptr, "Z轴t时刻速度Vzt(m/s)", "Z axis t moment Speed Vzt(m/s)"},
    {&Form::EditFx, nullptr, "X轴受力Fx(N)", "X force Fx(N)"},
    {&Form::EditFy, nullptr, "Y轴受力Fy(N)", "Y force Fy(N)"},
    {&Form::EditFz, nullptr, "Z轴受力Fz(N)", "Z force Fz(N)"},
    {&Form::EditAx, nullptr, "X轴加速度Ax(m/s^2)", "X acc Ax(m/s^2)"},
    {&Form::EditAY, nullptr, "Y轴加速度Ay(m/s^2)", "Y acc Ay(m/s^2)"},
    {&Form::EditAZ, nullptr, "Z轴加速度Az(m/s^2)", "Z acc Az(m/s^2)"},
    {&Form::EditM, nullptr, "质量M(kg)", "Mass M(kg)"},
    {&Form::EditT0, nullptr, "初始时刻T0(s)", "begin momnet T0(s)"},
    {&Form::EditT, nullptr, "计算时刻T(s)", "calc moment T(s)"},
    {&Form::EditA, nullptr, "总加速度A(m/s^2)", "Acc A(m/s^2)"},
    {&Form::EditF, nullptr, "总受力F(N)", "Total Force F(N)"},
    {&Form::EditV, nullptr, "总速度V(m/s)", "Total Speed V(m/s)"},
    {nullptr, &Form::BtnCalcAllF, "从A/M中得到Fx/Fy/Fz/F", "use A/M calc Fx/Fy/Fz/F"},
};

struct EditField {
    EditMember edit;
    Field field;
};

// Reading and writing walk the edits in slightly different orders (F, A against A, F); an edit
// that fails to read leaves the later fields as they were.
const EditField kReadOrder[] = {
    {&Form::EditmdX0, &ParticleState::X0},   {&Form::EditmdY0, &ParticleState::Y0},
    {&Form::EditmdZ0, &ParticleState::Z0},   {&Form::EditmdXt, &ParticleState::Xt},
    {&Form::EditmdYt, &ParticleState::Yt},   {&Form::EditmdZt, &ParticleState::Zt},
    {&Form::EditmdVx0, &ParticleState::Vx0}, {&Form::EditmdVy0, &ParticleState::Vy0},
    {&Form::EditmdVz0, &ParticleState::Vz0}, {&Form::EditVxt, &ParticleState::Vxt},
    {&Form::EditVyt, &ParticleState::Vyt},   {&Form::EditVzt, &ParticleState::Vzt},
    {&Form::EditAx, &ParticleState::Ax},     {&Form::EditAY, &ParticleState::Ay},
    {&Form::EditAZ, &ParticleState::Az},     {&Form::EditFx, &ParticleState::Fx},
    {&Form::EditFy, &ParticleState::Fy},     {&Form::EditFz, &ParticleState::Fz},
    {&Form::EditM, &ParticleState::M},       {&Form::EditT, &ParticleState::T},
    {&Form::EditT0, &ParticleState::T0},     {&Form::EditF, &ParticleState::F},
    {&Form::EditA, &ParticleState::A},       {&Form::EditV, &ParticleState::V},
};

const EditField kWriteOrder[] = {
    {&Form::EditmdX0, &ParticleState::X0},   {&Form::EditmdY0, &ParticleState::Y0},
    {&Form::EditmdZ0, &ParticleState::Z0},   {&Form::EditmdXt, &ParticleState::Xt},
    {&Form::EditmdYt, &ParticleState::Yt},   {&Form::EditmdZt, &ParticleState::Zt},
    {&Form::EditmdVx0, &ParticleState::Vx0}, {&Form::EditmdVy0, &ParticleState::Vy0},
    {&Form::EditmdVz0, &ParticleState::Vz0}, {&Form::EditVxt, &ParticleState::Vxt},
    {&Form::EditVyt, &ParticleState::Vyt},   {&Form::EditVzt, &ParticleState::Vzt},
    {&Form::EditAx, &ParticleState::Ax},     {&Form::EditAY, &ParticleState::Ay},
    {&Form::EditAZ, &ParticleState::Az},     {&Form::EditFx, &ParticleState::Fx},
    {&Form::EditFy, &ParticleState::Fy},     {&Form::EditFz, &ParticleState::Fz},
    {&Form::EditM, &ParticleState::M},       {&Form::EditT, &ParticleState::T},
    {&Form::EditT0, &ParticleState::T0},     {&Form::EditA, &ParticleState::A},
    {&Form::EditF, &ParticleState::F},       {&Form::EditV, &ParticleState::V},
};

// In tab order: the two answer buttons, the group box with its edits and buttons, the
// language buttons.
FormTable ParticleControls() {
    FormTable t = {
        {ControlKind::Button, "BtnNo", {304, 616, 105, 25}, QStringLiteral("放弃&No")},
        {ControlKind::Button, "BtnYes", {200, 616, 99, 25}, QStringLiteral("接受&Yes")},
        {ControlKind::Group, "GroupBox1", {0, 0, 537, 609}, QStringLiteral("参数区Argument Area")},
    };
    for (const EditPlace& place : kEditPlaces)
        t.push_back({ControlKind::LabeledEdit,
                     place.name,
                     {place.left, place.top, place.width, 20},
                     {},
                     "GroupBox1"});
    for (const ButtonPlace& place : kGroupButtons)
        t.push_back({ControlKind::Button,
                     place.name,
                     {place.left, place.top, place.width, 25},
                     QString::fromUtf8(place.caption),
                     "GroupBox1"});
    // In the free cell between the two buttons of the third column.
    t.push_back({ControlKind::Button,
                 "BtnMotionPlot",
                 {360, 320, 169, 25},
                 QStringLiteral("运动图像Motion Plot"),
                 "GroupBox1"});
    t.push_back({ControlKind::Button, "BtnSetEn", {0, 616, 89, 25}, QStringLiteral("English")});
    t.push_back({ControlKind::Button, "BtnSetCn", {96, 616, 97, 25}, QStringLiteral("界面中文")});
    return t;
}
} // namespace

TFrmCalcParticle::TFrmCalcParticle(QWidget* owner) : ModalForm(owner) {
    setObjectName(QStringLiteral("FrmCalcParticle"));
    SetClientSize(539, 644);
    setWindowTitle(QStringLiteral("粒子基本运动Particle Dyam"));
    setFont(FormFont(QStringLiteral("宋体"), 12));

    BuildForm(this, ParticleControls());
    BtnNo = Control<QPushButton>(this, "BtnNo");
    BtnYes = Control<QPushButton>(this, "BtnYes");
    GroupBox1 = Control<QGroupBox>(this, "GroupBox1");
    for (const EditPlace& place : kEditPlaces)
        this->*place.edit = Control<LabeledEdit>(this, place.name);
    for (const ButtonPlace& place : kGroupButtons)
        this->*place.button = Control<QPushButton>(this, place.name);
    BtnCalcAllF->setText(QStringLiteral("BtnCalcAllF"));
    BtnMotionPlot = Control<QPushButton>(this, "BtnMotionPlot");
    BtnSetEn = Control<QPushButton>(this, "BtnSetEn");
    BtnSetEn->setIcon(LetterIcon(QStringLiteral("En")));
    BtnSetEn->setIconSize(QSize(16, 16));
    BtnSetCn = Control<QPushButton>(this, "BtnSetCn");
    BtnSetCn->setIcon(LetterIcon(QStringLiteral("Cn")));
    BtnSetCn->setIconSize(QSize(16, 16));

    SetYesButton(BtnYes);
    SetNoButton(BtnNo);

    OnClick(BtnYes, this, [this] { BtnYesClick(); });
    OnClick(BtnCalcXYZ, this, [this] { BtnCalcXYZClick(); });
    OnClick(BtnCalcVt, this, [this] { BtnCalcVtClick(); });
    OnClick(BtnCalcA, this, [this] { BtnCalcAClick(); });
    OnClick(BtnCalcF, this, [this] { BtnCalcFClick(); });
    OnClick(BtnCalcTotalVAndA, this, [this] { BtnCalcTotalVAndAClick(); });
    OnClick(BtnCalcAllF, this, [this] { BtnCalcAllFClick(); });
    OnClick(BtnSample, this, [this] { BtnSampleClick(); });
    OnClick(BtnShowAck, this, [this] { BtnShowAckClick(); });
    OnClick(BtnSetEn, this, [this] { BtnSetEnClick(); });
    OnClick(BtnSetCn, this, [this] { BtnSetCnClick(); });
    OnClick(BtnMotionPlot, this, [this] { BtnMotionPlotClick(); });
    // A plot follows the language buttons (connected after their handlers).
    for (QPushButton* b : {BtnSetEn, BtnSetCn})
        ConnectGuarded(b, &QPushButton::clicked, this, [this] {
            if (MotionPlot)
                MotionPlot->SetLanguage(chineseCaptions_);
        });

    LinkedParticle = nullptr;
}

void TFrmCalcParticle::ApplyCaptions(bool chinese) {
    chineseCaptions_ = chinese;
    for (const CaptionRow& row : kCaptions) {
        const QString text = QString::fromUtf8(chinese ? row.chinese : row.english);
        if (row.edit)
            (this->*row.edit)->SetLabelText(text);
        else
            (this->*row.button)->setText(text);
    }
}

void TFrmCalcParticle::SetChineseCaptions() {
    ApplyCaptions(true);
}
void TFrmCalcParticle::SetEnglishCaptions() {
    ApplyCaptions(false);
}

void TFrmCalcParticle::ReadEdits() {
    if (!LinkedParticle)
        return;
    ReadEditsInto(*LinkedParticle);
}

void TFrmCalcParticle::ReadEditsInto(ParticleState& record) const {
    for (const EditField& pair : kReadOrder)
        record.*pair.field = StrToFloat((this->*pair.edit)->text());
}

void TFrmCalcParticle::WriteEdits() {
    if (!LinkedParticle)
        return;
    for (const EditField& pair : kWriteOrder)
        (this->*pair.edit)->setText(FloatToStr(LinkedParticle->*pair.field));
}

void TFrmCalcParticle::FormShow() {
    WriteEdits();
}

// A failing read keeps the dialog open (OnClick closes only after a normal return), so an
// accepted record was always read in full.
void TFrmCalcParticle::BtnYesClick() {
    ReadEdits();
}

template <typename Formula> void TFrmCalcParticle::Recalculate(Formula formula) {
    if (!LinkedParticle)
        return;
    ReadEdits();
    formula(*LinkedParticle);
    WriteEdits();
}

void TFrmCalcParticle::BtnCalcXYZClick() {
    Recalculate([](ParticleState& p) { p.CalcXYZ(); });
}

void TFrmCalcParticle::BtnCalcVtClick() {
    Recalculate([](ParticleState& p) { p.CalcVt(); });
}

void TFrmCalcParticle::BtnCalcAClick() {
    Recalculate([](ParticleState& p) { p.CalcA(); });
}

void TFrmCalcParticle::BtnCalcFClick() {
    Recalculate([](ParticleState& p) { p.CalcF(); });
}

void TFrmCalcParticle::BtnCalcTotalVAndAClick() {
    Recalculate([](ParticleState& p) {
        p.CalcTotalA();
        p.CalcTotalV();
    });
}

void TFrmCalcParticle::BtnCalcAllFClick() {
    Recalculate([](ParticleState& p) { p.CalcAllF(); });
}

void TFrmCalcParticle::BtnSampleClick() {
    ParticleState* p = LinkedParticle;
    if (!p)
        return;
    // Not a consistent motion: it only fills every edit with a usable number.
    p->X0 = p->Y0 = p->Z0 = 1;
    p->Xt = p->Yt = p->Zt = 2;
    p->T0 = 0;
    p->T = 1;
    p->Vx0 = p->Vy0 = p->Vz0 = 1;
    p->Vxt = p->Vyt = p->Vzt = 1;
    p->Ax = p->Ay = p->Az = 1;
    p->Fx = p->Fy = p->Fz = 1;
    p->F = p->A = p->V = 1;
    p->M = 1;
    WriteEdits();
}

void TFrmCalcParticle::BtnShowAckClick() {
    if (OpenNote)
        OpenNote();
}

void TFrmCalcParticle::BtnSetEnClick() {
    SetEnglishCaptions();
}

void TFrmCalcParticle::BtnSetCnClick() {
    SetChineseCaptions();
}

void TFrmCalcParticle::BtnMotionPlotClick() {
    if (!LinkedParticle)
        return;
    ParticleState read = *LinkedParticle;
    ReadEditsInto(read);
    const MotionSeries series = ComputeMotion(read);
    if (!MotionPlot)
        MotionPlot = new TFrmMotionPlot(this);
    MotionPlot->Plot(series, chineseCaptions_);
    MotionPlot->show();
    MotionPlot->raise();
    MotionPlot->activateWindow();
}
