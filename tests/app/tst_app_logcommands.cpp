// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Forms.h"
#include "app/UMain.h"
#include "app/Ufilefuncs.h"
#include "platform/FileDialog.h"
#include "platform/Memo.h"
#include "platform/Printing.h"
#include "stats/UFrmDyamTotal.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPrinter.h"
#include "tests/support/UiFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTest>
#include <QTextLayout>

#include <memory>

namespace {

int PdfPageCount(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int count = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++count;
    return count;
}

// A PDF text string as the writer stores it: UTF-16BE with its mark, in parentheses.
QByteArray PdfTextString(const QString& text) {
    QByteArray out("(\xfe\xff");
    for (QChar c : text) {
        for (char part : {char(c.unicode() >> 8), char(c.unicode() & 0xff)}) {
            if (part == '(' || part == ')' || part == '\\')
                out += '\\';
            out += part;
        }
    }
    return out + ')';
}

using Pieces = QList<PrintedPiece>;

int PrinterLineHeight(QPrinter& printer) {
    const QFont font(QFont(), &printer);
    return QFontMetrics(font, &printer).size(Qt::TextSingleLine, QStringLiteral("A")).height();
}

// The body of the printer's pages, where PrintStrings puts the lines.
QRect PrintedBody(QPrinter& printer) {
    return LayoutPrintedPage(printer.pageLayout(), printer.resolution(), PrinterLineHeight(printer))
        .body;
}

// Records the text a painter draws, with where it starts, in a page of A4 at 1200 dpi.
class TextRecorder : public QPaintDevice {
public:
    struct Drawn {
        QPointF at;
        QString text;
    };
    QList<Drawn> drawn;
    int lines = 0;

    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 9921; // 210 mm
        case PdmHeight:
            return 14031; // 297 mm
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 1200;
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            device_->drawn.append({p, item.text()});
        }
        void drawLines(const QLineF*, int count) override { device_->lines += count; }
        void drawLines(const QLine*, int count) override { device_->lines += count; }
        Type type() const override { return User; }

    private:
        TextRecorder* device_;
    };
    mutable Engine engine_{this};
};

} // namespace

class LogCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newTextEmptiesTheLog();
    void replacementIsOneUndoStep_data();
    void replacementIsOneUndoStep();
    void saveAndOpenRoundTrip();
    void newLogOffersNoName();
    void gbkFileLoads();
    void cancelledDialogsChangeNothing();
    void dialogsOpenAndSave_data();
    void dialogsOpenAndSave();
    void failedSaveKeepsOldFile();
    void exitAsksToSaveAChangedLog_data();
    void exitAsksToSaveAChangedLog();
    void exitQuestionBox();
    void fontDialog_data();
    void fontDialog();
    void fontDialogOpensOnTheLogsFont_data();
    void fontDialogOpensOnTheLogsFont();
    void layout_data();
    void layout();
    void longLineBreaksAsOneLayout_data();
    void longLineBreaksAsOneLayout();
    void printToPdf_data();
    void printToPdf();
    void printTitledWithTheLogsFile();
    void printedPageParts_data();
    void printedPageParts();
    void printedPageFrame_data();
    void printedPageFrame();
    void printUsesPrinterFontNotLogFont();
    void printThroughWindowsPrintEngine();
    void noPrinter();
    void unwritablePrintFile();

private:
    QString Path(const QString& name) const { return fixture_->TempPath(name); }
    void Answer(std::optional<QString> path, const FileDialog& expected);

    std::unique_ptr<UiFixture> fixture_;
    std::unique_ptr<TFrmMain> main_;
};

void LogCommandsTest::initTestCase() {
    fixture_ = std::make_unique<UiFixture>();
    UiFixture::StartWatchdog();
}

void LogCommandsTest::cleanupTestCase() {
    fixture_.reset();
}

void LogCommandsTest::init() {
    fixture_->Reset();
    main_ = std::make_unique<TFrmMain>();
    main_->show();
    QPrinter& printer = CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("print.pdf"));
    printer.setDocName(QString());
}

void LogCommandsTest::cleanup() {
    main_.reset();
}

void LogCommandsTest::Answer(std::optional<QString> path, const FileDialog& expected) {
    FileDialog::SetResponderForTesting([path, &expected](const FileDialog& dialog) {
        // The log's own dialog for the command: text files first, then every file, ".txt" added
        // to a bare name.
        if (&dialog != &expected || dialog.DefaultExt() != QLatin1String("txt") ||
            dialog.QtFilters().size() != 2 || !dialog.QtFilters()[0].startsWith("文本文件(*.txt)"))
            qFatal("unexpected file dialog");
        return path;
    });
}

void LogCommandsTest::newTextEmptiesTheLog() {
    QCOMPARE(main_->Memo->Lines(), QStringList{QStringLiteral("就绪")});
    main_->MnuNewText->trigger();
    QCOMPARE(main_->Memo->LineCount(), 0);
    QCOMPARE(main_->Memo->toPlainText(), QString());
    QVERIFY(fixture_->Messages().isEmpty());
}

