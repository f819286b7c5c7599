#include "app/Ufilefuncs.h"

#include "app/UMain.h"
#include "platform/Exception.h"
#include "platform/Memo.h"
#include "platform/Printing.h"

#include <QFontDialog>
#include <QFontInfo>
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
    // The log names its design face ("宋体", in pixels), which the dialog neither lists nor
    // sizes; it opens on the face, size and style the log really shows.
    const QFont logFont = Memo->font();
    const QFontInfo really(logFont);
    QFont offered(logFont);
    offered.setFamilies({really.family()});
    offered.setPointSizeF(really.pointSizeF());
    offered.setStyleName(really.styleName());
    offered.setWeight(QFont::Weight(really.weight()));
    offered.setItalic(really.italic());
    FontDlg->setCurrentFont(offered);
    // What the dialog made of it: confirmed unchanged, the log keeps its own font as it was.
    const QFont shown = FontDlg->currentFont();
    if (FontDlg->exec() == QDialog::Accepted && FontDlg->selectedFont() != shown)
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
