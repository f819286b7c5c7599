// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Pictures of charts and diagrams, saved as the user sees them.

// Writes the widget's picture to path: SVG (vector, through QSvgGenerator) when the path ends in
// ".svg", else PNG (QWidget::grab). Written by WriteWholeFile (TextFile.h): a failed save leaves
// an old file whole, and a path that is no regular file is refused and left untouched.
// Throws Exception("Cannot create file %1").
void SavePicture(QWidget* picture, const QString& path);

// Asks for a path in a save dialog (PNG and SVG entries, overwrite confirmation) offering
// baseName in the folder used last, and saves there; a cancelled dialog does nothing.
// Tests answer the dialog through FileDialog::SetResponderForTesting.
void SavePictureAs(QWidget* picture, QWidget* parent, const QString& baseName);
