// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/ModalForm.h"
#include "tests/support/UiFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

#include <stdexcept>

namespace {

// Tests modal forms and the guard that turns exceptions into message boxes. A TestForm is built
// with a chosen set of buttons. RunAndAct opens it modally, lets Perform play one user action
// while it is up, and hands back the modal result for comparison with a data row. Guarded handlers
// that throw leave their message in the shared fixture, which is reset before each test row so
// that message counts start from zero. Later tests cover message boxes, forms larger than the
// screen and the ownership of one form opened from another.
enum Buttons { kYes = 1, kNo = 2, kClose = 4, kOk = 8 };

// A form with one edit and a selectable set of buttons. It exposes its controls so that tests can
// drive them directly, and it forwards FormShow to a replaceable callback.
class TestForm : public ModalForm {
public:
    // The argument is a sum of Buttons flags: kYes | kClose is 5, which creates Yes and Close and
    // leaves btnNo and btnOk null. The form, as parent, owns the controls.
    explicit TestForm(int buttons) {
        edit = new QLineEdit(this);
        edit->setGeometry(10, 10, 100, 20);
        if (buttons & kYes) {
            btnYes = new QPushButton(QStringLiteral("Yes"), this);
            SetYesButton(btnYes);
        }
        if (buttons & kNo) {
            btnNo = new QPushButton(QStringLiteral("No"), this);
            SetNoButton(btnNo);
        }
        if (buttons & kClose) {
            btnClose = new QPushButton(QStringLiteral("Close"), this);
            SetCloseButton(btnClose);
        }
        if (buttons & kOk) {
            btnOk = new QPushButton(QStringLiteral("OK"), this);
            SetOkButton(btnOk);
        }
        // Present in every form but given no role, so a test can notice when a key press reaches a
        // button it should not.
        btnOther = new QPushButton(QStringLiteral("Other"), this);
        SetClientSize(300, 200);
    }

    std::function<void()> onShow;
    int shows = 0;
    QLineEdit* edit = nullptr;
    // The four role buttons stay null unless their flag was passed. An action on an absent button
    // would dereference null, so the flags must match the actions a test performs.
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnOther = nullptr;

protected:
    void FormShow() override {
        // Counted before the callback runs, so onShow sees 1 during the first showing, and a
        // showing counts even when the callback throws.
        ++shows;
        if (onShow)
            onShow();
    }
};

enum class Act {
    ClickYes,
    EnterInEdit,
    ClickNo,
    EscInEdit,
    EnterOnFocusedNo,
    ClickClose,
    CloseBox
};

// Needs the form to be up and the button named by the action to exist. The edit is there for every
// set of flags.
void Perform(TestForm& form, Act act) {
    switch (act) {
    case Act::ClickYes:
        QTest::mouseClick(form.btnYes, Qt::LeftButton);
        break;
    case Act::EnterInEdit:
        // Focus is put on the edit first, so the key is typed there and not on a button that may
        // hold the focus.
        form.edit->setFocus();
        QTest::keyClick(form.edit, Qt::Key_Return);
        break;
    case Act::ClickNo:
        QTest::mouseClick(form.btnNo, Qt::LeftButton);
        break;
    case Act::EscInEdit:
        form.edit->setFocus();
        QTest::keyClick(form.edit, Qt::Key_Escape);
        break;
    case Act::EnterOnFocusedNo:
        // With a Yes button also present, Enter in the edit means Yes. Focusing No first checks
        // that the focused button wins over that default.
        form.btnNo->setFocus();
        QTest::keyClick(form.btnNo, Qt::Key_Return);
        break;
    case Act::ClickClose:
        QTest::mouseClick(form.btnClose, Qt::LeftButton);
        break;
    case Act::CloseBox:
        form.close();
        break;
    }
}

// Runs the form modally, performs 'act' once it is up and returns the modal result, or -1 when
// the form did not close.
int RunAndAct(TestForm& form, Act act) {
    // Overwritten only when ShowModal returns.
    int result = -1;
    // The first callable blocks inside ShowModal until the form closes, so the second, which acts
    // on the form, has to run while that call is still waiting.
    const bool seen = UiFixture::WithModal([&] { result = form.ShowModal(); },
                                           [&](QWidget*) {
                                               Perform(form, act);
                                               // An action that leaves the form open would keep
                                               // ShowModal waiting, so the form is ended here with
                                               // -1. A row expecting -1 therefore means "still open
                                               // after the action".
                                               if (form.isVisible())
                                                   form.done(-1);
                                           });
    // -2 tells a form that never came up from one that came up and stayed open (-1).
    return seen ? result : -2;
}

} // namespace

