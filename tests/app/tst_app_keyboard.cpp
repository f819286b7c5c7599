// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's keys: the File and Help commands from the keyboard, Esc out of every window that
// has a Close button, Enter in an electromagnetism edit computing.
#include "app/Forms.h"
#include "app/Startup.h"
#include "app/UMain.h"
#include "elec/UFrmElec.h"
#include "platform/CompanionWindow.h"
#include "platform/FileDialog.h"
#include "platform/Memo.h"
#include "platform/Printing.h"
#include "tests/support/LocalNumbers.h"
#include "tests/support/UiFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

void PressIn(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = window->focusWidget();
    QTest::keyClick(focus && focus->window() == window ? focus : window, key, modifiers);
}

QPushButton* Button(QWidget* window, const char* name) {
    auto* button = window->findChild<QPushButton*>(QLatin1String(name));
    if (!button)
        qFatal("no button %s in %s", name, qPrintable(window->objectName()));
    return button;
}

// The modal window the steps open, one button of the window before it at a time (the first step
// is a main menu item).
struct Path {
    const char* menuItem;
    QList<const char*> buttons;
};

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void fileAndHelpKeys_data();
    void fileAndHelpKeys();
    void escClosesModalWindows_data();
    void escClosesModalWindows();
    void escClosesCompanionWindows_data();
    void escClosesCompanionWindows();
    void enterInAnElecEditComputes_data();
    void enterInAnElecEditComputes();

private:
    // Opens 'path' and runs 'atEnd' with its last window; every window it opened is closed by
    // the end, through its close box where 'atEnd' left it open.
    void Open(const Path& path, const std::function<void(QWidget*)>& atEnd);
    void OpenFrom(QWidget* window, QList<const char*> buttons,
                  const std::function<void(QWidget*)>& atEnd);

    std::unique_ptr<UiFixture> fixture_;
    std::unique_ptr<FormOwner> forms_;
};

void KeyboardTest::initTestCase() {
    fixture_ = std::make_unique<UiFixture>();
    UiFixture::StartWatchdog();
    forms_ = std::make_unique<FormOwner>();
    CreateForms(*forms_);
    QPrinter& printer = CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fixture_->TempPath(QStringLiteral("print.pdf")));
}

void KeyboardTest::init() {
    fixture_->Reset();
    FileDialog::SetResponderForTesting([](const FileDialog&) { return std::nullopt; });
    FrmMain->show();
    FrmMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FrmMain));
}

void KeyboardTest::cleanupTestCase() {
    FileDialog::SetResponderForTesting({});
    forms_.reset();
    fixture_.reset();
}

void KeyboardTest::fileAndHelpKeys_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+N: New Text") << "MnuNewText" << int(Qt::Key_N) << ctrl;
    QTest::newRow("Ctrl+O: Open Text") << "MnuOpenText" << int(Qt::Key_O) << ctrl;
    QTest::newRow("Ctrl+S: Save Text") << "MnuSaveText" << int(Qt::Key_S) << ctrl;
    QTest::newRow("Ctrl+P: Print") << "MnuPrint" << int(Qt::Key_P) << ctrl;
    QTest::newRow("F1: Help Content") << "MnuContent" << int(Qt::Key_F1) << 0;
    // Last: it closes the main window (init shows it again).
    QTest::newRow("Ctrl+Q: Exit") << "MnuExit" << int(Qt::Key_Q) << ctrl;
}