// The commands that replace a list's text ask nothing, but Ctrl+Z brings the old text back and
// Ctrl+Y the new one, in the log and in both lists of the statistics window.
void LogCommandsTest::replacementIsOneUndoStep_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("New Text") << "new";
    QTest::newRow("Open Text") << "open";
    QTest::newRow("statistics input Clear") << "input clear";
    QTest::newRow("statistics input Load") << "input load";
    QTest::newRow("statistics result Clear") << "output clear";
    QTest::newRow("statistics result Load") << "output load";
}

void LogCommandsTest::replacementIsOneUndoStep() {
    QFETCH(QString, command);
    WriteBytes(Path("new.txt"), "new 1\r\nnew 2\r\n");
    FileDialog::SetResponderForTesting(
        [this](const FileDialog&) { return std::optional<QString>(Path("new.txt")); });
    TFrmDyamTotal stats;
    stats.show();
    ::Memo* memo = command.startsWith("input")    ? stats.MemoInput
                   : command.startsWith("output") ? stats.MemoOutput
                                                  : main_->Memo;
    memo->SetLines({"old 1", "old 2"});
    memo->setFocus();
    // Typed text is part of what comes back.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "typed");
    const QStringList old = {"old 1", "old 2", "typed"};
    QCOMPARE(memo->Lines(), old);

    if (command == "new")
        main_->MnuNewText->trigger();
    else if (command == "open")
        main_->MnuOpenText->trigger();
    else if (command == "input clear")
        stats.BtnClear->click();
    else if (command == "input load")
        stats.BtnLoadInput->click();
    else if (command == "output clear")
        stats.BitBtnClearOutput->click();
    else
        stats.BtnLoadOuput->click();
    FileDialog::SetResponderForTesting({});
    const QStringList replaced = command.endsWith("load") || command == "open"
                                     ? QStringList{"new 1", "new 2"}
                                     : QStringList{};
    QCOMPARE(memo->Lines(), replaced);
    QVERIFY(fixture_->Messages().isEmpty());

    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->Lines(), old);
    QTest::keyClick(memo, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(memo->Lines(), replaced);
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    // The typing before it is undone next, as in any editor.
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->Lines(), (QStringList{"old 1", "old 2"}));
}

void LogCommandsTest::saveAndOpenRoundTrip() {
    const QStringList lines = {QStringLiteral("第一行 first line"), QString(),
                               QStringLiteral("总速度V(m/s)=1.5"),
                               QStringLiteral("  indented\tand tabbed  "), QStringLiteral("末行")};
    main_->Memo->SetLines(lines);

    // A name typed without an extension gets ".txt".
    Answer(Path("log"), main_->SaveDlg);
    main_->MnuSaveText->trigger();
    QVERIFY(!QFile::exists(Path("log")));
    const QByteArray saved = ReadBytes(Path("log.txt"));
    QCOMPARE(saved, (lines.join("\r\n") + "\r\n").toUtf8());

    main_->MnuNewText->trigger();
    Answer(Path("log.txt"), main_->OpenDlg);
    main_->MnuOpenText->trigger();
    QCOMPARE(main_->Memo->Lines(), lines);

    Answer(Path("copy.txt"), main_->SaveDlg);
    main_->MnuSaveText->trigger();
    QCOMPARE(ReadBytes(Path("copy.txt")), saved);
    QVERIFY(fixture_->Messages().isEmpty());
}

// File > New starts a log of its own: Save offers no name, in the folder of the last one.
void LogCommandsTest::newLogOffersNoName() {
    main_->Memo->SetLines({QStringLiteral("first")});
    Answer(Path("first.txt"), main_->SaveDlg);
    main_->MnuSaveText->trigger();
    main_->MnuNewText->trigger();
    main_->Memo->SetLines({QStringLiteral("second")});
    QString offered = QStringLiteral("none");
    QString folder;
    FileDialog::SetResponderForTesting([&](const FileDialog& d) -> std::optional<QString> {
        offered = d.FileName();
        folder = d.StartFolder();
        return std::nullopt;
    });
    main_->MnuSaveText->trigger();
    QCOMPARE(offered, QString());
    QCOMPARE(folder, QFileInfo(Path("first.txt")).absolutePath());
    QCOMPARE(ReadBytes(Path("first.txt")), QByteArray("first\r\n"));
}

void LogCommandsTest::gbkFileLoads() {
    const QString text = QStringLiteral("粒子运动 Particle\r\n电磁场计算\r\n数据统计分析 123");
    QStringEncoder gbk("GB18030");
    if (!gbk.isValid())
        QSKIP("this Qt has no GB18030 of its own (no ICU, as on Windows) to write the file with; "
              "GBK files are read in tst_platform_textfile");
    const QByteArray bytes = gbk(text);
    QVERIFY(bytes != text.toUtf8());
    WriteBytes(Path("old.txt"), bytes);

    Answer(Path("old.txt"), main_->OpenDlg);
    main_->MnuOpenText->trigger();
    QCOMPARE(main_->Memo->Lines(),
             (QStringList{"粒子运动 Particle", "电磁场计算", "数据统计分析 123"}));
    QVERIFY(fixture_->Messages().isEmpty());
}

