#pragma once

class QPrinter;

// The program's current printer: the one last confirmed in the printer setup dialog, else the
// system's default one. Tests point it at a PDF file.
QPrinter& CurrentPrinter();
// Throws Exception("There is no default printer currently selected") when there is none.
void EnsurePrinterAvailable(const QPrinter& printer);
