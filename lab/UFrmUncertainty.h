// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/UncertaintyReport.h"
#include "platform/FileDialog.h"
#include "platform/ModalForm.h"
#include "report/ReportActions.h"

#include <functional>
#include <optional>
#include <vector>

class Memo;
class PlotChart;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The uncertainty window: measured quantities with readings and limits of error, a derived
// quantity by formula, the GUM propagation, its Monte Carlo check with a histogram, and the
// reported result. All computing is done by the widget-free lab library; a failing calculation
// changes nothing that is shown.
class TFrmUncertainty : public ModalForm {
public:
    // 'log' receives the report on Add to Log (the main window's log); may be null.
    explicit TFrmUncertainty(Memo* log, QWidget* parent = nullptr);

    bool bChinese = true; // language of the report

    // Columns of GridInput and GridQuantities.
    // ColDof: the degrees of freedom of a single value's u evaluated elsewhere by Type A.
    enum InputColumn { ColName, ColUnit, ColReadings, ColDelta, ColDistribution, ColMoreB, ColDof };

    QTableWidget* GridInput;
    QPushButton* BtnAddRow;
    QPushButton* BtnDeleteRow;
    QTableWidget* GridQuantities;
    QLineEdit* EditName;
    QLineEdit* EditFormula;
    QLineEdit* EditUnit;
    QLabel* LblIndependent;
    QComboBox* CmbCoverage;
    QComboBox* CmbDigits;
    QComboBox* CmbIntermediate; // significant digits of the report's intermediate figures
    QCheckBox* ChkRoundUp;
    QCheckBox* ChkMonteCarlo;
    QSpinBox* SpinSamples;
    QSpinBox* SpinSeed;
    QTableWidget* GridSensitivities;
    QLabel* LblResult;
    QLabel* LblValidation;
    QPlainTextEdit* MemoReport;
    PlotChart* ChartHistogram;
    QPushButton* BtnCalc;
    QPushButton* BtnAddToLog;
    QPushButton* BtnCopy;
    QPushButton* BtnExport;
    QAction* ActDerivation; // checked: the export writes the worked derivation
    QPushButton* BtnOpen;
    QPushButton* BtnSave;
    QPushButton* BtnSaveHistogram;
    QPushButton* BtnClose;

    void BtnCalcClick();
    void BtnAddToLogClick();
    void BtnCopyClick();
    void BtnExportClick();
    report::Document ReportDocument() const;
    void BtnOpenClick();
    // Open's load without its dialog; a file that cannot be read throws and changes nothing.
    void OpenSheetFile(const QString& path);
    void BtnSaveClick();
    void BtnSaveHistogramClick();
    void BtnAddRowClick();
    void BtnDeleteRowClick();

    // The statistics input's numbers become the readings of the first quantity.
    void TakeReadings(const std::vector<double>& values);
    // A quantity from another window (the line fit's slope). Over a sheet with rows it asks
    // whether to start a new sheet with it or add it to this one, where it takes the place of the
    // row of its name, or comes last. False when the question was cancelled.
    bool TakeQuantity(const lab::Quantity& q);

    // F1 opens the manual at this window's section (set by the application).
    std::function<void(const QString& section)> OpenHelp;

    // The sheet the controls hold; throws a bilingual Exception for a number that does not read.
    lab::LabSheet ReadSheet() const;
    void ShowSheet(const lab::LabSheet& sheet);
    const std::optional<lab::Evaluation>& Shown() const { return shown_; }
    QString ReportText() const; // in the language of bChinese

    // Closing a sheet changed since it was last opened or saved (or since the window was made)
    // asks Save / Don't Save / Cancel first; Cancel, or a save not made, keeps the window open.
    void done(int result) override;

private:
    bool SheetChanged() const;
    bool SheetMayClose();
    // Save's dialog and save; false when the dialog was cancelled.
    bool SaveSheetAs();
    void AddRow(const lab::Quantity& q);
    void ShowEvaluation(const lab::Evaluation& e);
    void ShowReport();
    // The settings of the sheet (coverage, digits, Monte Carlo) without its quantities.
    lab::LabSheet ReadSettings() const;
    void DrawHistogram(const lab::Evaluation& e);
    void ClearResults();

    Memo* log_;
    std::optional<lab::Evaluation> shown_;
    FileDialog openDlg_;
    FileDialog saveDlg_;
    ReportExporter exporter_;
    QByteArray saved_; // the sheet as last opened or saved
    // The sheet as last shown: what it holds beyond the controls goes back into the sheet read.
    lab::LabSheet shown_sheet_;
};
