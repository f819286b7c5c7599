// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ModalForm.h"
#include "report/ReportActions.h"
#include "stats/Analysis.h"
#include "stats/AnalysisCharts.h"

#include <functional>
#include <vector>

class Memo;
class QAction;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The data analysis of the statistics window's input: a table of descriptive statistics, a
// histogram and a box plot. Built from values already read; it writes only where asked to, into
// the result list it was given.
class TFrmDataAnalysis : public ModalForm {
public:
    // Computes everything before it is shown; throws as Summarize does.
    TFrmDataAnalysis(std::vector<double> values, Memo* resultList, QWidget* parent = nullptr);
    // The same with values still to be read: 'readValues' runs on another thread while the
    // window's controls are made (it must not touch widgets), and throws as a reader does.
    TFrmDataAnalysis(std::function<std::vector<double>()> readValues, Memo* resultList,
                     QWidget* parent = nullptr);

    QTableWidget* GridStats;
    QLabel* LblQuartiles;
    QLabel* LblNoData;
    HistogramChart* ChartHistogram;
    BoxPlotChart* ChartBoxPlot;
    QLabel* LblBins;
    QSpinBox* SpinBins;
    QLabel* LblBinInfo;
    QPushButton* BtnCopyTable;
    QPushButton* BtnAddToResult;
    QPushButton* BtnSaveHistogram;
    QPushButton* BtnSaveBoxPlot;
    QPushButton* BtnClose;
    QAction* ActExport; // the table's context menu: the command row has no room left

    void BtnCopyTableClick();
    void BtnAddToResultClick();
    void BtnSaveHistogramClick();
    void BtnSaveBoxPlotClick();
    void ActExportClick();
    void SpinBinsChange();

    // What the table and the charts show, for tests.
    const std::optional<Summary>& Stats() const { return summary_; }
    const Histogram& ShownHistogram() const { return histogram_; }
    const BoxPlot& ShownBoxPlot() const { return boxPlot_; }
    QList<SummaryRow> Rows() const { return rows_; }
    // The values it was built from, in some order, for the next analysis of the same list; the
    // window must not redraw afterwards.
    std::vector<double> TakeValues() { return std::move(values_); }

private:
    void FillTable();
    void DrawHistogram();
    void DrawHistogram(Histogram histogram);
    void DrawBoxPlot();

    std::vector<double> values_;
    Memo* resultList_;
    std::optional<Summary> summary_;
    QList<SummaryRow> rows_;
    Histogram histogram_;
    BoxPlot boxPlot_;
    ReportExporter exporter_;
};
