// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed-pixel windows against the tables they are built from, on the screen and at the scale
// factor the run names (see CMakeLists.txt): at their designed size every control stands where its
// table says; at any size each one is inside its parent, clear of its neighbours, its caption as
// readable as designed, and the window whole on the screen.
#include "app/Forms.h"
#include "app/UAboutBox.h"
#include "app/UFrmRegQQ.h"
#include "app/UGiveMoney.h"
#include "elec/UFrmElec.h"
#include "particle/UFrmAckDyam.h"
#include "particle/UFrmCalcParticle.h"
#include "platform/FormBuilder.h"
#include "platform/LabeledEdit.h"
#include "platform/Memo.h"
#include "platform/ScreenFit.h"
#include "platform/WorkProgress.h"
#include "stats/UFrmDyamTotal.h"
#include "tests/support/UiFixture.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

using MakeForm = std::function<ModalForm*()>;

bool OfKind(const QWidget* w, ControlKind kind) {
    switch (kind) {
    case ControlKind::Button:
        return qobject_cast<const QPushButton*>(w);
    case ControlKind::Label:
    case ControlKind::Picture:
        return qobject_cast<const QLabel*>(w);
    case ControlKind::CheckBox:
        return qobject_cast<const QCheckBox*>(w);
    case ControlKind::LabeledEdit:
        return dynamic_cast<const LabeledEdit*>(w);
    case ControlKind::TextEdit:
        return qobject_cast<const QTextEdit*>(w);
    case ControlKind::Memo:
        return dynamic_cast<const Memo*>(w);
    case ControlKind::ProgressBar:
        return dynamic_cast<const ProgressBar*>(w);
    case ControlKind::Group:
        return qobject_cast<const QGroupBox*>(w);
    case ControlKind::Panel:
        return w->metaObject() == &QFrame::staticMetaObject;
    }
    return false;
}

QString Caption(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    return {};
}

// The room a caption has on one line, and the width its text takes, in the control's own font.
struct Line {
    int room;
    int text;
};
std::optional<Line> CaptionLine(const QWidget* w, const QFont& font, int width) {
    const QFontMetrics fm(font);
    // Mnemonic marks are not drawn.
    const QString text = Caption(w).remove(QRegularExpression(QStringLiteral("&(?!&)")));
    if (text.isEmpty())
        return std::nullopt;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap() || !label->pixmap().isNull())
            return std::nullopt;
        return Line{width, fm.horizontalAdvance(text)};
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        // A check box's indicator and the frame of a push button.
        const int frame = qobject_cast<const QCheckBox*>(w) ? 20 : 6;
        return Line{width - icon - frame, fm.horizontalAdvance(text)};
    }
    return std::nullopt;
}

// The height of the control's font in pixels, fractions kept.
double Pixels(const QWidget* w) {
    const QFont font = w->font();
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * w->logicalDpiY() / 72.0;
}

// The rectangles the user sees of the table's controls beside each other: the control, and the
// caption a labelled edit puts above itself.
QList<std::pair<QString, QRect>> Occupied(QWidget* form, const QByteArray& parent) {
    QList<std::pair<QString, QRect>> taken;
    for (const FormControl& row : FormTableOf(form)) {
        if (row.parent != parent)
            continue;
        QWidget* w = FormControlWidget(form, row.name);
        if (!w->isVisibleTo(form))
            continue;
        taken.append({QString::fromLatin1(row.name), w->geometry()});
        if (auto* edit = dynamic_cast<LabeledEdit*>(w))
            taken.append({edit->EditLabel()->objectName(), edit->EditLabel()->geometry()});
    }
    return taken;
}

} // namespace

class FormTablesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        fixture_ = std::make_unique<UiFixture>();
        UiFixture::StartWatchdog();
    }
    void cleanupTestCase() { fixture_.reset(); }
    void init() { fixture_->Reset(); }

    void builtAsTheTableSays_data();
    void builtAsTheTableSays();
    void fitsTheScreen_data() { builtAsTheTableSays_data(); }
    void fitsTheScreen();

private:
    std::unique_ptr<UiFixture> fixture_;
};

void FormTablesTest::builtAsTheTableSays_data() {
    QTest::addColumn<MakeForm>("make");
    QTest::newRow("AboutBox") << MakeForm([] { return new TAboutBox; });
    QTest::newRow("FrmRegQQ") << MakeForm([] { return new TFrmRegQQ; });
    QTest::newRow("FrmGiveMoney") << MakeForm([] { return new TFrmGiveMoney; });
    QTest::newRow("FrmAckDyam") << MakeForm([] { return new TFrmAckDyam; });
    QTest::newRow("FrmCalcParticle") << MakeForm([] { return new TFrmCalcParticle; });
    QTest::newRow("FrmElec") << MakeForm([] { return new TFrmElec; });
    QTest::newRow("FrmDyamTotal") << MakeForm([] { return new TFrmDyamTotal; });
}