void LogCommandsTest::cancelledDialogsChangeNothing() {
    main_->Memo->setPlainText("stays\n");
    Answer(std::nullopt, main_->OpenDlg);
    main_->MnuOpenText->trigger();
    Answer(std::nullopt, main_->SaveDlg);
    main_->MnuSaveText->trigger();
    QCOMPARE(main_->Memo->toPlainText(), QStringLiteral("stays\n"));
    QCOMPARE(QDir(fixture_->ProgramDirPath()).entryList(QDir::Files), QStringList{});
    QVERIFY(fixture_->Messages().isEmpty());
}

// The dialogs as the user meets them: Open Text asks for a file to open, Save Text for one to
// save.
void LogCommandsTest::dialogsOpenAndSave_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("mode");
    QTest::newRow("Open Text") << "MnuOpenText" << int(QFileDialog::AcceptOpen);
    QTest::newRow("Save Text") << "MnuSaveText" << int(QFileDialog::AcceptSave);
}

void LogCommandsTest::dialogsOpenAndSave() {
    QFETCH(QString, item);
    QFETCH(int, mode);
    FileDialog::SetResponderForTesting({});
    main_->Memo->setPlainText("stays\n");
    int shown = -1;
    QStringList filters;
    QVERIFY(UiFixture::WithModal([&] { main_->findChild<QAction*>(item)->trigger(); },
                                 [&](QWidget* modal) {
                                     auto* dialog = qobject_cast<QFileDialog*>(modal);
                                     QVERIFY(dialog);
                                     shown = dialog->acceptMode();
                                     filters = dialog->nameFilters();
                                     dialog->reject();
                                 }));
    QCOMPARE(shown, mode);
    QCOMPARE(filters.size(), 2);
    QCOMPARE(main_->Memo->toPlainText(), QStringLiteral("stays\n"));
    QVERIFY(fixture_->Messages().isEmpty());
}

void LogCommandsTest::failedSaveKeepsOldFile() {
#ifdef Q_OS_WIN
    QSKIP("Windows has no file size limit of a process to make a write fail half-way");
#else
    const QByteArray old = "old content\r\n";
    WriteBytes(Path("keep.txt"), old);
    main_->Memo->SetLines(QStringList(200, QStringLiteral("a line long enough to pass the limit")));
    Answer(Path("keep.txt"), main_->SaveDlg);
    {
        FileSizeLimit limit(0);
        main_->MnuSaveText->trigger();
    }
    QCOMPARE(fixture_->LastMessageText(),
             QStringLiteral("Cannot create file ") + Path("keep.txt") + QLatin1Char('.'));
    QCOMPARE(ReadBytes(Path("keep.txt")), old);
    QCOMPARE(main_->Memo->LineCount(), 200);
#endif
}

Q_DECLARE_METATYPE(SaveChoice)

// Leaving with a log changed since it was last opened or saved (or since the start) asks Save /
// Don't Save / Cancel; a log with nothing to lose closes without a word.
void LogCommandsTest::exitAsksToSaveAChangedLog_data() {
    QTest::addColumn<QString>("steps"); // what the user did before File > Exit
    QTest::addColumn<bool>("asked");
    QTest::addColumn<SaveChoice>("answer");
    QTest::addColumn<QString>("saveTo"); // the save dialog's answer; empty: cancelled
    QTest::addColumn<bool>("closed");
    const auto no = SaveChoice::Cancel; // not asked
    QTest::newRow("nothing done") << "" << false << no << "" << true;
    QTest::newRow("a file opened") << "open" << false << no << "" << true;
    QTest::newRow("a report added and saved") << "add save" << false << no << "" << true;
    QTest::newRow("emptied by New") << "add new" << false << no << "" << true;
    QTest::newRow("a report added, Don't Save")
        << "add" << true << SaveChoice::DontSave << "" << true;
    QTest::newRow("a report added, Cancel") << "add" << true << SaveChoice::Cancel << "" << false;
    QTest::newRow("a report added to an opened file, Save")
        << "open add" << true << SaveChoice::Save << "out.txt" << true;
    QTest::newRow("saved, then a report added, Save")
        << "save add" << true << SaveChoice::Save << "out.txt" << true;
    QTest::newRow("Save, its dialog cancelled") << "add" << true << SaveChoice::Save << "" << false;
    QTest::newRow("Save refused: the window stays")
        << "add" << true << SaveChoice::Save << "folder.txt" << false;
}