// Lets Act travel through the QTest data columns. The macro specialises a Qt template, so it has
// to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Act)

class TestModalForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void results_data();
    void results();
    void escLeavesWithoutAccepting_data();
    void escLeavesWithoutAccepting();
    void enterWithoutDefaultButtonDoesNothing();
    void enterInAnEditPressesItsButton();
    void handlerOutcome_data();
    void handlerOutcome();
    void formShowRunsAtEachShowingThroughTheGuard();
    void tooLargeScrollsAndBackWhenItFits();
    void formOpenedFromAnotherComesToTheFront();

    void guardShowsTheError_data();
    void guardShowsTheError();
    void connectGuardedKeepsGoing();
    void boxShowsMarkupAsText_data();
    void boxShowsMarkupAsText();

private:
    UiFixture fixture_;
};

void TestModalForm::initTestCase() {
    UiFixture::StartWatchdog();
}

// QTest calls this before every test function and every data row, so messages recorded by one row
// cannot be counted in the next.
void TestModalForm::init() {
    fixture_.Reset();
}

// Yes gives 6, No gives 7, and both Close and the window's close box give 2. The keyboard rows
// must end in the same result as the button they stand for.
void TestModalForm::results_data() {
    QTest::addColumn<Act>("act");
    QTest::addColumn<int>("expected");
    QTest::newRow("Yes button") << Act::ClickYes << 6;
    QTest::newRow("Enter in an edit presses Yes") << Act::EnterInEdit << 6;
    QTest::newRow("No button") << Act::ClickNo << 7;
    QTest::newRow("Esc presses No") << Act::EscInEdit << 7;
    QTest::newRow("Enter on the focused No button presses it") << Act::EnterOnFocusedNo << 7;
    QTest::newRow("Close button") << Act::ClickClose << 2;
    QTest::newRow("close box") << Act::CloseBox << 2;
}

void TestModalForm::results() {
    QFETCH(Act, act);
    QFETCH(int, expected);
    TestForm form(kYes | kNo | kClose);
    QCOMPARE(RunAndAct(form, act), expected);
    QVERIFY(!form.isVisible());
    // Hidden, not destroyed: the next showing starts afresh.
    QCOMPARE(RunAndAct(form, Act::ClickClose), 2);
    QVERIFY(fixture_.Messages().isEmpty());
}

// Esc takes the first way out that exists, in the order No, Close, OK, and never presses Yes
// because that would accept.
void TestModalForm::escLeavesWithoutAccepting_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expected"); // -1: the form stays open
    QTest::newRow("No before Close") << (kYes | kNo | kClose) << 7;
    QTest::newRow("Close without No") << (kYes | kClose) << 2;
    // The cast is needed because a lone flag has the enum's type while the column holds int. The
    // combined flags above are already int.
    QTest::newRow("a box with only OK") << int(kOk) << 1;
    QTest::newRow("Close before OK") << (kOk | kClose) << 2;
    QTest::newRow("only Yes: nothing to leave by") << int(kYes) << -1;
}

void TestModalForm::escLeavesWithoutAccepting() {
    QFETCH(int, buttons);
    QFETCH(int, expected);
    TestForm form(buttons);
    QCOMPARE(RunAndAct(form, Act::EscInEdit), expected);
    QVERIFY(fixture_.Messages().isEmpty());
}

// With neither Yes nor OK, Enter in the edit must not fall through to No, Close or the button
// without a role.
void TestModalForm::enterWithoutDefaultButtonDoesNothing() {
    TestForm form(kNo | kClose);
    int clicks = 0;
    OnClick(form.btnOther, &form, [&] { ++clicks; });
    bool stayedOpen = false;
    int result = -1;
    QVERIFY(UiFixture::WithModal([&] { result = form.ShowModal(); },
                                 [&](QWidget*) {
                                     Perform(form, Act::EnterInEdit);
                                     // Handles whatever the key press may have queued, so a
                                     // delayed close or click would show in the checks.
                                     QApplication::processEvents();
                                     stayedOpen = form.isVisible();
                                     // The form is still open at this point, so No is pressed to
                                     // end the modal call, which accounts for the final result of
                                     // 7.
                                     Perform(form, Act::ClickNo);
                                 }));
    QVERIFY(stayedOpen);
    QCOMPARE(clicks, 0);
    QCOMPARE(result, 7);
}

