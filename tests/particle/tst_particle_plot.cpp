// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParticleEdits.h"
#include "ParticleFields.h"

#include "particle/MotionPlot.h"
#include "particle/ParticleRun.h"
#include "particle/UFrmCalcParticle.h"
#include "particle/UFrmMotionPlot.h"
#include "platform/FileDialog.h"
#include "platform/LabeledEdit.h"
#include "platform/NumText.h"
#include "platform/PaintedChart.h"
#include "tests/support/ChartTexts.h"
#include "tests/support/Deadline.h"
#include "tests/support/UiFixture.h"

#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <memory>
#include <ranges>

namespace {
// The texts come in the map's own order, so two lists taken at different times can be compared
// item by item.
QStringList Texts(QWidget* dialog) {
    QStringList texts;
    // Iterating the map yields its values, the object names of the edits; its keys are the field
    // names that Edit() takes.
    for (const QString& name : kEditOf)
        texts << dialog->findChild<QLineEdit*>(name)->text();
    return texts;
}

// Compares by value, field by field, so 0.0 equals -0.0 and a NaN in either record makes the two
// differ.
bool SameRecord(const ParticleState& a, const ParticleState& b) {
    for (const NamedField& f : kParticleFields)
        if (!(a.*f.member == b.*f.member))
            return false;
    return true;
}

// Curves and end marks share one series list, and a visible pen is what picks out a curve. The
// result points into the view's own list, so look it up again after a replot, as the tests do.
const XYSeries* Curve(PlotChart* view, const QString& name) {
    for (const XYSeries& s : view->Chart().series)
        if (s.name == name && s.pen.style() != Qt::NoPen)
            return &s;
    // qFatal ends the process, so callers can use the result without a null check.
    qFatal("no curve %s", qPrintable(name));
}

const XYSeries* Mark(PlotChart* view, const QString& name) {
    // The end marks are series named "T0" and "T", each with one point per curve; a positive mark
    // size tells them from plain lines.
    for (const XYSeries& s : view->Chart().series)
        if (s.name == name && s.markSize > 0)
            return &s;
    qFatal("no mark %s", qPrintable(name));
}

// A point of a series in its axes' shown units (a path at one scale holds values).
QPointF Shown(PlotChart* view, const QPointF& pt) {
    const ChartPicture& p = view->Picture();
    // With equalScale the points hold plain values, and the ticks convert them to the units on the
    // axes. In the other charts the points are already in those units, and converting them again
    // would be wrong.
    return view->Chart().equalScale ? QPointF(p.xTicks.Shown(pt.x()), p.yTicks.Shown(pt.y())) : pt;
}

QString AxisTitle(PlotChart* view, Qt::Orientation orientation) {
    const ChartPicture& p = view->Picture();
    return (orientation == Qt::Horizontal ? p.x : p.y).title.text;
}

} // namespace

// Drives the real dialog by filling its edits and pressing its buttons, then checks the plot
// window's data, layout and lifetime. The tests share only the fixture, which also collects the
// messages the dialog raises.
class ParticlePlotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls this before each test function and again before each data row, so a message
    // from one row is not counted in the next.
    void init();

    void buttonInFreeSpace();
    void plotShowsWhatTheButtonsCompute();
    void languageOfTheDialog_data();
    void languageOfTheDialog();
    void textsShownWhole_data();
    void textsShownWhole();
    void endsClearOfTheEdges();
    void badEditDrawsNothing_data();
    void badEditDrawsNothing();
    void unlinkedDialogDoesNothing();
    void plotClosesWithTheRun();
    void savePicture_data();
    void savePicture();
    void extremesDrawOnFiniteAxes_data();
    void extremesDrawOnFiniteAxes();
    void pathAtOneScale();

private:
    // The dialog keeps a pointer to p, so p must outlive it. The tests declare the record before
    // the dialog, which destroys them in the right order.
    std::unique_ptr<TFrmCalcParticle> OpenDialog(ParticleState& p, bool chinese = true);
    std::unique_ptr<UiFixture> fixture_;
};

void ParticlePlotTest::initTestCase() {
    fixture_ = std::make_unique<UiFixture>();
    UiFixture::StartWatchdog();
}

void ParticlePlotTest::init() {
    fixture_->Reset();
}

