// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Forms.h"
#include "app/OpenDocument.h"
#include "app/Startup.h"
#include "app/UMain.h"
#include "lab/UFrmUncertainty.h"
#include "platform/IniFile.h"
#include "platform/Memo.h"
#include "stats/UFrmDyamTotal.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

const QByteArray kSheet =
    R"({"quantities": [{"name": "x", "readings": [1, 2, 3]}], "formula": "2*x"})";

// Which window a document went to, and what it shows there.
QString WhereShown(QWidget* modal) {
    if (modal == FrmDyamTotal)
        return QStringLiteral("statistics: ") +
               FrmDyamTotal->MemoInput->Lines().join(QLatin1Char('|'));
    if (FrmMain && modal && modal == FrmMain->FrmUncertainty)
        return QStringLiteral("sheet: ") + FrmMain->FrmUncertainty->EditFormula->text();
    return QStringLiteral("another window");
}

// Drags 'paths' onto 'target' and drops them there; false when the drag was refused.
bool DropFiles(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

} // namespace

class DocumentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void kindOfDocument_data();
    void kindOfDocument();
    void opensInItsWindow_data();
    void opensInItsWindow();
    void unreadableFileShownAndNextOpened_data();
    void unreadableFileShownAndNextOpened();
    void drops_data();
    void drops();
    void recentFiles();
    void commandLineOpensEachFile();

private:
    QString File(const QString& name, const QByteArray& bytes) {
        const QString path = fixture_->TempPath(name);
        WriteBytes(path, bytes);
        return path;
    }
    // As a user reads it there: with the system's separators.
    QString IniRecent(int place) const {
        return TIniFile(QDir(fixture_->ProgramDirPath()).filePath("Quirza.ini"))
            .ReadString(QStringLiteral("RecentFiles"), QStringLiteral("File%1").arg(place),
                        QString());
    }

    std::unique_ptr<UiFixture> fixture_;
    std::unique_ptr<FormOwner> owner_;
};

void DocumentsTest::initTestCase() {
    fixture_ = std::make_unique<UiFixture>();
    UiFixture::StartWatchdog();
}

void DocumentsTest::init() {
    fixture_->Reset();
    owner_ = std::make_unique<FormOwner>();
    CreateForms(*owner_);
}

void DocumentsTest::cleanup() {
    owner_.reset();
}

void DocumentsTest::kindOfDocument_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("intoStatistics");
    QTest::addColumn<int>("kind");

    const int sheet = int(DocumentKind::Sheet);
    const int numbers = int(DocumentKind::Numbers);
    const int log = int(DocumentKind::Log);
    QTest::newRow("a sheet by its suffix, whatever it holds")
        << "a.qzlab" << QByteArray("1\n") << false << sheet;
    QTest::newRow("the suffix in capitals") << "A.QZLAB" << kSheet << false << sheet;
    QTest::newRow("csv is numbers") << "a.csv" << QByteArray("x,y\n") << false << numbers;
    QTest::newRow("txt of numbers, CR LF, blank lines, exponent")
        << "a.txt" << QByteArray("1.5\r\n\r\n  -2e3 \r\n7\r\n") << false << numbers;
    QTest::newRow("txt of numbers with a decimal comma")
        << "a.txt" << QByteArray("1,5\n2,25\n") << false
        << (QLocale().decimalPoint() == ',' ? numbers : log);
    QTest::newRow("txt, one word among numbers")
        << "a.txt" << QByteArray("1\n2\nmean\n") << false << log;
    QTest::newRow("txt of a log") << "a.txt" << QByteArray("就绪\r\n") << false << log;
    QTest::newRow("empty txt") << "a.txt" << QByteArray() << false << log;
    QTest::newRow("txt of a log dropped on the statistics")
        << "a.txt" << QByteArray("就绪\r\n") << true << numbers;
    // A line cut at the end of what is looked at is not judged: 4096 bytes end on a "-".
    QTest::newRow("a number cut where the look ends")
        << "a.txt" << QByteArray("-1234567\n").repeated(600) << false << numbers;
}

void DocumentsTest::kindOfDocument() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, intoStatistics);
    QFETCH(int, kind);
    QCOMPARE(int(KindOfDocument(File(name, bytes), intoStatistics)), kind);
}

void DocumentsTest::opensInItsWindow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown"); // the modal window's content; empty: the log, no window
    QTest::addColumn<QStringList>("log");

    const QStringList ready{QStringLiteral("就绪")};
    QTest::newRow("sheet") << "lab.qzlab" << kSheet << "sheet: 2*x" << ready;
    QTest::newRow("csv") << "data.csv" << QByteArray("1.5\r\n2.5\r\n") << "statistics: 1.5|2.5"
                         << ready;
    QTest::newRow("txt of numbers")
        << "data.txt" << QByteArray("3\n4\n") << "statistics: 3|4" << ready;
    QTest::newRow("txt of a log") << "log.txt" << QByteArray("第一行\r\nsecond\r\n") << QString()
                                  << QStringList{QStringLiteral("第一行"),
                                                 QStringLiteral("second")};
}

