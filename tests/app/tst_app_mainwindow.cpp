// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Forms.h"
#include "app/UAboutBox.h"
#include "app/UFrmRegQQ.h"
#include "app/UGiveMoney.h"
#include "app/UMain.h"
#include "elec/UFrmElec.h"
#include "lab/UFrmLineFit.h"
#include "particle/UFrmAckDyam.h"
#include "particle/UFrmCalcParticle.h"
#include "platform/FileDialog.h"
#include "platform/IniFile.h"
#include "platform/Memo.h"
#include "platform/ProgramFiles.h"
#include "platform/Shell.h"
#include "stats/UFrmDyamTotal.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/ShellAssociations.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {

// The file's non-empty lines, line ends of either kind dropped.
QStringList FileLines(const QString& path) {
    QStringList lines;
    for (const QByteArray& line : ReadBytes(path).split('\n')) {
        const QString text = QString::fromUtf8(line).remove(QLatin1Char('\r'));
        if (!text.isEmpty())
            lines << text;
    }
    return lines;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void construction();
    void menus_data();
    void menus();
    void checkMarks_data();
    void checkMarks();
    void settingsLoad_data();
    void settingsLoad();
    void settingsFileWrittenAtEachChange();
    void settingsKeepOtherContent();
    void settingsInUserFolder_data();
    void settingsInUserFolder();
    void settingsFallBackWhenWriteFails();
    void unwritableSettings_data();
    void unwritableSettings();
    void closeSavesSettings();
    void closeWithUnwritableSettingsStillCloses();
    void exitClosesWindow();
    void help_data();
    void help();
    void web();
    void openerFails_data();
    void openerFails();
    void menuOpensItsWindow_data();
    void menuOpensItsWindow();
    void particleRun_data();
    void particleRun();
    void handlerErrorShownAndWindowGoesOn();

private:
    QString SettingsPath() const { return QDir(fixture_->ProgramDirPath()).filePath("Quirza.ini"); }
    // As the program names it in its messages: with the system's separators.
    QString UserSettingsPath() const {
        return QDir::toNativeSeparators(QDir(fixture_->ConfigDirPath()).filePath("Quirza.ini"));
    }
    // A directory where the file should be stops every writer, root included.
    static void Block(const QString& path) { QVERIFY(QDir().mkpath(path)); }
    void DropFunctionMenu();
    QString OpenedRecord() const { return fixture_->TempPath("opened.txt"); }
    bool UseRecordingOpener();
    void WaitForOpeners();
    QString RecordedOpen() const;

    std::unique_ptr<UiFixture> fixture_;
    std::unique_ptr<TFrmMain> main_;
#ifdef Q_OS_WIN
    std::unique_ptr<ShellAssociations> shell_;
#endif
};

namespace {
// On Windows the tests of Help and Web go through the shell itself, with associations of their
// own, which only Wine's prefix of the build lets them change.
#ifdef Q_OS_WIN
const bool kShellTestable = RunsUnderWine();
#else
const bool kShellTestable = true;
#endif
constexpr const char* kShellUntestable =
    "changes the machine's associations for .html and https; run under Wine";
} // namespace

void MainWindowTest::initTestCase() {
    fixture_ = std::make_unique<UiFixture>();
    UiFixture::StartWatchdog();
    AboutBox = new TAboutBox;
    FrmRegQQ = new TFrmRegQQ;
    FrmGiveMoney = new TFrmGiveMoney;
    FrmAckDyam = new TFrmAckDyam;
    FrmDyamTotal = new TFrmDyamTotal;
    FrmElec = new TFrmElec;
    FrmLineFit = new TFrmLineFit;
}

void MainWindowTest::cleanupTestCase() {
    main_.reset();
    delete FrmLineFit;
    FrmLineFit = nullptr;
    delete FrmElec;
    delete FrmDyamTotal;
    delete FrmAckDyam;
    delete FrmGiveMoney;
    delete FrmRegQQ;
    delete AboutBox;
    FrmElec = nullptr;
    FrmDyamTotal = nullptr;
    FrmAckDyam = nullptr;
    FrmGiveMoney = nullptr;
    FrmRegQQ = nullptr;
    AboutBox = nullptr;
    fixture_.reset();
}

void MainWindowTest::init() {
    fixture_->Reset();
    main_ = std::make_unique<TFrmMain>();
}

void MainWindowTest::cleanup() {
    main_.reset();
#ifdef Q_OS_WIN
    shell_.reset();
#endif
}

void MainWindowTest::DropFunctionMenu() {
    main_->MnuFuction->popup(QPoint(0, 0));
    main_->MnuFuction->hide();
}