void KeyboardTest::fileAndHelpKeys() {
    QFETCH(QString, item);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QList<QAction*> all = FrmMain->findChildren<QAction*>();
    auto* action = FrmMain->findChild<QAction*>(item);
    QVERIFY(action);
    QList<QSignalSpy*> spies;
    for (QAction* a : all)
        spies << new QSignalSpy(a, &QAction::triggered);

    PressIn(FrmMain, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    // Exactly that command ran, once; no other.
    for (qsizetype i = 0; i < all.size(); ++i)
        QCOMPARE(spies[i]->count(), all[i] == action ? 1 : 0);
    qDeleteAll(spies);
    if (item == QLatin1String("MnuExit"))
        QVERIFY(!FrmMain->isVisible());
    if (item == QLatin1String("MnuNewText"))
        QCOMPARE(FrmMain->Memo->LineCount(), 0);
}

void KeyboardTest::Open(const Path& path, const std::function<void(QWidget*)>& atEnd) {
    auto* item = FrmMain->findChild<QAction*>(QLatin1String(path.menuItem));
    QVERIFY(item);
    const bool opened = UiFixture::WithModal([&] { item->trigger(); },
                                             [&](QWidget* modal) {
                                                 OpenFrom(modal, path.buttons, atEnd);
                                                 if (modal->isVisible())
                                                     modal->close();
                                             });
    QVERIFY2(opened, path.menuItem);
}

void KeyboardTest::OpenFrom(QWidget* window, QList<const char*> buttons,
                            const std::function<void(QWidget*)>& atEnd) {
    if (buttons.isEmpty()) {
        atEnd(window);
        return;
    }
    QPushButton* button = Button(window, buttons.takeFirst());
    const bool opened = UiFixture::WithModal([&] { button->click(); },
                                             [&](QWidget* modal) {
                                                 OpenFrom(modal, buttons, atEnd);
                                                 if (modal->isVisible())
                                                     modal->close();
                                             });
    QVERIFY2(opened, qPrintable(button->objectName()));
}

void KeyboardTest::escClosesModalWindows_data() {
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QStringList>("buttons"); // pressed one after another to reach the window
    QTest::addColumn<QString>("window");
    QTest::newRow("electromagnetism")
        << "MnuTheelectromagnetismfieldcomputes" << QStringList() << "FrmElec";
    QTest::newRow("statistics") << "MnuExercisetostatistics" << QStringList() << "FrmDyamTotal";
    QTest::newRow("data analysis")
        << "MnuExercisetostatistics" << QStringList{"BtnAnalysis"} << "FrmDataAnalysis";
    QTest::newRow("line fit from statistics")
        << "MnuExercisetostatistics" << QStringList{"BtnLineFit"} << "FrmLineFit";
    QTest::newRow("About") << "MnuAbout" << QStringList() << "AboutBox";
    QTest::newRow("payment") << "MnuRegiste" << QStringList() << "FrmGiveMoney";
    QTest::newRow("QQ payment") << "MnuRegiste" << QStringList{"BtnRegQQ"} << "FrmRegQQ";
    QTest::newRow("kinematics note")
        << "MnuSingleParticleDyam1" << QStringList{"BtnShowAck"} << "FrmAckDyam";
}

void KeyboardTest::escClosesModalWindows() {
    QFETCH(QString, menuItem);
    QFETCH(QStringList, buttons);
    QFETCH(QString, window);
    QList<QByteArray> names;
    for (const QString& b : buttons)
        names << b.toLatin1();
    QList<const char*> steps;
    for (const QByteArray& n : names)
        steps << n.constData();
    const QByteArray item = menuItem.toLatin1();

    bool reached = false, closedByEsc = false, ownerStays = true;
    Open({item.constData(), steps}, [&](QWidget* w) {
        reached = w->objectName() == window;
        QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        PressIn(w, Qt::Key_Escape);
        QApplication::processEvents();
        closedByEsc = !w->isVisible();
        ownerStays = !owner || owner == FrmMain || owner->isVisible();
    });
    QVERIFY(reached);
    QVERIFY(closedByEsc);
    QVERIFY(ownerStays); // Esc leaves one window, not the one below it
    QVERIFY2(fixture_->Messages().isEmpty(), qPrintable(fixture_->LastMessageText()));
}

void KeyboardTest::escClosesCompanionWindows_data() {
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("show");
    QTest::addColumn<QString>("window");
    QTest::newRow("motion plot") << "MnuSingleParticleDyam1"
                                 << "BtnSample"
                                 << "BtnMotionPlot"
                                 << "FrmMotionPlot";
    QTest::newRow("diagram") << "MnuTheelectromagnetismfieldcomputes"
                             << "BtnDatasSample"
                             << "BtnDiagram"
                             << "FrmForcePicture";
}

void KeyboardTest::escClosesCompanionWindows() {
    QFETCH(QString, menuItem);
    QFETCH(QString, sample);
    QFETCH(QString, show);
    QFETCH(QString, window);
    const QByteArray item = menuItem.toLatin1();
    bool shown = false, closedByEsc = false, ownerStays = false;
    Open({item.constData(), {}}, [&](QWidget* owner) {
        Button(owner, qPrintable(sample))->click();
        Button(owner, qPrintable(show))->click();
        auto* companion = owner->findChild<CompanionWindow*>(window);
        shown = companion && companion->isVisible();
        if (!shown)
            return;
        companion->activateWindow();
        if (!QTest::qWaitForWindowActive(companion))
            return;
        PressIn(companion, Qt::Key_Escape);
        QApplication::processEvents();
        closedByEsc = !companion->isVisible();
        ownerStays = owner->isVisible();
    });
    QVERIFY(shown);
    QVERIFY(closedByEsc);
    QVERIFY(ownerStays);
    QVERIFY2(fixture_->Messages().isEmpty(), qPrintable(fixture_->LastMessageText()));
}

void KeyboardTest::enterInAnElecEditComputes_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("result");   // the edit that shows what was computed
    QTest::addColumn<QString>("expected"); // '.' for the locale's separator
    // From the data sample with Fx, Fy, Fz set to 3, 4, 12: the distance is sqrt(14) when the
    // force between the particles is computed, the total force 13 when it comes from Fx/Fy/Fz.
    QTest::newRow("a position") << "EditX1"
                                << "EditS"
                                << "3.74165738677394";
    QTest::newRow("a charge") << "EditQ2"
                              << "EditS"
                              << "3.74165738677394";
    QTest::newRow("the permittivity") << "EditEps"
                                      << "EditS"
                                      << "3.74165738677394";
    QTest::newRow("a force component") << "EditFy"
                                       << "EditF"
                                       << "13";
    QTest::newRow("the distance, a result") << "EditS"
                                            << "EditS"
                                            << "3.74165738677394";
}