void LogCommandsTest::exitAsksToSaveAChangedLog() {
    QFETCH(QString, steps);
    QFETCH(bool, asked);
    QFETCH(SaveChoice, answer);
    QFETCH(QString, saveTo);
    QFETCH(bool, closed);
    WriteBytes(Path("in.txt"), "from a file\r\n");
    QVERIFY(QDir().mkpath(Path("folder.txt")));
    for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
        if (step == "open") {
            Answer(Path("in.txt"), main_->OpenDlg);
            main_->MnuOpenText->trigger();
        } else if (step == "save") {
            Answer(Path("first.txt"), main_->SaveDlg);
            main_->MnuSaveText->trigger();
        } else if (step == "add") {
            main_->Memo->Add(QStringLiteral("report"));
        } else if (step == "new") {
            main_->MnuNewText->trigger();
        }
    }
    QVERIFY(fixture_->Messages().isEmpty());
    const QStringList lines = main_->Memo->Lines();
    fixture_->AnswerQuestions(int(answer));
    Answer(saveTo.isEmpty() ? std::nullopt : std::optional<QString>(Path(saveTo)), main_->SaveDlg);
    main_->MnuExit->trigger();

    QCOMPARE(fixture_->Questions().size(), asked ? 1 : 0);
    QCOMPARE(!main_->isVisible(), closed);
    QCOMPARE(main_->Memo->Lines(), lines);
    if (asked) {
        const Question question = fixture_->Questions().constFirst();
        QCOMPARE(question.caption, QStringLiteral("系统提示System Hint"));
        QCOMPARE(question.text, QStringLiteral("记录已更改，退出前是否保存？\r\n"
                                               "The log has changed. Save it before you exit?"));
        QCOMPARE(question.buttons, (QStringList{"保存&Save", "不保存&Don't Save", "取消Cancel"}));
    }
    if (saveTo == "out.txt")
        QCOMPARE(ReadBytes(Path("out.txt")), (lines.join("\r\n") + "\r\n").toUtf8());
    if (saveTo == "folder.txt")
        QCOMPARE(fixture_->LastMessageText(), "Cannot create file " + Path("folder.txt") + '.');
    else
        QVERIFY(fixture_->Messages().isEmpty());
}

// The question's own box: the three answers in both languages, Save the default; Esc is Cancel,
// which keeps the window and the log.
void LogCommandsTest::exitQuestionBox() {
    fixture_->UseRealMessageBoxes();
    main_->Memo->Add(QStringLiteral("report"));
    QStringList captions;
    QString defaultButton;
    QVERIFY(UiFixture::WithModal([&] { main_->MnuExit->trigger(); },
                                 [&](QWidget* modal) {
                                     auto* box = qobject_cast<QMessageBox*>(modal);
                                     QVERIFY(box);
                                     for (QAbstractButton* b : box->buttons())
                                         captions << b->text();
                                     if (box->defaultButton())
                                         defaultButton = box->defaultButton()->text();
                                     QTest::keyClick(box, Qt::Key_Escape);
                                 }));
    captions.sort();
    QCOMPARE(captions, (QStringList{"不保存&Don't Save", "保存&Save", "取消Cancel"}));
    QCOMPARE(defaultButton, QStringLiteral("保存&Save"));
    QVERIFY(main_->isVisible());
    QCOMPARE(main_->Memo->Lines(), (QStringList{"就绪", "report"}));
}

void LogCommandsTest::fontDialog_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void LogCommandsTest::fontDialog() {
    QFETCH(bool, accept);
    const QFont before(QStringLiteral("DejaVu Serif"), 15);
    main_->Memo->setFont(before);
    const QFont chosen(QStringLiteral("DejaVu Sans Mono"), 20);

    QString offered;
    QVERIFY(UiFixture::WithModal([&] { main_->MnuSetupFont->trigger(); },
                                 [&](QWidget* modal) {
                                     auto* dialog = qobject_cast<QFontDialog*>(modal);
                                     QVERIFY(dialog);
                                     offered = dialog->currentFont().family();
                                     dialog->setCurrentFont(chosen);
                                     if (accept)
                                         dialog->accept();
                                     else
                                         dialog->reject();
                                 }));
    QCOMPARE(offered, before.family());
    const QFont after = main_->Memo->font();
    QCOMPARE(after.family(), (accept ? chosen : before).family());
    QCOMPARE(after.pointSize(), (accept ? chosen : before).pointSize());
}

void LogCommandsTest::fontDialogOpensOnTheLogsFont_data() {
    QTest::addColumn<QFont>("logFont"); // an empty family: the window's own font
    QTest::newRow("the window's font, a design name in pixels") << QFont(QString());
    QFont boldItalic(QStringLiteral("DejaVu Serif"), 15, QFont::Bold, true);
    QTest::newRow("bold italic in points") << boldItalic;
}

