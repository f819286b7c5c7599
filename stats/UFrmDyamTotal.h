// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileDialog.h"
#include "platform/ModalForm.h"
#include "platform/WorkProgress.h"
#include "report/ReportActions.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Memo;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The statistics window: a column of numbers in, count/max/min/sum/average appended to the
// result list. The run pumps events as it goes, so every control stays usable meanwhile; a click
// on Statistics then starts the run afresh and the interrupted one ends without results.
class TFrmDyamTotal : public ModalForm {
public:
    explicit TFrmDyamTotal(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    Memo* MemoInput;
    QPushButton* BtnClear;
    QPushButton* BtnLoadInput;
    QPushButton* BtnSaveInput;
    FileDialog SaveDlg;
    FileDialog OpenDlg;
    QGroupBox* GroupBox2;
    QLabel* Label1;
    QLabel* Label2;
    QGroupBox* GrpResult;
    QPushButton* BtnClose;
    Memo* MemoOutput;
    QPushButton* BitBtnClearOutput;
    QPushButton* BtnLoadOuput;
    QPushButton* BtnSaveOuput;
    QPushButton* BtnCalc;
    QCheckBox* ChkAutoClear;
    ProgressBar* PBar;
    QPushButton* BtnStopCalc;
    QPushButton* BtnAnalysis;
    QPushButton* BtnUncertainty;
    QPushButton* BtnLineFit;
    // Below them: the result list in any of the report formats (its text as Save writes it),
    // or on the clipboard as a table beside that text.
    QPushButton* BtnExportResults;
    QPushButton* BtnCopyResults;
    report::Document ResultsReport() const;
    std::int32_t iProgressPos = 0;
    bool bRunning = false;

    void BtnClearClick();
    void BtnLoadInputClick();
    // Load's reading of a file into the input list, without its dialog; false when cancelled.
    bool LoadInputFile(const QString& path);
    // Files dropped on the window (sheets, numbers), opened as the program opens documents (set
    // by the start-up).
    std::function<void(const QStringList&)> OpenDroppedFiles;
    void BtnSaveInputClick();
    void BitBtnClearOutputClick();
    void BtnLoadOuputClick();
    void BtnSaveOuputClick();
    void BtnCalcClick();
    void BtnStopCalcClick();

    void CalcStatistics();

    // Opens the data analysis of the input list, read as the run reads it: with the values the
    // last complete run or analysis read while the list has not changed since, else read afresh.
    void BtnAnalysisClick();
    void BtnUncertaintyClick();
    // Opens the uncertainty window with the input's numbers (set by the start-up: the window
    // belongs to the main window, whose log it writes to).
    std::function<void(const std::vector<double>&)> OpenUncertainty;
    // Opens the line fit window, the same one as the Function menu's (set by the start-up).
    void BtnLineFitClick();
    std::function<void()> OpenLineFit;
    // Every value of the input list; the first line that is no number throws as in the run.
    std::vector<double> ReadInputValues() const;

    // Tests and the benchmark see every progress position the run sets, just before its pump.
    using ProgressProbe = std::function<void(int position)>;
    static void SetProgressProbeForTesting(ProgressProbe probe);

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ReportExporter exporter_;
    // Closing while a run is inside its pump is held back until the run returns, so the window
    // never hides under a running computation.
    int runDepth_ = 0;
    std::optional<int> pendingClose_;
    // A Statistics click inside the pump starts its run here (the line count it took) and the
    // running loop goes on as that run, so clicks never stack runs inside runs.
    std::optional<int> restartLines_;
    // The values of the input list as of one of its revisions (Memo::Revision).
    struct ReadValues {
        bool valid = false;
        quint64 revision = 0;
        QChar separator;
        std::vector<double> values;
    };
    ReadValues read_;
    struct RunScope;
    // One run over restartLines_ lines; true when a new run took over during a pump.
    bool RunPass();
};
