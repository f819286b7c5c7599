// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UMain.h"

#include "app/Forms.h"
#include "app/OpenDocument.h"
#include "app/Pictures.h"
#include "app/UAboutBox.h"
#include "app/UGiveMoney.h"
#include "elec/UFrmElec.h"
#include "lab/ExperimentWindow.h"
#include "lab/UFrmLineFit.h"
#include "lab/UFrmUncertainty.h"
#include "particle/ParticleRun.h"
#include "particle/UFrmAckDyam.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/FileDrop.h"
#include "platform/FormFont.h"
#include "platform/IniFile.h"
#include "platform/Memo.h"
#include "platform/ProgramFiles.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "stats/UFrmDyamTotal.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>

TFrmMain* FrmMain = nullptr;

namespace {

const QString kSection = QStringLiteral("Application");
const QString kRecentSection = QStringLiteral("RecentFiles");
const QString kFileFilter = QStringLiteral("文本文件(*.txt)|*.txt|所有文件(*.*)|*.*");

using Handler = void (TFrmMain::*)();

// One row per menu entry, in menu order; a row without a handler is a separator line. The keys
// are the desktop's usual ones, added beside the access keys of the captions.
struct MenuRow {
    QAction* TFrmMain::*field;
    const char* name;
    const char* caption;
    Handler handler;
    QKeyCombination key = Qt::Key_unknown;
};

const MenuRow kFileRows[] = {
    {&TFrmMain::MnuNewText, "MnuNewText", "新建记录文本文件&New Text", &TFrmMain::MnuNewTextClick,
     Qt::CTRL | Qt::Key_N},
    {&TFrmMain::MnuOpenText, "MnuOpenText", "打开文本文件&Open Text", &TFrmMain::MnuOpenTextClick,
     Qt::CTRL | Qt::Key_O},
    {&TFrmMain::MnuSaveText, "MnuSaveText", "保存文件&Save Text", &TFrmMain::MnuSaveTextClick,
     Qt::CTRL | Qt::Key_S},
    {&TFrmMain::N3, "N3", "-", nullptr},
    {&TFrmMain::MnuSetupFont, "MnuSetupFont", "编辑器字体设置&Setup Font",
     &TFrmMain::MnuSetupFontClick},
    {&TFrmMain::N2, "N2", "-", nullptr},
    {&TFrmMain::MnuSetupPrinter, "MnuSetupPrinter", "打印机设置Setup &Printer",
     &TFrmMain::MnuSetupPrinterClick},
    {&TFrmMain::MnuPrint, "MnuPrint", "打印P&rint", &TFrmMain::MnuPrintClick, Qt::CTRL | Qt::Key_P},
    {&TFrmMain::N4, "N4", "-", nullptr},
    {&TFrmMain::MnuExit, "MnuExit", "退出本软件&Exit", &TFrmMain::MnuExitClick,
     Qt::CTRL | Qt::Key_Q},
};

const MenuRow kFunctionRows[] = {
    {&TFrmMain::MnuSingleParticleDyam1, "MnuSingleParticleDyam1", "单粒子运动&Single Particle Dyam",
     &TFrmMain::MnuSingleParticleDyam1Click},
    {&TFrmMain::MnuTheelectromagnetismfieldcomputes, "MnuTheelectromagnetismfieldcomputes",
     "电磁场计算The electromagnetism field computes",
     &TFrmMain::MnuTheelectromagnetismfieldcomputesClick},
    {&TFrmMain::N5, "N5", "-", nullptr},
    {&TFrmMain::MnuExercisetostatistics, "MnuExercisetostatistics",
     "数据统计分析Exercise to &statistics", &TFrmMain::MnuExercisetostatisticsClick},
    {&TFrmMain::N7, "N7", "-", nullptr},
    {&TFrmMain::MnuAoutoClearMemo, "MnuAoutoClearMemo", "自动清除显示区&AoutoClear Memo",
     &TFrmMain::MnuAoutoClearMemoClick},
    {&TFrmMain::N6, "N6", "-", nullptr},
    {&TFrmMain::MnuChinese, "MnuChinese", "界面语言中文&Chinese", &TFrmMain::MnuChineseClick},
    {&TFrmMain::MnuEnglish, "MnuEnglish", "界面语言英文&English", &TFrmMain::MnuEnglishClick},
    // Lab work, after the original items.
    {&TFrmMain::N8, "N8", "-", nullptr},
    {&TFrmMain::MnuUncertainty, "MnuUncertainty", "不确定度&Uncertainty",
     &TFrmMain::MnuUncertaintyClick},
    {&TFrmMain::MnuLineFit, "MnuLineFit", "直线拟合&Line Fit", &TFrmMain::MnuLineFitClick},
    {&TFrmMain::N10, "N10", "-", nullptr},
    {&TFrmMain::MnuExportParticle, "MnuExportParticle", "导出粒子报告Export Particle Report…",
     &TFrmMain::MnuExportParticleClick},
    {&TFrmMain::MnuCopyParticle, "MnuCopyParticle", "复制粒子报告Copy Particle Report",
     &TFrmMain::MnuCopyParticleClick},
    {&TFrmMain::MnuExperiment, "MnuExperiment", "实验Experiment", &TFrmMain::MnuExperimentClick},
};

const MenuRow kHelpRows[] = {
    {&TFrmMain::MnuContent, "MnuContent", "帮助主题&Content", &TFrmMain::MnuContentClick,
     Qt::Key_F1},
    {&TFrmMain::MnuWeb, "MnuWeb", "访问本软件网站&Web", &TFrmMain::MnuWebClick},
    {&TFrmMain::N1, "N1", "-", nullptr},
    {&TFrmMain::MnuAbout, "MnuAbout", "关于本软件&About", &TFrmMain::MnuAboutClick},
};

// Opens with the desktop's program; when that fails, a box names what could not be opened.
void OpenOnDesktop(QObject* context, const QUrl& url, const QString& what, const QString& chinese,
                   const QString& english) {
    ShellOpen(url, context, [what, chinese, english] {
        ShowMessageBox({QStringLiteral("系统提示System Hint"),
                        chinese + what + QStringLiteral("\r\n") + english + what,
                        MsgIcon::Warning});
    });
}

} // namespace

