// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The particle, Coulomb force and statistics reports through the output layer: their text is what
// the log, the window and Save have always given, the clipboard holds HTML beside it, and each
// window's CSV and HTML are left in QUIRZA_EXPORT_DIR for read_window_exports.py to read back.
#include "app/UMain.h"
#include "elec/UFrmElec.h"
#include "platform/FileDialog.h"
#include "platform/LabeledEdit.h"
#include "platform/Memo.h"
#include "stats/AnalysisReport.h"
#include "stats/UFrmDataAnalysis.h"
#include "stats/UFrmDyamTotal.h"
#include "tests/support/UiFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

class TstAppReportExports : public QObject {
    Q_OBJECT

    UiFixture fx;

    // Where the outside reader looks, else the fixture's folder.
    QString ExportPath(const QString& name) const {
        const QString dir = qEnvironmentVariable("QUIRZA_EXPORT_DIR");
        if (dir.isEmpty())
            return fx.TempPath(name);
        QDir().mkpath(dir);
        return QDir(dir).filePath(name);
    }
    // Runs 'exportIt' once a file for each name, answering the save dialog with that name.
    void ExportAs(const QStringList& paths, const std::function<void()>& exportIt) {
        for (const QString& path : paths) {
            QFile::remove(path);
            FileDialog::SetResponderForTesting(
                [path](const FileDialog&) { return std::optional<QString>(path); });
            exportIt();
            QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
            QVERIFY2(QFile::exists(path), qPrintable(path));
        }
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void CheckCopied(const QString& text) {
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasHtml());
        QCOMPARE(copied->text(), text);
        QVERIFY(copied->html().contains(QLatin1String("<table>")));
    }

private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }
    void init() {
        fx.Reset();
        FileDialog::SetResponderForTesting({});
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { FileDialog::SetResponderForTesting({}); }

    void particle_data() {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("Chinese") << true;
        QTest::newRow("English") << false;
    }
    // The text export is the report accepting the dialog adds to the log, in the interface
    // language; the superscripts of m/s^2 are true ones in the HTML.
    void particle() {
        QFETCH(bool, chinese);
        TFrmMain main;
        main.bGUIChinese = chinese;
        main.Particle.X0 = 1.0 / 3;
        main.Particle.Ax = -1e-5;
        main.Particle.V = 1e20;
        const QString lang = chinese ? QStringLiteral("zh") : QStringLiteral("en");
        const QString text = ExportPath(QStringLiteral("particle-%1.txt").arg(lang));
        ExportAs({text, ExportPath(QStringLiteral("particle-%1.csv").arg(lang)),
                  ExportPath(QStringLiteral("particle-%1.html").arg(lang))},
                 [&] { main.MnuExportParticle->trigger(); });
        QCOMPARE(Read(text), main.Particle.FormatParticleReport(chinese).toUtf8());
        main.MnuCopyParticle->trigger();
        CheckCopied(main.Particle.FormatParticleReport(chinese));
        QVERIFY(QGuiApplication::clipboard()->mimeData()->html().contains(
            QLatin1String("<sup>2</sup>")));
    }

    // Each line is a label as the window captions it and the edit's figure beside it, in the
    // window's language; the CSV and HTML of the data sample are read back from outside.
    void coulomb_data() {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("Chinese") << true;
        QTest::newRow("English") << false;
    }
    void coulomb() {
        QFETCH(bool, chinese);
        TFrmElec frm;
        frm.bChinese = chinese;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        frm.BtnDatasSample->click();
        frm.BtnCalc->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QStringList lines;
        const QList<LabeledEdit*> edits = frm.GroupBox1->findChildren<LabeledEdit*>();
        QCOMPARE(edits.size(), 18);
        for (LabeledEdit* edit : edits)
            lines << edit->LabelText() + QLatin1Char('=') + edit->text();

        const QString lang = chinese ? QStringLiteral("zh") : QStringLiteral("en");
        const QString text = ExportPath(QStringLiteral("coulomb-%1.txt").arg(lang));
        ExportAs({text, ExportPath(QStringLiteral("coulomb-%1.csv").arg(lang)),
                  ExportPath(QStringLiteral("coulomb-%1.html").arg(lang))},
                 [&] { frm.BtnExport->click(); });
        const QString got = QString::fromUtf8(Read(text));
        QVERIFY(got.endsWith(QLatin1String("\r\n")));
        QStringList gotLines = got.split(QStringLiteral("\r\n"));
        gotLines.removeLast();
        // Every edit, each once; the report keeps the captions' order.
        QCOMPARE(QSet<QString>(gotLines.begin(), gotLines.end()),
                 QSet<QString>(lines.begin(), lines.end()));
        QCOMPARE(gotLines.size(), 18);
        QCOMPARE(gotLines.first(), lines.first());

        frm.BtnCopyReport->click();
        CheckCopied(got);

        // With the picture open, it goes in as an image; the text stays as it was.
        frm.BtnDiagram->click();
        const QString page = ExportPath(QStringLiteral("coulomb-picture-%1.html").arg(lang));
        ExportAs({page}, [&] { frm.BtnExport->click(); });
        QVERIFY(Read(page).contains("<img src=\"data:image/png;base64,"));
        // LaTeX: the picture beside the .tex as a PDF drawn from the window's painting.
        const QString tex = ExportPath(QStringLiteral("coulomb-picture-%1.tex").arg(lang));
        ExportAs({tex}, [&] { frm.BtnExport->click(); });
        const QString figure = QFileInfo(tex).dir().filePath(
            QStringLiteral("coulomb-picture-%1-figure1.pdf").arg(lang));
        QVERIFY(Read(figure).startsWith("%PDF-"));
        ExportAs({text}, [&] { frm.BtnExport->click(); });
        QCOMPARE(QString::fromUtf8(Read(text)), got);
    }

    // The result list exported as text is the file its own Save writes, byte for byte, whatever
    // it holds besides the five result lines.
    void statisticsResults() {
        TFrmDyamTotal frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        frm.ChkAutoClear->setChecked(false);
        frm.BtnCalc->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QCOMPARE(frm.MemoOutput->LineCount(), 6); // "就绪" and the five lines

        const QString saved = fx.TempPath(QStringLiteral("saved.txt"));
        FileDialog::SetResponderForTesting(
            [saved](const FileDialog&) { return std::optional<QString>(saved); });
        frm.BtnSaveOuput->click();
        const QString text = ExportPath(QStringLiteral("results.txt"));
        ExportAs({text, ExportPath(QStringLiteral("results.csv")),
                  ExportPath(QStringLiteral("results.html"))},
                 [&] { frm.BtnExportResults->click(); });
        QVERIFY(!Read(saved).isEmpty());
        QCOMPARE(Read(text), Read(saved));

        frm.BtnCopyResults->click();
        CheckCopied(QString::fromUtf8(Read(saved)));
    }

    // The analysis table's text is the rows as Copy Table gives them.
    void analysisTable() {
        TFrmDataAnalysis frm(std::vector<double>{1.5, 2.5, 2.5, 4, 7.25}, nullptr);
        const report::Document doc = AnalysisDocument(frm.Rows(), QLatin1Char('.'));
        QCOMPARE(report::ToText(doc),
                 RowsAsTabText(frm.Rows()).join(QLatin1Char('\n')) + QLatin1Char('\n'));
        ExportAs({ExportPath(QStringLiteral("analysis.csv"))},
                 [&] { frm.ActExport->trigger(); });
    }
};

QTEST_MAIN(TstAppReportExports)
#include "tst_app_reportexports.moc"
