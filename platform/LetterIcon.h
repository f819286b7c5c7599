// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// The pictures of the language buttons: 16 x 16 in 16 colours, the letters ("Cn", "En") in black
// on white.
QIcon LetterIcon(const QString& letters);
