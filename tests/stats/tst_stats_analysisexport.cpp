// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The data analysis table through the output layer: exported from the table's context menu with
// every row and both charts, copied as HTML beside the tab text it always gave.
#include "platform/FileDialog.h"
#include "stats/UFrmDataAnalysis.h"
#include "tests/support/UiFixture.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

// Drives a real analysis window through its own action and button, then compares the written file
// and the clipboard with the rows the window itself reports, so no expected figures are spelled
// out here. The file dialog's responder is shared static state, so it is cleared around each test.
class TstStatsAnalysisExport : public QObject {
    Q_OBJECT

    UiFixture fx;

private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }
    void init() {
        fx.Reset();
        FileDialog::SetResponderForTesting({});
    }
    // Runs even when a failed QVERIFY has left the test early, so its canned path can't leak into
    // the next one.
    void cleanup() { FileDialog::SetResponderForTesting({}); }

    void exportAndCopy() {
        TFrmDataAnalysis frm(std::vector<double>{1.5, 2.5, 2.5, 4, 7.25}, nullptr);
        QVERIFY(frm.ActExport->isEnabled());
        const QString path = fx.TempPath(QStringLiteral("analysis.html"));
        // Set before the trigger. The path is captured by value because the responder outlives
        // this function until cleanup clears it.
        FileDialog::SetResponderForTesting(
            [path](const FileDialog&) { return std::optional<QString>(path); });
        frm.ActExport->trigger();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(f.readAll());
        QVERIFY(!frm.Rows().isEmpty());
        // Values are escaped before the search, so one holding "<" or "&" would still match its
        // cell.
        for (const SummaryRow& row : frm.Rows())
            QVERIFY2(page.contains(QStringLiteral("<td>%1</td>").arg(row.value.toHtmlEscaped())),
                     qPrintable(row.label));
        // Exactly two: the histogram and the box plot, embedded in the page itself.
        QCOMPARE(page.count(QLatin1String("<img src=\"data:image/png;base64,")), 2);

        frm.BtnCopyTable->click();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasHtml());
        QCOMPARE(copied->text(), RowsAsTabText(frm.Rows()).join(QLatin1Char('\n')));
        QVERIFY(copied->html().contains(QLatin1String("<table>")));
    }

    // An empty list must still build a window.
    void nothingToExport() {
        TFrmDataAnalysis frm(std::vector<double>{}, nullptr);
        QVERIFY(!frm.ActExport->isEnabled());
    }
};

QTEST_MAIN(TstStatsAnalysisExport)
#include "tst_stats_analysisexport.moc"
