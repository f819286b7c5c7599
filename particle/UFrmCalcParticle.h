// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ModalForm.h"

#include <functional>

class LabeledEdit;
class ParticleState;
class QGroupBox;
class QPushButton;
class TFrmMotionPlot;

// Edits one ParticleState in place: every button reads all edits into the record, runs its
// formula and shows the record again. The dialog never owns the record and keeps no copy.
class TFrmCalcParticle : public ModalForm {
    Q_OBJECT

public:
    explicit TFrmCalcParticle(QWidget* owner = nullptr);

    void SetChineseCaptions();
    void SetEnglishCaptions();
    void ReadEdits();
    void WriteEdits();

    void BtnYesClick();
    void BtnCalcXYZClick();
    void BtnCalcVtClick();
    void BtnCalcAClick();
    void BtnCalcFClick();
    void BtnCalcTotalVAndAClick();
    void BtnCalcAllFClick();
    void BtnSampleClick();
    void BtnShowAckClick();
    // Shows the kinematics note (handed over by the run; nothing when empty).
    std::function<void()> OpenNote;
    void BtnSetEnClick();
    void BtnSetCnClick();
    void BtnMotionPlotClick();

    QPushButton* BtnNo;
    QPushButton* BtnYes;
    QGroupBox* GroupBox1;
    LabeledEdit* EditmdX0;
    LabeledEdit* EditmdY0;
    LabeledEdit* EditmdZ0;
    LabeledEdit* EditmdXt;
    LabeledEdit* EditmdYt;
    LabeledEdit* EditmdZt;
    QPushButton* BtnSetEn;
    QPushButton* BtnSetCn;
    LabeledEdit* EditmdVx0;
    LabeledEdit* EditmdVy0;
    LabeledEdit* EditmdVz0;
    LabeledEdit* EditVxt;
    LabeledEdit* EditVyt;
    LabeledEdit* EditVzt;
    LabeledEdit* EditAx;
    LabeledEdit* EditAY;
    LabeledEdit* EditAZ;
    LabeledEdit* EditFz;
    LabeledEdit* EditFy;
    LabeledEdit* EditFx;
    LabeledEdit* EditM;
    LabeledEdit* EditT0;
    LabeledEdit* EditT;
    LabeledEdit* EditF;
    LabeledEdit* EditA;
    LabeledEdit* EditV;
    QPushButton* BtnCalcXYZ;
    QPushButton* BtnSample;
    QPushButton* BtnCalcVt;
    QPushButton* BtnCalcA;
    QPushButton* BtnCalcF;
    QPushButton* BtnCalcTotalVAndA;
    QPushButton* BtnCalcAllF;
    QPushButton* BtnShowAck;

    ParticleState* LinkedParticle;

    // Plots the motion the edits describe, beside the dialog; it reads the edits into a copy, so
    // the record stays as it was. Null until the first plot; it closes and dies with the dialog.
    QPushButton* BtnMotionPlot;
    TFrmMotionPlot* MotionPlot = nullptr;

protected:
    void FormShow() override;

private:
    void ApplyCaptions(bool chinese);
    void ReadEditsInto(ParticleState& record) const;
    // Read all edits, run the formula, show the record again; nothing while unlinked.
    template <typename Formula> void Recalculate(Formula formula);

    bool chineseCaptions_ = true; // the caption set applied last
};