void MainWindowTest::construction() {
    // The window reads its settings when shown, not when built.
    WriteBytes(SettingsPath(), "[Application]\nbGUIChinese=0\nbAutoClearMemo=0\n");
    main_ = std::make_unique<TFrmMain>();
    TFrmMain& w = *main_;
    QCOMPARE(w.windowTitle(), QStringLiteral("Quirza材料学软件2022"));
    QVERIFY(w.bAutoClearMemo);
    QVERIFY(w.bGUIChinese);
    QVERIFY(!w.IniFile);
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QCOMPARE(w.geometry(), QRect(224, 228, 807, 448));

    QCOMPARE(w.Memo->objectName(), QStringLiteral("Memo"));
    QCOMPARE(w.Memo->Lines(), QStringList{QStringLiteral("就绪")});
    QCOMPARE(w.Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(w.Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!w.Memo->isReadOnly());
    QCOMPARE(w.centralWidget(), w.Memo);

    // "宋体" has to end up on a family that can draw the Chinese captions.
    const QFontInfo font(w.Memo->font());
    QCOMPARE(font.pixelSize(), 12);
    QVERIFY2(
        QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::SimplifiedChinese),
        qPrintable(font.family()));

    QCOMPARE(w.ToolBar1->height(), 29);
    QVERIFY(w.ToolBar1->actions().isEmpty());
    QCOMPARE(w.StsBar, w.statusBar());
    QCOMPARE(w.StsBarPanel1->text(), QStringLiteral("就绪"));
    QCOMPARE(w.StsBarPanel1->width(), 150);
    QCOMPARE(w.StsBarPanel2->width(), 50);
    QVERIFY(!w.StsBarPanel2->text().isEmpty());

    w.show();
    QVERIFY(!w.bGUIChinese);
    QVERIFY(!w.bAutoClearMemo);
}

void MainWindowTest::menus_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption"); // empty for a separator

    const struct {
        const char* parent;
        const char* name;
        const char* caption;
    } rows[] = {
        {"MnuMain", "MnuFile", "文件&File"},
        {"MnuMain", "MnuFuction", "功能F&uction"},
        {"MnuMain", "MnuRegiste", "注册或者打赏&Registe"},
        {"MnuMain", "MnuHelp", "帮助&Help"},
        {"MnuFile", "MnuNewText", "新建记录文本文件&New Text"},
        {"MnuFile", "MnuOpenText", "打开文本文件&Open Text"},
        {"MnuFile", "MnuSaveText", "保存文件&Save Text"},
        {"MnuFile", "N3", ""},
        {"MnuFile", "MnuSetupFont", "编辑器字体设置&Setup Font"},
        {"MnuFile", "N2", ""},
        {"MnuFile", "MnuSetupPrinter", "打印机设置Setup &Printer"},
        {"MnuFile", "MnuPrint", "打印P&rint"},
        {"MnuFile", "N4", ""},
        {"MnuFile", "MnuExit", "退出本软件&Exit"},
        {"MnuFile", "N9", ""},
        {"MnuFile", "MnuRecent", "最近的文件Recent &Files"},
        {"MnuFuction", "MnuSingleParticleDyam1", "单粒子运动&Single Particle Dyam"},
        {"MnuFuction", "MnuTheelectromagnetismfieldcomputes",
         "电磁场计算The electromagnetism field computes"},
        {"MnuFuction", "N5", ""},
        {"MnuFuction", "MnuExercisetostatistics", "数据统计分析Exercise to &statistics"},
        {"MnuFuction", "N7", ""},
        {"MnuFuction", "MnuAoutoClearMemo", "自动清除显示区&AoutoClear Memo"},
        {"MnuFuction", "N6", ""},
        {"MnuFuction", "MnuChinese", "界面语言中文&Chinese"},
        {"MnuFuction", "MnuEnglish", "界面语言英文&English"},
        {"MnuFuction", "N8", ""},
        {"MnuFuction", "MnuUncertainty", "不确定度&Uncertainty"},
        {"MnuFuction", "MnuLineFit", "直线拟合&Line Fit"},
        {"MnuFuction", "N10", ""},
        {"MnuFuction", "MnuExportParticle", "导出粒子报告Export Particle Report…"},
        {"MnuFuction", "MnuCopyParticle", "复制粒子报告Copy Particle Report"},
        {"MnuFuction", "MnuExperiment", "实验Experiment"},
        {"MnuHelp", "MnuContent", "帮助主题&Content"},
        {"MnuHelp", "MnuWeb", "访问本软件网站&Web"},
        {"MnuHelp", "N1", ""},
        {"MnuHelp", "MnuAbout", "关于本软件&About"},
    };
    QMap<QString, int> next;
    for (const auto& row : rows) {
        const QString parent = QString::fromUtf8(row.parent);
        QTest::newRow(row.name) << parent << next[parent]++ << QString::fromUtf8(row.name)
                                << QString::fromUtf8(row.caption);
    }
}

