// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Documents the program opens from outside its dialogs: named on the command line, dropped on the
// main window or the statistics window, chosen from File > Recent Files. Each goes where the
// program shows its kind: a sheet to the sheet's window, numbers to the statistics window's input
// list, any other text to the log.

#include <QString>
#include <QStringList>

enum class DocumentKind { Sheet, Numbers, Log };

// The suffixes that open (without the dot): qzlab, csv, txt.
const QStringList& DocumentSuffixes();

// A .qzlab is a sheet and a .csv numbers. A .txt is numbers when its first lines (a few
// kilobytes) read as numbers, one a line, blank lines aside, and a log otherwise, or always
// numbers when 'intoStatistics' (dropped on the statistics window).
DocumentKind KindOfDocument(const QString& path, bool intoStatistics = false);

// The one place a sheet file opens.
void OpenSheetDocument(const QString& path);

// Opens each in turn, every window as it does from its own Open: one that cannot be read shows
// its message and the next one still opens. Each one opened goes to the top of Recent Files.
void OpenDocuments(const QStringList& paths, bool intoStatistics = false);