std::unique_ptr<TFrmCalcParticle> ParticlePlotTest::OpenDialog(ParticleState& p, bool chinese) {
    auto dialog = std::make_unique<TFrmCalcParticle>(nullptr);
    if (chinese)
        dialog->SetChineseCaptions();
    else
        dialog->SetEnglishCaptions();
    // Without this link the plot button does nothing, as unlinkedDialogDoesNothing() checks.
    dialog->LinkedParticle = &p;
    // Non-modal, so the dialog does not block input to other windows while the test works with
    // both.
    dialog->setModal(false);
    dialog->show();
    return dialog;
}

void ParticlePlotTest::buttonInFreeSpace() {
    TFrmCalcParticle dialog;
    dialog.SetEnglishCaptions();
    // The caption holds both languages at once, so it stays the same even with English captions
    // set.
    QCOMPARE(dialog.BtnMotionPlot->text(), "运动图像Motion Plot");
    QCOMPARE(dialog.BtnMotionPlot->parentWidget(), dialog.GroupBox1);
    // Nothing else of the group box, labels included, lies under it.
    for (QWidget* other : dialog.GroupBox1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != dialog.BtnMotionPlot)
            QVERIFY2(!other->geometry().intersects(dialog.BtnMotionPlot->geometry()),
                     qPrintable(other->objectName()));
    // The overlap check alone would accept a button placed partly outside the group box.
    QVERIFY(dialog.GroupBox1->contentsRect().contains(dialog.BtnMotionPlot->geometry()));
}

void ParticlePlotTest::plotShowsWhatTheButtonsCompute() {
    ParticleState p;
    auto dialog = OpenDialog(p);
    dialog->BtnSample->click();
    // Taken after the sample is loaded and before the edits change, so it shows whether plotting
    // stores anything in the record.
    const ParticleState before = p;
    Edit(dialog.get(), "T0")->setText("0.5");
    // The blanks around the number must be accepted when it is read and still be there afterwards,
    // because the texts are compared with typed.
    Edit(dialog.get(), "T")->setText(" -2.25 "); // before T0: runs backwards
    Edit(dialog.get(), "Ay")->setText("-9.81");
    Edit(dialog.get(), "Vz0")->setText("1E-3");
    const QStringList typed = Texts(dialog.get());

    dialog->BtnMotionPlot->click();
    QVERIFY(fixture_->Messages().isEmpty());
    QPointer<TFrmMotionPlot> plot = dialog->MotionPlot;
    QVERIFY(plot);
    QVERIFY(plot->isVisible());
    QVERIFY(SameRecord(p, before)); // only a copy was read
    QCOMPARE(Texts(dialog.get()), typed);

    const XYSeries* x = Curve(plot->ChartPosition, "x(t)");
    const XYSeries* vy = Curve(plot->ChartVelocity, "vy(t)");
    const XYSeries* speed = Curve(plot->ChartVelocity, "|v|(t)");
    const XYSeries* path = Curve(plot->ChartPath, "(x, y)");
    QCOMPARE(x->points.size(), std::size_t(201));
    // Index 0 is the moment T0 and index 200 is T, even though T is the smaller number here.
    QCOMPARE(x->points.at(0).x(), 0.5);
    QCOMPARE(x->points.at(200).x(), -2.25);

    // The buttons now compute the same ends from the same edits. (Each button re-reads the
    // edits, which show 15 digits, so every end is compared before the next press.)
    dialog->BtnCalcXYZ->click();
    // Plain == is used because QCOMPARE lets doubles differ slightly, while these two values must
    // be equal.
    QVERIFY(x->points.at(200).y() == p.Xt);
    QVERIFY(path->points.at(200) == QPointF(p.Xt, p.Yt));
    QVERIFY(x->points.at(0).y() == p.X0);
    QCOMPARE(Edit(dialog.get(), "Xt")->text(), FloatToStr(x->points.at(200).y()));
    dialog->BtnCalcVt->click();
    QVERIFY(vy->points.at(200).y() == p.Vyt);
    QVERIFY(vy->points.at(0).y() == p.Vy0);
    // Works on a copy, so the record keeps just what the two buttons stored. Vxt, Vyt and Vzt are
    // fresh from BtnCalcVt at this point.
    ParticleState total = p;
    total.CalcTotalV();
    QVERIFY(speed->points.at(200).y() == total.V);
    QVERIFY(fixture_->Messages().isEmpty());

    // The ends are marked on each curve and written out in the dialog's number text.
    const XYSeries* atT = Mark(plot->ChartPosition, "T");
    // One point for each of x, y and z, in that order, so index 0 belongs to x(t).
    QCOMPARE(atT->points.size(), std::size_t(3));
    QVERIFY(atT->points.at(0) == QPointF(p.T, p.Xt));
    // The velocity chart marks vx, vy, vz and then the speed, so index 3 is |v|.
    QVERIFY(Mark(plot->ChartVelocity, "T0")->points.at(3) == QPointF(0.5, speed->points.at(0).y()));
    const QString values = plot->LblValues->text();
    QVERIFY2(values.contains("\n计算时刻T=-2.25(s)\n"), qPrintable(values));
    // Cuts off the T0 part first, since both parts hold texts such as "x=" and a match in the
    // wrong one would prove nothing.
    const QString atTValues = values.mid(values.indexOf("计算时刻T=-2.25(s)"));
    QVERIFY2(atTValues.contains("x=" + FloatToStr(p.Xt) + "  y=" + FloatToStr(p.Yt)),
             qPrintable(values));
    QVERIFY(atTValues.contains("|v|=" + FloatToStr(total.V)));
    QVERIFY(values.startsWith("初始时刻T0=0.5(s)"));

    // Every curve lies inside its axes.
    for (PlotChart* view : {plot->ChartPosition, plot->ChartVelocity, plot->ChartPath}) {
        const AxisTicks& ax = view->Picture().xTicks;
        const AxisTicks& ay = view->Picture().yTicks;
        // The path chart holds plain values while its axis limits are in shown units, so each
        // point goes through Shown() before the comparison.
        for (const XYSeries& s : view->Chart().series)
            for (const QPointF& pt : s.points | std::views::transform([view](const QPointF& v) {
                                         return Shown(view, v);
                                     }))
                QVERIFY(pt.x() >= ax.min && pt.x() <= ax.max && pt.y() >= ay.min &&
                        pt.y() <= ay.max);
    }

    // A second press redraws the same window.
    Edit(dialog.get(), "X0")->setText("100");
    // The button must reuse the open window and still read the edits again: x(t) now starts at
    // 100.
    dialog->BtnMotionPlot->click();
    QCOMPARE(dialog->MotionPlot, plot.data());
    QCOMPARE(Curve(plot->ChartPosition, "x(t)")->points.at(0).y(), 100.0);
}

