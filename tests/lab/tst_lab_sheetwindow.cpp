// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The experiment window: the table pasted, imported and edited as a user does, its undo, the
// statistics and bad cells it shows, the question before a changed sheet closes.
#include "lab/ExperimentTable.h"
#include "lab/ExperimentWindow.h"
#include "lab/Templates.h"
#include "lab/UFrmExperiment.h"
#include "lab/UFrmLineFit.h"
#include "lab/UFrmUncertainty.h"
#include "platform/FileDialog.h"
#include "platform/Memo.h"
#include "tests/support/LocalNumbers.h"
#include "tests/support/UiFixture.h"

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <memory>

Q_DECLARE_METATYPE(SaveChoice)

using lab::ExperimentTableModel;

namespace {

QString Cell(const TFrmExperiment& w, int row, int column) {
    return w.Model()->data(w.Model()->index(row, column), Qt::DisplayRole).toString();
}
QString Reading(const TFrmExperiment& w, int reading, int column) {
    return Cell(w, ExperimentTableModel::kPropertyRows + reading, column);
}

} // namespace

class TstLabSheetWindow : public QObject {
    Q_OBJECT

    UiFixture fx;

private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }
    void init() { fx.Reset(); }
    void cleanup() { FileDialog::SetResponderForTesting({}); }

    // A range copied from a spreadsheet, in the user's decimal separator.
    void paste_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QStringList>("firstColumn"); // readings as shown
        QTest::newRow("heading with units in parentheses")
            << Local("t (s)\tL (m)\r\n1.52\t0.9982\r\n1.50\t0.9985\r\n") << QStringList{"t", "L"}
            << QStringList{"s", "m"} << Local({"1.52", "1.50"});
        QTest::newRow("full-width parentheses, a slash, trailing zeros kept")
            << Local("m（kg）\tF/N\n10.00\t98.0\n20.00\t196.1\n") << QStringList{"m", "F"}
            << QStringList{"kg", "N"} << Local({"10.00", "20.00"});
        QTest::newRow("names without units, a short column")
            << Local("a\tb\n1\t2\n3\n") << QStringList{"a", "b"} << QStringList{"", ""}
            << QStringList{"1", "3"};
        QTest::newRow("quoted heading") << Local("\"x (mm)\"\n0.5\n0.7\n") << QStringList{"x"}
                                        << QStringList{"mm"} << Local({"0.5", "0.7"});
    }
    void paste() {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QStringList, units);
        QFETCH(QStringList, firstColumn);
        TFrmExperiment w;
        QGuiApplication::clipboard()->setText(text);
        w.MnuPaste->trigger();
        const lab::SheetTable& table = w.Model()->Table();
        QCOMPARE(int(table.columns.size()), int(names.size()));
        for (int c = 0; c < int(names.size()); ++c) {
            QCOMPARE(Cell(w, ExperimentTableModel::RowName, c), names[c]);
            QCOMPARE(Cell(w, ExperimentTableModel::RowUnit, c), units[c]);
        }
        for (int r = 0; r < int(firstColumn.size()); ++r)
            QCOMPARE(Reading(w, r, 0), firstColumn[r]);
        // The sheet keeps them as typed, with a decimal point.
        const lab::ExperimentSheet sheet = w.ReadExperiment();
        const lab::Quantity& q = sheet.base.quantities.front();
        QCOMPARE(q.readingTexts.size() + (q.valueText.isEmpty() ? 0 : 1), firstColumn.size());
        if (q.hasReadings)
            QCOMPARE(q.ReadingText(0, DecimalSeparator()), firstColumn.front());
        // Copied out, the same range comes back (the heading row as the table names it).
        w.TableData->selectAll();
        w.MnuCopy->trigger();
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(copied.contains(firstColumn.front()), qPrintable(copied));
    }

    void pasteNumbersAtCell() {
        TFrmExperiment w;
        QGuiApplication::clipboard()->setText(Local("t\n1.0\n2.0\n"));
        w.MnuPaste->trigger();
        // Numbers alone go where the current cell is, overwriting and growing the column.
        w.TableData->setCurrentIndex(w.Model()->index(ExperimentTableModel::kPropertyRows + 1, 0));
        QGuiApplication::clipboard()->setText(Local("5.5\n6.25\n"));
        w.MnuPaste->trigger();
        QCOMPARE(Reading(w, 0, 0), Local("1.0"));
        QCOMPARE(Reading(w, 1, 0), Local("5.5"));
        QCOMPARE(Reading(w, 2, 0), Local("6.25"));
        QCOMPARE(w.Model()->Table().ReadingRows(), 3);
    }

    // Written out and read in again, in the user's separators; a bad cell survives as typed.
    void csvRoundTrip() {
        TFrmExperiment w;
        const QChar d = DecimalSeparator() == u',' ? u';' : u',';
        const auto row = [d](const QString& v, const QString& i) {
            return v + d + Local(i) + QStringLiteral("\r\n");
        };
        const QString csv = QStringLiteral("V (mV)") + d + QStringLiteral("I (mA)\r\n") +
                            row(Local("5.007"), "19.663") + row(Local("4.994"), "19.639") +
                            row(QStringLiteral("abc"), "19.640");
        const QString path = fx.TempPath(QStringLiteral("vi.csv"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(csv.toUtf8());
        }
        QVERIFY(w.OpenFile(path));
        QCOMPARE(Cell(w, ExperimentTableModel::RowName, 1), QStringLiteral("I"));
        QCOMPARE(Reading(w, 2, 0), QStringLiteral("abc"));
        QCOMPARE(w.ExportTable(d), csv);
        FileDialog::SetResponderForTesting(
            [out = fx.TempPath(QStringLiteral("out.csv"))](const FileDialog&) { return out; });
        w.MnuExportCsv->trigger();
        QFile out(fx.TempPath(QStringLiteral("out.csv")));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(out.readAll()), csv);
    }

    // A table without a heading gives readings alone; the columns wait for their names.
    void importWithoutHeading() {
        TFrmExperiment w;
        const QChar d = DecimalSeparator() == u',' ? u';' : u',';
        w.ImportTable(
            Local("1.5") + d + QStringLiteral("2\n") + Local("2.5") + d + QStringLiteral("3\n"), d);
        QCOMPARE(int(w.Model()->Table().columns.size()), 2);
        QCOMPARE(Cell(w, ExperimentTableModel::RowName, 0), QString());
        QCOMPARE(Reading(w, 0, 0), Local("1.5"));
        QCOMPARE(Reading(w, 1, 1), QStringLiteral("3"));
        QVERIFY2(w.LblProblems->text().contains(QStringLiteral("Column 1 has no name")),
                 qPrintable(w.LblProblems->text()));
    }

    // A .qzlab dropped on the window opens in it; a file of another kind is refused.
    void dropOpens() {
        lab::ExperimentSheet sheet;
        lab::Quantity q;
        q.name = QStringLiteral("m");
        q.unit = QStringLiteral("g");
        q.hasReadings = true;
        q.readings = {50.1, 50.3};
        q.readingTexts = {QStringLiteral("50.10"), QStringLiteral("50.30")};
        sheet.base.quantities = {q};
        sheet.results = {{QStringLiteral("M"), QStringLiteral("g"), QStringLiteral("2*m")}};
        const QString path = fx.TempPath(QStringLiteral("dropped.qzlab"));
        lab::SaveExperiment(path, sheet);
        TFrmExperiment w;
        const auto drop = [&w](const QString& file) {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(file)});
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton,
                                  Qt::NoModifier);
            QCoreApplication::sendEvent(&w, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton,
                               Qt::NoModifier);
            QCoreApplication::sendEvent(&w, &dropped);
            return true;
        };
        QVERIFY(!drop(fx.TempPath(QStringLiteral("picture.png"))));
        QVERIFY(drop(path));
        QCOMPARE(Reading(w, 0, 0), Local("50.10"));
        QCOMPARE(w.FileName(), path);
        QCOMPARE(w.GridResults->item(0, 2)->text(), QStringLiteral("2*m"));
        QVERIFY(fx.Messages().isEmpty());
    }

    // Undo and redo through the menu, of one edit and of a column inserted.
    void undoRedo() {
        TFrmExperiment w;
        QGuiApplication::clipboard()->setText(Local("x\n1.5\n2.5\n"));
        w.MnuPaste->trigger();
        ExperimentTableModel* m = w.Model();
        const QModelIndex cell = m->index(ExperimentTableModel::kPropertyRows, 0);
        QVERIFY(m->setData(cell, Local("1.75"), Qt::EditRole));
        QCOMPARE(Reading(w, 0, 0), Local("1.75"));
        w.MnuUndo->trigger();
        QCOMPARE(Reading(w, 0, 0), Local("1.5"));
        w.MnuRedo->trigger();
        QCOMPARE(Reading(w, 0, 0), Local("1.75"));

        w.TableData->setCurrentIndex(cell);
        w.MnuInsertColumn->trigger();
        QCOMPARE(int(m->Table().columns.size()), 2);
        QCOMPARE(Cell(w, ExperimentTableModel::RowName, 1), QStringLiteral("x"));
        w.MnuUndo->trigger();
        QCOMPARE(int(m->Table().columns.size()), 1);
        QCOMPARE(Reading(w, 0, 0), Local("1.75"));
        w.MnuRedo->trigger();
        QCOMPARE(int(m->Table().columns.size()), 2);
        QCOMPARE(Cell(w, ExperimentTableModel::RowName, 0), QString());
        // Three steps back reach the empty sheet.
        for (int i = 0; i < 3; ++i)
            w.MnuUndo->trigger();
        QCOMPARE(int(m->Table().columns.size()), 0);
    }

    // Rows deleted and moved keep every column's readings together.
    void rowsAndColumnsMove() {
        TFrmExperiment w;
        QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\n1\t10\n2\t20\n3\t30\n"));
        w.MnuPaste->trigger();
        ExperimentTableModel* m = w.Model();
        w.TableData->setCurrentIndex(m->index(ExperimentTableModel::kPropertyRows + 2, 0));
        w.MnuRowUp->trigger();
        QCOMPARE(Reading(w, 1, 0), QStringLiteral("3"));
        QCOMPARE(Reading(w, 1, 1), QStringLiteral("30"));
        w.MnuDeleteRows->trigger(); // the current row, which moved with it
        QCOMPARE(m->Table().ReadingRows(), 2);
        QCOMPARE(Reading(w, 1, 1), QStringLiteral("20"));
        w.TableData->setCurrentIndex(m->index(0, 1));
        w.MnuColumnLeft->trigger();
        QCOMPARE(Cell(w, ExperimentTableModel::RowName, 0), QStringLiteral("b"));
        QCOMPARE(Reading(w, 0, 0), QStringLiteral("10"));
    }

    // The statistics of each column, against exact arithmetic: 1, 2, 3, 4 have mean 5/2,
    // s = √(5/3) = 1.29099…, u_A = s/2; Δ = 0.3 uniform gives u_B = 0.3/√3 = 0.173205….
    void statistics() {
        TFrmExperiment w;
        QGuiApplication::clipboard()->setText(QStringLiteral("x (m)\n1\n2\n3\n4\n"));
        w.MnuPaste->trigger();
        w.Model()->setData(w.Model()->index(ExperimentTableModel::RowDelta, 0), Local("0.3"),
                           Qt::EditRole);
        const QStringList expected = {"x",
                                      "4",
                                      Local("2.5"),
                                      Local("1.29099"),
                                      Local("0.645497"),
                                      Local("0.173205"),
                                      Local("0.668331")};
        for (int c = 0; c < int(expected.size()); ++c)
            QCOMPARE(w.GridStats->item(0, c)->text(), expected[c]);
    }

    // A formula over the row and successive differences show their rows, read-only.
    void calculatedColumns_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("formula") << "t^2" << Local({"2.25", "4", "6.25", "12.25"});
        QTest::newRow("successive differences") << "diff(t, 2)" << Local({"1", "1.5"});
        QTest::newRow("successive differences, as shown")
            << "逐差diff(t, 1)" << Local({"0.5", "0.5", "1"});
    }
    void calculatedColumns() {
        QFETCH(QString, formula);
        QFETCH(QStringList, rows);
        TFrmExperiment w;
        QGuiApplication::clipboard()->setText(Local("t (s)\tt2\n1.5\n2\n2.5\n3.5\n"));
        w.MnuPaste->trigger();
        ExperimentTableModel* m = w.Model();
        QVERIFY(m->setData(m->index(ExperimentTableModel::RowFormula, 1), formula, Qt::EditRole));
        for (int r = 0; r < int(rows.size()); ++r)
            QCOMPARE(Reading(w, r, 1), rows[r]);
        QVERIFY(!(m->flags(m->index(ExperimentTableModel::kPropertyRows, 1)) & Qt::ItemIsEditable));
        QCOMPARE(w.GridStats->item(1, 1)->text(), QString::number(rows.size()));
        // It goes into the sheet as a calculated column.
        const lab::Quantity q = w.ReadExperiment().base.quantities.at(1);
        QVERIFY(q.IsCalculated());
    }

    // A cell that is no number is marked and named; Compute shows the message, never a number.
    void badCellNamed() {
        TFrmExperiment w;
        QGuiApplication::clipboard()->setText(Local("V\tI\n5.007\t19.663\n4.99x\t19.639\n"));
        w.MnuPaste->trigger();
        QVERIFY2(w.LblProblems->text().contains(QStringLiteral("Column V, row 2")),
                 qPrintable(w.LblProblems->text()));
        const QModelIndex bad = w.Model()->index(ExperimentTableModel::kPropertyRows + 1, 0);
        QVERIFY(w.Model()->data(bad, Qt::BackgroundRole).isValid());
        QCOMPARE(bad.data().toString(), Local("4.99x"));
        w.GridResults->insertRow(0);
        w.GridResults->setItem(0, 0, new QTableWidgetItem(QStringLiteral("R")));
        w.GridResults->setItem(0, 2, new QTableWidgetItem(QStringLiteral("V/I")));
        w.BtnCompute->click();
        const QString shown = w.MemoResults->toPlainText();
        // The report is in Chinese, as the other lab windows' start.
        QVERIFY2(shown.contains(QStringLiteral("列 V 第 2 行")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("R =")), qPrintable(shown));
        QCOMPARE(w.GridBudget->rowCount(), 0);
        // Nothing typed was lost.
        QCOMPARE(bad.data().toString(), Local("4.99x"));
    }

    // Closing a changed sheet asks; Cancel keeps it open, Don't Save closes, Save writes it.
    void askBeforeClose_data() {
        QTest::addColumn<SaveChoice>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("save") << SaveChoice::Save << true;
        QTest::newRow("don't save") << SaveChoice::DontSave << true;
        QTest::newRow("cancel") << SaveChoice::Cancel << false;
    }
    void askBeforeClose() {
        QFETCH(SaveChoice, answer);
        QFETCH(bool, closes);
        const QString path = fx.TempPath(QStringLiteral("sheet.qzlab"));
        FileDialog::SetResponderForTesting([path](const FileDialog&) { return path; });
        bool stayed = false;
        QVERIFY(UiFixture::WithModal([] { lab::ShowExperimentWindow(nullptr); },
                                     [&](QWidget* modal) {
                                         auto* w = dynamic_cast<TFrmExperiment*>(modal);
                                         QVERIFY(w);
                                         w->NewSheet();
                                         // Unchanged: closes without a question.
                                         QGuiApplication::clipboard()->setText(
                                             Local("L (m)\n0.9982\n0.9985\n"));
                                         w->MnuPaste->trigger();
                                         fx.AnswerQuestions(int(answer));
                                         w->close();
                                         stayed = w->isVisible();
                                         fx.AnswerQuestions(int(SaveChoice::DontSave));
                                         w->close();
                                     }));
        QCOMPARE(fx.Questions().size() >= 1, true);
        QVERIFY(fx.Questions().front().text.contains(QStringLiteral("The sheet has changed")));
        QCOMPARE(stayed, !closes);
        QCOMPARE(QFile::exists(path), answer == SaveChoice::Save);
        if (answer == SaveChoice::Save) {
            const lab::ExperimentSheet saved = lab::LoadExperiment(path);
            const lab::Quantity& q = saved.base.quantities.front();
            QCOMPARE(q.ReadingText(1, u'.'), QStringLiteral("0.9985"));
            // Saved, it closes the next time without asking.
            const qsizetype asked = fx.Questions().size();
            QVERIFY(UiFixture::WithModal([] { lab::ShowExperimentWindow(nullptr); },
                                         [](QWidget* modal) { modal->close(); }));
            QCOMPARE(fx.Questions().size(), asked);
            QCOMPARE(ExperimentWindowForTesting()->FileName(), path);
            QCOMPARE(ExperimentWindowForTesting()->RecentFiles().value(0),
                     QDir::toNativeSeparators(path));
        }
    }

    // The line fit hands its a and b over with their covariance, as a fit of the sheet.
    void fromLineFit() {
        TFrmLineFit fitWindow;
        fitWindow.MemoInput->SetLines(Local({"1 2.1", "2 3.9", "3 6.2", "4 7.8"}));
        fitWindow.BtnFit->click();
        QVERIFY(fitWindow.Shown());
        const lab::FittedParams expected = *lab::LineParams(*fitWindow.Shown());
        auto* action = fitWindow.findChild<QAction*>(QStringLiteral("ActOpenAsSheet"));
        QVERIFY(action);
        fx.AnswerQuestions(int(SaveChoice::DontSave));
        QVERIFY(UiFixture::WithModal([action] { action->trigger(); },
                                     [&](QWidget* modal) {
                                         auto* w = dynamic_cast<TFrmExperiment*>(modal);
                                         QVERIFY(w);
                                         const auto closing = qScopeGuard([&] {
                                             fx.AnswerQuestions(int(SaveChoice::DontSave));
                                             modal->close();
                                         });
                                         const lab::ExperimentSheet sheet = w->ReadExperiment();
                                         QCOMPARE(int(sheet.fits.size()), 1);
                                         QCOMPARE(sheet.fits.front().given.values, expected.values);
                                         QCOMPARE(sheet.fits.front().given.cov, expected.cov);
                                         QCOMPARE(sheet.fits.front().given.dof, 2);
                                         QVERIFY2(
                                             w->LblFits->text().contains(QStringLiteral("a, b")),
                                             qPrintable(w->LblFits->text()));
                                     }));
    }

    // The graph window gets the table's columns with their u; its fit comes back as the sheet's.
    void graphOfColumns() {
        TFrmExperiment w;
        QGuiApplication::clipboard()->setText(
            Local("t (s)\ts (m)\n0.2\t0.196\n0.3\t0.441\n0.4\t0.784\n"));
        w.MnuPaste->trigger();
        ExperimentTableModel* m = w.Model();
        m->setData(m->index(ExperimentTableModel::RowDelta, 1), Local("0.003"), Qt::EditRole);
        const lab::GraphInput input = w.GraphOfColumns();
        QCOMPARE(int(input.columns.size()), 2);
        QCOMPARE(input.x, QStringLiteral("t"));
        QCOMPARE(input.y, QStringLiteral("s"));
        QCOMPARE(input.columns[1].unit, QStringLiteral("m"));
        QCOMPARE(input.columns[1].values, (std::vector<double>{0.196, 0.441, 0.784}));
        QCOMPARE(int(input.columns[1].u.size()), 1);
        QCOMPARE(input.columns[1].u.front(), 0.003 / std::sqrt(3.0));
        QVERIFY(input.columns[0].u.empty());
        lab::SheetFit fit;
        fit.x = QStringLiteral("t^2");
        fit.y = QStringLiteral("s");
        fit.params = QStringList{"s0", "b"};
        w.TakeFit(fit);
        QCOMPARE(int(w.ReadExperiment().fits.size()), 1);
        QVERIFY(w.LblFits->text().contains(QStringLiteral("s0, b")));
        QVERIFY(w.SheetChanged());
    }

    // A built-in template opens as a new sheet with its columns and results.
    void newFromTemplate() {
        TFrmExperiment w;
        const std::vector<lab::TemplateInfo> all = lab::BuiltInTemplates();
        QVERIFY(!all.empty());
        QVERIFY(w.NewFromTemplate(all.front()));
        const lab::ExperimentSheet expected = lab::LoadTemplate(all.front());
        QCOMPARE(int(w.Model()->Table().columns.size()), int(expected.base.quantities.size()));
        QCOMPARE(Cell(w, ExperimentTableModel::RowName, 0), expected.base.quantities.front().name);
        QCOMPARE(w.GridResults->rowCount(), int(expected.results.size()));
        QVERIFY(w.FileName().isEmpty());
        QVERIFY(!w.SheetChanged());
        // Its sheet reads back as the template gave it.
        QCOMPARE(lab::ExperimentToJson(w.ReadExperiment()), lab::ExperimentToJson(expected));
    }

    // The uncertainty window hands its sheet over from the quantities' context menu.
    void fromUncertaintyWindow() {
        TFrmUncertainty u(nullptr);
        lab::LabSheet sheet;
        lab::Quantity l;
        l.name = QStringLiteral("L");
        l.unit = QStringLiteral("m");
        l.hasReadings = true;
        l.readings = {0.998, 0.999};
        l.readingTexts = {QStringLiteral("0.998"), QStringLiteral("0.999")};
        l.typeB = {{0.0005, lab::Distribution::Uniform}};
        sheet.quantities = {l};
        sheet.formula = QStringLiteral("2*L");
        sheet.name = QStringLiteral("d");
        u.ShowSheet(sheet);
        auto* action = u.findChild<QAction*>(QStringLiteral("ActOpenAsSheet"));
        QVERIFY(action);
        // A sheet left changed by an earlier opening is not kept.
        fx.AnswerQuestions(int(SaveChoice::DontSave));
        QVERIFY(UiFixture::WithModal(
            [action] { action->trigger(); },
            [&](QWidget* modal) {
                auto* w = dynamic_cast<TFrmExperiment*>(modal);
                QVERIFY(w);
                const auto closing = qScopeGuard([&] {
                    fx.AnswerQuestions(int(SaveChoice::DontSave));
                    modal->close();
                });
                QCOMPARE(Cell(*w, ExperimentTableModel::RowName, 0), QStringLiteral("L"));
                QCOMPARE(Reading(*w, 1, 0), Local("0.999"));
                QCOMPARE(Cell(*w, ExperimentTableModel::RowDelta, 0), Local("0.0005"));
                QCOMPARE(w->GridResults->item(0, 0)->text(), QStringLiteral("d"));
                QCOMPARE(w->GridResults->item(0, 2)->text(), QStringLiteral("2*L"));
            }));
    }
};

QTEST_MAIN(TstLabSheetWindow)
#include "tst_lab_sheetwindow.moc"
