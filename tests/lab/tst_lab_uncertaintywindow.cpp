// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Forms.h"
#include "app/Startup.h"
#include "app/UMain.h"
#include "lab/UFrmLineFit.h"
#include "lab/UFrmUncertainty.h"
#include "platform/FileDialog.h"
#include "platform/Memo.h"
#include "platform/PaintedChart.h"
#include "platform/Shell.h"
#include "platform/WorkProgress.h"
#include "stats/UFrmDyamTotal.h"
#include "tests/support/LocalNumbers.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <limits>
#include <map>

Q_DECLARE_METATYPE(SaveChoice)

class TstLabUncertaintyWindow : public QObject {
    Q_OBJECT

    UiFixture fx;
    std::unique_ptr<FormOwner> owner;

    // Runs 'check' on the uncertainty window that 'trigger' opens, then closes it, not saving a
    // changed sheet.
    bool WithWindow(const std::function<void()>& trigger,
                    const std::function<void(TFrmUncertainty*)>& check) {
        return UiFixture::WithModal(trigger, [&](QWidget* w) {
            auto* frm = dynamic_cast<TFrmUncertainty*>(w);
            const auto closing = qScopeGuard([this, w] {
                fx.AnswerQuestions(int(SaveChoice::DontSave));
                w->close();
            });
            QVERIFY(frm);
            check(frm);
        });
    }