void ParticlePlotTest::languageOfTheDialog_data() {
    QTest::addColumn<bool>("opened");
    // Empty means no switch, a plain name is pressed before plotting, and a name after "after:" is
    // pressed once the plot is open.
    QTest::addColumn<QString>("languageButton");
    QTest::addColumn<QStringList>("titles"); // time, position, velocity, path x, path y

    QTest::newRow("opened in Chinese")
        << true << QString()
        << QStringList{"时间t(s)", "位置(m)", "速度(m/s)", "X轴位置x(m)", "Y轴位置y(m)"};
    QTest::newRow("opened in English") << false << QString()
                                       << QStringList{"Time t(s)", "Position(m)", "Velocity(m/s)",
                                                      "X position x(m)", "Y position y(m)"};
    QTest::newRow("switched to English in the dialog")
        << true << "BtnSetEn"
        << QStringList{"Time t(s)", "Position(m)", "Velocity(m/s)", "X position x(m)",
                       "Y position y(m)"};
    QTest::newRow("switched to English after plotting")
        << true << "after:BtnSetEn"
        << QStringList{"Time t(s)", "Position(m)", "Velocity(m/s)", "X position x(m)",
                       "Y position y(m)"};
    QTest::newRow("switched to Chinese in the dialog")
        << false << "BtnSetCn"
        << QStringList{"时间t(s)", "位置(m)", "速度(m/s)", "X轴位置x(m)", "Y轴位置y(m)"};
}

