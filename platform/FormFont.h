// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

// The windows name the Windows fonts they were designed with ("宋体", "MS Sans Serif"). Those are
// mapped once to installed families that carry the same scripts, so Chinese captions never show
// as empty boxes whatever fontconfig makes of the names.
void InstallFontSubstitutes();

// Start-up reads the system's fonts on a thread of its own while it builds the main window; the
// first text measured waits for it, not longer. FinishReadingFonts, before the first window is
// shown and on every way out, waits for the reading and makes the application's font one the font
// database lists with its styles.
void ReadFontsInBackground();
void FinishReadingFonts();

// A form or control font of the given family and pixel height, substitutes installed.
QFont FormFont(const QString& family, int pixelHeight);
