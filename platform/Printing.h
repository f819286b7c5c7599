#pragma once

class QPainter;
class QPrinter;

// The program's current printer: the one last confirmed in the printer setup dialog, else the
// system's default one. Tests point it at a PDF file.
QPrinter& CurrentPrinter();
// Throws Exception("There is no default printer currently selected") when there is none.
void EnsurePrinterAvailable(const QPrinter& printer);

// Whether a print under way can be abandoned with nothing coming out: a file being printed to is
// removed; a job for the system's print queue can be taken back only where the platform's print
// engine aborts (Windows; Qt's CUPS engine sends the job when it ends, whatever it holds).
bool CanAbandonPrint(const QPrinter& printer);
// Aborts the print under way, ends 'painter' and removes a file being printed to.
void AbandonPrint(QPrinter& printer, QPainter& painter);
