// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QUrl;

// The Windows shell's "open" verb for a local file or an address: false when nothing opened it
// (no program associated with it, or the program could not be started).
bool DesktopOpen(const QUrl& url);
