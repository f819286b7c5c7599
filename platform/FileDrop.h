// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

// Local files of the given suffixes ("qzlab", "csv"; any case) in a drag; empty when the drag
// holds anything else as well, so a drop is taken whole or left to the controls.
QStringList DroppedFiles(const QMimeData* data, const QStringList& suffixes);

// Files dropped anywhere on 'window', on the controls that take dropped text themselves too (the
// lists, the log), go to 'open' once the drop has ended (so a window it opens does not hold up
// the program the files came from), in the order they were dragged; through the guard. Drags of
// anything else are left to the controls. The window's controls must exist when this is called.
void AcceptFileDrops(QWidget* window, const QStringList& suffixes,
                     std::function<void(const QStringList&)> open);
