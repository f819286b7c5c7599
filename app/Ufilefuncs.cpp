#include "app/Ufilefuncs.h"

#include "app/UMain.h"
#include "platform/Exception.h"
#include "platform/Memo.h"
#include "platform/Printing.h"

#include <QFontDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextLayout>

namespace {
constexpr int kLeft = 10;
constexpr int kTop = 10;

QStringList WrapAtWidth(const QString& text, const QFont& font, QPaintDevice* device, int width) {
    if (text.isEmpty())
        return {QString()};
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList pieces;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        pieces << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return pieces;
}
} // namespace

QList<PrintedPiece> LayoutPrintedLines(const QStringList& lines, const QFont& font,
                                       QPaintDevice* device, int pageWidth, int pageHeight) {
    const int lineHeight =
        QFontMetrics(font, device).size(Qt::TextSingleLine, QStringLiteral("A")).height();
    QList<PrintedPiece> pieces;
    int page = 0;
    int y = kTop;
    bool pageUsed = false;
    for (int i = 0; i < lines.size(); ++i) {
        for (const QString& piece : WrapAtWidth(lines[i], font, device, pageWidth - kLeft)) {
            // A page always takes at least one line, however small the page is.
            if (pageUsed && y + lineHeight > pageHeight) {
                ++page;
                y = kTop;
            }
            pieces.append({page, kLeft, y, i, piece});
            y += lineHeight;
            pageUsed = true;
        }
    }
    return pieces;
}

void PrintStrings(const QStringList& lines) {
    QPrinter& printer = CurrentPrinter();
    EnsurePrinterAvailable(printer);
    printer.setDocName(QString::fromUtf8(kPrintJobTitle));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("Printer selected is not valid"));
    const QFont font = painter.font();
    const int ascent = painter.fontMetrics().ascent();
    int page = 0;
    for (const PrintedPiece& piece :
         LayoutPrintedLines(lines, font, &printer, printer.width(), printer.height())) {
        if (piece.page != page) {
            if (!printer.newPage()) {
                painter.end();
                throw Exception(QStringLiteral("Printer selected is not valid"));
            }
            page = piece.page;
        }
        painter.drawText(QPoint(piece.x, piece.y + ascent), piece.text);
    }
    painter.end();
}

void TFrmMain::MnuNewTextClick() {
    Memo->Clear();
}

void TFrmMain::MnuOpenTextClick() {
    if (OpenDlg.Execute(this))
        Memo->LoadFromFile(OpenDlg.FileName());
}

void TFrmMain::MnuSaveTextClick() {
    if (SaveDlg.Execute(this))
        Memo->SaveToFile(SaveDlg.FileName());
}

void TFrmMain::MnuSetupFontClick() {
    FontDlg->setCurrentFont(Memo->font());
    if (FontDlg->exec() == QDialog::Accepted)
        Memo->setFont(FontDlg->selectedFont());
}

void TFrmMain::MnuSetupPrinterClick() {
    if (!PrinterSetupDlg) {
        PrinterSetupDlg = new QPrintDialog(&CurrentPrinter(), this);
        PrinterSetupDlg->setObjectName(QStringLiteral("PrinterSetupDlg"));
        // A setup dialog: which printer and its settings, not what to print.
        PrinterSetupDlg->setOption(QAbstractPrintDialog::PrintSelection, false);
        PrinterSetupDlg->setOption(QAbstractPrintDialog::PrintPageRange, false);
        PrinterSetupDlg->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    }
    PrinterSetupDlg->exec();
}

void TFrmMain::MnuPrintClick() {
    PrintStrings(Memo->Lines());
}