void ParticlePlotTest::languageOfTheDialog() {
    QFETCH(bool, opened);
    QFETCH(QString, languageButton);
    QFETCH(QStringList, titles);

    ParticleState p;
    auto dialog = OpenDialog(p, opened);
    const bool after = languageButton.startsWith("after:");
    if (!languageButton.isEmpty() && !after)
        dialog->findChild<QPushButton*>(languageButton)->click();
    dialog->BtnMotionPlot->click();
    TFrmMotionPlot* plot = dialog->MotionPlot;
    QVERIFY(plot);
    // Kept to show that a language switch changes the texts only. The record's X0 differs from the
    // 5 typed below, so a recalculation would show.
    const double plottedX = Curve(plot->ChartPosition, "x(t)")->points.at(0).y();
    if (after) {
        dialog->EditmdX0->setText("5"); // typed, not plotted: the switch keeps the motion
        // mid(6) drops the six characters of "after:", which leaves "BtnSetEn".
        dialog->findChild<QPushButton*>(languageButton.mid(6))->click();
        QCOMPARE(Curve(plot->ChartPosition, "x(t)")->points.at(0).y(), plottedX);
        QVERIFY(plot->LblValues->text().startsWith("Initial moment T0=0(s)"));
    }
    // The position and velocity charts share the time title, while the path chart has a position
    // on both axes.
    QCOMPARE(AxisTitle(plot->ChartPosition, Qt::Horizontal), titles[0]);
    QCOMPARE(AxisTitle(plot->ChartPosition, Qt::Vertical), titles[1]);
    QCOMPARE(AxisTitle(plot->ChartVelocity, Qt::Horizontal), titles[0]);
    QCOMPARE(AxisTitle(plot->ChartVelocity, Qt::Vertical), titles[2]);
    QCOMPARE(AxisTitle(plot->ChartPath, Qt::Horizontal), titles[3]);
    QCOMPARE(AxisTitle(plot->ChartPath, Qt::Vertical), titles[4]);
    // A new record (T equal to T0) plots one instant without an error.
    QVERIFY(fixture_->Messages().isEmpty());
}

void ParticlePlotTest::textsShownWhole_data() {
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("velocityTitle");
    QTest::newRow("Chinese") << true << "速度(m/s)";
    QTest::newRow("English") << false << "Velocity(m/s)";
}

// Every title, label and legend entry stands whole, inside its chart and clear of the others.
void ParticlePlotTest::textsShownWhole() {
    QFETCH(bool, chinese);
    QFETCH(QString, velocityTitle);
    ParticleState p;
    auto dialog = OpenDialog(p, chinese);
    dialog->BtnSample->click();
    dialog->BtnMotionPlot->click();
    TFrmMotionPlot* plot = dialog->MotionPlot;
    // The chart texts have their final places only after the window is shown and laid out, so wait
    // for that and then deliver the pending events.
    QVERIFY(QTest::qWaitForWindowExposed(plot));
    QCoreApplication::processEvents();
    // The helper returns the texts that are cut off or crowded, so an empty list is a pass and the
    // joined list names the culprits.
    for (PlotChart* view : {plot->ChartPosition, plot->ChartVelocity, plot->ChartPath})
        QVERIFY2(CrowdedChartTexts(view).isEmpty(), qPrintable(CrowdedChartTexts(view).join(", ")));
    // The title must be the full string; one shortened to fit would leave enough room and still be
    // wrong.
    QCOMPARE(plot->ChartVelocity->Picture().y.title.text, velocityTitle);
}

// The marks of the two ends lie off the plot's edges, where they would show only in half.
void ParticlePlotTest::endsClearOfTheEdges() {
    ParticleState p;
    auto dialog = OpenDialog(p);
    dialog->BtnSample->click();
    dialog->BtnMotionPlot->click();
    TFrmMotionPlot* plot = dialog->MotionPlot;
    QVERIFY(plot);
    for (PlotChart* view : {plot->ChartPosition, plot->ChartVelocity, plot->ChartPath}) {
        const AxisTicks& ax = view->Picture().xTicks;
        const AxisTicks& ay = view->Picture().yTicks;
        // The margin is 2% of the axis length: on an axis from 0 to 10, the marks must lie between
        // 0.2 and 9.8.
        const double gapX = (ax.max - ax.min) * 0.02, gapY = (ay.max - ay.min) * 0.02;
        for (const char* name : {"T0", "T"})
            for (const QPointF& v : Mark(view, name)->points) {
                const QPointF pt = Shown(view, v);
                QVERIFY2(pt.x() >= ax.min + gapX && pt.x() <= ax.max - gapX &&
                             pt.y() >= ay.min + gapY && pt.y() <= ay.max - gapY,
                         qPrintable(QStringLiteral("%1 %2 at %3, %4")
                                        .arg(view->objectName(), name)
                                        .arg(pt.x())
                                        .arg(pt.y())));
            }
        // The ticks stay on round values.
        QCOMPARE(std::remainder(ax.firstTick, ax.step), 0.0);
    }
}

