// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' export and copy through the output layer: the file in the format its name asks
// for, the clipboard with HTML beside the text the windows always copied.
#include "lab/LineFitReport.h"
#include "lab/UFrmLineFit.h"
#include "lab/UFrmUncertainty.h"
#include "platform/FileDialog.h"
#include "platform/NumText.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

class TstLabReportExport : public QObject {
    Q_OBJECT

    UiFixture fx;

    void AnswerSave(const QString& path) {
        FileDialog::SetResponderForTesting(
            [path](const FileDialog&) { return std::optional<QString>(path); });
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }
    void init() {
        fx.Reset();
        FileDialog::SetResponderForTesting({});
        QGuiApplication::clipboard()->clear();
    }

    void uncertaintyWindow() {
        TFrmUncertainty frm(nullptr);
        QVERIFY(!frm.BtnExport->isEnabled());
        frm.SpinSamples->setValue(20000);
        frm.BtnCalc->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QVERIFY(frm.BtnExport->isEnabled());
        const QString result = frm.LblResult->text().section(QLatin1Char('\n'), 0, 0);
        QVERIFY(!result.isEmpty());

        frm.BtnCopy->click();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasHtml() && copied->hasText());
        QCOMPARE(copied->text(), frm.ReportText());
        QVERIFY(copied->html().contains(QLatin1String("<table>")));
        QVERIFY(copied->html().contains(QLatin1String("u<sub>A</sub>")));
        QVERIFY(copied->html().contains(result.toHtmlEscaped()));

        // The name's extension picks the format; the histogram goes in as an image.
        const QString html = fx.TempPath(QStringLiteral("g.html"));
        AnswerSave(html);
        frm.BtnExport->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        const QString page = QString::fromUtf8(Read(html));
        QVERIFY(page.contains(result.toHtmlEscaped()));
        QVERIFY(page.contains(QLatin1String("<img src=\"data:image/png;base64,")));

        const QString odt = fx.TempPath(QStringLiteral("g.odt"));
        AnswerSave(odt);
        frm.BtnExport->click();
        QVERIFY(Read(odt).startsWith("PK")); // a zip; its content is read in the layer's test

        // The worked derivation: the pendulum's sensitivities written out, the same result.
        frm.ActDerivation->setChecked(true);
        const QString worked = fx.TempPath(QStringLiteral("worked.html"));
        AnswerSave(worked);
        frm.BtnExport->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        const QString derivation = QString::fromUtf8(Read(worked));
        QVERIFY(derivation.contains(QStringLiteral("∂g/∂T = −8π²L/T³ = ")));
        QVERIFY(derivation.contains(QStringLiteral("∂g/∂L = 4π²/T² = ")));
        QVERIFY(derivation.contains(result.toHtmlEscaped()));
        frm.ActDerivation->setChecked(false);

        // LaTeX: the histogram as a PDF beside the .tex, named after it.
        const QString tex = fx.TempPath(QStringLiteral("g 1.tex"));
        AnswerSave(tex);
        frm.BtnExport->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        QVERIFY(Read(tex).contains("{g-1-figure1.pdf}"));
        QVERIFY(Read(fx.TempPath(QStringLiteral("g-1-figure1.pdf"))).startsWith("%PDF-"));

        // A folder that is not there: the error names the file, and none is made.
        const QString lost = fx.TempPath(QStringLiteral("no such folder/g.pdf"));
        AnswerSave(lost);
        frm.BtnExport->click();
        QVERIFY(fx.LastMessageText().contains(QStringLiteral("Cannot write the file ") + lost));
        QVERIFY(!QFile::exists(lost));
    }

    void lineFitWindow() {
        TFrmLineFit frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        frm.BtnFit->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        frm.BtnCopy->click();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasHtml());
        // The text as always: the rows, the result lines, the table of residuals.
        const QStringList lines = copied->text().split(QLatin1Char('\n'));
        const QString slope = frm.MemoReport->toPlainText()
                                  .split(QLatin1Char('\n'))
                                  .filter(QRegularExpression(QStringLiteral("^b = ")))
                                  .value(0);
        QVERIFY(!slope.isEmpty());
        QVERIFY(lines.contains(slope));
        QVERIFY(copied->html().contains(slope.toHtmlEscaped()));
        QVERIFY(copied->html().contains(QLatin1String("s<sub>b</sub>")));

        const QString md = fx.TempPath(QStringLiteral("fit.md"));
        AnswerSave(md);
        frm.BtnExport->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        const QString text = QString::fromUtf8(Read(md));
        QVERIFY(text.contains(QLatin1String("](data:image/png;base64,")));
        QVERIFY(text.contains(QLatin1String("| --- | --- |")));

        // The worked derivation: the slope by its formula with the sums put in, the same slope.
        frm.ActDerivation->setChecked(true);
        const QString worked = fx.TempPath(QStringLiteral("fit worked.md"));
        AnswerSave(worked);
        frm.BtnExport->click();
        QVERIFY2(fx.Messages().isEmpty(), qPrintable(fx.LastMessageText()));
        const QString steps = QString::fromUtf8(Read(worked));
        QVERIFY(steps.contains(QStringLiteral("D = n·Σ")));
        QVERIFY(steps.contains(QStringLiteral("b = (n·Σ")));
        QVERIFY(steps.contains(slope));
    }
};

QTEST_MAIN(TstLabReportExport)
#include "tst_lab_reportexport.moc"
