// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Files that belong to the program live next to the executable, never in the current directory.
// The directory ends with a separator.
QString ProgramDir();
QString ProgramFile(const QString& name);

// The data folder of an installed program (share/quirza beside the bin folder that holds it);
// ends with a separator.
QString InstalledDataDir();

// The user's configuration folder for the program (~/.config/Quirza/), where an installed
// program keeps what it cannot write beside itself, the same for the window and quirza-calc;
// ends with a separator.
QString UserConfigDir();

// Where the program keeps a file it writes: beside the program while that place can be written
// (the file there is writable, or there is none and the folder is writable), else in the user's
// configuration folder.
QString WritableProgramFile(const QString& name);

// Tests point the program's files at temporary folders; an empty path restores the real one.
void SetProgramDirForTesting(const QString& dir);
void SetUserConfigDirForTesting(const QString& dir);