void ParticlePlotTest::badEditDrawsNothing_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("letters in T") << "T"
                                  << "abc"
                                  << "'abc' is not a valid floating point value.";
    // V is a result, yet its edit must still hold a number, because the whole form is read before
    // anything is computed.
    QTest::newRow("empty result edit V: all 24 are read")
        << "V"
        << ""
        << "'' is not a valid floating point value.";
    QTest::newRow("beyond a double") << "X0"
                                     << "1E400"
                                     << "Floating point overflow.";
    // This text is a valid double, so reading succeeds and the error comes from the calculation:
    // with T at 1E10, half of 1E300 times dt squared is about 5E319.
    QTest::newRow("a motion that overflows") << "Ax"
                                             << "1E300"
                                             << "Floating point overflow.";
}

void ParticlePlotTest::badEditDrawsNothing() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);

    ParticleState p;
    auto dialog = OpenDialog(p);
    dialog->BtnSample->click();
    const ParticleState before = p;
    // Every edit gets a new text, so a dialog that stored fields one by one up to the bad one
    // would change the record wherever the sample held something other than 7.
    for (const QString& name : kEditOf.keys())
        Edit(dialog.get(), name)->setText("7");
    // Must come before the row's own text, which replaces it when the field is T. The other rows
    // keep 1E10, and the overflow row depends on it.
    Edit(dialog.get(), "T")->setText("1E10");
    Edit(dialog.get(), field)->setText(text);
    const QStringList typed = Texts(dialog.get());

    dialog->BtnMotionPlot->click();
    // Exactly one message: reading stops at the first failure and does not go on to plot.
    QCOMPARE(fixture_->Messages().size(), 1);
    QCOMPARE(fixture_->Messages().first().text, message);
    QCOMPARE(fixture_->Messages().first().icon, MsgIcon::Error);
    // No plot window may be left behind, not even an empty one.
    QVERIFY(dialog->MotionPlot == nullptr);
    QVERIFY(SameRecord(p, before)); // not even the edits before the bad one are taken
    QCOMPARE(Texts(dialog.get()), typed);
    QVERIFY(dialog->isVisible());
}

void ParticlePlotTest::unlinkedDialogDoesNothing() {
    // LinkedParticle is left unset on purpose; the press must create no window and raise no
    // message.
    TFrmCalcParticle dialog;
    dialog.setModal(false);
    dialog.show();
    dialog.BtnMotionPlot->click();
    QVERIFY(dialog.MotionPlot == nullptr);
    QVERIFY(fixture_->Messages().isEmpty());
}