void LogCommandsTest::fontDialogOpensOnTheLogsFont() {
    QFETCH(QFont, logFont);
    if (!logFont.family().isEmpty()) {
        // A face the dialog can offer, not one the font engine makes up by slanting the upright.
        const QStringList styles = QFontDatabase::styles(logFont.family());
        QVERIFY2(QFontDatabase::italic(logFont.family(), QStringLiteral("Bold Italic")) &&
                     styles.contains(QStringLiteral("Bold Italic")),
                 qPrintable(logFont.family() + QStringLiteral(" has no bold italic face (") +
                            styles.join(QStringLiteral(", ")) +
                            QStringLiteral("): the install step installs fonts-dejavu-extra")));
        main_->Memo->setFont(logFont);
    }
    const QFont before = main_->Memo->font();
    const QFontInfo really(before);

    QFont offered;
    QString familyShown;
    QVERIFY(UiFixture::WithModal([&] { main_->MnuSetupFont->trigger(); },
                                 [&](QWidget* modal) {
                                     auto* dialog = qobject_cast<QFontDialog*>(modal);
                                     QVERIFY(dialog);
                                     offered = dialog->currentFont();
                                     auto* families = dialog->findChild<QLineEdit*>();
                                     if (families)
                                         familyShown = families->text();
                                     dialog->accept();
                                 }));
    QCOMPARE(offered.family(), really.family());
    QCOMPARE(familyShown, really.family());
    QCOMPARE(qRound(offered.pointSizeF()), qRound(really.pointSizeF()));
    QCOMPARE(offered.bold(), really.bold());
    QCOMPARE(offered.italic(), really.italic());
    // OK without a change leaves the log exactly as it was.
    QCOMPARE(main_->Memo->font(), before);
    QCOMPARE(main_->Memo->font().family(), before.family());
    QCOMPARE(main_->Memo->font().pixelSize(), before.pixelSize());
}

void LogCommandsTest::layout_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<int>("linesPerPage"); // page height = 10 + this many lines + slack
    QTest::addColumn<int>("slack");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("piecesCount");

    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << QStringLiteral("第%1行 line %1").arg(i);
    const QString longLine = QStringLiteral("速度 velocity 加速度 acceleration ").repeated(12);
    const QString unbroken = QStringLiteral("x").repeated(300);

    QTest::newRow("empty log") << QStringList{} << 600 << 20 << 0 << 0 << 0;
    QTest::newRow("one line") << QStringList{"就绪"} << 600 << 20 << 0 << 1 << 1;
    QTest::newRow("empty lines take a line each")
        << QStringList{"a", "", "", "b"} << 600 << 20 << 0 << 1 << 4;
    QTest::newRow("200 lines, 50 a page") << many << 600 << 50 << 0 << 4 << 200;
    QTest::newRow("200 lines, a page one unit short of 50") << many << 600 << 50 << -1 << 5 << 200;
    QTest::newRow("200 lines, 7 a page") << many << 600 << 7 << 3 << 29 << 200;
    QTest::newRow("long line wraps at the page width")
        << QStringList{"before", longLine, "after"} << 200 << 100 << 0 << 1 << -1;
    QTest::newRow("unbroken text wraps anywhere")
        << QStringList{unbroken} << 150 << 100 << 0 << 1 << -1;
    QTest::newRow("page lower than a line: one line a page")
        << QStringList{"a", "b", "c"} << 600 << 0 << 2 << 3 << 3;
}

void LogCommandsTest::layout() {
    QFETCH(QStringList, lines);
    QFETCH(int, pageWidth);
    QFETCH(int, linesPerPage);
    QFETCH(int, slack);
    QFETCH(int, pages);
    QFETCH(int, piecesCount);

    QImage device(10, 10, QImage::Format_RGB32);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    const QFontMetrics fm(font, &device);
    const int h = fm.size(Qt::TextSingleLine, QStringLiteral("A")).height();
    const int pageHeight = 10 + linesPerPage * h + slack;

    const Pieces pieces =
        LayoutPrintedLines(lines, font, &device, QRect(10, 10, pageWidth - 10, pageHeight - 10));

    if (piecesCount >= 0)
        QCOMPARE(pieces.size(), piecesCount);
    else
        QVERIFY(pieces.size() > lines.size());
    QCOMPARE(pieces.isEmpty() ? 0 : pieces.constLast().page + 1, pages);

    // No text lost, none doubled, in order; each piece fits the page.
    QStringList rebuilt(lines.size());
    QList<int> piecesOf(lines.size(), 0);
    for (int i = 0; i < pieces.size(); ++i) {
        const PrintedPiece& p = pieces[i];
        QVERIFY(p.line >= 0 && p.line < lines.size());
        if (i > 0)
            QVERIFY(p.line >= pieces[i - 1].line);
        rebuilt[p.line] += p.text;
        ++piecesOf[p.line];
        QCOMPARE(p.x, 10);
        const bool firstOnPage = i == 0 || pieces[i - 1].page != p.page;
        if (firstOnPage) {
            QCOMPARE(p.y, 10);
            QCOMPARE(p.page, i == 0 ? 0 : pieces[i - 1].page + 1);
        } else {
            QCOMPARE(p.y, pieces[i - 1].y + h);
            QVERIFY2(p.y + h <= pageHeight, "a line below the printable area");
        }
        QString visible = p.text;
        while (visible.endsWith(QLatin1Char(' ')))
            visible.chop(1);
        if (visible.size() > 1)
            QVERIFY2(10 + fm.horizontalAdvance(visible) <= pageWidth, qPrintable(visible));
    }
    QCOMPARE(rebuilt, lines);
    for (int count : piecesOf)
        QVERIFY(count >= 1);
}