// An edit can be tied to a button of its own. Enter there clicks that button and leaves the form
// open, while Enter in another edit still means Yes.
void TestModalForm::enterInAnEditPressesItsButton() {
    TestForm form(kYes | kNo);
    auto* second = new QLineEdit(&form);
    int clicks = 0;
    OnClick(form.btnOther, &form, [&] { ++clicks; });
    form.SetEnterButton(second, form.btnOther);
    bool stayedOpen = false;
    int result = -1;
    QVERIFY(UiFixture::WithModal([&] { result = form.ShowModal(); },
                                 [&](QWidget*) {
                                     second->setFocus();
                                     // The main Enter key and the keypad one have different key
                                     // codes, and both must work: one click each gives the 2
                                     // checked below.
                                     QTest::keyClick(second, Qt::Key_Return);
                                     QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
                                     QApplication::processEvents();
                                     stayedOpen = form.isVisible();
                                     // Other edits keep the default button.
                                     Perform(form, Act::EnterInEdit);
                                 }));
    QVERIFY(stayedOpen);
    QCOMPARE(clicks, 2);
    QCOMPARE(result, 6);
}

// A handler that returns lets the button close the form with its usual result. One that throws
// keeps the form open, so the user can correct the input and try again.
void TestModalForm::handlerOutcome_data() {
    QTest::addColumn<Act>("act");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<int>("expected"); // -1: the form stays open
    QTest::newRow("Yes handler returns") << Act::ClickYes << false << 6;
    QTest::newRow("Yes handler throws") << Act::ClickYes << true << -1;
    QTest::newRow("Enter, Yes handler throws") << Act::EnterInEdit << true << -1;
    QTest::newRow("No handler returns") << Act::ClickNo << false << 7;
    QTest::newRow("Esc, No handler throws") << Act::EscInEdit << true << -1;
    QTest::newRow("Close handler returns") << Act::ClickClose << false << 2;
    QTest::newRow("Close handler throws") << Act::ClickClose << true << -1;
}

void TestModalForm::handlerOutcome() {
    QFETCH(Act, act);
    QFETCH(bool, throws);
    QFETCH(int, expected);
    TestForm form(kYes | kNo | kClose);
    int runs = 0;
    // All three buttons share this handler, so a run count of exactly 1 also shows that one action
    // does not set off a second button.
    const auto handler = [&] {
        ++runs;
        if (throws)
            throw Exception(QStringLiteral("Bad value"));
    };
    OnClick(form.btnYes, &form, handler);
    OnClick(form.btnNo, &form, handler);
    OnClick(form.btnClose, &form, handler);

    QCOMPARE(RunAndAct(form, act), expected);
    QCOMPARE(runs, 1);
    if (throws) {
        QCOMPARE(fixture_.Messages().size(), 1);
        const ShownMessage& m = fixture_.Messages().constFirst();
        QCOMPARE(m.text, QStringLiteral("Bad value."));
        QCOMPARE(m.caption, QStringLiteral("Quirza材料学软件"));
        QCOMPARE(m.icon, MsgIcon::Error);
    } else {
        QVERIFY(fixture_.Messages().isEmpty());
    }
}

// An exception in FormShow is reported but does not stop the form from opening. The second showing
// runs FormShow again without throwing, so the count reaches 2 while the messages stay at 1.
void TestModalForm::formShowRunsAtEachShowingThroughTheGuard() {
    TestForm form(kYes | kClose);
    form.onShow = [&] {
        if (form.shows == 1)
            throw Exception(QStringLiteral("show failed"));
    };
    QCOMPARE(RunAndAct(form, Act::ClickYes), 6); // the form opens all the same
    QCOMPARE(fixture_.LastMessageText(), QStringLiteral("show failed."));
    QCOMPARE(RunAndAct(form, Act::ClickClose), 2);
    QCOMPARE(form.shows, 2);
    QCOMPARE(fixture_.Messages().size(), 1);
}