void MainWindowTest::menus() {
    QFETCH(QString, parent);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, caption);

    QList<QAction*> actions;
    if (parent == QLatin1String("MnuMain")) {
        QCOMPARE(main_->menuBar()->objectName(), parent);
        actions = main_->menuBar()->actions();
    } else {
        auto* menu = main_->findChild<QMenu*>(parent);
        QVERIFY(menu);
        actions = menu->actions();
    }
    QVERIFY(index < actions.size());
    QAction* action = actions[index];
    // A drop-down menu is named on the QMenu; its entry in the bar is the menu's own action.
    const QString actual = action->menu() ? action->menu()->objectName() : action->objectName();
    QCOMPARE(actual, name);
    if (caption.isEmpty()) {
        QVERIFY(action->isSeparator());
    } else {
        QVERIFY(!action->isSeparator());
        QCOMPARE(action->text(), caption);
    }
    if (name == QLatin1String("MnuRegiste"))
        QVERIFY2(!action->menu(), "Register acts at once, it has no drop-down");
}

void MainWindowTest::checkMarks_data() {
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("autoClear");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("english");

    QTest::newRow("first start") << QStringList{} << true << true << false;
    QTest::newRow("English") << QStringList{"MnuEnglish"} << true << false << true;
    QTest::newRow("English, then Chinese")
        << QStringList{"MnuEnglish", "MnuChinese"} << true << true << false;
    // Qt flips a checkable item when it is chosen; the refresh must put the mark back.
    QTest::newRow("Chinese while already Chinese")
        << QStringList{"MnuChinese"} << true << true << false;
    QTest::newRow("English twice")
        << QStringList{"MnuEnglish", "MnuEnglish"} << true << false << true;
    QTest::newRow("auto-clear off") << QStringList{"MnuAoutoClearMemo"} << false << true << false;
    QTest::newRow("auto-clear off and on")
        << QStringList{"MnuAoutoClearMemo", "MnuAoutoClearMemo"} << true << true << false;
}

void MainWindowTest::checkMarks() {
    QFETCH(QStringList, commands);
    QFETCH(bool, autoClear);
    QFETCH(bool, chinese);
    QFETCH(bool, english);

    main_->show();
    QVERIFY(!main_->MnuChinese->actionGroup());
    for (const QString& name : commands) {
        DropFunctionMenu();
        main_->findChild<QAction*>(name)->trigger();
    }
    DropFunctionMenu();
    QCOMPARE(main_->MnuAoutoClearMemo->isChecked(), autoClear);
    QCOMPARE(main_->MnuChinese->isChecked(), chinese);
    QCOMPARE(main_->MnuEnglish->isChecked(), english);
    QCOMPARE(main_->bAutoClearMemo, autoClear);
    QCOMPARE(main_->bGUIChinese, chinese);
    if (!commands.isEmpty())
        QVERIFY(QFile::exists(SettingsPath()));
    QVERIFY(fixture_->Messages().isEmpty());
}

void MainWindowTest::settingsLoad_data() {
    QTest::addColumn<QByteArray>("file"); // "<none>" for no file at all
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("autoClear");

    QTest::newRow("no file") << QByteArray("<none>") << true << true;
    QTest::newRow("both 1") << QByteArray("[Application]\nbGUIChinese=1\nbAutoClearMemo=1\n")
                            << true << true;
    QTest::newRow("bGUIChinese=0")
        << QByteArray("[Application]\r\nbGUIChinese=0\r\n") << false << true;
    QTest::newRow("bAutoClearMemo=0")
        << QByteArray("[Application]\nbAutoClearMemo=0\n") << true << false;
    QTest::newRow("2 is true") << QByteArray("[Application]\nbGUIChinese=2\nbAutoClearMemo=0\n")
                               << true << false;
    QTest::newRow("-1 is true") << QByteArray("[Application]\nbGUIChinese=-1\n") << true << true;
    QTest::newRow("0x10 is true") << QByteArray("[Application]\nbGUIChinese=0x10\n") << true
                                  << true;
    QTest::newRow("0x0 is false") << QByteArray("[Application]\nbGUIChinese=0x0\n") << false
                                  << true;
    QTest::newRow("word true is the default")
        << QByteArray("[Application]\nbGUIChinese=true\nbAutoClearMemo=true\n") << true << true;
    // The default is the constant true, so a word never reads as false.
    QTest::newRow("word false is the default")
        << QByteArray("[Application]\nbGUIChinese=false\nbAutoClearMemo=no\n") << true << true;
    QTest::newRow("empty values") << QByteArray("[Application]\nbGUIChinese=\nbAutoClearMemo=\n")
                                  << true << true;
    QTest::newRow("keys in another section")
        << QByteArray("[Other]\nbGUIChinese=0\nbAutoClearMemo=0\n") << true << true;
    QTest::newRow("empty file") << QByteArray("") << true << true;
    QTest::newRow("named pipe reads as no file") << QByteArray("<pipe>") << true << true;
}

