// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Ufilefuncs.h"

#include "app/UMain.h"
#include "platform/Exception.h"
#include "platform/Memo.h"
#include "platform/Printing.h"
#include "platform/WorkProgress.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPen>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace {
// Characters laid out at a time. One layout of a whole long line takes time that grows faster than
// the line (a line of a megabyte took seconds), so a long line is laid out in windows of this size.
constexpr qsizetype kLayoutWindow = 4096;

const QString kPrintingText = QStringLiteral("正在打印Printing...");

// One printed piece: characters start .. start + length - 1 of line 'line'.
struct Span {
    int line;
    qsizetype start;
    qsizetype length;
};

// Hands each piece that 'text' wraps into at 'width' to 'piece' as (start, length), in order; an
// empty text is one empty piece. Each window but the last drops its last line, whose break may
// depend on text beyond the window, and the next window starts there; the breaks are those of one
// layout of the whole text.
template <typename Piece>
void WrapAtWidth(QStringView text, const QFont& font, QPaintDevice* device, int width,
                 Piece&& piece) {
    if (text.isEmpty()) {
        piece(0, 0);
        return;
    }
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QList<std::pair<qsizetype, qsizetype>> lines;
    qsizetype pos = 0;
    qsizetype window = kLayoutWindow;
    while (pos < text.size()) {
        qsizetype end = std::min(text.size(), pos + window);
        if (end < text.size() && text[end].isLowSurrogate())
            --end; // a character is never cut in two
        const bool last = end == text.size();
        QTextLayout layout(text.sliced(pos, end - pos).toString(), font, device);
        layout.setTextOption(option);
        lines.clear();
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(qMax(1, width));
            lines.append({line.textStart(), line.textLength()});
        }
        layout.endLayout();
        if (!last && lines.size() < 3) {
            window *= 2; // a window must hold more than the line it drops
            continue;
        }
        const qsizetype keep = last ? lines.size() : lines.size() - 1;
        for (qsizetype i = 0; i < keep; ++i)
            piece(pos + lines[i].first, lines[i].second);
        if (last)
            break;
        pos += lines.constLast().first;
    }
}

// Places piece after piece from the top of the first page's body down, a new page where the next
// would fall below the body; a page always takes at least one piece.
class Pager {
public:
    Pager(int lineHeight, const QRect& body)
        : lineHeight_(lineHeight), top_(body.top()), bottom_(body.top() + body.height()), y_(top_) {
    }
    // The page and y of the next piece.
    std::pair<int, int> Next() {
        if (used_ && y_ + lineHeight_ > bottom_) {
            ++page_;
            y_ = top_;
        }
        const std::pair<int, int> at{page_, y_};
        y_ += lineHeight_;
        used_ = true;
        return at;
    }

private:
    int lineHeight_;
    int top_;
    int bottom_;
    int page_ = 0;
    int y_;
    bool used_ = false;
};

int LineHeight(const QFont& font, QPaintDevice* device) {
    return QFontMetrics(font, device).size(Qt::TextSingleLine, QStringLiteral("A")).height();
}

// Calls 'tick' now and then with the characters laid out so far; false from it stops the layout,
// and then the result is false.
template <typename Tick>
bool LayOut(const QStringList& lines, const QFont& font, QPaintDevice* device, int width,
            std::vector<Span>& spans, Tick&& tick) {
    // A line of printable Latin-1 characters that would fit even if each were the widest of them
    // is one piece, without a layout: most logs are short lines like that, and laying out a
    // million of them took seconds. The margin covers kerning.
    const QFontMetrics metrics(font, device);
    int widest = 1;
    for (char16_t c = 0x20; c <= 0xff; ++c)
        if (c < 0x7f || c > 0x9f)
            widest = std::max(widest, metrics.horizontalAdvance(QChar(c)));
    const qsizetype surelyFits = qsizetype(0.9 * width / widest);
    const auto plain = [](QStringView text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) {
            return (c >= u'\x20' && c < u'\x7f') || (c > u'\x9f' && c <= u'\xff');
        });
    };
    qsizetype done = 0;
    bool go = true;
    for (int i = 0; i < lines.size() && go; ++i) {
        if (lines[i].size() <= surelyFits && plain(lines[i])) {
            spans.push_back({i, 0, lines[i].size()});
            done += lines[i].size() + 1;
            go = tick(done);
            continue;
        }
        WrapAtWidth(lines[i], font, device, width, [&](qsizetype start, qsizetype length) {
            spans.push_back({i, start, length});
            if (go && !tick(done + start + length))
                go = false;
        });
        done += lines[i].size() + 1;
    }
    return go;
}

} // namespace

QList<PrintedPiece> LayoutPrintedLines(const QStringList& lines, const QFont& font,
                                       QPaintDevice* device, const QRect& body) {
    std::vector<Span> spans;
    LayOut(lines, font, device, body.width(), spans, [](qsizetype) { return true; });
    Pager pager(LineHeight(font, device), body);
    QList<PrintedPiece> pieces;
    pieces.reserve(qsizetype(spans.size()));
    for (const Span& s : spans) {
        const auto [page, y] = pager.Next();
        pieces.append({page, body.left(), y, s.line, lines[s.line].mid(s.start, s.length)});
    }
    return pieces;
}

