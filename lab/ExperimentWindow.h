// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QWidget;

// How other windows open the experiment window. There is one, made at its first use over the
// top window of 'opener' and kept, so a sheet stays from one opening to the next. Each call shows
// it modally and returns when it closes; a call while it is open (a file dropped on the main
// window, a second start) opens the sheet in it and returns at once. A changed sheet that would
// be replaced asks Save / Don't Save / Cancel first; Cancel keeps it.
namespace lab {

struct ExperimentSheet;

// Opens the sheet at 'path' (.qzlab of either version, or a .csv/.txt table of readings), or,
// with no path, the window as it was left. A file that cannot be read is shown by the error box
// and the window opens with what it held.
void ShowExperimentWindow(QWidget* opener, const QString& path = {});
// A sheet handed over by another window (the uncertainty window's quantities and formula, the
// line fit's parameters); it is a new, unsaved sheet.
void ShowExperimentSheet(QWidget* opener, const ExperimentSheet& sheet);

// F1 in the window opens the manual at its section; set by the application.
void SetExperimentHelp(std::function<void(const QString& section)> openHelp);
// The language of the results Compute shows (true: Chinese), asked at each Compute; Chinese
// until set.
void SetExperimentLanguage(std::function<bool()> chinese);

} // namespace lab