void MainWindowTest::settingsLoad() {
    QFETCH(QByteArray, file);
    QFETCH(bool, chinese);
    QFETCH(bool, autoClear);

    const bool pipe = file == "<pipe>";
    if (pipe && kWindows)
        QSKIP(kNoFifoReason);
    if (pipe)
        QVERIFY(MakeFifo(SettingsPath()));
    else if (file != "<none>")
        WriteBytes(SettingsPath(), file);
    // Flags that differ from every default show whether loading really sets them.
    main_->bGUIChinese = !chinese;
    main_->bAutoClearMemo = !autoClear;
    {
        const Deadline deadline("showing the main window");
        main_->show();
    }
    QCOMPARE(main_->bGUIChinese, chinese);
    QCOMPARE(main_->bAutoClearMemo, autoClear);
    QVERIFY(!main_->IniFile);
    if (file == "<none>")
        QVERIFY2(!QFile::exists(SettingsPath()), "reading must not create the file");
    else if (pipe)
        QVERIFY(QFileInfo::exists(SettingsPath()) && !QFileInfo(SettingsPath()).isFile());
    else
        QCOMPARE(ReadBytes(SettingsPath()), file);
    QVERIFY(fixture_->Messages().isEmpty());
}

void MainWindowTest::settingsFileWrittenAtEachChange() {
    main_->show();
    main_->MnuAoutoClearMemo->trigger();
    QCOMPARE(FileLines(SettingsPath()),
             (QStringList{"[Application]", "bGUIChinese=1", "bAutoClearMemo=0"}));
    main_->MnuAoutoClearMemo->trigger();
    QCOMPARE(FileLines(SettingsPath()),
             (QStringList{"[Application]", "bGUIChinese=1", "bAutoClearMemo=1"}));
    main_->MnuEnglish->trigger();
    QCOMPARE(FileLines(SettingsPath()),
             (QStringList{"[Application]", "bGUIChinese=0", "bAutoClearMemo=1"}));
    QVERIFY2(!QFileInfo::exists(fixture_->ConfigDirPath()),
             "a program that can write beside itself keeps nothing in the user's folder");

    // A new window (the next run) starts from what was saved.
    main_ = std::make_unique<TFrmMain>();
    main_->show();
    QVERIFY(!main_->bGUIChinese);
    QVERIFY(main_->bAutoClearMemo);
}

void MainWindowTest::settingsKeepOtherContent() {
    WriteBytes(SettingsPath(), "; kept comment\n"
                               "[Window]\n"
                               "Left=10\n"
                               "[Application]\n"
                               "bAutoClearMemo=1\n"
                               "Extra=yes\n");
    main_->show();
    main_->MnuEnglish->trigger();
    const QStringList lines = FileLines(SettingsPath());
    QVERIFY2(lines.contains("; kept comment"), qPrintable(lines.join('|')));
    QVERIFY(lines.indexOf("[Window]") >= 0 &&
            lines.indexOf("Left=10") == lines.indexOf("[Window]") + 1);
    QVERIFY(lines.contains("Extra=yes"));
    QVERIFY(lines.contains("bGUIChinese=0"));
    QVERIFY(lines.contains("bAutoClearMemo=1"));
    QCOMPARE(lines.filter("bGUIChinese").size(), 1);
}

void MainWindowTest::unwritableSettings_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("autoClear");

    QTest::newRow("auto-clear toggle") << "MnuAoutoClearMemo" << true << false;
    QTest::newRow("Chinese") << "MnuChinese" << true << true;
    QTest::newRow("English") << "MnuEnglish" << false << true;
}

void MainWindowTest::settingsInUserFolder_data() {
    QTest::addColumn<QByteArray>("userFile"); // "<none>": no file in the user's folder yet

    QTest::newRow("first start") << QByteArray("<none>");
    QTest::newRow("kept from the last run") << QByteArray("[Application]\nbGUIChinese=0\n");
}

