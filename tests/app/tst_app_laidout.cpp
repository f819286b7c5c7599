// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The windows that layouts place, on the screen and at the scale factor the run names (see
// CMakeLists.txt): each opens whole on the screen without scrolling, its controls clear of each
// other and inside their parents, no caption or column heading cut, every control in view.
#include "app/Forms.h"
#include "lab/UFrmExperiment.h"
#include "lab/UFrmGraph.h"
#include "lab/UFrmLineFit.h"
#include "lab/UFrmUncertainty.h"
#include "platform/Memo.h"
#include "stats/UFrmDataAnalysis.h"
#include "tests/support/UiFixture.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using MakeForm = std::function<ModalForm*(Memo* log)>;

QString Where(const QWidget* w) {
    const QRect g(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    return QStringLiteral("%1 at %2,%3 %4x%5")
        .arg(w->objectName())
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height());
}

// The controls that 'layout' and the layouts inside it place, shown.
void Placed(const QLayout* layout, QList<QWidget*>& out) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget(); w && w->isVisible())
            out << w;
        else if (const QLayout* inner = item->layout())
            Placed(inner, out);
    }
}

} // namespace

class LaidOutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        fixture_ = std::make_unique<UiFixture>();
        UiFixture::StartWatchdog();
    }
    void cleanupTestCase() { fixture_.reset(); }
    void init() { fixture_->Reset(); }

    void wholeAndUncut_data();
    void wholeAndUncut();

private:
    std::unique_ptr<UiFixture> fixture_;
};

void LaidOutTest::wholeAndUncut_data() {
    QTest::addColumn<MakeForm>("make");
    QTest::newRow("FrmUncertainty") << MakeForm([](Memo* log) { return new TFrmUncertainty(log); });
    QTest::newRow("FrmLineFit") << MakeForm([](Memo*) { return new TFrmLineFit; });
    QTest::newRow("FrmExperiment") << MakeForm([](Memo*) { return new TFrmExperiment; });
    QTest::newRow("FrmGraph") << MakeForm([](Memo*) {
        auto* graph = new TFrmGraph;
        lab::GraphInput in;
        in.columns = {
            {QStringLiteral("t"), QStringLiteral("s"), {1, 2, 3, 4}, {}, 0.01},
            {QStringLiteral("s"), QStringLiteral("m"), {4.9, 19.6, 44.1, 78.5}, {0.2}, 0}};
        in.x = QStringLiteral("t^2");
        in.y = QStringLiteral("s");
        graph->SetInput(in);
        return graph;
    });
    QTest::newRow("FrmDataAnalysis") << MakeForm([](Memo* log) {
        return new TFrmDataAnalysis({1.0, 2.5, 2.5, 4.0, 7.0}, log);
    });
}

void LaidOutTest::wholeAndUncut() {
    QFETCH(MakeForm, make);
    Memo log(QStringLiteral("Log"), nullptr);
    std::unique_ptr<ModalForm> form(make(&log));
    QVERIFY(form->LaidOut());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCoreApplication::processEvents(); // the layouts' pending work

    const QRect available = form->screen()->availableGeometry();
    QVERIFY2(available.contains(form->frameGeometry()), qPrintable(Where(form.get())));
    QVERIFY(!form->FitArea());
    // Room for the least layout on Windows too, where the taskbar (40), the title bar (31) and
    // the borders (8) take more of the screen than this platform's frame does.
    const QSize least = form->layout()->totalMinimumSize();
    const QSize windowsRoom = form->screen()->geometry().size() - QSize(2 * 8, 40 + 31 + 8);
    QVERIFY2(least.width() <= windowsRoom.width() && least.height() <= windowsRoom.height(),
             qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    // Its preferred size where the screen has room for it.
    const QSize room = available.size() - (form->frameGeometry().size() - form->size());
    if (room.width() >= form->DesignedSize().width() &&
        room.height() >= form->DesignedSize().height())
        QCOMPARE(form->size(), form->DesignedSize());

    // Each page of a tab widget in turn.
    QList<QTabWidget*> tabs = form->findChildren<QTabWidget*>();
    const int pages = tabs.isEmpty() ? 1 : tabs.front()->count();
    for (int page = 0; page < pages; ++page) {
        if (!tabs.isEmpty()) {
            tabs.front()->setCurrentIndex(page);
            QCoreApplication::processEvents();
        }
        // Each container with its layout: the form, its groups, the plot.
        QList<QWidget*> containers = {form.get()};
        for (QWidget* w : form->findChildren<QWidget*>())
            if (w->layout() && w->isVisible() && !w->isWindow())
                containers << w;
        for (QWidget* parent : containers) {
            QList<QWidget*> placed;
            Placed(parent->layout(), placed);
            for (qsizetype i = 0; i < placed.size(); ++i) {
                QWidget* w = placed[i];
                QVERIFY2(parent->rect().contains(w->geometry()), qPrintable(Where(w)));
                for (qsizetype j = i + 1; j < placed.size(); ++j)
                    QVERIFY2(!w->geometry().intersects(placed[j]->geometry()),
                             qPrintable(Where(w) + QStringLiteral(" and ") + Where(placed[j])));
                // Captions on one line whole; wrapping labels as high as their text.
                if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                    if (label->wordWrap())
                        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                                 qPrintable(Where(w)));
                    else
                        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(Where(w)));
                } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                    QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(Where(w)));
                }
            }
        }
        // Column headings whole, in their own font.
        for (QTableWidget* grid : form->findChildren<QTableWidget*>()) {
            const QHeaderView* header = grid->horizontalHeader();
            for (int c = 0; c < grid->columnCount(); ++c)
                QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                         qPrintable(QStringLiteral("%1 column %2").arg(grid->objectName()).arg(c)));
        }
    }
    form->hide();
}

QTEST_MAIN(LaidOutTest)
#include "tst_app_laidout.moc"