void DocumentsTest::opensInItsWindow() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(QStringList, log);

    const QString path = File(name, bytes);
    QString seen;
    QStringList recentWhileShown;
    const bool modal = UiFixture::WithModal([&] { OpenDocuments({path}); },
                                            [&](QWidget* window) {
                                                seen = WhereShown(window);
                                                recentWhileShown = FrmMain->RecentFiles;
                                                static_cast<QDialog*>(window)->reject();
                                            });
    QCOMPARE(modal, !shown.isEmpty());
    QCOMPARE(seen, shown);
    if (modal)
        QCOMPARE(recentWhileShown, QStringList{path});
    QCOMPARE(FrmMain->Memo->Lines(), log);
    QVERIFY2(fixture_->Messages().isEmpty(), qPrintable(fixture_->LastMessageText()));
    QCOMPARE(FrmMain->RecentFiles, QStringList{path});
    QCOMPARE(IniRecent(1), QDir::toNativeSeparators(path));
}

void DocumentsTest::unreadableFileShownAndNextOpened_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // null: no file at all
    QTest::addColumn<QStringList>("inMessage");

    QTest::newRow("no such file") << "gone.qzlab" << QByteArray()
                                  << QStringList{"无法打开文件", "Cannot open file", "gone.qzlab"};
    QTest::newRow("a sheet that is no JSON")
        << "bad.qzlab" << QByteArray("{\"quantities\": [") << QStringList{"bad.qzlab"};
    QTest::newRow("a folder") << "folder.csv" << QByteArray() << QStringList{"folder.csv"};
}

void DocumentsTest::unreadableFileShownAndNextOpened() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, inMessage);

    const QString path = fixture_->TempPath(name);
    if (!bytes.isNull())
        WriteBytes(path, bytes);
    else if (name.startsWith(QLatin1String("folder")))
        QVERIFY(QDir().mkpath(path));
    const QString next = File(QStringLiteral("next.txt"), "opened\r\n");

    OpenDocuments({path, next});

    QCOMPARE(fixture_->Messages().size(), 1);
    const QString text = fixture_->LastMessageText();
    for (const QString& part : inMessage)
        QVERIFY2(text.contains(part), qPrintable(text));
    QCOMPARE(FrmMain->Memo->Lines(), QStringList{QStringLiteral("opened")});
    QCOMPARE(FrmMain->RecentFiles, QStringList{next});
    QCOMPARE(IniRecent(1), QDir::toNativeSeparators(next));
    QCOMPARE(IniRecent(2), QString());
}

void DocumentsTest::drops_data() {
    QTest::addColumn<bool>("ontoStatistics");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted"); // opened as a document
    QTest::addColumn<QString>("shown");

    QTest::newRow("csv on the log")
        << false << "data.csv" << QByteArray("8\n9\n") << true << "statistics: 8|9";
    QTest::newRow("sheet on the log") << false << "lab.qzlab" << kSheet << true << "sheet: 2*x";
    QTest::newRow("picture on the log is no document")
        << false << "picture.png" << QByteArray("png") << false << QString();
    QTest::newRow("text on the statistics input goes into it")
        << true << "words.txt" << QByteArray("a\nb\n") << true << "statistics: a|b";
    QTest::newRow("sheet on the statistics window")
        << true << "lab.qzlab" << kSheet << true << "sheet: 2*x";
}

void DocumentsTest::drops() {
    QFETCH(bool, ontoStatistics);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);

    const QString path = File(name, bytes);
    bool dropped = false;
    QString seen;
    // The files open once the drop has ended.
    const auto dropOn = [&](QWidget* target) {
        return UiFixture::WithModal(
            [&] {
                dropped = DropFiles(target, {path});
                QCoreApplication::sendPostedEvents();
            },
            [&](QWidget* window) {
                seen = WhereShown(window);
                static_cast<QDialog*>(window)->reject();
            });
    };
    if (!ontoStatistics) {
        dropOn(FrmMain->Memo->viewport());
    } else {
        // Dropped on the open window: its own list takes the numbers, without a window more.
        QVERIFY(UiFixture::WithModal([] { FrmDyamTotal->ShowModal(); },
                                     [&](QWidget*) {
                                         if (!dropOn(FrmDyamTotal->MemoInput->viewport()))
                                             seen = WhereShown(FrmDyamTotal);
                                         static_cast<QDialog*>(FrmDyamTotal)->reject();
                                     }));
    }
    // Anything else is the control's own: the log takes a dropped name as text.
    if (accepted)
        QVERIFY(dropped);
    QCOMPARE(seen, shown);
    QVERIFY2(fixture_->Messages().isEmpty(), qPrintable(fixture_->LastMessageText()));
    QCOMPARE(FrmMain->RecentFiles, accepted ? QStringList{path} : QStringList{});
}