void MainWindowTest::settingsInUserFolder() {
    QFETCH(QByteArray, userFile);

    // The place beside the program cannot take the file, as for an installed program.
    Block(SettingsPath());
    if (userFile != "<none>") {
        QVERIFY(QDir().mkpath(fixture_->ConfigDirPath()));
        WriteBytes(UserSettingsPath(), userFile);
    }
    main_->show();
    QCOMPARE(main_->bGUIChinese, userFile == "<none>");
    if (userFile == "<none>")
        QVERIFY2(!QFileInfo::exists(UserSettingsPath()), "reading must not create the file");

    main_->MnuAoutoClearMemo->trigger();
    QVERIFY(fixture_->Messages().isEmpty());
    QCOMPARE(FileLines(UserSettingsPath()),
             (QStringList{"[Application]", userFile == "<none>" ? "bGUIChinese=1" : "bGUIChinese=0",
                          "bAutoClearMemo=0"}));
    QVERIFY(QFileInfo(SettingsPath()).isDir());

    // The next run reads what the last one kept there.
    main_ = std::make_unique<TFrmMain>();
    main_->show();
    QVERIFY(!main_->bAutoClearMemo);
    QVERIFY(main_->close());
    QVERIFY(fixture_->Messages().isEmpty());
}

void MainWindowTest::settingsFallBackWhenWriteFails() {
    // A folder that says it can be written and takes no new file: the test of writability
    // passes and the write itself fails.
    SetProgramDirForTesting(QStringLiteral("/proc"));
    if (!QFileInfo(QStringLiteral("/proc")).isWritable())
        QSKIP("needs a folder that looks writable and is not (/proc, as root)");
    main_->show();
    main_->MnuEnglish->trigger();
    SetProgramDirForTesting(fixture_->ProgramDirPath());
    QVERIFY(fixture_->Messages().isEmpty());
    QVERIFY(!main_->IniFile);
    QCOMPARE(FileLines(UserSettingsPath()),
             (QStringList{"[Application]", "bGUIChinese=0", "bAutoClearMemo=1"}));
}

void MainWindowTest::unwritableSettings() {
    QFETCH(QString, command);
    QFETCH(bool, chinese);
    QFETCH(bool, autoClear);

    main_->show();
    Block(SettingsPath());
    Block(UserSettingsPath());
    main_->findChild<QAction*>(command)->trigger();

    // Only when neither place takes the file, naming the place tried last.
    QCOMPARE(fixture_->Messages().size(), 1);
    const ShownMessage shown = fixture_->Messages().constFirst();
    QCOMPARE(shown.caption, QStringLiteral("Quirza材料学软件"));
    QCOMPARE(shown.icon, MsgIcon::Error);
    QCOMPARE(shown.text,
             QStringLiteral("Unable to write to ") + UserSettingsPath() + QLatin1Char('.'));
    QCOMPARE(main_->bGUIChinese, chinese);
    QCOMPARE(main_->bAutoClearMemo, autoClear);
    QVERIFY2(main_->IniFile, "the interrupted access leaves its object behind");
    QVERIFY(main_->isVisible());

    // The next access clears what was left and, the way being free again, writes the file.
    QVERIFY(QDir(SettingsPath()).removeRecursively());
    main_->MnuEnglish->trigger();
    QVERIFY(!main_->IniFile);
    QCOMPARE(FileLines(SettingsPath()),
             (QStringList{"[Application]", "bGUIChinese=0",
                          autoClear ? "bAutoClearMemo=1" : "bAutoClearMemo=0"}));
    QCOMPARE(fixture_->Messages().size(), 1);
}

void MainWindowTest::closeSavesSettings() {
    main_->show();
    main_->bGUIChinese = false;
    main_->bAutoClearMemo = false;
    QVERIFY(!QFile::exists(SettingsPath()));
    QVERIFY(main_->close());
    QVERIFY(!main_->isVisible());
    QCOMPARE(FileLines(SettingsPath()),
             (QStringList{"[Application]", "bGUIChinese=0", "bAutoClearMemo=0"}));
}

void MainWindowTest::closeWithUnwritableSettingsStillCloses() {
    main_->show();
    Block(SettingsPath());
    Block(UserSettingsPath());
    QVERIFY(main_->close());
    QVERIFY(!main_->isVisible());
    QCOMPARE(fixture_->LastMessageText(),
             QStringLiteral("Unable to write to ") + UserSettingsPath() + QLatin1Char('.'));
}

void MainWindowTest::exitClosesWindow() {
    main_->show();
    main_->MnuEnglish->trigger();
    main_->bAutoClearMemo = false;
    main_->MnuExit->trigger();
    QVERIFY(!main_->isVisible());
    QCOMPARE(FileLines(SettingsPath()),
             (QStringList{"[Application]", "bGUIChinese=0", "bAutoClearMemo=0"}));
}

