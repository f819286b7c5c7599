// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Quirza is a small calculator for introductory mechanics, electrostatics and data statistics.
// The main window holds a plain-text log under a menu bar. Its Function menu opens the three
// tools as modal windows: the particle dialog (run over the window's own ParticleState, its
// report written into the log), the electromagnetism window and the statistics window. Two
// settings, the tools' interface language and whether the log is cleared before a particle
// report, live in Quirza.ini next to the executable: read when the window is first shown, written
// at every change and when the window closes. Every window is created once at start-up
// (Startup.h) and reached through a global named after it.

#include "particle/Uparticle.h"
#include "platform/FileDialog.h"
#include "report/ReportActions.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>

class Memo;
class QAction;
class QFontDialog;
class QLabel;
class QMenu;
class QPrintDialog;
class QStatusBar;
class QTemporaryDir;
class QToolBar;
class TIniFile;
class TFrmUncertainty;
namespace lab {
struct Quantity;
}

// The product's web page, opened by Help > Web.
inline constexpr const char* WebPageAddress = "https://quirza.example.org/";

inline constexpr const char* kSettingsFileName = "Quirza.ini";
inline constexpr const char* kHelpFileName = "Quirza.html";

class TFrmMain : public QMainWindow {
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    bool bAutoClearMemo = true;
    bool bGUIChinese = true;
    // Exists only during one settings access, or after a write failed until the next access.
    std::unique_ptr<TIniFile> IniFile;
    ParticleState Particle;

    void LoadSettings();
    void SaveSettings();

    void FormShow();
    void FormClose();
    void MnuNewTextClick();
    void MnuOpenTextClick();
    void MnuSaveTextClick();
    void MnuSetupFontClick();
    void MnuSetupPrinterClick();
    void MnuPrintClick();
    void MnuExitClick();
    void MnuFuctionClick();
    void MnuSingleParticleDyam1Click();
    void MnuTheelectromagnetismfieldcomputesClick();
    void MnuExercisetostatisticsClick();
    void MnuAoutoClearMemoClick();
    void MnuChineseClick();
    void MnuEnglishClick();
    void MnuUncertaintyClick();
    // Opens the uncertainty window in the current language; 'readings', when given, become the
    // first quantity's readings; 'quantity' (the line fit's slope) takes its row.
    void ShowUncertainty(const std::vector<double>* readings,
                         const lab::Quantity* quantity = nullptr);
    void MnuLineFitClick();
    void MnuExperimentClick();
    // Open Text's load of the log without its dialog; false when cancelled.
    bool OpenLogFile(const QString& path);

    // File > Recent Files: the files last opened or saved, newest first, kept in the settings.
    static constexpr int kMaxRecentFiles = 8;
    QStringList RecentFiles;
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(const QString& path);
    // Opens the entry; one that no longer exists is dropped from the list with a message.
    void OpenRecentFile(const QString& path);
    void MnuClearRecentClick();
    // The particle record's report (the one accepting the dialog writes into the log, in the
    // interface language) exported in any of the report formats, or copied as a table beside
    // its text.
    void MnuExportParticleClick();
    void MnuCopyParticleClick();
    void MnuRegisteClick();
    void MnuContentClick();
    // The manual, at a section ("uncertainty": its anchor) or from its start.
    void OpenHelp(const QString& section);
    void MnuWebClick();
    void MnuAboutClick();

    QToolBar* ToolBar1;
    QStatusBar* StsBar;
    QLabel* StsBarPanel1;
    QLabel* StsBarPanel2;
    ::Memo* Memo;

    QMenu* MnuFile;
    QAction* MnuNewText;
    QAction* MnuOpenText;
    QAction* MnuSaveText;
    QAction* N3;
    QAction* MnuSetupFont;
    QAction* N2;
    QAction* MnuSetupPrinter;
    QAction* MnuPrint;
    QAction* N4;
    QAction* MnuExit;
    QAction* N9;
    QMenu* MnuRecent;
    QAction* MnuClearRecent;
    QMenu* MnuFuction;
    QAction* MnuSingleParticleDyam1;
    QAction* MnuTheelectromagnetismfieldcomputes;
    QAction* N5;
    QAction* MnuExercisetostatistics;
    QAction* N7;
    QAction* MnuAoutoClearMemo;
    QAction* N6;
    QAction* MnuChinese;
    QAction* MnuEnglish;
    QAction* N8;
    QAction* MnuUncertainty;
    QAction* MnuLineFit;
    QAction* MnuExperiment;
    QAction* N10;
    QAction* MnuExportParticle;
    QAction* MnuCopyParticle;
    QAction* MnuRegiste;
    QMenu* MnuHelp;
    QAction* MnuContent;
    QAction* MnuWeb;
    QAction* N1;
    QAction* MnuAbout;

    QFontDialog* FontDlg = nullptr; // made at its first use, not before the first paint
    FileDialog SaveDlg;
    FileDialog OpenDlg;
    ReportExporter ParticleExporter;
    // Built at its first use: it needs the printer, which is looked up only when needed.
    QPrintDialog* PrinterSetupDlg = nullptr;
    TFrmUncertainty* FrmUncertainty = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The log has changed since it was last opened or saved (or since the start), and holds
    // something: closing would lose it.
    bool LogChanged() const;

private:
    void BuildMenus();
    // Save Text's dialog and save; false when the dialog was cancelled.
    bool SaveLog();
    // Asks Save / Don't Save / Cancel for a changed log; false keeps the window open.
    bool LogMayClose();
    void OpenSettings(const QString& path);
    void WriteSettings();
    // Runs 'write' on the settings file, in the user's folder when the place beside the program
    // turns out not to be writable.
    void WriteToSettings(void (TFrmMain::*write)());
    void WriteRecentFiles();
    void SaveRecentFiles();
    void FillRecentMenu();

    bool shownOnce_ = false;
    quint64 savedRevision_ = 0; // the log's revision when last opened or saved
    QString logFile_;           // the file the log was last opened from or saved to
    // Pages that lead the browser to a section of the manual, for the life of the program.
    std::unique_ptr<QTemporaryDir> helpPages_;
};

extern TFrmMain* FrmMain;
