// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Forms.h"
#include "app/Startup.h"
#include "app/UAboutBox.h"
#include "app/UFrmRegQQ.h"
#include "app/UGiveMoney.h"
#include "app/UMain.h"
#include "elec/UFrmElec.h"
#include "lab/UFrmLineFit.h"
#include "particle/UFrmAckDyam.h"
#include "particle/UFrmCalcParticle.h"
#include "platform/Exception.h"
#include "platform/Memo.h"
#include "platform/TextFile.h"
#include "stats/UFrmDyamTotal.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <utility>

namespace {

class BrokenForm : public QWidget {
public:
    explicit BrokenForm(QWidget* parent) : QWidget(parent) {
        throw Exception(QStringLiteral("cannot build the window"));
    }
};

// Any non-null value: a failed creation must leave it null.
BrokenForm* BrokenGlobal = reinterpret_cast<BrokenForm*>(1);

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void creationOrder();
    void startUpErrors_data();
    void startUpErrors();
    void runEndsWhenMainWindowCloses();
    void unfinishedSaveNamedAtStart();
    void otherWindowsAfterFirstPaint();

private:
    std::unique_ptr<UiFixture> fixture_;
};

void StartupTest::initTestCase() {
    fixture_ = std::make_unique<UiFixture>();
    UiFixture::StartWatchdog();
}

void StartupTest::cleanupTestCase() {
    fixture_.reset();
}

void StartupTest::init() {
    fixture_->Reset();
}

void StartupTest::creationOrder() {
    FormOwner owner;
    CreateForms(owner);
    const std::vector<QWidget*> expected = {FrmMain,      AboutBox,        FrmRegQQ,
                                            FrmGiveMoney, FrmCalcParticle, FrmAckDyam,
                                            FrmDyamTotal, FrmElec,         FrmLineFit};
    QCOMPARE(owner.Forms(), expected);
    for (QWidget* form : expected) {
        QVERIFY(form);
        QVERIFY(!form->isVisible());
        QVERIFY(!form->parent());
    }
    QVERIFY(dynamic_cast<TFrmMain*>(owner.Forms().front()));
    // Nothing is read before the main window is shown.
    QVERIFY(FrmMain->bGUIChinese && FrmMain->bAutoClearMemo);

    owner.DestroyAll();
    for (QWidget* global :
         {static_cast<QWidget*>(FrmMain), static_cast<QWidget*>(AboutBox),
          static_cast<QWidget*>(FrmRegQQ), static_cast<QWidget*>(FrmGiveMoney),
          static_cast<QWidget*>(FrmCalcParticle), static_cast<QWidget*>(FrmAckDyam),
          static_cast<QWidget*>(FrmDyamTotal), static_cast<QWidget*>(FrmElec)})
        QVERIFY(!global);
    QVERIFY(owner.Forms().empty());
}

void StartupTest::startUpErrors_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("text");

    QTest::newRow("Exception") << "Exception"
                               << "boom.";
    QTest::newRow("a window's constructor throws") << "constructor"
                                                   << "cannot build the window.";
    QTest::newRow("standard exception") << "std"
                                        << "";
    QTest::newRow("an int") << "int"
                            << "";
}

void StartupTest::startUpErrors() {
    QFETCH(QString, failure);
    QFETCH(QString, text);

    bool loopRan = false;
    QTimer::singleShot(0, qApp, [&] {
        loopRan = true;
        QCoreApplication::exit(0);
    });
    FormOwner owner;
    const int exitCode = RunStartUp(owner, [&](FormOwner& forms) {
        forms.CreateForm(FrmMain);
        if (failure == QLatin1String("Exception"))
            throw Exception(QStringLiteral("boom"));
        if (failure == QLatin1String("constructor"))
            forms.CreateForm(BrokenGlobal);
        if (failure == QLatin1String("std"))
            throw std::runtime_error("not ours");
        throw 42;
    });

    QCOMPARE(exitCode, 0);
    QVERIFY2(!loopRan, "the loop must not be entered after a start-up error");
    QCOMPARE(fixture_->Messages().size(), 1);
    const ShownMessage shown = fixture_->Messages().constFirst();
    QCOMPARE(shown.caption, QStringLiteral("Quirza材料学软件"));
    QCOMPARE(shown.icon, MsgIcon::Error);
    QCOMPARE(shown.text, text);
    QVERIFY(FrmMain && !FrmMain->isVisible());
    if (failure == QLatin1String("constructor"))
        QVERIFY(!BrokenGlobal);
    owner.DestroyAll();
    QVERIFY(!FrmMain);
    QCoreApplication::processEvents(); // let the timer above go before the next row
}