// A long line is laid out a window at a time: its pieces are those of one layout of the whole,
// except where a window's first characters take another font for lack of the text before them
// (characters of no script of their own), and even then each piece fits and nothing is lost.
void LogCommandsTest::longLineBreaksAsOneLayout_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("asOneLayout");
    QString words, digits, wide, tabs;
    for (int i = 0; words.size() < 30000; ++i)
        words += QStringLiteral("word%1 ").arg(i * 31 % 997).repeated(1 + i % 3);
    for (int i = 0; digits.size() < 30000; ++i)
        digits += QString::number(i);
    for (int i = 0; wide.size() < 30000; ++i)
        wide += QStringLiteral("加速度\U0001D400 %1\U0001F600").arg(i);
    for (int i = 0; tabs.size() < 30000; ++i)
        tabs += QStringLiteral("%1\t").arg(i);
    QTest::newRow("words") << words << true;
    QTest::newRow("digits without a break") << digits << true;
    QTest::newRow("tabs") << tabs << true;
    QTest::newRow("CJK and surrogate pairs") << wide << false;
}

void LogCommandsTest::longLineBreaksAsOneLayout() {
    QFETCH(QString, line);
    QFETCH(bool, asOneLayout);
    QImage device(10, 10, QImage::Format_RGB32);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    const int pageWidth = 400;

    QStringList whole;
    QTextLayout layout(line, font, &device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(pageWidth - 10);
        whole << line.mid(l.textStart(), l.textLength());
    }
    layout.endLayout();
    QVERIFY(whole.size() > 100);

    QStringList pieces;
    for (const PrintedPiece& p :
         LayoutPrintedLines({line}, font, &device, QRect(10, 0, pageWidth - 10, 1 << 30)))
        pieces << p.text;
    if (asOneLayout)
        QCOMPARE(pieces, whole);
    QCOMPARE(pieces.join(QString()), line);
    QVERIFY(qAbs(pieces.size() - whole.size()) <= whole.size() / 50);
    const QFontMetrics fm(font, &device);
    for (const QString& piece : pieces) {
        QVERIFY(!piece.isEmpty() && !piece.front().isLowSurrogate());
        QVERIFY2(fm.horizontalAdvance(piece.trimmed()) <= pageWidth - 10, qPrintable(piece));
    }
}

void LogCommandsTest::printToPdf_data() {
    QTest::addColumn<int>("lineCount");
    QTest::newRow("empty log: one blank page") << 0;
    QTest::newRow("one line") << 1;
    QTest::newRow("200 lines") << 200;
}

void LogCommandsTest::printToPdf() {
    QFETCH(int, lineCount);
    QStringList lines;
    for (int i = 0; i < lineCount; ++i)
        lines << QStringLiteral("%1 打印 print").arg(i);
    main_->Memo->SetLines(lines);

    main_->MnuPrint->trigger();
    QVERIFY(fixture_->Messages().isEmpty());

    QPrinter& printer = CurrentPrinter();
    const Pieces expected = LayoutPrintedLines(lines, QFont(), &printer, PrintedBody(printer));
    const int expectedPages = expected.isEmpty() ? 1 : expected.constLast().page + 1;
    if (lineCount == 200)
        QVERIFY(expectedPages > 1);

    const QByteArray pdf = ReadBytes(Path("print.pdf"));
    QVERIFY(pdf.startsWith("%PDF"));
    QCOMPARE(PdfPageCount(pdf), expectedPages);
    QVERIFY2(pdf.contains(PdfTextString(QStringLiteral("未命名记录Untitled log"))), "job title");
}

// The print, its queue's document name and a PDF's title carry the name of the log's file: the
// one last opened or saved, none after New.
void LogCommandsTest::printTitledWithTheLogsFile() {
    WriteBytes(Path("实验 notes.txt"), "a\r\nb\r\n");
    Answer(Path("实验 notes.txt"), main_->OpenDlg);
    main_->MnuOpenText->trigger();
    const struct {
        const char* step;
        QString title;
    } steps[] = {{"open", QStringLiteral("实验 notes.txt")},
                 {"save", QStringLiteral("saved.txt")},
                 {"new", QStringLiteral("未命名记录Untitled log")}};
    for (const auto& step : steps) {
        if (QByteArray(step.step) == "save") {
            Answer(Path("saved.txt"), main_->SaveDlg);
            main_->MnuSaveText->trigger();
        } else if (QByteArray(step.step) == "new") {
            main_->MnuNewText->trigger();
        }
        QFile::remove(Path("print.pdf"));
        main_->MnuPrint->trigger();
        QVERIFY2(fixture_->Messages().isEmpty(), qPrintable(fixture_->LastMessageText()));
        QCOMPARE(CurrentPrinter().docName(), step.title);
        const QByteArray pdf = ReadBytes(Path("print.pdf"));
        QVERIFY2(pdf.contains("/Title " + PdfTextString(step.title)), step.step);
        QVERIFY(!pdf.contains(PdfTextString(QStringLiteral("打印Memo1中的数据"))));
    }
}