void KeyboardTest::enterInAnElecEditComputes() {
    QFETCH(QString, edit);
    QFETCH(QString, result);
    QFETCH(QString, expected);
    QString shown, other;
    bool stayedOpen = false;
    Open({"MnuTheelectromagnetismfieldcomputes", {}}, [&](QWidget* w) {
        Button(w, "BtnDatasSample")->click();
        for (auto [name, text] : {std::pair{"EditFx", "3"},
                                  {"EditFy", "4"},
                                  {"EditFz", "12"},
                                  {"EditS", "0"},
                                  {"EditF", "0"}})
            w->findChild<QLineEdit*>(QLatin1String(name))->setText(QLatin1String(text));
        auto* target = w->findChild<QLineEdit*>(edit);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        shown = w->findChild<QLineEdit*>(result)->text();
        // The other computation did not run.
        other =
            w->findChild<QLineEdit*>(result == QLatin1String("EditS") ? "EditF" : "EditS")->text();
        stayedOpen = w->isVisible();
    });
    QVERIFY2(fixture_->Messages().isEmpty(), qPrintable(fixture_->LastMessageText()));
    QVERIFY(stayedOpen);
    QCOMPARE(shown, Local(expected));
    if (result == QLatin1String("EditF"))
        QCOMPARE(other, QStringLiteral("0"));
}

QTEST_MAIN(KeyboardTest)
#include "tst_app_keyboard.moc"