// A dot is added only when the last character's code is above that of '.', which is 0x2E. So '/'
// (0x2F) and '2' (0x32) get one, while '-' (0x2D), ')' (0x29) and a space (0x20) do not. An empty
// text has no last character and stays empty.
void TestModalForm::guardShowsTheError_data() {
    QTest::addColumn<int>("kind"); // 0 Exception, 1 std::exception, 2 anything else
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("dot appended") << 0 << "Cannot open file a.txt"
                                  << "Cannot open file a.txt.";
    QTest::newRow("already ends with a dot") << 0 << "Done."
                                             << "Done.";
    QTest::newRow("empty stays empty") << 0 << ""
                                       << "";
    QTest::newRow("'-' is below '.'") << 0 << "x -"
                                      << "x -";
    QTest::newRow("')' is below '.'") << 0 << "f(x)"
                                      << "f(x)";
    QTest::newRow("space is below '.'") << 0 << "x "
                                        << "x ";
    QTest::newRow("'/' is above '.'") << 0 << "a/"
                                      << "a/.";
    QTest::newRow("digit") << 0 << "line 2"
                           << "line 2.";
    QTest::newRow("Chinese") << 0 << QStringLiteral("数据错误") << QStringLiteral("数据错误.");
    QTest::newRow("library error") << 1 << "bad things"
                                   << "bad things.";
    // A thrown int carries no text, yet one error box must still appear, with an empty message.
    QTest::newRow("not an exception class") << 2 << ""
                                            << "";
}

void TestModalForm::guardShowsTheError() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // RunGuarded catches whatever the callable throws, shows it, and reports by its return value
    // whether the callable ran to its end.
    const bool ran = RunGuarded([&] {
        if (kind == 0)
            throw Exception(message);
        if (kind == 1)
            throw std::runtime_error(message.toStdString());
        throw 42;
    });
    QVERIFY(!ran);
    QCOMPARE(fixture_.Messages().size(), 1);
    const ShownMessage& m = fixture_.Messages().constFirst();
    QCOMPARE(m.text, shown);
    QCOMPARE(m.caption, ApplicationTitle());
    QCOMPARE(m.icon, MsgIcon::Error);

    // Clears the message just checked, so the empty list below speaks only for the call that does
    // not throw.
    fixture_.Reset();
    QVERIFY(RunGuarded([] {}));
    QVERIFY(fixture_.Messages().isEmpty());
}

// The exception is caught around the handler, before it can pass through Qt's signal delivery. The
// connection survives: the first click throws and is reported, the second runs normally.
void TestModalForm::connectGuardedKeepsGoing() {
    QWidget window;
    auto* button = new QPushButton(&window);
    int runs = 0;
    ConnectGuarded(button, &QPushButton::clicked, &window, [&] {
        if (++runs == 1)
            throw Exception(QStringLiteral("first"));
    });
    button->click();
    button->click();
    QCOMPARE(runs, 2);
    QCOMPARE(fixture_.Messages().size(), 1);
    QCOMPARE(fixture_.LastMessageText(), QStringLiteral("first."));
}

void TestModalForm::boxShowsMarkupAsText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("bold and a link") << "<b>abc</b> <a href=\"https://example.org/\">fix</a>";
    QTest::newRow("an image from a device") << "<img src=\"/dev/zero\">";
    QTest::newRow("an entity") << "a &amp; b";
}

// The real box, not the test's recorder: whatever markup a message quotes shows as written.
void TestModalForm::boxShowsMarkupAsText() {
    QFETCH(QString, text);
    fixture_.UseRealMessageBoxes();
    QString shown;
    // Starts as something other than the expected PlainText, so the last check can pass only if
    // the label was really read.
    Qt::TextFormat format = Qt::AutoText;
    const bool appeared = UiFixture::WithModal(
        [&] { ShowException(text); },
        [&](QWidget* w) {
            // QVERIFY returns from this lambda when it fails. The guard presses Return on every
            // way out, since otherwise the box would stay open and ShowException would not return.
            const auto close = qScopeGuard([w] { QTest::keyClick(w, Qt::Key_Return); });
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            // The name Qt itself gives to the label that holds a message box's text.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            shown = label->text();
            format = label->textFormat();
        });
    QVERIFY(appeared);
    // Each row ends in a character above '.' ('>' or 'b'), so the box adds its dot to every one of
    // them.
    QCOMPARE(shown, text + QLatin1Char('.'));
    QCOMPARE(format, Qt::PlainText);
}