void DocumentsTest::recentFiles() {
    const QString a = File(QStringLiteral("a.txt"), "a\r\n");
    const QString b = File(QStringLiteral("b & c.txt"), "b\r\n");
    OpenDocuments({a, b});
    QCOMPARE(FrmMain->RecentFiles, (QStringList{b, a}));

    // The menu names them newest first, an & of a name shown as it is.
    QAction* first = FrmMain->MnuRecent->findChild<QAction*>(QStringLiteral("MnuRecentFile1"));
    QVERIFY(first);
    QCOMPARE(first->text(), QStringLiteral("&1 ") + QDir::toNativeSeparators(b).replace("&", "&&"));
    QVERIFY(FrmMain->MnuClearRecent->isEnabled());

    // Kept in the settings: a window made afresh reads them back, and the list does not grow
    // beyond its length.
    {
        TFrmMain again;
        again.LoadSettings();
        QCOMPARE(again.RecentFiles, (QStringList{b, a}));
        QList<QString> names;
        for (int i = 0; i < TFrmMain::kMaxRecentFiles + 2; ++i)
            again.AddRecentFile(File(QStringLiteral("n%1.txt").arg(i), "n\r\n"));
        QCOMPARE(again.RecentFiles.size(), TFrmMain::kMaxRecentFiles);
        QCOMPARE(again.RecentFiles.first(), fixture_->TempPath("n9.txt"));
    }
    FrmMain->LoadSettings();
    QCOMPARE(FrmMain->RecentFiles.size(), TFrmMain::kMaxRecentFiles);

    // Chosen again, a file goes to the top; one that is gone is dropped with a message.
    FrmMain->MnuClearRecentClick();
    QCOMPARE(IniRecent(1), QString());
    OpenDocuments({a, b});
    FrmMain->MnuRecent->findChild<QAction*>(QStringLiteral("MnuRecentFile2"))->trigger();
    QCOMPARE(FrmMain->RecentFiles, (QStringList{a, b}));
    QCOMPARE(FrmMain->Memo->Lines(), QStringList{QStringLiteral("a")});
    QVERIFY(QFile::remove(b));
    FrmMain->MnuRecent->findChild<QAction*>(QStringLiteral("MnuRecentFile2"))->trigger();
    QCOMPARE(fixture_->Messages().size(), 1);
    QVERIFY(fixture_->LastMessageText().contains(QDir::toNativeSeparators(b)));
    QVERIFY(fixture_->LastMessageText().contains(QStringLiteral("no longer exists")));
    QCOMPARE(FrmMain->RecentFiles, QStringList{a});
    QCOMPARE(IniRecent(1), QDir::toNativeSeparators(a));
    QCOMPARE(IniRecent(2), QString());

    FrmMain->MnuClearRecent->trigger();
    QVERIFY(FrmMain->RecentFiles.isEmpty());
    QVERIFY(!FrmMain->MnuClearRecent->isEnabled());
    QCOMPARE(IniRecent(1), QString());
}

// `Quirza FILE...`: each file opens once the main window is up, the log's before the sheet's
// window, which is modal.
void DocumentsTest::commandLineOpensEachFile() {
    owner_.reset();
    const QString log = File(QStringLiteral("log.txt"), "from the log\r\n");
    const QString sheet = File(QStringLiteral("lab.qzlab"), kSheet);
    QString seen;
    QStringList logShown;
    bool mainUp = false;
    FormOwner owner;
    const bool modal = UiFixture::WithModal(
        [&] {
            RunStartUp(owner, CreateMainForm, true, CreateOtherForms, {log, sheet});
        },
        [&](QWidget* window) {
            seen = WhereShown(window);
            logShown = FrmMain->Memo->Lines();
            mainUp = FrmMain->isVisible();
            static_cast<QDialog*>(window)->reject();
            QTimer::singleShot(0, FrmMain, [] { FrmMain->MnuExit->trigger(); });
        });
    QVERIFY(modal);
    QVERIFY(mainUp);
    QCOMPARE(seen, QStringLiteral("sheet: 2*x"));
    QCOMPARE(logShown, QStringList{QStringLiteral("from the log")});
    QVERIFY2(fixture_->Messages().isEmpty(), qPrintable(fixture_->LastMessageText()));
}

QTEST_MAIN(DocumentsTest)
#include "tst_app_documents.moc"