void ParticlePlotTest::plotClosesWithTheRun() {
    ParticleState p;
    // A QPointer turns null when its window is destroyed, which is how the end of the test sees
    // that the plot went with the dialog.
    QPointer<TFrmMotionPlot> plot;
    // Results are stored in flags and checked after the run. A QVERIFY inside the callback would
    // return from the callback alone and skip the press that closes the dialog.
    bool usable = false, reopened = false;
    // Starts at -1 so that a run that never finished cannot be taken for the 0 expected below.
    int ran = -1;
    const bool shown = UiFixture::WithModal(
        [&] { ran = RunParticleDialog(p); },
        [&](QWidget* modal) {
            auto* dialog = static_cast<TFrmCalcParticle*>(modal);
            dialog->BtnSample->click();
            dialog->BtnMotionPlot->click();
            plot = dialog->MotionPlot;
            // The plot must be a child of the dialog: Qt lets the children of a modal window
            // receive input and deletes them with their parent.
            if (plot && QTest::qWaitForWindowExposed(plot) && plot->parentWidget() == dialog) {
                // A click through the window system, which drops input to windows that a
                // modal one blocks: the plot stays usable beside the modal dialog.
                const QPoint onClose = plot->BtnClose->mapTo(plot, plot->BtnClose->rect().center());
                // This overload takes positions relative to the window, hence the mapping of the
                // button's centre into the plot's coordinates.
                QTest::mouseClick(plot->windowHandle(), Qt::LeftButton, {}, onClose);
                // The click arrives through the event loop, so allow up to two seconds for the
                // plot to hide. The dialog has to stay open meanwhile.
                usable = QTest::qWaitFor([&] { return !plot->isVisible(); }, 2000) &&
                         dialog->isVisible();
                // Closing the plot must not stop it from being shown again by the same button.
                dialog->BtnMotionPlot->click();
                reopened = plot->isVisible();
            }
            // Outside the if, so the modal run ends even when the plot never appeared; otherwise
            // RunParticleDialog would not return.
            dialog->BtnNo->click();
        });
    QVERIFY(shown);
    QVERIFY(usable);
    QVERIFY(reopened);
    QCOMPARE(ran, 0);
    QVERIFY(plot.isNull()); // gone with the dialog
    QCOMPARE(p.Xt, 2.0);    // the plot never wrote into the record
    QVERIFY(fixture_->Messages().isEmpty());
}

void ParticlePlotTest::savePicture_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << "plot.png";
    QTest::newRow("SVG") << "plot.svg";
}

void ParticlePlotTest::savePicture() {
    QFETCH(QString, name);
    ParticleState p;
    auto dialog = OpenDialog(p);
    dialog->BtnSample->click();
    dialog->BtnMotionPlot->click();
    TFrmMotionPlot* plot = dialog->MotionPlot;
    const QString path = fixture_->TempPath(name);
    // Answers in place of the user, so the save button gets a path without a file dialog waiting
    // for input.
    FileDialog::SetResponderForTesting([&](const FileDialog&) { return path; });
    plot->BtnSavePicture->click();
    QVERIFY(fixture_->Messages().isEmpty());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (name.endsWith(".png")) {
        const QImage image = QImage::fromData(bytes, "PNG");
        // Data that cannot be decoded gives a null image of size 0 by 0, so this also proves that
        // the file is a readable PNG.
        QCOMPARE(image.size() / image.devicePixelRatio(), plot->Picture->size());
    } else {
        QVERIFY(bytes.contains("<svg"));
        // Curves can be written as either element, so accept both; the <svg tag alone would also
        // be found in a picture with no curves.
        QVERIFY(bytes.contains("<polyline") || bytes.contains("<path"));
    }
}

using Edits = QMap<QString, QString>;

void ParticlePlotTest::extremesDrawOnFiniteAxes_data() {
    QTest::addColumn<Edits>("edits"); // over the sample's
    const auto atRest = [](Edits e) {
        for (const char* f : {"Vx0", "Vy0", "Vz0", "Ax", "Ay", "Az"})
            e.insert(f, "0");
        return e;
    };
    // T - T0 is 7E307 s, so even 3 m/s would carry a coordinate to 2.1E308, past the largest
    // double. Standing still keeps the motion finite and leaves the time axis as the hard part.
    QTest::newRow("at rest far in the past") << atRest({{"T0", "-1.7E308"}, {"T", "-1E308"}});
    QTest::newRow("a start near the double range's end") << Edits{{"X0", "-1.5E308"}};
    // The two curves share the position axis and lie 3.4E308 apart, more than a double can hold,
    // so the axis length cannot come from simply subtracting the values.
    QTest::newRow("x and y at opposite ends") << atRest({{"X0", "1.7E308"}, {"Y0", "-1.7E308"}});
    QTest::newRow("the least speed") << atRest({{"Vx0", "4.9E-324"}});
    // The smallest positive double: a two-hundredth of it rounds to zero, so neither time steps
    // nor ticks can be made by plain division.
    QTest::newRow("the least time") << Edits{{"T", "4.9E-324"}};
}

