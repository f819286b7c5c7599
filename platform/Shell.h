// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QUrl;

// Asks the desktop to open a local file or an address with the program it associates with it.
// When that cannot be done (there is no opener, or the opener reports that it failed) onFailure
// runs through the guard, usually after this has returned; never once the context is gone.
void ShellOpen(const QUrl& url, QObject* context, std::function<void()> onFailure);

// Tests replace the desktop's opener with a command of their own (program and its first
// arguments; the file or address is added last). An empty list restores the desktop's.
void SetShellOpenerForTesting(const QStringList& command);

// Replace the system clipboard's content with plain text.
void ClipboardSetText(const QString& text);
