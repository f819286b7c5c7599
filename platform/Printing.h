// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPainter;
class QPrinter;

// The program's current printer: the one last confirmed in the printer setup dialog, else the
// system's default one. Tests point it at a PDF file.
QPrinter& CurrentPrinter();
// Throws an Exception that says in both languages that there is no printer, when there is none.
void EnsurePrinterAvailable(const QPrinter& printer);

// A print that cannot begin or go on: a file printed to that cannot be written is named as such,
// in both languages; any other printer is said to be unusable.
[[noreturn]] void ThrowPrinterFailed(const QPrinter& printer);

// Whether a print under way can be abandoned with nothing coming out: a file being printed to is
// removed, but a job for the system's print queue cannot be taken back (Qt's print engines, on
// CUPS and on Windows, cannot abort and send the job when it ends, whatever it holds).
bool CanAbandonPrint(const QPrinter& printer);
// Aborts the print under way, ends 'painter' and removes a file being printed to.
void AbandonPrint(QPrinter& printer, QPainter& painter);
