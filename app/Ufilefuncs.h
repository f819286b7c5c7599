#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QFont;
class QPaintDevice;

// The document name the print queue shows for a print of the log.
inline constexpr const char* kPrintJobTitle = "打印Memo1中的数据";

// Prints the lines on the program's current printer (CurrentPrinter()), in the printer's own
// default font, from 10 device units left and top. A line wider than the page wraps at the page
// width and a new page starts when the next line would fall below the printable area, so no line
// is lost. An empty list prints one blank page. A print that takes longer than half a second
// shows its progress with Cancel, and a cancelled print leaves nothing printed: the pages are laid
// out before the job starts; once drawing has begun, only a print to a file can still be
// cancelled (the file is removed), a printer's job being past taking back.
void PrintStrings(const QStringList& lines);

// Where each printed piece of text goes: its page (from 0), its top left in device units and the
// index of the line it belongs to. PrintStrings draws exactly these pieces.
struct PrintedPiece {
    int page;
    int x;
    int y;
    int line;
    QString text;
};

QList<PrintedPiece> LayoutPrintedLines(const QStringList& lines, const QFont& font,
                                       QPaintDevice* device, int pageWidth, int pageHeight);