// Values at the double range's ends draw, at once, on finite axes that hold every curve.
void ParticlePlotTest::extremesDrawOnFiniteAxes() {
    QFETCH(Edits, edits);
    ParticleState p;
    auto dialog = OpenDialog(p);
    dialog->BtnSample->click();
    // Runs after the sample is loaded, so fields a row does not name keep the sample's values.
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        Edit(dialog.get(), it.key())->setText(it.value());
    // A tick step too small for its range could keep layout or painting busy almost without end,
    // so the work gets a time limit.
    WithinDeadline(QTest::currentDataTag(), std::chrono::seconds(60), [&] {
        dialog->BtnMotionPlot->click();
        QVERIFY(dialog->MotionPlot);
        QVERIFY(QTest::qWaitForWindowExposed(dialog->MotionPlot));
        (void)dialog->MotionPlot->Picture->grab(); // lays out and paints every tick
    });
    QVERIFY2(fixture_->Messages().isEmpty(), qPrintable(fixture_->LastMessageText()));
    TFrmMotionPlot* plot = dialog->MotionPlot;
    for (PlotChart* view : {plot->ChartPosition, plot->ChartVelocity, plot->ChartPath}) {
        const AxisTicks& ax = view->Picture().xTicks;
        const AxisTicks& ay = view->Picture().yTicks;
        for (const AxisTicks* a : {&ax, &ay}) {
            // Both ends can be finite while their difference overflows, so the difference is
            // checked. It must also be above zero, even where a curve is flat or all moments
            // nearly coincide.
            QVERIFY(std::isfinite(a->max - a->min) && a->max > a->min);
            // Keeps the number of ticks small: a length of 10 with step 0.5 gives 20, well below
            // the limit.
            QVERIFY((a->max - a->min) / a->step < 50);
        }
        for (const XYSeries& s : view->Chart().series)
            for (const QPointF& pt : s.points | std::views::transform([view](const QPointF& v) {
                                         return Shown(view, v);
                                     }))
                QVERIFY2(pt.x() >= ax.min && pt.x() <= ax.max && pt.y() >= ay.min &&
                             pt.y() <= ay.max,
                         qPrintable(QStringLiteral("%1: %2, %3")
                                        .arg(view->objectName())
                                        .arg(pt.x())
                                        .arg(pt.y())));
    }
}

// A path at 45 degrees is drawn at 45 degrees: one metre is as long across as up.
void ParticlePlotTest::pathAtOneScale() {
    ParticleState p;
    auto dialog = OpenDialog(p);
    dialog->BtnSample->click();
    // Without acceleration the path is a straight line, which keeps the chart simple.
    for (const char* f : {"Ax", "Ay", "Az"})
        Edit(dialog.get(), f)->setText("0");
    Edit(dialog.get(), "T")->setText("10");
    dialog->BtnMotionPlot->click();
    TFrmMotionPlot* plot = dialog->MotionPlot;
    QVERIFY(QTest::qWaitForWindowExposed(plot));
    // The two sizes have different proportions, about 1.3 and 1.7 to 1, so a scale that merely
    // stretched with the window would fail at one of them.
    for (const QSize size : {QSize(1000, 760), QSize(1200, 700)}) {
        plot->resize(size);
        QCoreApplication::processEvents();
        (void)plot->Picture->grab();
        // Read after the resize is delivered and the grab has forced a new layout; before that the
        // pixel positions could belong to the old size.
        const ChartPicture& chart = plot->ChartPath->Picture();
        // Goes from metres to the axis's shown units and then to pixels, the order the axes need.
        const auto at = [&](double x, double y) {
            return QPointF(chart.XPixel(chart.xTicks.Shown(x)),
                           chart.YPixel(chart.yTicks.Shown(y)));
        };
        const QPointF from = at(1, 1);
        const QPointF to = at(11, 11);
        // Pixel y grows downwards, so the difference is taken from minus to. With 300 pixels
        // across and 300 up the angle is 45; with only 250 up it would be about 39.8 and fail.
        const double angle = std::atan2(from.y() - to.y(), to.x() - from.x()) * 180 / M_PI;
        // One degree leaves room for pixel rounding: 300 across and 305 up is about 45.5 and still
        // passes.
        QVERIFY2(std::fabs(angle - 45) < 1, qPrintable(QString::number(angle)));
    }
}

// Unlike the motion test, this one creates widgets, so it needs the full application object.
QTEST_MAIN(ParticlePlotTest)
#include "tst_particle_plot.moc"