bool MainWindowTest::UseRecordingOpener() {
#ifdef Q_OS_WIN
    // The shell's open verb starts the command interpreter for .html files and https addresses,
    // which writes what it was given (%1) into the record.
    const QString record = QDir::toNativeSeparators(OpenedRecord());
    const QString command = QStringLiteral("\"%1\" /c echo \"%2\">\"%3\"")
                                .arg(qEnvironmentVariable("ComSpec"), QStringLiteral("%1"), record);
    shell_ = std::make_unique<ShellAssociations>();
    SetShellOpenerForTesting({});
    return shell_->Set(QStringLiteral(".html"), QStringLiteral("QuirzaTest.Recorded")) &&
           shell_->Set(QStringLiteral("QuirzaTest.Recorded\\shell\\open\\command"), command) &&
           shell_->Set(QStringLiteral("https\\shell\\open\\command"), command);
#else
    // The opener's $0 is the record, $1 what it was asked to open.
    SetShellOpenerForTesting({QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("printf %s \"$1\" > \"$0\""), OpenedRecord()});
    return true;
#endif
}

void MainWindowTest::WaitForOpeners() {
    QTRY_VERIFY_WITH_TIMEOUT(main_->findChildren<QProcess*>().isEmpty(), 10000);
    // A failure of the shell is told once the menu's command has returned.
    QCoreApplication::processEvents();
}

QString MainWindowTest::RecordedOpen() const {
    // The shell starts the recording command on its own: its line is complete at its end.
    if (kWindows)
        (void)QTest::qWaitFor([this] { return ReadBytes(OpenedRecord()).endsWith('\n'); }, 10000);
    QString opened = QString::fromLocal8Bit(ReadBytes(OpenedRecord()));
    if (kWindows) {
        opened = opened.trimmed();
        if (opened.size() >= 2 && opened.startsWith(QLatin1Char('"')) &&
            opened.endsWith(QLatin1Char('"')))
            opened = opened.mid(1, opened.size() - 2);
    }
    return opened;
}

void MainWindowTest::help_data() {
    QTest::addColumn<QString>("beside"); // what stands beside the program: nothing, file, dir
    QTest::addColumn<bool>("installed"); // a manual in the installed data folder
    QTest::addColumn<QString>("opened"); // "beside", "installed" or "" for the warning

    QTest::newRow("missing") << "nothing" << false << "";
    QTest::newRow("a directory in its place") << "directory" << false << "";
    QTest::newRow("beside the program") << "file" << false << "beside";
    QTest::newRow("installed only") << "nothing" << true << "installed";
    QTest::newRow("beside wins over installed") << "file" << true << "beside";
}

void MainWindowTest::help() {
    if (!kShellTestable)
        QSKIP(kShellUntestable);
    QFETCH(QString, beside);
    QFETCH(bool, installed);
    QFETCH(QString, opened);

    // An installed layout: the program in bin/, its data in share/quirza/ (on Windows, in a
    // folder beside the program).
    const QDir root(fixture_->ProgramDirPath());
    const QString dataDir =
        kWindows ? QStringLiteral("bin/quirza") : QStringLiteral("share/quirza");
    QVERIFY(root.mkpath("bin") && root.mkpath(dataDir));
    SetProgramDirForTesting(root.filePath("bin"));
    const QString path = QDir::toNativeSeparators(root.filePath("bin/Quirza.html"));
    const QString installedPath = QDir::toNativeSeparators(root.filePath(dataDir + "/Quirza.html"));
    if (beside == QLatin1String("file"))
        WriteBytes(path, "<html></html>");
    else if (beside == QLatin1String("directory"))
        QVERIFY(QDir().mkpath(path));
    if (installed)
        WriteBytes(installedPath, "<html></html>");
    QVERIFY(UseRecordingOpener());

    main_->MnuContent->trigger();
    WaitForOpeners();

    if (!opened.isEmpty()) {
        QCOMPARE(RecordedOpen(), opened == QLatin1String("beside") ? path : installedPath);
        QVERIFY(fixture_->Messages().isEmpty());
        return;
    }
    QVERIFY(!QFileInfo::exists(OpenedRecord()));
    QCOMPARE(fixture_->Messages().size(), 1);
    const ShownMessage shown = fixture_->Messages().constFirst();
    QCOMPARE(shown.caption, QStringLiteral("系统提示System Hint"));
    QCOMPARE(shown.icon, MsgIcon::Warning);
    QCOMPARE(shown.text, QStringLiteral("不能打开帮助文件") + path + QStringLiteral("\r\n") +
                             QStringLiteral("Can not Open Help File") + path);
}

void MainWindowTest::web() {
    if (!kShellTestable)
        QSKIP(kShellUntestable);
    QVERIFY(UseRecordingOpener());
    main_->MnuWeb->trigger();
    WaitForOpeners();
    QCOMPARE(RecordedOpen(), QString::fromLatin1(WebPageAddress));
    QVERIFY(fixture_->Messages().isEmpty());
}

