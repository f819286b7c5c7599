// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every window on a screen too small for some of them (run once per screen, see CMakeLists.txt):
// a window keeps its designed size where the screen holds it; elsewhere it fits the screen and
// every control can still be reached, by Tab as by the scroll bars.
#include "app/Forms.h"
#include "app/UAboutBox.h"
#include "app/UFrmRegQQ.h"
#include "app/UGiveMoney.h"
#include "elec/UFrmElec.h"
#include "elec/UFrmForcePicture.h"
#include "lab/UFrmLineFit.h"
#include "lab/UFrmUncertainty.h"
#include "particle/ParticleRun.h"
#include "particle/UFrmAckDyam.h"
#include "particle/UFrmCalcParticle.h"
#include "particle/UFrmMotionPlot.h"
#include "particle/Uparticle.h"
#include "platform/CompanionWindow.h"
#include "platform/Memo.h"
#include "platform/ModalForm.h"
#include "platform/ScreenFit.h"
#include "stats/UFrmDataAnalysis.h"
#include "stats/UFrmDyamTotal.h"
#include "tests/support/UiFixture.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using MakeForm = std::function<ModalForm*()>;
using MakeCompanion = std::function<CompanionWindow*(QWidget* owner)>;

// Controls the user reaches with Tab, in the form's tab chain.
QList<QWidget*> TabChain(QWidget* form) {
    QList<QWidget*> chain;
    for (QWidget* w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain())
        // A widget with a focus proxy (a spin box's edit) is reached as its proxy.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(form) &&
            w->isEnabled() && w->window() == form)
            chain << w;
    return chain;
}

// The part of the widget the user sees, in global coordinates.
QRect SeenRect(QWidget* w) {
    QRect seen(w->mapToGlobal(QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
        seen &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
    return seen;
}

} // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        fixture_ = std::make_unique<UiFixture>();
        UiFixture::StartWatchdog();
        FrmAckDyam = new TFrmAckDyam;
    }
    void cleanupTestCase() {
        delete FrmAckDyam;
        FrmAckDyam = nullptr;
        fixture_.reset();
    }
    void init() {
        fixture_->Reset();
        results_ = std::make_unique<Memo>(QStringLiteral("MemoOutput"), nullptr);
    }

    void theCaseAsksSomething();
    void fits_data();
    void fits();
    void companions_data();
    void companions();
    void keysReachTheFormThroughTheScrolling();
    void placeBeside_data();
    void placeBeside();
    void companionBesideItsOwner_data();
    void companionBesideItsOwner();

private:
    void CheckReachable(QWidget* window, QScrollArea* area);
    QRect Available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static QStringList Expected(const char* variable) {
        return qEnvironmentVariable(variable).split(',', Qt::SkipEmptyParts);
    }
    std::unique_ptr<UiFixture> fixture_;
    std::unique_ptr<Memo> results_; // the result list the analysis window writes to
};

void ScreenFitTest::theCaseAsksSomething() {
    // The screens of this test are small enough that the windows named for them must scroll or
    // be drawn smaller.
    const QStringList named = Expected("QUIRZA_EXPECT_SCROLLED") + Expected("QUIRZA_EXPECT_SCALED");
    QVERIFY2(!named.isEmpty(),
             "run with QUIRZA_EXPECT_SCROLLED or QUIRZA_EXPECT_SCALED naming the windows");
    const QMap<QString, QSize> designed{{"FrmDyamTotal", {1085, 597}},
                                        {"FrmCalcParticle", {539, 644}}};
    for (const QString& name : named) {
        if (!designed.contains(name))
            continue; // a companion window: its smallest layout is checked where it is shown
        const QSize size = designed[name];
        QVERIFY2(size.width() > Available().width() || size.height() > Available().height(),
                 qPrintable(name + " fits this screen: the case tests nothing"));
    }
}

void ScreenFitTest::fits_data() {
    QTest::addColumn<MakeForm>("make");
    QTest::newRow("AboutBox") << MakeForm([] { return new TAboutBox; });
    QTest::newRow("FrmRegQQ") << MakeForm([] { return new TFrmRegQQ; });
    QTest::newRow("FrmGiveMoney") << MakeForm([] { return new TFrmGiveMoney; });
    QTest::newRow("FrmCalcParticle") << MakeForm([] { return new TFrmCalcParticle; });
    QTest::newRow("FrmAckDyam") << MakeForm([] { return FrmAckDyam; });
    QTest::newRow("FrmDyamTotal") << MakeForm([] { return new TFrmDyamTotal; });
    QTest::newRow("FrmElec") << MakeForm([] { return new TFrmElec; });
    QTest::newRow("FrmDataAnalysis") << MakeForm([this] {
        return new TFrmDataAnalysis({1.0, 2.5, 2.5, 4.0, 7.0}, results_.get());
    });
    QTest::newRow("FrmUncertainty")
        << MakeForm([this] { return new TFrmUncertainty(results_.get()); });
    QTest::newRow("FrmLineFit") << MakeForm([] { return new TFrmLineFit; });
}