// The designed window, before any fitting: each control where, as what and with what caption its
// table says, and the focus going through them in the table's order.
void FormTablesTest::builtAsTheTableSays() {
    QFETCH(MakeForm, make);
    std::unique_ptr<ModalForm> form(make());
    const FormTable& table = FormTableOf(form.get());
    QVERIFY(!table.empty());
    QCOMPARE(form->size(), form->DesignedSize());

    QStringList tabOrder;
    for (const FormControl& row : table) {
        const QString name = QString::fromLatin1(row.name);
        QCOMPARE(form->findChildren<QWidget*>(name).size(), 1);
        QWidget* w = form->findChild<QWidget*>(name);
        QVERIFY2(OfKind(w, row.kind), qPrintable(name));
        QCOMPARE(w->parentWidget(),
                 row.parent.isEmpty() ? form.get() : FormControlWidget(form.get(), row.parent));
        if (row.options & kFitText) {
            QCOMPARE(w->pos(), row.rect.topLeft());
            QCOMPARE(w->size(), w->sizeHint());
        } else {
            QVERIFY2(w->geometry() == row.rect, qPrintable(name));
        }
        if (!row.caption.isEmpty())
            QCOMPARE(Caption(w), row.caption);
        if (row.fontFamily) {
            QCOMPARE(w->font().family(), QString::fromUtf16(row.fontFamily));
            QCOMPARE(w->font().pixelSize(), row.fontPixels);
        }
        if (w->focusPolicy() & Qt::TabFocus)
            tabOrder << name;
    }

    QStringList chain;
    QWidget* first = FormControlWidget(form.get(), tabOrder.first().toLatin1());
    QWidget* w = first;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && tabOrder.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first);
    QCOMPARE(chain, tabOrder);
}

// Shown on this run's screen: whole on it, drawn at one factor, and every control of the table
// inside its parent, clear of its neighbours and with its caption on one line where it had that
// at the designed size.
void FormTablesTest::fitsTheScreen() {
    QFETCH(MakeForm, make);
    std::unique_ptr<ModalForm> form(make());
    // The designed captions' room and fonts, before any scaling.
    QHash<QString, Line> designed;
    QHash<QString, double> designedPixels;
    for (const FormControl& row : FormTableOf(form.get())) {
        QWidget* w = FormControlWidget(form.get(), row.name);
        if (const auto line = CaptionLine(w, w->font(), w->width()))
            designed.insert(QString::fromLatin1(row.name), *line);
        designedPixels.insert(QString::fromLatin1(row.name), Pixels(w));
    }

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QRect available = form->screen()->availableGeometry();
    QVERIFY2(available.contains(form->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(form->frameGeometry().width())
                            .arg(form->frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));
    // Scaled as a whole, never cut to a scrolled part of itself, on every screen from 1366x768
    // at 175 %.
    QVERIFY(!form->FitArea());
    const double factor = double(form->width()) / form->DesignedSize().width();
    QVERIFY(factor >= LeastFitScale(form.get()) && factor <= 1);

    QList<QByteArray> parents = {QByteArray()};
    for (const FormControl& row : FormTableOf(form.get())) {
        QWidget* w = FormControlWidget(form.get(), row.name);
        const QString name = QString::fromLatin1(row.name);
        if (!w->isVisibleTo(form.get()))
            continue;
        if (row.kind == ControlKind::Group || row.kind == ControlKind::Panel)
            parents << row.name;
        QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), qPrintable(name));
        // Text drawn smaller by the same factor as the layout (known to a pixel of the width).
        const double slack = designedPixels.value(name) / form->DesignedSize().width() + 0.01;
        QVERIFY2(std::abs(Pixels(w) - designedPixels.value(name) * factor) <= slack,
                 qPrintable(QStringLiteral("%1: %2 px, designed %3")
                                .arg(name)
                                .arg(Pixels(w))
                                .arg(designedPixels.value(name))));
        if (const auto line = CaptionLine(w, w->font(), w->width())) {
            const Line was = designed.value(name);
            if (was.text <= was.room)
                QVERIFY2(line->text <= line->room, qPrintable(QStringLiteral("%1: %2 of %3 pixels")
                                                                  .arg(name)
                                                                  .arg(line->text)
                                                                  .arg(line->room)));
        }
    }
    for (const QByteArray& parent : parents) {
        const auto taken = Occupied(form.get(), parent);
        for (qsizetype i = 0; i < taken.size(); ++i)
            for (qsizetype j = i + 1; j < taken.size(); ++j)
                QVERIFY2(!taken[i].second.intersects(taken[j].second),
                         qPrintable(taken[i].first + QStringLiteral(" and ") + taken[j].first));
    }
    form->hide();
}

QTEST_MAIN(FormTablesTest)
#include "tst_app_formtables.moc"
