#pragma once

#include <QString>

// Files that belong to the program live next to the executable, never in the current directory.
// The directory ends with a separator.
QString ProgramDir();
QString ProgramFile(const QString& name);

// Tests point the program's files at a temporary folder; an empty path restores the real one.
void SetProgramDirForTesting(const QString& dir);