    // Small runs keep the tests quick; the figures are the computation's, tested apart.
    static void Calculate(TFrmUncertainty* frm) {
        frm->SpinSamples->setValue(20000);
        frm->BtnCalc->click();
    }

private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }

    void init() {
        fx.Reset();
        owner = std::make_unique<FormOwner>();
        CreateForms(*owner);
    }
    void cleanup() {
        FileDialog::SetResponderForTesting({});
        WorkProgress::SetDelayForTesting(std::numeric_limits<int>::min());
        owner.reset();
    }

    // From the Function menu, after the original items; the report goes to the main window's
    // log in the main window's language.
    void openFromMenuAndAddToLog() {
        const QList<QAction*> items = FrmMain->MnuFuction->actions();
        QCOMPARE(FrmMain->MnuUncertainty->text(), QStringLiteral("不确定度&Uncertainty"));
        QVERIFY(items.indexOf(FrmMain->MnuEnglish) < items.indexOf(FrmMain->MnuUncertainty));
        FrmMain->bGUIChinese = false;
        FrmMain->Memo->SetLines({QStringLiteral("before")});
        QVERIFY(WithWindow([] { FrmMain->MnuUncertainty->trigger(); },
                           [](TFrmUncertainty* frm) {
                               QCOMPARE(frm->windowTitle(), QStringLiteral("不确定度Uncertainty"));
                               QVERIFY(!frm->BtnAddToLog->isEnabled());
                               Calculate(frm);
                               QVERIFY(frm->Shown().has_value());
                               QVERIFY(frm->LblResult->text().startsWith(
                                   Local(QStringLiteral("g = (9.794 ± 0.017) m/s², k = 2"))));
                               QCOMPARE(frm->GridQuantities->rowCount(), 2);
                               QCOMPARE(frm->GridQuantities->item(1, 1)->text(),
                                        QStringLiteral("6"));
                               QCOMPARE(frm->GridSensitivities->rowCount(), 2);
                               QVERIFY(!frm->ChartHistogram->Chart().series.empty());
                               frm->BtnAddToLog->click();
                               frm->BtnCopy->click();
                           }));
        const QStringList log = FrmMain->Memo->Lines();
        QCOMPARE(log.first(), QStringLiteral("before"));
        QCOMPARE(log.at(1), QStringLiteral("Evaluation of measurement uncertainty"));
        QVERIFY(log.contains(Local(QStringLiteral("Result g = (9.794 ± 0.017) m/s², k = 2"))));
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(
            QStringLiteral("Evaluation of measurement uncertainty\r\n")));

        // The window keeps its sheet; Chinese now, as the main window says.
        FrmMain->bGUIChinese = true;
        QVERIFY(WithWindow([] { FrmMain->MnuUncertainty->trigger(); },
                           [](TFrmUncertainty* frm) {
                               QVERIFY(frm->Shown().has_value());
                               QVERIFY(frm->bChinese);
                               QVERIFY(frm->ReportText().startsWith(
                                   QStringLiteral("测量不确定度评定")));
                           }));
    }

    // The statistics window's button, in free space of its operator group, hands over the
    // input list's numbers as the first quantity's readings.
    void openFromStatistics() {
        QPushButton* button = FrmDyamTotal->BtnUncertainty;
        QCOMPARE(button->text(), QStringLiteral("不确定度Uncertainty>>"));
        QCOMPARE(button->parentWidget(), FrmDyamTotal->GroupBox2);
        for (QObject* o : button->parentWidget()->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w != button)
                QVERIFY2(!w->geometry().intersects(button->geometry()),
                         qPrintable(w->objectName()));
        FrmDyamTotal->MemoInput->SetLines(Local({"9.81", "9.79", "", "9.80", "9.83"}));
        QVERIFY(WithWindow(
            [button] { button->click(); },
            [](TFrmUncertainty* frm) {
                QCOMPARE(frm->GridInput->item(0, TFrmUncertainty::ColReadings)->text(),
                         Local(QStringLiteral("9.81 9.79 9.8 9.83")));
                frm->EditFormula->clear();
                while (frm->GridInput->rowCount() > 1)
                    frm->GridInput->removeRow(1);
                Calculate(frm);
                QCOMPARE(frm->GridQuantities->item(0, 1)->text(), QStringLiteral("4"));
                QCOMPARE(frm->GridQuantities->item(0, 2)->text(), Local(QStringLiteral("9.8075")));
            }));
    }

    // The line fit window's button, wired as the application wires it, asks whether the slope
    // starts a new sheet or joins the open one; cancelled, the window does not open and its sheet
    // stays. Results shown before go either way.
    void openFromLineFit_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("names"); // the rows after; empty: the window stays shut
        QTest::addColumn<QString>("formula");
        QTest::newRow("new sheet") << 0 << QStringList{"b"} << "";
        QTest::newRow("add to this sheet") << 1 << QStringList{"L", "T", "b"} << "4*π^2*L/T^2";
        QTest::newRow("cancel") << -1 << QStringList{} << "4*π^2*L/T^2";
    }
    void openFromLineFit() {
        QFETCH(int, answer);
        QFETCH(QStringList, names);
        QFETCH(QString, formula);
        QVERIFY(WithWindow([] { FrmMain->MnuUncertainty->trigger(); },
                           [](TFrmUncertainty* frm) {
                               frm->CmbCoverage->setCurrentIndex(
                                   frm->CmbCoverage->findText(QStringLiteral("k = 3")));
                               Calculate(frm);
                           }));
        TFrmUncertainty* unc = FrmMain->FrmUncertainty;
        QVERIFY(unc->Shown());
        FrmLineFit->BtnFit->click();
        fx.AnswerQuestions(answer);
        const bool opened =
            WithWindow([] { FrmLineFit->BtnToUncertainty->click(); }, [](TFrmUncertainty*) {});
        QCOMPARE(opened, !names.isEmpty());
        // After the question whether to save the changed sheet, when the first window closed.
        QCOMPARE(fx.Questions().size(), 2 + int(opened));
        QVERIFY(fx.Questions().at(1).text.endsWith(
            QStringLiteral("Start a new sheet with b, or add it to the sheet that is open?")));
        QCOMPARE(fx.Questions().at(1).buttons,
                 (QStringList{"新实验表New Sheet", "加入本表Add to This Sheet", "取消Cancel"}));
        QStringList rows;
        for (int r = 0; r < unc->GridInput->rowCount(); ++r)
            rows << unc->GridInput->item(r, TFrmUncertainty::ColName)->text();
        QCOMPARE(rows, names.isEmpty() ? QStringList({"L", "T"}) : names);
        QCOMPARE(unc->EditFormula->text(), formula);
        QCOMPARE(unc->Shown().has_value(), names.isEmpty());
        // A new sheet keeps the settings.
        QCOMPARE(unc->CmbCoverage->currentText(), QStringLiteral("k = 3"));
        if (names.isEmpty())
            return;
        const int last = unc->GridInput->rowCount() - 1;
        QCOMPARE(unc->GridInput->item(last, TFrmUncertainty::ColDof)->text(), QStringLiteral("6"));
    }

    // A list too long for the cell stays beside it; typing into the cell replaces it.
    void longReadingsKeptBesideTheCell() {
        std::vector<double> values;
        for (int i = 0; i < 1000; ++i)
            values.push_back(1 + i * 1e-3);
        TFrmUncertainty frm(nullptr);
        frm.TakeReadings(values);
        QTableWidgetItem* cell = frm.GridInput->item(0, TFrmUncertainty::ColReadings);
        QVERIFY(cell->text().endsWith(QStringLiteral("… (n = 1000)")));
        QCOMPARE(frm.ReadSheet().quantities.at(0).readings, values);
        cell->setText(Local(QStringLiteral("1.5 2.5")));
        QCOMPARE(frm.ReadSheet().quantities.at(0).readings, (std::vector<double>{1.5, 2.5}));
    }

    // A change of the input takes the figures away; a failing calculation then shows its message
    // and nothing half done.
    void badInputChangesNothing_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown name")
            << -1 << "4*π^2*L/Tx^2"
            << ""
            << "公式中有未知的名称“Tx”（第 9 个字符）\nUnknown name \"Tx\" in the formula "
               "(character 9)";
        QTest::newRow("reading that is no number")
            << int(TFrmUncertainty::ColReadings) << ""
            << "0.9982 abc"
            << "L 的读数：'abc' is not a valid floating point value\nReadings of L: 'abc' is not "
               "a valid floating point value.";
        QTest::newRow("negative limit") << int(TFrmUncertainty::ColDelta) << ""
                                        << "-0.0005"
                                        << "L 的极限误差Δ不能为负\nThe limit of error Δ of L "
                                           "cannot be negative.";
        QTest::newRow("ν beside readings")
            << int(TFrmUncertainty::ColDof) << ""
            << "5"
            << "L 的自由度ν只用于单次值和直接给出的标准不确定度u\nThe degrees of freedom ν of L "
               "go only with a single value and a standard uncertainty u given directly.";
    }
    void badInputChangesNothing() {
        QFETCH(int, column);
        QFETCH(QString, formula);
        QFETCH(QString, cell);
        QFETCH(QString, message);
        TFrmUncertainty frm(nullptr);
        Calculate(&frm);
        QVERIFY(!frm.LblResult->text().isEmpty());
        if (!formula.isEmpty())
            frm.EditFormula->setText(formula);
        if (column >= 0)
            frm.GridInput->item(0, column)->setText(Local(cell));
        frm.BtnCalc->click();
        QCOMPARE(fx.LastMessageText(), message);
        QVERIFY(!frm.Shown());
        QVERIFY(frm.LblResult->text().isEmpty());
        QVERIFY(frm.MemoReport->toPlainText().isEmpty());
        QVERIFY(!frm.BtnAddToLog->isEnabled());
    }

    // Every input takes the figures away when it changes; the intermediates' digits only write
    // the report again.
    void inputChangeClearsResults_data() {
        QTest::addColumn<QString>("change");
        for (const char* change :
             {"reading", "name", "formula", "unit", "coverage", "digits", "round up", "Monte Carlo",
              "samples", "seed", "distribution", "row added", "row deleted"})
            QTest::newRow(change) << change;
    }
    void inputChangeClearsResults() {
        QFETCH(QString, change);
        TFrmUncertainty frm(nullptr);
        Calculate(&frm);
        QVERIFY(frm.Shown());
        const std::map<QString, std::function<void()>> changes{
            {"reading", [&] { frm.GridInput->item(0, 2)->setText(Local("0.9981 0.9982")); }},
            {"name", [&] { frm.EditName->setText("G"); }},
            {"formula", [&] { frm.EditFormula->setText("L/T"); }},
            {"unit", [&] { frm.EditUnit->setText("m"); }},
            {"coverage", [&] { frm.CmbCoverage->setCurrentIndex(0); }},
            {"digits", [&] { frm.CmbDigits->setCurrentIndex(1); }},
            {"round up", [&] { frm.ChkRoundUp->setChecked(true); }},
            {"Monte Carlo", [&] { frm.ChkMonteCarlo->setChecked(false); }},
            {"samples", [&] { frm.SpinSamples->setValue(30000); }},
            {"seed", [&] { frm.SpinSeed->setValue(7); }},
            {"distribution",
             [&] {
                 qobject_cast<QComboBox*>(frm.GridInput->cellWidget(1, 4))->setCurrentIndex(2);
             }},
            {"row added", [&] { frm.BtnAddRow->click(); }},
            {"row deleted",
             [&] {
                 frm.GridInput->setCurrentCell(1, 0);
                 frm.BtnDeleteRow->click();
             }},
        };
        changes.at(change)();
        QVERIFY(!frm.Shown());
        QVERIFY(frm.LblResult->text().isEmpty());
        QVERIFY(frm.MemoReport->toPlainText().isEmpty());
        QVERIFY(!frm.ChartHistogram->HasData());
        QVERIFY(!frm.BtnAddToLog->isEnabled());
    }
    void intermediateDigitsRewriteTheReport() {
        TFrmUncertainty frm(nullptr);
        // In free space: clear of every other control, once the layout has placed them.
        frm.layout()->activate();
        for (QWidget* added : {static_cast<QWidget*>(frm.CmbIntermediate),
                               frm.findChild<QWidget*>(QStringLiteral("LblIntermediate"))}) {
            QVERIFY(added && frm.rect().contains(added->geometry()));
            for (const QWidget* other : frm.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (other != added && !other->isWindow() && other->isVisibleTo(&frm))
                    QVERIFY2(!other->geometry().intersects(added->geometry()),
                             qPrintable(other->objectName()));
        }
        Calculate(&frm);
        const QString mean = Local(QStringLiteral("Σx_i/n = "));
        QVERIFY(frm.MemoReport->toPlainText().contains(mean + Local("0.998333\n")));
        // c_L = 4π²/T̄² = 9.810652… (tests/lab/report_figures.py's T̄ = 2.006).
        QCOMPARE(frm.GridSensitivities->item(0, 1)->text(), Local("9.81065"));
        frm.CmbIntermediate->setCurrentIndex(frm.CmbIntermediate->findData(3));
        QVERIFY(frm.Shown());
        QVERIFY(frm.MemoReport->toPlainText().contains(mean + Local("0.998\n")));
        QCOMPARE(frm.GridSensitivities->item(0, 1)->text(), Local("9.81"));
        frm.CmbIntermediate->setCurrentIndex(frm.CmbIntermediate->findData(lab::kFullPrecision));
        QVERIFY(frm.MemoReport->toPlainText().contains(mean + Local("0.998333333333333\n")));
        QCOMPARE(frm.CmbIntermediate->currentText(), QStringLiteral("全部Full"));
        QCOMPARE(frm.ReadSheet().intermediateDigits, lab::kFullPrecision);
    }

    // k = 1 is in the list: the result states u_c and its relative standard uncertainty
    // (u_c = 0.0085053 from tests/lab/report_figures.py).
    void coverageOfOne() {
        TFrmUncertainty frm(nullptr);
        QCOMPARE(frm.CmbCoverage->currentText(), QStringLiteral("k = 2"));
        QCOMPARE(frm.CmbCoverage->itemText(0), QStringLiteral("k = 1"));
        frm.CmbCoverage->setCurrentIndex(0);
        Calculate(&frm);
        QCOMPARE(frm.LblResult->text(), Local(QStringLiteral("g = (9.7943 ± 0.0085) m/s², k = 1\n"
                                                             "u_rel = 0.087 %")));
        QVERIFY(frm.ReportText().contains(QStringLiteral("相对标准不确定度 u_rel")));
    }

    // A sheet's choices that have no control here (u_A with t, a component's own ν, the shortest
    // or adaptive Monte Carlo) survive an opening and a save from the window.
    void choicesWithoutControlsKept() {
        const QString path = fx.TempPath(QStringLiteral("choices.qzlab"));
        WriteBytes(path, R"({"quantities": [
            {"name": "L", "unit": "m", "readings": [0.8950, 0.8952, 0.8940],
             "delta": 0.0005, "distribution": "uniform", "rel_uncertainty_of_u": 0.25},
            {"name": "T", "unit": "s", "value": 1.9, "delta": 0.01}],
            "formula": "4*_pi^2*L/T^2", "name": "g", "unit": "m/s^2", "ua_t_factor": true,
            "montecarlo": {"samples": 10000, "seed": 3, "interval": "shortest"}})");
        FileDialog::SetResponderForTesting([path](const FileDialog&) { return path; });
        TFrmUncertainty frm(nullptr);
        frm.BtnOpen->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        frm.BtnSave->click();
        const lab::LabSheet saved = lab::LoadSheet(path);
        QVERIFY(saved.uaTLevel > 0);
        QVERIFY(saved.mc.shortest);
        QCOMPARE(saved.quantities.at(0).typeB.at(0).relUncertaintyOfU, 0.25);
        // A component changed in the window is no longer the one the ν was given for.
        frm.GridInput->item(0, TFrmUncertainty::ColDelta)->setText(Local("0.001"));
        QCOMPARE(frm.ReadSheet().quantities.at(0).typeB.at(0).relUncertaintyOfU, 0.0);
    }

    // Readings keep the digits typed, in the saved sheet, the report and the cell once opened.
    void typedReadingsKept() {
        TFrmUncertainty frm(nullptr);
        frm.GridInput->item(0, TFrmUncertainty::ColReadings)
            ->setText(Local(QStringLiteral("0.8950 0.8952 0.8940")));
        frm.GridInput->item(1, TFrmUncertainty::ColReadings)->setText(Local("38.00"));
        const QString path = fx.TempPath(QStringLiteral("typed.qzlab"));
        FileDialog::SetResponderForTesting([path](const FileDialog&) { return path; });
        frm.BtnSave->click();
        const QByteArray saved = ReadBytes(path);
        QVERIFY2(saved.contains("\"0.8950\",") && saved.contains("\"value\": \"38.00\""),
                 saved.constData());
        Calculate(&frm);
        QVERIFY(frm.MemoReport->toPlainText().contains(Local("\n3\t0.8940\n")));
        QVERIFY(frm.MemoReport->toPlainText().contains(Local("  单次测量值 x = 38.00\n")));

        TFrmUncertainty other(nullptr);
        other.BtnOpen->click();
        QCOMPARE(other.GridInput->item(0, TFrmUncertainty::ColReadings)->text(),
                 Local(QStringLiteral("0.8950 0.8952 0.8940")));
        QCOMPARE(other.GridInput->item(1, TFrmUncertainty::ColReadings)->text(), Local("38.00"));
    }

    // F1 opens the manual at the window's section: the desktop is handed a page of ours that
    // sends the browser on to Quirza.html#uncertainty.
    void helpAtItsSection() {
#ifdef Q_OS_WIN
        QSKIP("the recording opener is a POSIX shell command");
#else
        WriteBytes(fx.TempPath(QStringLiteral("Quirza.html")), "<html></html>");
        const QString record = fx.TempPath(QStringLiteral("opened.txt"));
        SetShellOpenerForTesting({QStringLiteral("sh"), QStringLiteral("-c"),
                                  QStringLiteral("printf %s \"$1\" > \"$0\""), record});
        QVERIFY(WithWindow([] { FrmMain->MnuUncertainty->trigger(); },
                           [](TFrmUncertainty* frm) {
                               // A window shortcut answers only once its window is active.
                               QVERIFY(QTest::qWaitForWindowActive(frm));
                               QTest::keyClick(frm, Qt::Key_F1);
                           }));
        QTRY_VERIFY(FrmMain->findChildren<QProcess*>().isEmpty());
        const QString page = QString::fromLocal8Bit(ReadBytes(record));
        QVERIFY2(page.endsWith(QStringLiteral("uncertainty.html")), qPrintable(page));
        const QByteArray html = ReadBytes(page);
        const QByteArray target =
            QUrl::fromLocalFile(fx.TempPath(QStringLiteral("Quirza.html"))).toEncoded() +
            "#uncertainty";
        QVERIFY2(html.contains("url=" + target + "\""), html.constData());
        QVERIFY(fx.Messages().isEmpty());
#endif
    }

    // A cancelled Monte Carlo run shows nothing, and no message.
    void cancelShowsNothing() {
        TFrmUncertainty frm(nullptr);
        frm.SpinSamples->setValue(int(lab::kMaxSamples));
        WorkProgress::SetDelayForTesting(0);
        QVERIFY(UiFixture::WithModal([&] { frm.BtnCalc->click(); },
                                     [](QWidget* modal) {
                                         auto* dialog = qobject_cast<QProgressDialog*>(modal);
                                         QVERIFY(dialog);
                                         dialog->findChild<QPushButton*>()->click();
                                     }));
        QVERIFY(!frm.Shown());
        QVERIFY(frm.MemoReport->toPlainText().isEmpty());
        QVERIFY(fx.Messages().isEmpty());
    }

    // Draws near the double's limit make a histogram of finite bars (the window crashed on it).
    void spreadNearTheDoubleLimit() {
        const QString path = fx.TempPath(QStringLiteral("huge.qzlab"));
        WriteBytes(path, R"({"quantities":[{"name":"x","value":0,"u":3e307}]})");
        FileDialog::SetResponderForTesting([path](const FileDialog&) { return path; });
        TFrmUncertainty frm(nullptr);
        frm.BtnOpen->click();
        Calculate(&frm);
        QVERIFY(fx.Messages().isEmpty());
        QVERIFY(!frm.LblResult->text().isEmpty());
        const std::vector<XYSeries>& series = frm.ChartHistogram->Chart().series;
        QVERIFY(!series.empty());
        QCOMPARE(series.front().fill.style(), Qt::SolidPattern);
        const std::vector<QPointF>& points = series.front().points;
        QCOMPARE(points.size(), std::size_t(2 * 60 + 2));
        for (const QPointF& p : points)
            QVERIFY2(std::isfinite(p.x()) && std::isfinite(p.y()),
                     qPrintable(QString::number(p.x())));
        // Drawn in pixels inside the widget too.
        for (const QPointF& p : frm.ChartHistogram->Picture().series.front().points)
            QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
        QVERIFY(points[61].x() < points[62].x());
    }

    // The window reads a sheet by quirza-calc's reader and limits: what it cannot hold as it is
    // (a seed beyond its box, one reading) is refused on opening, and a result beyond the double
    // range on calculating, each leaving the window as it was.
    void sheetRefused_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("english");
        QTest::newRow("seed beyond the box")
            << QByteArray(R"({"quantities":[{"name":"x","value":1,"u":0.1}],)"
                          R"("montecarlo":{"seed":4294967296}})")
            << false << "Not a usable lab sheet: seed must be a whole number from 0 to 2147483647.";
        QTest::newRow("one reading")
            << QByteArray(R"({"quantities":[{"name":"x","readings":[1]}]})") << false
            << "Not a usable lab sheet: the readings of x must be at "
               "least 2 (a single value goes in value)";
        QTest::newRow("U beyond the double range")
            << QByteArray(R"({"quantities":[{"name":"x","value":1,"delta":1.7e308}],)"
                          R"("montecarlo":null})")
            << true
            << "The expanded uncertainty U = k·u_c is out of range (beyond about 1.8E308, the "
               "double numbers' limit): there is no result.";
    }
    void sheetRefused() {
        QFETCH(QByteArray, json);
        QFETCH(bool, opens);
        QFETCH(QString, english);
        const QString path = fx.TempPath(QStringLiteral("refused.qzlab"));
        WriteBytes(path, json);
        FileDialog::SetResponderForTesting([path](const FileDialog&) { return path; });
        TFrmUncertainty frm(nullptr);
        const QByteArray before = lab::SheetToJson(frm.ReadSheet());
        frm.BtnOpen->click();
        if (opens) {
            QVERIFY(fx.Messages().isEmpty());
            Calculate(&frm);
            QVERIFY(frm.LblResult->text().isEmpty());
        } else {
            QCOMPARE(lab::SheetToJson(frm.ReadSheet()), before);
        }
        QCOMPARE(fx.LastMessageText().section(QLatin1Char('\n'), 1), english);
    }

    // Save and open a sheet; a damaged file leaves the window as it was.
    void sheetFiles() {
        TFrmUncertainty frm(nullptr);
        frm.CmbCoverage->setCurrentIndex(frm.CmbCoverage->findText(QStringLiteral("p = 95 %")));
        frm.GridInput->item(1, TFrmUncertainty::ColMoreB)
            ->setText(Local(QStringLiteral("0.0002 triangular; 0.001 u")));
        const QString path = fx.TempPath(QStringLiteral("pendulum.qzlab"));
        FileDialog::SetResponderForTesting([path](const FileDialog&) { return path; });
        frm.BtnSave->click();
        const QByteArray saved = ReadBytes(path);
        QVERIFY(saved.contains("\"level\": 0.95"));

        TFrmUncertainty other(nullptr);
        other.BtnOpen->click();
        QCOMPARE(lab::SheetToJson(other.ReadSheet()), saved);
        QCOMPARE(other.CmbCoverage->currentText(), QStringLiteral("p = 95 %"));

        WriteBytes(path, "{\"quantities\": [");
        other.EditFormula->setText(QStringLiteral("L*T"));
        other.BtnOpen->click();
        QVERIFY(fx.LastMessageText().startsWith(QStringLiteral("不是可用的实验表")));
        QCOMPARE(other.EditFormula->text(), QStringLiteral("L*T"));
        QCOMPARE(other.GridInput->rowCount(), 2);

        // Save offers the file of the sheet opened, not the one saved before.
        const QString second = fx.TempPath(QStringLiteral("second.qzlab"));
        WriteBytes(second, saved);
        FileDialog::SetResponderForTesting([second](const FileDialog&) { return second; });
        frm.BtnOpen->click();
        QString offered;
        FileDialog::SetResponderForTesting([&](const FileDialog& d) -> std::optional<QString> {
            offered = d.FileName();
            return std::nullopt;
        });
        frm.BtnSave->click();
        QCOMPARE(offered, second);

        // A new sheet offers no name.
        lab::Quantity slope;
        slope.name = QStringLiteral("b");
        slope.value = 2;
        fx.AnswerQuestions(0);
        QVERIFY(frm.TakeQuantity(slope));
        offered = QStringLiteral("none");
        frm.BtnSave->click();
        QCOMPARE(offered, QString());
    }

    // Closing a sheet changed since it was opened or saved asks Save / Don't Save / Cancel;
    // Cancel, or a save not made, keeps the window open with the sheet.
    void closingAChangedSheetAsks_data() {
        QTest::addColumn<QString>("before"); // what the user did
        QTest::addColumn<QString>("how");    // how the window is closed
        QTest::addColumn<bool>("asked");
        QTest::addColumn<SaveChoice>("answer");
        QTest::addColumn<bool>("closed");
        const auto no = SaveChoice::Cancel;
        QTest::newRow("the first sheet as it came") << ""
                                                    << "button" << false << no << true;
        QTest::newRow("a sheet opened") << "open"
                                        << "button" << false << no << true;
        QTest::newRow("changed, then saved") << "edit save"
                                             << "Esc" << false << no << true;
        QTest::newRow("changed, Don't Save") << "edit"
                                             << "button" << true << SaveChoice::DontSave << true;
        QTest::newRow("a number that does not read, Don't Save")
            << "bad"
            << "button" << true << SaveChoice::DontSave << true;
        QTest::newRow("changed, Cancel, by the button")
            << "edit"
            << "button" << true << SaveChoice::Cancel << false;
        QTest::newRow("changed, Cancel, by the close box")
            << "open edit"
            << "close box" << true << SaveChoice::Cancel << false;
        QTest::newRow("changed, Save") << "edit"
                                       << "Esc" << true << SaveChoice::Save << true;
    }

    void closingAChangedSheetAsks() {
        QFETCH(QString, before);
        QFETCH(QString, how);
        QFETCH(bool, asked);
        QFETCH(SaveChoice, answer);
        QFETCH(bool, closed);
        const QString path = fx.TempPath(QStringLiteral("sheet.qzlab"));
        {
            TFrmUncertainty saver(nullptr);
            saver.EditFormula->setText(QStringLiteral("L*T"));
            FileDialog::SetResponderForTesting([path](const FileDialog&) { return path; });
            saver.BtnSave->click();
        }
        const QString out = fx.TempPath(QStringLiteral("out.qzlab"));
        TFrmUncertainty frm(nullptr);
        bool open = false;
        qsizetype asks = 0;
        QString formula;
        QVERIFY(UiFixture::WithModal([&] { frm.ShowModal(); },
                                     [&](QWidget*) {
                                         for (const QString& step : before.split(' ')) {
                                             if (step == "open")
                                                 frm.BtnOpen->click();
                                             if (step == "edit")
                                                 frm.EditUnit->setText(QStringLiteral("cm/s^2"));
                                             if (step == "bad")
                                                 frm.GridInput->item(0, TFrmUncertainty::ColDelta)
                                                     ->setText(QStringLiteral("x"));
                                             if (step == "save") {
                                                 FileDialog::SetResponderForTesting(
                                                     [out](const FileDialog&) { return out; });
                                                 frm.BtnSave->click();
                                             }
                                         }
                                         formula = frm.EditFormula->text();
                                         fx.AnswerQuestions(int(answer));
                                         FileDialog::SetResponderForTesting(
                                             [out](const FileDialog&) { return out; });
                                         if (how == "button")
                                             frm.BtnClose->click();
                                         else if (how == "Esc")
                                             QTest::keyClick(&frm, Qt::Key_Escape);
                                         else
                                             frm.close();
                                         open = frm.isVisible();
                                         asks = fx.Questions().size();
                                         fx.AnswerQuestions(int(SaveChoice::DontSave));
                                         frm.close();
                                     }));
        QCOMPARE(asks, asked ? 1 : 0);
        QCOMPARE(!open, closed);
        QCOMPARE(frm.EditFormula->text(), formula);
        if (asked)
            QCOMPARE(fx.Questions().constFirst().text,
                     QStringLiteral("实验表已更改，关闭前是否保存？\r\n"
                                    "The sheet has changed. Save it before the window closes?"));
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        if (answer == SaveChoice::Save)
            QCOMPARE(lab::LoadSheet(out).unit, QStringLiteral("cm/s^2"));
    }
};

QTEST_MAIN(TstLabUncertaintyWindow)
#include "tst_lab_uncertaintywindow.moc"