// The page keeps its margins, wider ones of the printer as they are: header, body and footer one
// under the other, at least kPrintMarginMm from the paper's edges.
void LogCommandsTest::printedPageParts_data() {
    QTest::addColumn<QMarginsF>("printerMargins"); // mm
    QTest::addColumn<int>("orientation");
    QTest::newRow("no margins of the printer")
        << QMarginsF(0, 0, 0, 0) << int(QPageLayout::Portrait);
    QTest::newRow("narrow ones") << QMarginsF(4.2, 4.2, 4.2, 4.2) << int(QPageLayout::Portrait);
    QTest::newRow("wider ones, uneven") << QMarginsF(25, 5, 18, 30) << int(QPageLayout::Portrait);
    QTest::newRow("landscape") << QMarginsF(3, 3, 3, 3) << int(QPageLayout::Landscape);
}

void LogCommandsTest::printedPageParts() {
    QFETCH(QMarginsF, printerMargins);
    QFETCH(int, orientation);
    const int dpi = 1200;
    const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Orientation(orientation),
                           printerMargins, QPageLayout::Millimeter);
    const int lineHeight = 166; // 10 points
    const PrintedPageParts parts = LayoutPrintedPage(page, dpi, lineHeight);
    const QRect full = page.fullRectPixels(dpi);
    const QRect paint = page.paintRectPixels(dpi);
    const QRect painted(QPoint(0, 0), paint.size()); // where a painter on the printer draws
    const auto px = [dpi](double mm) { return mm / 25.4 * dpi; };
    for (const QRect& r : {parts.header, parts.body, parts.footer}) {
        QVERIFY(painted.contains(r));
        QCOMPARE(r.left(), parts.header.left());
        QCOMPARE(r.width(), parts.header.width());
    }
    QCOMPARE(parts.header.height(), lineHeight);
    QCOMPARE(parts.footer.height(), lineHeight);
    QVERIFY(parts.header.bottom() < parts.body.top());
    QVERIFY(parts.body.bottom() < parts.footer.top());
    QVERIFY(parts.body.height() > 40 * lineHeight);
    // From the paper's edges, the printable area's own margin and then ours.
    const double fromLeft = paint.left() - full.left() + parts.header.left();
    const double fromTop = paint.top() - full.top() + parts.header.top();
    const double fromRight = full.right() - paint.right() + painted.right() - parts.header.right();
    const double fromBottom =
        full.bottom() - paint.bottom() + painted.bottom() - parts.footer.bottom();
    const QMarginsF expected(std::max(kPrintMarginMm, printerMargins.left()),
                             std::max(kPrintMarginMm, printerMargins.top()),
                             std::max(kPrintMarginMm, printerMargins.right()),
                             std::max(kPrintMarginMm, printerMargins.bottom()));
    QVERIFY2(std::abs(fromLeft - px(expected.left())) <= 2, qPrintable(QString::number(fromLeft)));
    QVERIFY2(std::abs(fromTop - px(expected.top())) <= 2, qPrintable(QString::number(fromTop)));
    QVERIFY2(std::abs(fromRight - px(expected.right())) <= 2,
             qPrintable(QString::number(fromRight)));
    QVERIFY2(std::abs(fromBottom - px(expected.bottom())) <= 2,
             qPrintable(QString::number(fromBottom)));
}

// Each page's header holds the title at the left and the date at the right over a rule, its
// footer the page number in the middle; a title too long for its room is shortened, clear of the
// date.
void LogCommandsTest::printedPageFrame_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("a file name") << QStringLiteral("实验 notes.txt") << false;
    QTest::newRow("a name longer than the line")
        << QStringLiteral("很长的名字 a long name ").repeated(40) + QStringLiteral(".txt") << true;
}