void ScreenFitTest::fits() {
    QFETCH(MakeForm, make);
    ModalForm* form = make();
    std::unique_ptr<ModalForm> owned(form == FrmAckDyam ? nullptr : form);
    const QSize designed = form->DesignedSize();
    QVERIFY(!designed.isEmpty());
    if (form->LaidOut()) {
        // Its preferred size, bounded by the screen, down to what its layout needs.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(Available().contains(form->frameGeometry()));
        const QSize room = Available().size() - (form->frameGeometry().size() - form->size());
        const bool scrolled = Expected("QUIRZA_EXPECT_SCROLLED").contains(form->objectName());
        QCOMPARE(bool(form->FitArea()), scrolled);
        if (scrolled) {
            // What the layout needs is more than the screen has: the room, and scroll bars.
            const QSize least = form->FitArea()->widget()->layout()->totalMinimumSize();
            QVERIFY(least.width() > room.width() || least.height() > room.height());
            QCOMPARE(form->size(), designed.boundedTo(room));
        } else {
            QCOMPARE(form->size(),
                     designed.boundedTo(room).expandedTo(form->layout()->totalMinimumSize()));
        }
        form->hide();
        CheckReachable(form, form->FitArea());
        return;
    }

    // Shown twice: the second showing knows the real frame.
    for (int showing = 0; showing < 2; ++showing) {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QRect frame = form->frameGeometry();
        QVERIFY2(Available().contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                             .arg(frame.x())
                                                             .arg(frame.y())
                                                             .arg(frame.width())
                                                             .arg(frame.height())));
        const QSize margins = frame.size() - form->size();
        const bool roomy = designed.width() + margins.width() <= Available().width() &&
                           designed.height() + margins.height() <= Available().height();
        const bool scrolled = Expected("QUIRZA_EXPECT_SCROLLED").contains(form->objectName());
        const bool scaled = Expected("QUIRZA_EXPECT_SCALED").contains(form->objectName());
        if (scrolled || scaled)
            QVERIFY(!roomy);
        if (scrolled)
            QVERIFY(form->FitArea());
        if (scaled)
            QVERIFY(!form->FitArea());
        if (roomy) {
            QCOMPARE(form->size(), designed);
            QVERIFY(!form->FitArea());
        } else if (!form->FitArea()) {
            // The whole layout, smaller: nothing to scroll, every control inside the window
            // where the design puts it, in proportion.
            QVERIFY(!form->FitArea());
            // The window's sizes are whole pixels: the scale is the larger of the two ratios.
            const double factor = std::max(double(form->width()) / designed.width(),
                                           double(form->height()) / designed.height());
            QVERIFY2(factor >= LeastFitScale(form) && factor < 1,
                     qPrintable(QString::number(factor)));
            QVERIFY(std::abs(form->height() - designed.height() * factor) <= 1 &&
                    std::abs(form->width() - designed.width() * factor) <= 1);
            for (QWidget* control : form->findChildren<QWidget*>())
                if (!control->isWindow() && control->isVisibleTo(form))
                    QVERIFY2(form->rect().contains(
                                 QRect(control->mapTo(form, QPoint(0, 0)), control->size())),
                             qPrintable(control->objectName()));
            for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isWindow() || !child->isVisibleTo(form))
                    continue;
                const QRect was = child->property("quirzaDesignedGeometry").toRect();
                QVERIFY(std::abs(child->x() - was.x() * factor) <= 1.5);
                QVERIFY2(std::abs(child->y() - was.y() * factor) <= 1.5,
                         qPrintable(QStringLiteral("%1 at %2, designed %3")
                                        .arg(child->objectName())
                                        .arg(child->y())
                                        .arg(was.y())));
            }
        } else {
            QScrollArea* area = form->FitArea();
            QVERIFY(area);
            QCOMPARE(area->geometry(), form->rect());
            QCOMPARE(area->widget()->size(), designed);
            // The scroll bars span exactly what the window cannot show.
            const QSize view = area->viewport()->size();
            QCOMPARE(area->horizontalScrollBar()->maximum(),
                     qMax(0, designed.width() - view.width()));
            QCOMPARE(area->verticalScrollBar()->maximum(),
                     qMax(0, designed.height() - view.height()));
        }
        form->hide();
    }

    CheckReachable(form, form->FitArea());
}

void ScreenFitTest::CheckReachable(QWidget* window, QScrollArea* area) {
    // Every control in the tab chain, brought into view by reaching it.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    const QList<QWidget*> chain = TabChain(window);
    QVERIFY(!chain.isEmpty());
    for (QWidget* control : chain) {
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control);
        const QRect seen = SeenRect(control);
        // Wider or taller than the window: at least the part it can show.
        const QSize wanted =
            control->size().boundedTo(area ? area->viewport()->size() : window->size());
        QVERIFY2(seen.width() >= wanted.width() && seen.height() >= wanted.height(),
                 qPrintable(control->objectName()));
        QVERIFY(Available().contains(seen));
    }
    window->hide();
}