TFrmMain::TFrmMain(QWidget* parent)
    : QMainWindow(parent), SaveDlg(FileDialog::Kind::Save, kFileFilter, QStringLiteral(".txt")),
      OpenDlg(FileDialog::Kind::Open, kFileFilter, QStringLiteral(".txt")) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Quirza材料学软件2022"));
    setFont(FormFont(QStringLiteral("宋体"), 12));
    setWindowIcon(ProgramIcon());
    setGeometry(224, 228, 807, 448);
    setWindowState(Qt::WindowMaximized);

    BuildMenus();

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(29);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->toggleViewAction()->setEnabled(false);
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { border: 1px solid palette(mid); }"));
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    StsBar = new QStatusBar(this);
    StsBar->setObjectName(QStringLiteral("StsBar"));
    StsBar->setSizeGripEnabled(false);
    StsBarPanel1 = new QLabel(QStringLiteral("就绪"), StsBar);
    StsBarPanel1->setObjectName(QStringLiteral("StsBarPanel1"));
    StsBarPanel1->setFixedWidth(150);
    StsBarPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StsBarPanel2 = new QLabel(QStringLiteral("©Quirza"), StsBar);
    StsBarPanel2->setObjectName(QStringLiteral("StsBarPanel2"));
    StsBarPanel2->setFixedWidth(50);
    StsBarPanel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StsBarPanel2->setToolTip(QStringLiteral("Quirza开发组 the Quirza team"));
    StsBar->addWidget(StsBarPanel1);
    StsBar->addWidget(StsBarPanel2);
    setStatusBar(StsBar);

    Memo = new ::Memo(QStringLiteral("Memo"), this);
    Memo->SetLines({QStringLiteral("就绪")});
    setCentralWidget(Memo);
    savedRevision_ = Memo->Revision();

    AcceptFileDrops(this, DocumentSuffixes(),
                    [](const QStringList& paths) { OpenDocuments(paths); });
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MnuMain"));

    const auto fill = [this](QMenu* menu, const auto& rows) {
        for (const MenuRow& row : rows) {
            QAction* action = nullptr;
            if (!row.handler) {
                action = menu->addSeparator();
            } else {
                action = menu->addAction(QString::fromUtf8(row.caption));
                if (row.key.key() != Qt::Key_unknown)
                    action->setShortcut(QKeySequence(row.key));
                ConnectGuarded(action, &QAction::triggered, this,
                               [this, h = row.handler] { (this->*h)(); });
            }
            action->setObjectName(QLatin1String(row.name));
            this->*row.field = action;
        }
    };

    MnuFile = bar->addMenu(QStringLiteral("文件&File"));
    MnuFile->setObjectName(QStringLiteral("MnuFile"));
    fill(MnuFile, kFileRows);
    // After the log's own commands: the files opened before, as a submenu.
    N9 = MnuFile->addSeparator();
    N9->setObjectName(QStringLiteral("N9"));
    MnuRecent = MnuFile->addMenu(QStringLiteral("最近的文件Recent &Files"));
    MnuRecent->setObjectName(QStringLiteral("MnuRecent"));
    MnuClearRecent = new QAction(QStringLiteral("清除&Clear"), this);
    MnuClearRecent->setObjectName(QStringLiteral("MnuClearRecent"));
    ConnectGuarded(MnuClearRecent, &QAction::triggered, this, [this] { MnuClearRecentClick(); });
    FillRecentMenu();

    MnuFuction = bar->addMenu(QStringLiteral("功能F&uction"));
    MnuFuction->setObjectName(QStringLiteral("MnuFuction"));
    fill(MnuFuction, kFunctionRows);
    // Plain check items, not a radio group: only the refresh below keeps one language checked.
    for (QAction* item : {MnuAoutoClearMemo, MnuChinese, MnuEnglish})
        item->setCheckable(true);
    ConnectGuarded(MnuFuction, &QMenu::aboutToShow, this, [this] { MnuFuctionClick(); });

    // A menu-bar entry without a drop-down: choosing it acts at once.
    MnuRegiste = bar->addAction(QStringLiteral("注册或者打赏&Registe"));
    MnuRegiste->setObjectName(QStringLiteral("MnuRegiste"));
    ConnectGuarded(MnuRegiste, &QAction::triggered, this, [this] { MnuRegisteClick(); });

    MnuHelp = bar->addMenu(QStringLiteral("帮助&Help"));
    MnuHelp->setObjectName(QStringLiteral("MnuHelp"));
    fill(MnuHelp, kHelpRows);
}