PrintedPageParts LayoutPrintedPage(const QPageLayout& layout, int resolution, int lineHeight) {
    const QRect full = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    const int margin = qRound(kPrintMarginMm / 25.4 * resolution);
    const int left = std::max(0, margin - (paint.left() - full.left()));
    const int top = std::max(0, margin - (paint.top() - full.top()));
    const int right = std::max(0, margin - (full.right() - paint.right()));
    const int bottom = std::max(0, margin - (full.bottom() - paint.bottom()));
    const int width = std::max(1, paint.width() - left - right);
    const int height = std::max(1, paint.height() - top - bottom);
    const int gap = lineHeight / 2;
    PrintedPageParts parts;
    parts.header = QRect(left, top, width, lineHeight);
    parts.footer = QRect(left, top + height - lineHeight, width, lineHeight);
    const int bodyTop = parts.header.bottom() + 1 + gap;
    parts.body = QRect(left, bodyTop, width, std::max(1, parts.footer.top() - gap - bodyTop));
    return parts;
}

QString PrintedPageNumber(int page, int pages) {
    return QStringLiteral("第 %1/%2 页  Page %1 of %2").arg(page).arg(pages);
}

void DrawPrintedPageFrame(QPainter& painter, const PrintedPageParts& parts, const QString& title,
                          const QString& date, int page, int pages) {
    const QFontMetrics metrics = painter.fontMetrics();
    const int room =
        parts.header.width() - metrics.horizontalAdvance(date + QStringLiteral("    "));
    painter.drawText(parts.header, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(title, Qt::ElideMiddle, std::max(0, room)));
    painter.drawText(parts.header, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, date);
    const int rule = (parts.header.bottom() + parts.body.top()) / 2;
    painter.save();
    painter.setPen(QPen(Qt::black, std::max(1, parts.header.height() / 16)));
    painter.drawLine(parts.header.left(), rule, parts.header.right(), rule);
    painter.restore();
    painter.drawText(parts.footer, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     PrintedPageNumber(page, pages));
}

void PrintStrings(const QStringList& lines, const QString& title) {
    QPrinter& printer = CurrentPrinter();
    EnsurePrinterAvailable(printer);
    printer.setDocName(title);
    // The printer's default font, as a painter on it starts with. The pages are laid out before
    // the job starts, so a cancel there leaves nothing to take back.
    const QFont font(QFont(), &printer);
    const int lineHeight = LineHeight(font, &printer);
    const PrintedPageParts parts =
        LayoutPrintedPage(printer.pageLayout(), printer.resolution(), lineHeight);
    const QString date = QDate::currentDate().toString(Qt::ISODate);

    // Half the bar for the layout, by characters; half for the drawing, by pieces.
    WorkProgress progress(QApplication::activeWindow(), kPrintingText);
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 1;
    QElapsedTimer sinceTick;
    sinceTick.start();
    const auto due = [&sinceTick] {
        if (sinceTick.elapsed() < 30)
            return false;
        sinceTick.restart();
        return true;
    };
    std::vector<Span> spans;
    if (!LayOut(lines, font, &printer, parts.body.width(), spans, [&](qsizetype done) {
            return !due() ||
                   progress.Advance(0.5 * double(done) / double(qMax<qsizetype>(1, total)));
        }))
        return;

    QPainter painter;
    if (!painter.begin(&printer))
        ThrowPrinterFailed(printer);
    const int ascent = painter.fontMetrics().ascent();
    // Once drawing has begun, a cancel must be able to take everything back.
    if (!CanAbandonPrint(printer))
        progress.ForbidCancel();
    // The page count, for the footers: the pages the pieces take, one for an empty log.
    int pages = 1;
    {
        Pager count(lineHeight, parts.body);
        for (std::size_t i = 0; i < spans.size(); ++i)
            pages = count.Next().first + 1;
    }
    Pager pager(lineHeight, parts.body);
    int page = 0;
    DrawPrintedPageFrame(painter, parts, title, date, 1, pages);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (due() && !progress.Advance(0.5 + 0.5 * double(i) / double(spans.size()))) {
            AbandonPrint(printer, painter);
            return;
        }
        const Span& s = spans[i];
        const auto [onPage, y] = pager.Next();
        if (onPage != page) {
            if (!printer.newPage()) {
                painter.end();
                ThrowPrinterFailed(printer);
            }
            page = onPage;
            DrawPrintedPageFrame(painter, parts, title, date, page + 1, pages);
        }
        painter.drawText(QPoint(parts.body.left(), y + ascent),
                         lines[s.line].mid(s.start, s.length));
    }
    painter.end();
}

void TFrmMain::MnuNewTextClick() {
    Memo->Clear();
    logFile_.clear();
    // A new log is saved under a name of its own, not over the last one.
    SaveDlg.ForgetFileName();
}

void TFrmMain::MnuOpenTextClick() {
    if (OpenDlg.Execute(this) && OpenLogFile(OpenDlg.FileName()))
        AddRecentFile(OpenDlg.FileName());
}

bool TFrmMain::OpenLogFile(const QString& path) {
    if (!Memo->LoadFromFile(path))
        return false;
    savedRevision_ = Memo->Revision();
    logFile_ = path;
    OpenDlg.SetFileName(path);
    return true;
}

void TFrmMain::MnuSaveTextClick() {
    SaveLog();
}

bool TFrmMain::SaveLog() {
    if (!SaveDlg.Execute(this))
        return false;
    Memo->SaveToFile(SaveDlg.FileName());
    savedRevision_ = Memo->Revision();
    logFile_ = SaveDlg.FileName();
    AddRecentFile(logFile_);
    return true;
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
    if (!FontDlg) {
        FontDlg = new QFontDialog(this);
        FontDlg->setObjectName(QStringLiteral("FontDlg"));
    }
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
    PrintStrings(Memo->Lines(), logFile_.isEmpty() ? QString::fromUtf8(kUntitledLog)
                                                   : QFileInfo(logFile_).fileName());
}