void StartupTest::runEndsWhenMainWindowCloses() {
    bool maximised = false;
    bool visible = false;
    bool listedWithoutStyles = false;
    QStringList log;
    FormOwner owner;
    QTimer::singleShot(0, qApp, [&] {
        visible = FrmMain->isVisible();
        maximised = FrmMain->isMaximized();
        // Qt's font dialog needs the application's family listed with its styles (Wine's own
        // "MS Shell Dlg" is not), by the time the window shows.
        const QString family = QGuiApplication::font().family();
        listedWithoutStyles =
            QFontDatabase::families().contains(family) && QFontDatabase::styles(family).isEmpty();
        log = FrmMain->Memo->Lines();
        FrmMain->MnuExit->trigger();
    });
    const int exitCode = RunStartUp(owner, CreateForms);

    QCOMPARE(exitCode, 0);
    QVERIFY(visible);
    QVERIFY(maximised);
    QVERIFY2(!listedWithoutStyles, qPrintable(QGuiApplication::font().family()));
    QCOMPARE(log, QStringList{QStringLiteral("就绪")});
    QVERIFY(fixture_->Messages().isEmpty());
    QFile ini(QDir(fixture_->ProgramDirPath()).filePath("Quirza.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(ini.readAll()).remove('\r').split('\n', Qt::SkipEmptyParts),
             (QStringList{"[Application]", "bGUIChinese=1", "bAutoClearMemo=1"}));
}

// A save in place stopped half-way (here by an error thrown from inside the write) leaves the old
// content in the cache folder; the next start names the file and the copy, once the main window
// is up.
void StartupTest::unfinishedSaveNamedAtStart() {
    const QString path = fixture_->TempPath("data.txt");
    WriteBytes(path, "old\r\n");
    QVERIFY(MakeHardLink(path, fixture_->TempPath("link.txt")));
    SetSaveInterruptForTesting([] { throw std::runtime_error("stopped"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, WriteWholeFile(path, "new text\r\n"));
    SetSaveInterruptForTesting({});
    QCOMPARE(UnfinishedSaves().size(), std::size_t(1));
    const QString copy = UnfinishedSaves().front().copy;

    bool shownFirst = false;
    FormOwner owner;
    QTimer::singleShot(0, qApp, [&] {
        QTimer::singleShot(0, qApp, [&] {
            shownFirst = FrmMain->isVisible() && fixture_->Messages().size() == 1;
            FrmMain->MnuExit->trigger();
        });
    });
    RunStartUp(owner, CreateForms);

    QVERIFY(shownFirst);
    QCOMPARE(fixture_->Messages().size(), 1);
    const ShownMessage shown = fixture_->Messages().constFirst();
    QCOMPARE(shown.icon, MsgIcon::Warning);
    QCOMPARE(shown.caption, QStringLiteral("Quirza材料学软件"));
    QVERIFY2(shown.text.contains(path) && shown.text.contains(copy), qPrintable(shown.text));
    QCOMPARE(ReadBytes(copy), QByteArray("old\r\n"));
}

// The program's start shows the main window before it makes the others: none exists at its first
// paint, and input that comes before they are made (here a key posted at that paint) finds them
// all, in the order CreateForms makes them.
void StartupTest::otherWindowsAfterFirstPaint() {
    struct FirstPaint : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (seen && event->type() == QEvent::Paint && FrmMain && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->window() == FrmMain)
                std::exchange(seen, {})();
            return false;
        }
    } firstPaint;
    bool othersAtPaint = true;
    bool painted = false;
    std::vector<QWidget*> atKey;
    FormOwner owner;
    firstPaint.seen = [&] {
        painted = true;
        othersAtPaint = AboutBox || FrmDyamTotal || FrmElec || FrmLineFit;
        QCoreApplication::postEvent(FrmMain->Memo,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier));
        // Posted after the key, so it runs after the key has been handled.
        QMetaObject::invokeMethod(
            FrmMain->Memo,
            [&] {
                atKey = owner.Forms();
                FrmMain->MnuExit->trigger();
            },
            Qt::QueuedConnection);
    };
    qApp->installEventFilter(&firstPaint);
    RunStartUp(owner, CreateMainForm, true, CreateOtherForms);
    qApp->removeEventFilter(&firstPaint);

    QVERIFY(painted);
    QVERIFY(!othersAtPaint);
    const std::vector<QWidget*> expected = {FrmMain,      AboutBox,        FrmRegQQ,
                                            FrmGiveMoney, FrmCalcParticle, FrmAckDyam,
                                            FrmDyamTotal, FrmElec,         FrmLineFit};
    QCOMPARE(atKey, expected);
    QVERIFY(fixture_->Messages().isEmpty());
}

QTEST_MAIN(StartupTest)
#include "tst_app_startup.moc"
