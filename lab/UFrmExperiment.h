// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Experiment.h"
#include "lab/Graph.h"
#include "platform/FileDialog.h"
#include "platform/ModalForm.h"

#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QTabWidget;

namespace lab {
class ExperimentTableModel;
struct TemplateInfo;
struct SheetTable;
} // namespace lab

// The experiment window: one sheet of a whole lab experiment. Its data table holds a column per
// quantity (name, unit, Δ, distribution, or a formula over the row) with the readings as typed,
// each column's statistics under it; its results pane the named results, the correlations
// between inputs and the settings, and after Compute each result's line, budget and the results'
// mutual correlations. The computing is the lab library's; the window reads and shows.
class TFrmExperiment : public ModalForm {
public:
    explicit TFrmExperiment(QWidget* parent = nullptr);
    ~TFrmExperiment() override;

    QMenuBar* MnuBar;
    QMenu* MnuFile;
    QAction* MnuNew;
    QAction* MnuOpen;
    QMenu* MnuFromTemplate;
    QMenu* MnuRecent;
    QAction* MnuSave;
    QAction* MnuSaveAs;
    QAction* MnuSaveAsTemplate;
    QAction* MnuImportCsv;
    QAction* MnuExportCsv;
    QAction* MnuClose;
    QMenu* MnuEdit;
    QAction* MnuUndo;
    QAction* MnuRedo;
    QAction* MnuCopy;
    QAction* MnuPaste;
    QAction* MnuClearCells;
    QAction* MnuInsertRow;
    QAction* MnuDeleteRows;
    QAction* MnuRowUp;
    QAction* MnuRowDown;
    QAction* MnuInsertColumn;
    QAction* MnuInsertCalculated;
    QAction* MnuDeleteColumns;
    QAction* MnuColumnLeft;
    QAction* MnuColumnRight;
    QTabWidget* Tabs;
    QTableView* TableData;
    QTableWidget* GridStats;
    QLabel* LblProblems;
    QTableWidget* GridResults;
    QPushButton* BtnAddResult;
    QPushButton* BtnDeleteResult;
    QTableWidget* GridCorrelations;
    QPushButton* BtnAddCorrelation;
    QPushButton* BtnDeleteCorrelation;
    QComboBox* CmbCoverage;
    QSpinBox* SpinDigits;
    QCheckBox* ChkMonteCarlo;
    QPushButton* BtnCompute;
    QPlainTextEdit* MemoResults;
    QComboBox* CmbBudgetOf;
    QTableWidget* GridBudget;
    QTableWidget* GridMutual;
    QLabel* LblFits;
    QPushButton* BtnGraph;
    QPushButton* BtnClose;

    lab::ExperimentTableModel* Model() const { return model_; }

    // The sheet the window holds; throws a bilingual Exception naming the first bad cell (column,
    // row) or setting, while everything typed stays in the window.
    lab::ExperimentSheet ReadExperiment() const;
    // Shows a sheet as a new start: undo begins here, the results are cleared.
    void ShowExperiment(const lab::ExperimentSheet& sheet);
    // The file the sheet was last opened from or saved to; empty for a new sheet.
    const QString& FileName() const { return fileName_; }

    // Each asks first when the sheet has changed; false when the user cancelled (or a save
    // asked for failed), which leaves the window as it was.
    bool NewSheet();
    bool OpenFile(const QString& path);
    bool TakeSheet(const lab::ExperimentSheet& sheet);
    void MnuOpenClick();
    bool MnuSaveClick();
    bool MnuSaveAsClick();
    bool NewFromTemplate(const lab::TemplateInfo& t);
    void MnuSaveAsTemplateClick();
    void MnuImportCsvClick();
    void MnuExportCsvClick();
    // A table of readings from text: a first row of names ("t (s)"), the rows below readings.
    void ImportTable(const QString& text, QChar delimiter);
    QString ExportTable(QChar delimiter) const;
    void CopySelection();
    void PasteClipboard();
    void BtnComputeClick();
    // The graph window over the table's columns; its fit comes back as one of the sheet's fits.
    void BtnGraphClick();
    lab::GraphInput GraphOfColumns() const;
    void TakeFit(const lab::SheetFit& fit);
    QStringList RecentFiles() const;

    std::function<void(const QString& section)> OpenHelp;

    bool SheetChanged() const;
    // Closing a changed sheet asks Save / Don't Save / Cancel.
    void done(int result) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildMenus();
    bool MayReplace(); // the question before a sheet is replaced or closed
    bool SaveTo(const QString& path);
    void Opened(const QString& path, const QByteArray& saved);
    void UpdateStatistics();
    void ClearResults();
    void ShowBudget(int result);
    void AddRecent(const QString& path);
    void FillRecentMenu();
    void FillTemplateMenu();
    void ShowFits();
    // The selected rectangle of the table in model rows and columns; the current cell alone
    // when nothing is selected.
    bool SelectedRect(int& top, int& left, int& bottom, int& right) const;
    std::vector<int> SelectedReadingRows() const;
    std::vector<int> SelectedColumns() const;
    lab::LabSheet ReadSettings() const;

    lab::ExperimentTableModel* model_;
    FileDialog openDlg_;
    FileDialog saveDlg_;
    FileDialog csvOpenDlg_;
    FileDialog csvSaveDlg_;
    QString fileName_;
    QByteArray saved_; // the sheet as last opened or saved
    // The sheet as last shown: what it holds beyond the controls goes back into the sheet read.
    lab::ExperimentSheet shown_;
    std::optional<lab::ExperimentEvaluation> evaluation_;
};

// The window ShowExperimentWindow opened, or null; for tests.
TFrmExperiment* ExperimentWindowForTesting();