void LogCommandsTest::printedPageFrame() {
    QFETCH(QString, title);
    QFETCH(bool, shortened);
    TextRecorder device;
    QPainter painter(&device);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    const int lineHeight = painter.fontMetrics().height();
    const PrintedPageParts parts =
        LayoutPrintedPage(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()),
                          1200, lineHeight);
    DrawPrintedPageFrame(painter, parts, title, QStringLiteral("2027-01-04"), 2, 5);
    painter.end();

    QString left, date, footer;
    qreal titleStart = 1e9, titleEnd = 0, dateStart = 1e9;
    const QFontMetricsF metrics(QFont(QStringLiteral("DejaVu Sans"), 10), &device);
    for (const TextRecorder::Drawn& d : device.drawn) {
        const QPoint at = d.at.toPoint();
        if (parts.footer.contains(at)) {
            footer += d.text;
            QVERIFY(d.at.x() > parts.footer.left() && d.at.x() < parts.footer.right());
        } else if (parts.header.contains(at) && d.text.contains(QLatin1String("2027"))) {
            date += d.text;
            dateStart = std::min(dateStart, d.at.x());
            QVERIFY(d.at.x() + metrics.horizontalAdvance(d.text) <= parts.header.right() + 2);
        } else {
            QVERIFY2(parts.header.contains(at), qPrintable(d.text));
            left += d.text;
            titleStart = std::min(titleStart, d.at.x());
            titleEnd = std::max(titleEnd, d.at.x() + metrics.horizontalAdvance(d.text));
        }
    }
    QCOMPARE(date, QStringLiteral("2027-01-04"));
    QCOMPARE(footer, QStringLiteral("第 2/5 页  Page 2 of 5"));
    QCOMPARE(PrintedPageNumber(2, 5), footer);
    QVERIFY(std::abs(titleStart - parts.header.left()) <= 1);
    QVERIFY(titleEnd < dateStart);
    if (shortened) {
        QVERIFY(left.contains(QChar(0x2026)));
        QVERIFY(left.endsWith(QLatin1String(".txt")));
    } else {
        QCOMPARE(left, title);
    }
    QCOMPARE(device.lines, 1);
}

void LogCommandsTest::printUsesPrinterFontNotLogFont() {
    QStringList lines(120, QStringLiteral("line"));
    main_->Memo->SetLines(lines);
    main_->MnuPrint->trigger();
    const int pagesBefore = PdfPageCount(ReadBytes(Path("print.pdf")));

    // A much larger log font would need many more pages if the print used it.
    main_->Memo->setFont(QFont(QStringLiteral("DejaVu Sans"), 72));
    CurrentPrinter().setOutputFileName(Path("print2.pdf"));
    main_->MnuPrint->trigger();
    QCOMPARE(PdfPageCount(ReadBytes(Path("print2.pdf"))), pagesBefore);
    QVERIFY(fixture_->Messages().isEmpty());
}

void LogCommandsTest::printThroughWindowsPrintEngine() {
#ifndef Q_OS_WIN
    QSKIP("Windows only; a print to a file on Linux is the PDF of printToPdf");
#else
    TestPrinter system;
    if (!system.Added())
        QSKIP("needs Wine's PostScript driver in the build's Wine prefix");
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("%1 打印 print").arg(i);
    main_->Memo->SetLines(lines);
    // The system's printer, its output in a file: what comes out is the driver's PostScript.
    QPrinter& printer = CurrentPrinter();
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(TestPrinter::Name());
    printer.setOutputFileName(Path("print.ps"));
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    QVERIFY(printer.isValid());

    main_->MnuPrint->trigger();
    QVERIFY(fixture_->Messages().isEmpty());
    const Pieces expected = LayoutPrintedLines(lines, QFont(), &printer, PrintedBody(printer));
    QVERIFY(expected.constLast().page > 0);
    const QByteArray ps = ReadBytes(Path("print.ps"));
    QVERIFY(ps.startsWith("%!PS-Adobe"));
    const QByteArray pagesKey = "%%Pages: ";
    const qsizetype pages = ps.lastIndexOf(pagesKey);
    QVERIFY(pages >= 0);
    QCOMPARE(ps.mid(pages + pagesKey.size()).split('\n').value(0).trimmed().toInt(),
             expected.constLast().page + 1);
    printer.setPrinterName(QString());
#endif
}

void LogCommandsTest::noPrinter() {
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this machine has a printer");
    // What Qt sets up when the system has no printer at all.
    QPrinter& printer = CurrentPrinter();
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setOutputFileName(QString());
    main_->MnuPrint->trigger();
    QCOMPARE(fixture_->LastMessageText(),
             QStringLiteral("没有可用的打印机，请先在系统设置中添加打印机。\r\n"
                            "There is no default printer currently selected: add a printer in the "
                            "system's settings first."));
    QCOMPARE(main_->Memo->Lines(), QStringList{QStringLiteral("就绪")});
}

// A file to print into that cannot be written is named, not called an invalid printer.
void LogCommandsTest::unwritablePrintFile() {
    const QString file = Path("missing folder/print.pdf");
    CurrentPrinter().setOutputFileName(file);
    main_->MnuPrint->trigger();
    QCOMPARE(
        fixture_->LastMessageText(),
        QStringLiteral("无法写入打印文件 %1\nCannot write the file %1 to print into.").arg(file));
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(main_->Memo->Lines(), QStringList{QStringLiteral("就绪")});
}

QTEST_MAIN(LogCommandsTest)
#include "tst_app_logcommands.moc"
