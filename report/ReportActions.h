// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileDialog.h"
#include "report/Document.h"

class QWidget;

// A window's chart as a report's figure: its pixels as shown, and its painting recorded as paths
// and text for the formats that keep them.
report::Figure WidgetFigure(QWidget* widget, report::Runs caption);

// What a window does with its report: a save dialog offering every format, and the clipboard's
// HTML beside the plain text. Each window keeps one, so its dialog remembers the last export.
class ReportExporter {
public:
    ReportExporter();
    // Runs the dialog and writes the file in the format its name's extension (else the filter
    // chosen) says; false when cancelled. Throws Exception when the file cannot be written.
    bool Export(QWidget* parent, const report::Document& doc);
    const FileDialog& Dialog() const { return dialog_; }

    // Word, WPS and LibreOffice take the HTML with its tables and sub- and superscripts; a plain
    // editor takes 'plainText'.
    static void Copy(const report::Document& doc, const QString& plainText);

private:
    FileDialog dialog_;
};
