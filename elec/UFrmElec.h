// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "elec/ElecState.h"
#include "platform/ModalForm.h"
#include "report/ReportActions.h"

class QGroupBox;
class QPushButton;
class LabeledEdit;
class TFrmForcePicture;
struct ForcePictureTexts;

// The electromagnetism window: two charges, the medium and the force between them, one edit per
// field of its ElecState. Created once at start-up and only hidden when it closes, so the values
// survive from one opening to the next; the opener sets bChinese before each showing.
class TFrmElec : public ModalForm {
public:
    explicit TFrmElec(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    LabeledEdit* EditX1;
    LabeledEdit* EditY1;
    LabeledEdit* EditZ1;
    LabeledEdit* EditM1;
    LabeledEdit* EditQ1;
    LabeledEdit* EditQ2;
    LabeledEdit* EditM2;
    LabeledEdit* EditZ2;
    LabeledEdit* EditY2;
    LabeledEdit* EditX2;
    LabeledEdit* EditFx;
    LabeledEdit* EditFy;
    LabeledEdit* EditFz;
    LabeledEdit* EditAngleXY;
    LabeledEdit* EditAngleXYZ;
    QPushButton* BtnClose;
    QPushButton* BtnChinese;
    QPushButton* BtnEnglish;
    QPushButton* BtnCalc;
    LabeledEdit* EditF;
    LabeledEdit* EditS;
    QPushButton* BtnDatasSample;
    QPushButton* BtnFSample;
    LabeledEdit* EditEps;
    QPushButton* BtnCalcF;

    void BtnChineseClick();
    void FormShow() override;
    void BtnEnglishClick();
    void BtnCalcClick();
    void BtnDatasSampleClick();
    void BtnFSampleClick();
    void BtnCalcFClick();

    bool bChinese = true;
    ElecState Elec;

    void WriteEdits();
    void ReadEdits();
    void SetChineseCaptions();
    void SetEnglishCaptions();

    // Computes as BtnCalc does, then draws the charges and the forces in a window beside this
    // one. Null until the first picture; it closes when this window closes.
    QPushButton* BtnDiagram;
    TFrmForcePicture* ForcePicture = nullptr;
    void BtnDiagramClick();

    // In the middle column's free space: the quantities as they stand (the last computation's or
    // sample's, as shown after it) exported in any of the report formats, the picture with them
    // while it is open, or copied as HTML beside the "label=value" lines.
    QPushButton* BtnExport;
    QPushButton* BtnCopyReport;
    report::Document ReportDocument() const;

private:
    ReportExporter exporter_;
    ForcePictureTexts PictureTexts() const;

    void ApplyCaptions(bool chinese);
};