void MainWindowTest::openerFails_data() {
    QTest::addColumn<QString>("command");
    // On Linux the stand-in for xdg-open; on Windows what the shell's open verb starts for .html
    // files or https addresses (none: .html names a file type with no verbs).
    QTest::addColumn<QStringList>("opener");

#ifdef Q_OS_WIN
    const QStringList none;
    const QStringList missing{QStringLiteral("\"Z:\\nonexistent\\opener.exe\" \"%1\"")};
    QTest::newRow("help, nothing opens .html") << "MnuContent" << none;
    QTest::newRow("help, its program is missing") << "MnuContent" << missing;
    QTest::newRow("web, its program is missing") << "MnuWeb" << missing;
#else
    const QStringList fails{QStringLiteral("false")};
    const QStringList missing{QStringLiteral("/nonexistent/xdg-open")};
    const QStringList crashes{QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("kill -SEGV $$")};
    QTest::newRow("help, opener fails") << "MnuContent" << fails;
    QTest::newRow("help, no opener") << "MnuContent" << missing;
    QTest::newRow("help, opener crashes") << "MnuContent" << crashes;
    QTest::newRow("web, opener fails") << "MnuWeb" << fails;
    QTest::newRow("web, no opener") << "MnuWeb" << missing;
#endif
}

void MainWindowTest::openerFails() {
    QFETCH(QString, command);
    QFETCH(QStringList, opener);
    if (!kShellTestable)
        QSKIP(kShellUntestable);

    const QString path =
        QDir::toNativeSeparators(QDir(fixture_->ProgramDirPath()).filePath("Quirza.html"));
    WriteBytes(path, "<html></html>");
#ifdef Q_OS_WIN
    shell_ = std::make_unique<ShellAssociations>();
    if (command == QLatin1String("MnuWeb")) {
        QVERIFY(shell_->Set(QStringLiteral("https\\shell\\open\\command"), opener.value(0)));
    } else {
        QVERIFY(shell_->Set(QStringLiteral(".html"), QStringLiteral("QuirzaTest.Failing")));
        if (!opener.isEmpty())
            QVERIFY(shell_->Set(QStringLiteral("QuirzaTest.Failing\\shell\\open\\command"),
                                opener.first()));
    }
    SetShellOpenerForTesting({});
#else
    SetShellOpenerForTesting(opener);
#endif

    main_->findChild<QAction*>(command)->trigger();
    WaitForOpeners();

    // One box, in the program's two languages, naming what could not be opened.
    QCOMPARE(fixture_->Messages().size(), 1);
    const ShownMessage shown = fixture_->Messages().constFirst();
    QCOMPARE(shown.caption, QStringLiteral("系统提示System Hint"));
    QCOMPARE(shown.icon, MsgIcon::Warning);
    const QString address = QString::fromLatin1(WebPageAddress);
    QCOMPARE(shown.text,
             command == QLatin1String("MnuContent")
                 ? QStringLiteral("桌面无法打开帮助文件") + path + QStringLiteral("\r\n") +
                       QStringLiteral("The desktop could not open the help file ") + path
                 : QStringLiteral("桌面无法打开网址") + address + QStringLiteral("\r\n") +
                       QStringLiteral("The desktop could not open the web address ") + address);
}

void MainWindowTest::menuOpensItsWindow_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("english"); // the interface language chosen before
    QTest::addColumn<QString>("window");

    QTest::newRow("Register") << "MnuRegiste" << false << "FrmGiveMoney";
    QTest::newRow("About") << "MnuAbout" << false << "AboutBox";
    QTest::newRow("statistics") << "MnuExercisetostatistics" << false << "FrmDyamTotal";
    QTest::newRow("line fit") << "MnuLineFit" << false << "FrmLineFit";
    QTest::newRow("experiment") << "MnuExperiment" << false << "FrmExperiment";
    QTest::newRow("electromagnetism, Chinese")
        << "MnuTheelectromagnetismfieldcomputes" << false << "FrmElec";
    QTest::newRow("electromagnetism, English")
        << "MnuTheelectromagnetismfieldcomputes" << true << "FrmElec";
}

