// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Printing.h"

#include "platform/Exception.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

QPrinter& CurrentPrinter() {
    // Created on first use: looking up printers can take a while and the program may never print.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

namespace {
const QString kNoPrinter =
    QStringLiteral("没有可用的打印机，请先在系统设置中添加打印机。\r\n"
                   "There is no default printer currently selected: add a printer in the "
                   "system's settings first");
} // namespace

void EnsurePrinterAvailable(const QPrinter& printer) {
    // Without any printer Qt falls back to a PDF printer with no file: that is no printer either,
    // unless a file was chosen to print to.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (printer.outputFileName().isEmpty())
            throw Exception(kNoPrinter);
        return;
    }
    if (printer.printerName().isEmpty() && QPrinterInfo::defaultPrinter().isNull())
        throw Exception(kNoPrinter);
}

void ThrowPrinterFailed(const QPrinter& printer) {
    const QString file = printer.outputFileName();
    if (!file.isEmpty())
        throw Exception(
            QStringLiteral("无法写入打印文件 %1\nCannot write the file %1 to print into")
                .arg(file));
    throw Exception(QStringLiteral("所选的打印机不可用\nThe selected printer cannot be used"));
}

bool CanAbandonPrint(const QPrinter& printer) {
    return !printer.outputFileName().isEmpty();
}

void AbandonPrint(QPrinter& printer, QPainter& painter) {
    printer.abort();
    painter.end();
    if (!printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
}
