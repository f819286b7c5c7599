// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QFont;
class QPageLayout;
class QPaintDevice;
class QPainter;

// The title of a print of a log that has no file: the print queue's document name, a PDF's title
// and the pages' header.
inline constexpr const char* kUntitledLog = "未命名记录Untitled log";
// Least distance of the text from the paper's edges; a printer whose own margins are wider keeps
// them.
inline constexpr double kPrintMarginMm = 15;

// Prints the lines on the program's current printer (CurrentPrinter()), in the printer's own
// default font. Each page has a header, 'title' at the left (the log's file name: also the print
// queue's document name and a PDF's title) and today's date at the right over a rule, and a
// footer with its page number, all within the margins. A line wider than the body wraps at its
// width and a new page starts when the next line would fall below it, so no line is lost. An
// empty list prints one page with its header and footer. A print that takes longer than half a
// second shows its progress with Cancel, and a cancelled print leaves nothing printed: the pages
// are laid out before the job starts; once drawing has begun, only a print to a file can still be
// cancelled (the file is removed), a printer's job being past taking back.
void PrintStrings(const QStringList& lines, const QString& title);

// The parts of a printed page in device units, from the top left of the printable area that a
// painter on the printer starts at: the header, the body that takes the lines, the footer.
struct PrintedPageParts {
    QRect header;
    QRect body;
    QRect footer;
};
PrintedPageParts LayoutPrintedPage(const QPageLayout& layout, int resolution, int lineHeight);
// The footer's text, page counted from 1: "第 2/5 页  Page 2 of 5".
QString PrintedPageNumber(int page, int pages);
// Header and footer of one page, in the painter's font.
void DrawPrintedPageFrame(QPainter& painter, const PrintedPageParts& parts, const QString& title,
                          const QString& date, int page, int pages);

// Where each printed piece of text goes: its page (from 0), its top left in device units and the
// index of the line it belongs to, the pieces filling 'body' page after page. PrintStrings draws
// exactly these pieces, in the body of LayoutPrintedPage.
struct PrintedPiece {
    int page;
    int x;
    int y;
    int line;
    QString text;
};

QList<PrintedPiece> LayoutPrintedLines(const QStringList& lines, const QFont& font,
                                       QPaintDevice* device, const QRect& body);