// Showing a form moves its controls into a scroll area when the designed size does not fit the
// screen, and moves them back when it does. Positions, visibility and tab order must survive both
// moves.
void TestModalForm::tooLargeScrollsAndBackWhenItFits() {
    TestForm form(kYes | kNo);
    form.btnOther->hide();
    QWidget::setTabOrder(form.btnNo, form.edit); // an order of the form's own, not the creation's
    const QRect editPlace = form.edit->geometry();
    // Walks the focus ring once, from the edit back to itself, and keeps only Yes and No. Widgets
    // that the scroll area adds to the ring therefore do not disturb the comparison.
    const auto chain = [&form] {
        QList<QWidget*> order;
        for (QWidget* w = form.edit->nextInFocusChain(); w != form.edit; w = w->nextInFocusChain())
            if (w == form.btnYes || w == form.btnNo)
                order << w;
        return order;
    };
    const QList<QWidget*> order = chain();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    // Larger than any screen: the window takes the screen and its content scrolls.
    form.SetClientSize(screen.width() * 2, screen.height() * 2);
    form.show();
    QVERIFY(form.FitArea());
    // The frame is checked, not just the client area, so title bar and borders must be on the
    // screen too.
    QVERIFY(screen.contains(form.frameGeometry()));
    // The content keeps its full designed size while the window around it is smaller, and that
    // difference is what scrolls.
    QCOMPARE(form.FitArea()->widget()->size(), form.DesignedSize());
    QCOMPARE(form.edit->parentWidget(), form.FitArea()->widget());
    // Geometry is relative to the parent, so an equal rectangle under the new parent means the
    // edit kept its place within the content.
    QCOMPARE(form.edit->geometry(), editPlace);
    QVERIFY(form.edit->isVisible());
    QVERIFY2(form.btnOther->isHidden(), "a hidden control stays hidden");
    QCOMPARE(chain(), order);
    form.hide();

    // The designed size fits again: everything back in its place, nothing scrolls.
    form.SetClientSize(300, 200);
    form.show();
    QVERIFY(!form.FitArea());
    QCOMPARE(form.size(), QSize(300, 200));
    QCOMPARE(form.edit->parentWidget(), &form);
    QCOMPARE(form.edit->geometry(), editPlace);
    QVERIFY(form.edit->isVisible());
    QVERIFY(form.btnOther->isHidden());
    QCOMPARE(chain(), order);
    // Checks the children as well as FitArea, so a scroll area left behind in the form would be
    // noticed.
    QVERIFY(form.findChildren<QScrollArea*>().isEmpty());
    form.hide();
}

// A form the main window owns, opened by a click in another modal form (Statistics opens
// Uncertainty), stays above the form the click came from and takes the focus; opened from the
// main window again, it belongs to the main window.
void TestModalForm::formOpenedFromAnotherComesToTheFront() {
    QWidget main;
    main.resize(400, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Declared after main, so both forms are destroyed first and detach themselves. Otherwise main
    // would delete its children, which live on the stack.
    TestForm first(kClose), second(kClose);
    // The flags are passed again because setParent with a parent alone would turn the form into an
    // embedded child instead of a window.
    first.setParent(&main, first.windowFlags());
    second.setParent(&main, second.windowFlags());

    QWindow* owner = nullptr;
    bool active = false;
    const auto openSecond = [&] {
        return UiFixture::WithModal([&] { second.ShowModal(); },
                                    [&](QWidget*) {
                                        // Read while the second form is up, since the owner
                                        // depends on where this particular showing was opened
                                        // from.
                                        owner = second.windowHandle()->transientParent();
                                        active = QTest::qWaitForWindowActive(&second);
                                        second.done(mrCancel);
                                    });
    };
    bool innerSeen = false;
    QVERIFY(UiFixture::WithModal([&] { first.ShowModal(); },
                                 [&](QWidget*) {
                                     // Runs inside the first form's modal loop, so the second form
                                     // opens on top of one that is still waiting for its result.
                                     innerSeen = openSecond();
                                     first.done(mrCancel);
                                 }));
    QVERIFY(innerSeen);
    QCOMPARE(owner, first.windowHandle());
    QVERIFY(active);

    // The first form is closed by now. Waiting until the main window is active makes it the place
    // the next showing starts from.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // Cleared so that the last comparison cannot rest on the owner recorded in the first round.
    owner = nullptr;
    QVERIFY(openSecond());
    QCOMPARE(owner, main.windowHandle());
}

QTEST_MAIN(TestModalForm)
#include "tst_platform_modalform.moc"