void ScreenFitTest::companions_data() {
    QTest::addColumn<MakeCompanion>("make");
    QTest::newRow("FrmMotionPlot")
        << MakeCompanion([](QWidget* owner) { return new TFrmMotionPlot(owner); });
    QTest::newRow("FrmForcePicture")
        << MakeCompanion([](QWidget* owner) { return new TFrmForcePicture(owner); });
}

void ScreenFitTest::companions() {
    QFETCH(MakeCompanion, make);
    QWidget owner;
    CompanionWindow* window = make(&owner);
    const QSize designed = window->size();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(Available().contains(window->frameGeometry()));
    const QSize margins = window->frameGeometry().size() - window->size();
    const QSize room = Available().size() - margins;
    const bool expected = Expected("QUIRZA_EXPECT_SCROLLED").contains(window->objectName());
    if (!window->FitArea()) {
        QVERIFY(!expected);
        // Its own size where the screen holds it, else the screen's.
        QCOMPARE(window->size(), designed.boundedTo(room));
    } else {
        const QSize least = window->FitArea()->widget()->layout()->totalMinimumSize();
        QVERIFY(least.width() > room.width() || least.height() > room.height());
        QCOMPARE(window->size(), room.boundedTo(designed));
        QVERIFY(window->FitArea()->widget()->width() >= least.width());
        QVERIFY(window->FitArea()->widget()->height() >= least.height());
    }
    // Scrolled where the run says so, and nowhere else.
    QCOMPARE(bool(window->FitArea()), expected);
    window->hide();
    CheckReachable(window, window->FitArea());
}

void ScreenFitTest::keysReachTheFormThroughTheScrolling() {
    // Enter in an edit still presses the form's Yes button when the edits sit in a scroll area.
    ParticleState particle;
    int result = -1;
    const bool shown = UiFixture::WithModal([&] { result = RunParticleDialog(particle); },
                                            [](QWidget* modal) {
                                                auto* edit = modal->findChild<QLineEdit*>();
                                                QVERIFY(edit);
                                                edit->setFocus();
                                                QTest::keyClick(edit, Qt::Key_Return);
                                                // Not closed: end it, so the check below fails.
                                                if (modal->isVisible())
                                                    static_cast<QDialog*>(modal)->done(mrCancel);
                                            });
    QVERIFY(shown);
    QCOMPARE(result, int(mrYes));
}

void ScreenFitTest::placeBeside_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("corner");
    QTest::newRow("to the right") << QRect(100, 200, 500, 400) << QSize(600, 500)
                                  << QPoint(600, 200);
    QTest::newRow("to the left where the right has no room")
        << QRect(700, 100, 500, 400) << QSize(600, 500) << QPoint(100, 100);
    QTest::newRow("no room either side: the wider side, at the area's edge")
        << QRect(370, 190, 539, 644) << QSize(1000, 790) << QPoint(280, 190);
    QTest::newRow("kept above the bottom")
        << QRect(10, 700, 300, 300) << QSize(400, 500) << QPoint(310, 524);
    QTest::newRow("taller than the area: its top on it")
        << QRect(10, 100, 300, 300) << QSize(400, 1200) << QPoint(310, 0);
    QTest::newRow("wider than the area: its left edge on it")
        << QRect(10, 100, 300, 300) << QSize(1400, 500) << QPoint(0, 100);
}

void ScreenFitTest::placeBeside() {
    QFETCH(QRect, owner);
    QFETCH(QSize, size);
    QFETCH(QPoint, corner);
    QCOMPARE(PlaceBeside(owner, size, QRect(0, 0, 1280, 1024)), corner);
}

void ScreenFitTest::companionBesideItsOwner_data() {
    companions_data();
}

// Shown from a window, a companion opens beside it where the screen has room, else as far from
// it as the screen allows; always whole on the screen.
void ScreenFitTest::companionBesideItsOwner() {
    QFETCH(MakeCompanion, make);
    QWidget owner;
    owner.resize(Available().width() / 3, Available().height() / 2);
    owner.move(Available().topLeft() + QPoint(20, 40));
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    CompanionWindow* window = make(&owner);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    const QRect frame = window->frameGeometry();
    QVERIFY2(Available().contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(frame.x())
                                                         .arg(frame.y())
                                                         .arg(frame.width())
                                                         .arg(frame.height())));
    if (owner.frameGeometry().width() + frame.width() <= Available().width())
        QVERIFY(!frame.intersects(owner.frameGeometry()));
    else
        QCOMPARE(frame.right(), Available().right());
    // Level with the owner's top, unless that would take its bottom off the screen.
    QCOMPARE(frame.top(),
             std::max(Available().top(), std::min(owner.frameGeometry().top(),
                                                  Available().bottom() + 1 - frame.height())));
}

QTEST_MAIN(ScreenFitTest)
#include "tst_app_screenfit.moc"
