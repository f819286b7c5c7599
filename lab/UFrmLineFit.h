// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/LineFit.h"
#include "lab/LineFitReport.h"
#include "platform/FileDialog.h"
#include "platform/ModalForm.h"
#include "report/ReportActions.h"

#include <functional>
#include <optional>

class Memo;
class PlotChart;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The line fit window: x-y pairs (and u(y)) typed, pasted or loaded, fitted by least squares or
// successive differences, as a line or a curve made straight; the plot with its residuals, and
// the report that Add to Log writes into the main window's log. Created once, so the readings
// stay from one opening to the next; the Function menu and the statistics window open it.
class TFrmLineFit : public ModalForm {
public:
    explicit TFrmLineFit(QWidget* parent = nullptr);

    // Where Add to Log writes, and the language its report takes (asked at each writing). Without
    // a log, Add to Log stays disabled.
    void SetLog(Memo* log, std::function<bool()> chinese);

    QGroupBox* GrpInput;
    Memo* MemoInput;
    QPushButton* BtnClear;
    QPushButton* BtnLoad;
    QPushButton* BtnSave;
    QLabel* LblXUnit;
    QLineEdit* EditXUnit;
    QLabel* LblYUnit;
    QLineEdit* EditYUnit;
    QGroupBox* GrpModel;
    QRadioButton* RbLine;
    QRadioButton* RbOrigin;
    QRadioButton* RbExp;
    QRadioButton* RbPower;
    QRadioButton* RbInverse;
    QGroupBox* GrpMethod;
    QRadioButton* RbLeastSquares;
    QRadioButton* RbDifferences;
    QCheckBox* ChkWeighted;
    QPushButton* BtnFit;
    QLabel* LblIntermediate;
    QComboBox* CmbIntermediate; // significant digits of the report's intermediate figures
    QWidget* Plot;              // both charts: what Save Picture saves
    PlotChart* ChartFit;
    PlotChart* ChartResiduals;
    QLabel* LblPlotNote;
    QPlainTextEdit* MemoReport;
    QPushButton* BtnAddToLog;
    QPushButton* BtnCopy;
    QPushButton* BtnExport;
    QAction* ActDerivation; // checked: the export writes the worked derivation
    QPushButton* BtnSavePicture;
    // In the fit chart's context menu: the graph-paper plot of the fit.
    QAction* ActGraph;
    QPushButton* BtnClose;
    QPushButton* BtnToUncertainty;
    FileDialog OpenDlg;
    FileDialog SaveDlg;
    ReportExporter exporter_;

    void BtnClearClick();
    void BtnLoadClick();
    void BtnSaveClick();
    // Reads the input, fits and shows; an error leaves no result of an earlier fit behind.
    void BtnFitClick();
    void BtnAddToLogClick();
    void BtnCopyClick();
    void BtnExportClick();
    report::Document ReportDocument() const;
    void BtnSavePictureClick();
    void ActGraphTriggered();
    void BtnToUncertaintyClick();

    // Opens the uncertainty window with the fitted slope as a measured quantity (set by the
    // application, as the statistics window's hand-over is). Without it the button stays disabled.
    std::function<void(const lab::Quantity&)> OpenUncertainty;
    // F1 opens the manual at this window's section (set by the application).
    std::function<void(const QString& section)> OpenHelp;

    lab::FitOptions Options() const;
    lab::FitUnits Units() const;
    // The last fit shown, for tests.
    const std::optional<lab::FitResult>& Shown() const { return fit_; }
    const lab::FitData& ShownData() const { return data_; }

private:
    void ClearResults();
    void ShowResults();
    void ShowReport();
    void DrawFit();
    void DrawResiduals();
    bool Chinese() const;

    Memo* log_ = nullptr;
    std::function<bool()> chinese_;
    lab::FitData data_;
    std::optional<lab::FitResult> fit_;
};