void TFrmMain::showEvent(QShowEvent* event) {
    if (!event->spontaneous() && !shownOnce_) {
        shownOnce_ = true;
        RunGuarded([this] { FormShow(); });
    }
    QMainWindow::showEvent(event);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // A log that the user chose to save and that could not be saved keeps the window open (the
    // error is shown); Don't Save is always a way out.
    bool close = false;
    RunGuarded([this, &close] { close = LogMayClose(); });
    if (!close) {
        event->ignore();
        return;
    }
    // A failed save of the settings is shown and the window closes anyway: refusing to close
    // would leave the user no way out while the file stays unwritable, and the flags were saved
    // at each change.
    RunGuarded([this] { FormClose(); });
    event->accept();
}

bool TFrmMain::LogChanged() const {
    return Memo->Revision() != savedRevision_ && Memo->LineCount() > 0;
}

bool TFrmMain::LogMayClose() {
    if (!LogChanged())
        return true;
    switch (AskToSave(QStringLiteral("记录已更改，退出前是否保存？\r\n"
                                     "The log has changed. Save it before you exit?"))) {
    case SaveChoice::Save:
        return SaveLog();
    case SaveChoice::DontSave:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

void TFrmMain::FormShow() {
    LoadSettings();
}
void TFrmMain::FormClose() {
    SaveSettings();
}

void TFrmMain::OpenSettings(const QString& path) {
    // Left behind by an access that an error interrupted.
    IniFile.reset();
    IniFile = std::make_unique<TIniFile>(path);
}

void TFrmMain::LoadSettings() {
    OpenSettings(WritableProgramFile(QString::fromLatin1(kSettingsFileName)));
    bGUIChinese = IniFile->ReadBool(kSection, QStringLiteral("bGUIChinese"), true);
    bAutoClearMemo = IniFile->ReadBool(kSection, QStringLiteral("bAutoClearMemo"), true);
    RecentFiles.clear();
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        const QString file = QDir::fromNativeSeparators(
            IniFile->ReadString(kRecentSection, QStringLiteral("File%1").arg(i + 1), QString()));
        if (!file.isEmpty() && !RecentFiles.contains(file))
            RecentFiles << file;
    }
    IniFile.reset();
    FillRecentMenu();
}

void TFrmMain::WriteSettings() {
    IniFile->WriteBool(kSection, QStringLiteral("bGUIChinese"), bGUIChinese);
    IniFile->WriteBool(kSection, QStringLiteral("bAutoClearMemo"), bAutoClearMemo);
}

void TFrmMain::WriteRecentFiles() {
    // Every key is written, an empty one for a place without a file, so a shorter list leaves
    // none of a longer one behind.
    for (int i = 0; i < kMaxRecentFiles; ++i)
        IniFile->WriteString(kRecentSection, QStringLiteral("File%1").arg(i + 1),
                             i < RecentFiles.size() ? QDir::toNativeSeparators(RecentFiles[i])
                                                    : QString());
}

void TFrmMain::WriteToSettings(void (TFrmMain::*write)()) {
    const QString name = QString::fromLatin1(kSettingsFileName);
    OpenSettings(WritableProgramFile(name));
    const auto run = [this, write] {
        if (IniFile->FileName().startsWith(UserConfigDir()))
            QDir().mkpath(UserConfigDir());
        (this->*write)();
    };
    try {
        run();
    } catch (const Exception&) {
        const QString userFile = UserConfigDir() + name;
        if (IniFile->FileName() == userFile)
            throw;
        // The place beside the program looked writable but was not: the user's folder keeps
        // the settings, and the error is shown only if that fails too.
        OpenSettings(userFile);
        run();
    }
    IniFile.reset();
}

void TFrmMain::SaveSettings() {
    WriteToSettings(&TFrmMain::WriteSettings);
}

void TFrmMain::SaveRecentFiles() {
    WriteToSettings(&TFrmMain::WriteRecentFiles);
}

void TFrmMain::AddRecentFile(const QString& path) {
    const QString file = QFileInfo(path).absoluteFilePath();
    // A name with a line break would not read back from the settings file.
    if (file.contains(QLatin1Char('\n')) || file.contains(QLatin1Char('\r')))
        return;
    QStringList list = RecentFiles;
    list.removeAll(file);
    list.prepend(file);
    while (list.size() > kMaxRecentFiles)
        list.removeLast();
    if (list == RecentFiles)
        return;
    RecentFiles = list;
    FillRecentMenu();
    // The file itself was opened or saved: a settings file that cannot be written is shown, and
    // what the caller does next goes on.
    RunGuarded([this] { SaveRecentFiles(); });
}

void TFrmMain::RemoveRecentFile(const QString& path) {
    if (RecentFiles.removeAll(QFileInfo(path).absoluteFilePath()) == 0)
        return;
    FillRecentMenu();
    RunGuarded([this] { SaveRecentFiles(); });
}

void TFrmMain::OpenRecentFile(const QString& path) {
    if (QFileInfo(path).isFile()) {
        OpenDocuments({path});
        return;
    }
    RemoveRecentFile(path);
    ShowMessageBox(
        {QStringLiteral("系统提示System Hint"),
         QStringLiteral("文件已不存在，已从最近的文件中移除：%1\r\n"
                        "The file no longer exists and was removed from Recent Files: %1")
             .arg(QDir::toNativeSeparators(path)),
         MsgIcon::Warning});
}

void TFrmMain::MnuClearRecentClick() {
    RecentFiles.clear();
    FillRecentMenu();
    SaveRecentFiles();
}

void TFrmMain::FillRecentMenu() {
    // Later: the entry being chosen may be the one that changes the list.
    for (QAction* item : MnuRecent->actions()) {
        MnuRecent->removeAction(item);
        if (item != MnuClearRecent) {
            item->setObjectName(QString());
            item->deleteLater();
        }
    }
    for (int i = 0; i < RecentFiles.size(); ++i) {
        const QString path = RecentFiles[i];
        // The number is the access key; an & of the name is shown as it is.
        QString shown = QDir::toNativeSeparators(path);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = MnuRecent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        item->setObjectName(QStringLiteral("MnuRecentFile%1").arg(i + 1));
        item->setData(path);
        ConnectGuarded(item, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
    }
    if (!RecentFiles.isEmpty())
        MnuRecent->addSeparator();
    MnuRecent->addAction(MnuClearRecent);
    MnuClearRecent->setEnabled(!RecentFiles.isEmpty());
}

void TFrmMain::MnuExitClick() {
    close();
}

void TFrmMain::MnuFuctionClick() {
    MnuAoutoClearMemo->setChecked(bAutoClearMemo);
    MnuChinese->setChecked(bGUIChinese);
    MnuEnglish->setChecked(!bGUIChinese);
}

void TFrmMain::MnuSingleParticleDyam1Click() {
    Particle.bChinese = bGUIChinese;
    const auto openNote = [] {
        if (FrmAckDyam)
            FrmAckDyam->ShowModal();
    };
    if (RunParticleDialog(Particle, openNote) != mrYes)
        return;
    if (bAutoClearMemo)
        Memo->Clear();
    Memo->Add(Particle.FormatParticleReport(bGUIChinese));
}

void TFrmMain::MnuTheelectromagnetismfieldcomputesClick() {
    if (!FrmElec)
        return;
    FrmElec->bChinese = bGUIChinese;
    FrmElec->ShowModal();
}

void TFrmMain::MnuExercisetostatisticsClick() {
    if (FrmDyamTotal)
        FrmDyamTotal->ShowModal();
}

void TFrmMain::MnuUncertaintyClick() {
    ShowUncertainty(nullptr);
}

void TFrmMain::ShowUncertainty(const std::vector<double>* readings, const lab::Quantity* quantity) {
    // Made at first use and kept, so the sheet stays from one opening to the next.
    if (!FrmUncertainty) {
        FrmUncertainty = new TFrmUncertainty(Memo, this);
        FrmUncertainty->OpenHelp = [this](const QString& section) { OpenHelp(section); };
    }
    FrmUncertainty->bChinese = bGUIChinese;
    if (readings)
        FrmUncertainty->TakeReadings(*readings);
    if (quantity && !FrmUncertainty->TakeQuantity(*quantity))
        return;
    FrmUncertainty->ShowModal();
}

void TFrmMain::ShowUncertaintySheet(const QString& path) {
    if (!FrmUncertainty) {
        FrmUncertainty = new TFrmUncertainty(Memo, this);
        FrmUncertainty->OpenHelp = [this](const QString& section) { OpenHelp(section); };
    }
    FrmUncertainty->bChinese = bGUIChinese;
    FrmUncertainty->OpenSheetFile(path);
    if (!FrmUncertainty->isVisible())
        FrmUncertainty->ShowModal();
}

void TFrmMain::MnuLineFitClick() {
    if (FrmLineFit)
        FrmLineFit->ShowModal();
}

void TFrmMain::MnuExperimentClick() {
    lab::ShowExperimentWindow(this);
}

void TFrmMain::MnuExportParticleClick() {
    ParticleExporter.Export(this, Particle.ReportDocument(bGUIChinese));
}

void TFrmMain::MnuCopyParticleClick() {
    const report::Document doc = Particle.ReportDocument(bGUIChinese);
    ReportExporter::Copy(doc, report::ToText(doc));
}

void TFrmMain::MnuAoutoClearMemoClick() {
    bAutoClearMemo = !bAutoClearMemo;
    SaveSettings();
}

void TFrmMain::MnuChineseClick() {
    bGUIChinese = true;
    SaveSettings();
}

void TFrmMain::MnuEnglishClick() {
    bGUIChinese = false;
    SaveSettings();
}

void TFrmMain::MnuRegisteClick() {
    if (FrmGiveMoney)
        FrmGiveMoney->ShowModal();
}

void TFrmMain::MnuContentClick() {
    OpenHelp(QString());
}

void TFrmMain::OpenHelp(const QString& section) {
    const QString path = ProgramFile(QString::fromLatin1(kHelpFileName));
    const QString warning = QStringLiteral("不能打开帮助文件") + path + QStringLiteral("\r\n") +
                            QStringLiteral("Can not Open Help File") + path;
    // A portable copy keeps its manual beside it; an installed one, in its data folder.
    QString found = path;
    if (!QFileInfo(found).isFile())
        found = InstalledDataDir() + QString::fromLatin1(kHelpFileName);
    if (!QFileInfo(found).isFile()) {
        ShowMessageBox({QStringLiteral("系统提示System Hint"), warning, MsgIcon::Warning});
        return;
    }
    QString opened = found;
    if (!section.isEmpty()) {
        // The desktop's openers drop the #section of a file (xdg-open, the Windows shell): a
        // small page of our own opens in its place and sends the browser on to the section.
        if (!helpPages_ || !helpPages_->isValid())
            helpPages_ = std::make_unique<QTemporaryDir>();
        const QString target =
            QUrl::fromLocalFile(found).toString(QUrl::FullyEncoded) + QLatin1Char('#') + section;
        const QString page =
            QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                           "<meta http-equiv=\"refresh\" content=\"0; url=%1\"></head>"
                           "<body><a href=\"%1\">%1</a></body></html>\n")
                .arg(target.toHtmlEscaped());
        opened = QDir::toNativeSeparators(helpPages_->filePath(section + QStringLiteral(".html")));
        if (!WriteWholeFile(opened, page.toUtf8()))
            opened = found;
    }
    OpenOnDesktop(this, QUrl::fromLocalFile(opened), found, QStringLiteral("桌面无法打开帮助文件"),
                  QStringLiteral("The desktop could not open the help file "));
}

void TFrmMain::MnuWebClick() {
    const QString address = QString::fromLatin1(WebPageAddress);
    OpenOnDesktop(this, QUrl(address), address, QStringLiteral("桌面无法打开网址"),
                  QStringLiteral("The desktop could not open the web address "));
}

void TFrmMain::MnuAboutClick() {
    if (AboutBox)
        AboutBox->ShowModal();
}