void MainWindowTest::menuOpensItsWindow() {
    QFETCH(QString, command);
    QFETCH(bool, english);
    QFETCH(QString, window);

    const QMap<QString, QWidget*> windows = {{"FrmGiveMoney", FrmGiveMoney},
                                             {"AboutBox", AboutBox},
                                             {"FrmDyamTotal", FrmDyamTotal},
                                             {"FrmElec", FrmElec},
                                             {"FrmLineFit", FrmLineFit}};
    main_->show();
    if (english)
        main_->MnuEnglish->trigger();
    // The window's own language buttons, used last time, must not decide this opening.
    FrmElec->bChinese = english;

    QWidget* shown = nullptr;
    bool elecChinese = !english;
    QVERIFY(UiFixture::WithModal([&] { main_->findChild<QAction*>(command)->trigger(); },
                                 [&](QWidget* modal) {
                                     shown = modal;
                                     elecChinese = FrmElec->bChinese;
                                     modal->close();
                                 }));
    // A window made at its first opening is known by its name.
    QVERIFY(shown);
    if (windows.contains(window))
        QCOMPARE(shown, windows.value(window));
    else
        QCOMPARE(shown->objectName(), window);
    QVERIFY(!shown->isVisible());
    if (window == QLatin1String("FrmElec"))
        QCOMPARE(elecChinese, !english);
    QVERIFY(fixture_->Messages().isEmpty());
}

void MainWindowTest::particleRun_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("autoClear");
    QTest::addColumn<QString>("logBefore");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("logPrefix"); // what stands before the report; "<unchanged>" if none
    QTest::addColumn<QString>("logSuffix");

    QTest::newRow("accept, auto-clear on") << false << true << "就绪\n"
                                           << "BtnYes"
                                           << ""
                                           << "\n";
    QTest::newRow("accept in English") << true << true << "就绪\n"
                                       << "BtnYes"
                                       << ""
                                       << "\n";
    QTest::newRow("accept, auto-clear off, log ends in a line break") << false << false << "就绪\n"
                                                                      << "BtnYes"
                                                                      << "就绪\n"
                                                                      << "\n";
    QTest::newRow("accept, auto-clear off, log without a final line break")
        << false << false << "abc 中文"
        << "BtnYes"
        << "abc 中文\n"
        << "";
    QTest::newRow("accept, auto-clear off, empty log") << false << false << ""
                                                       << "BtnYes"
                                                       << ""
                                                       << "\n";
    QTest::newRow("cancel leaves the log, auto-clear on") << false << true << "keep me\n"
                                                          << "BtnNo"
                                                          << "<unchanged>"
                                                          << "";
}

void MainWindowTest::particleRun() {
    QFETCH(bool, english);
    QFETCH(bool, autoClear);
    QFETCH(QString, logBefore);
    QFETCH(QString, button);
    QFETCH(QString, logPrefix);
    QFETCH(QString, logSuffix);

    main_->show();
    main_->bGUIChinese = !english;
    main_->bAutoClearMemo = autoClear;
    main_->Particle.bChinese = english; // the run must copy the window's language in
    main_->Particle.X0 = 1.5;
    main_->Memo->setPlainText(logBefore);

    bool dialogChinese = english;
    QVERIFY(UiFixture::WithModal([&] { main_->MnuSingleParticleDyam1->trigger(); },
                                 [&](QWidget* modal) {
                                     auto* dialog = qobject_cast<TFrmCalcParticle*>(modal);
                                     QVERIFY(dialog);
                                     dialogChinese = dialog->LinkedParticle->bChinese;
                                     dialog->findChild<QPushButton*>(button)->click();
                                 }));
    QCOMPARE(dialogChinese, !english);
    QVERIFY(!main_->Particle.Dialog);
    QVERIFY(fixture_->Messages().isEmpty());

    if (logPrefix == QLatin1String("<unchanged>")) {
        QCOMPARE(main_->Memo->toPlainText(), logBefore);
        return;
    }
    QString report = main_->Particle.FormatParticleReport(!english);
    QVERIFY(report.contains(QStringLiteral("=1.5\r\n")));
    report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(main_->Memo->toPlainText(), logPrefix + report + logSuffix);
    QCOMPARE(main_->Memo->LineCount(), logPrefix.count('\n') + 24 + logSuffix.count('\n'));
}

void MainWindowTest::handlerErrorShownAndWindowGoesOn() {
    const QString missing = QDir(fixture_->ProgramDirPath()).filePath("missing.txt");
    FileDialog::SetResponderForTesting([&](const FileDialog&) { return missing; });
    main_->show();
    main_->Memo->setPlainText("kept\n");

    main_->MnuOpenText->trigger();
    QCOMPARE(fixture_->Messages().size(), 1);
    QCOMPARE(fixture_->Messages().constFirst().caption, QStringLiteral("Quirza材料学软件"));
    QCOMPARE(fixture_->LastMessageText(), QStringLiteral("Cannot open file ") + missing + '.');
    QCOMPARE(main_->Memo->toPlainText(), QStringLiteral("kept\n"));
    QVERIFY(main_->isVisible());

    // The program goes on: the next command works as usual.
    main_->MnuNewText->trigger();
    QCOMPARE(main_->Memo->toPlainText(), QString());
    QCOMPARE(fixture_->Messages().size(), 1);
}

QTEST_MAIN(MainWindowTest)
#include "tst_app_mainwindow.moc"
