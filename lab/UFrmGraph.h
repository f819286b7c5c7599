// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/GraphWindow.h"
#include "platform/FileDialog.h"
#include "platform/ModalForm.h"

#include <optional>

class GraphPaperChart;
class PlotChart;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The graph window: two expressions of measured columns on graph paper with error bars, a fit
// of the chosen model by the method the errors call for, its band, worst lines, residuals and a
// prediction; saved, printed at true scale, or handed to an experiment sheet.
class TFrmGraph : public ModalForm {
public:
    explicit TFrmGraph(QWidget* parent = nullptr);
    // Takes the columns and the choices of 'input' into the controls and plots.
    void SetInput(const lab::GraphInput& input);
    void SetToSheet(lab::GraphToSheet toSheet);

    QLabel* LblColumns;
    QLineEdit* EditX;
    QLineEdit* EditY;
    QLineEdit* EditXUnit;
    QLineEdit* EditYUnit;
    QLineEdit* EditTitle;
    QComboBox* CmbModel;
    QLineEdit* EditFormula;
    QLineEdit* EditStart; // "A=1; tau=2"
    QCheckBox* ChkWeighted;
    QComboBox* CmbScale;
    QPushButton* BtnPlot;
    QLabel* LblMethod;
    QPlainTextEdit* MemoResult;
    QComboBox* CmbAt; // x → y, or y → x for a line
    QLineEdit* EditAt;
    QPushButton* BtnPredict;
    QLabel* LblPrediction;
    GraphPaperChart* Chart;
    PlotChart* ChartResiduals;
    QPushButton* BtnSave;
    QPushButton* BtnPrint;
    QPushButton* BtnToSheet;
    QPushButton* BtnClose;
    FileDialog SaveDlg;

    // Evaluates the axes, fits and draws. Bad input throws (the plot shows the points alone or
    // nothing); a fit that does not converge is said, and no curve is drawn.
    void BtnPlotClick();
    void BtnPredictClick();
    void BtnSaveClick();
    void BtnPrintClick();
    void BtnToSheetClick();

    lab::GraphFitOptions FitOptions() const;
    // The last fit shown, for tests.
    const std::optional<lab::GraphFit>& Shown() const { return fit_; }
    const std::optional<lab::GraphAxes>& ShownAxes() const { return axes_; }

private:
    void ClearResults();
    void DrawResiduals();
    void ModelChanged();
    void InputChanged();

    lab::GraphInput input_;
    lab::GraphToSheet toSheet_;
    std::optional<lab::GraphAxes> axes_;
    std::optional<lab::GraphFit> fit_;
    lab::GraphFitOptions shownOptions_;
};
