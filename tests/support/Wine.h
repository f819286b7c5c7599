// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#ifdef Q_OS_WIN
#include <windows.h>

// Tests that change the machine's set-up (associations, printers) run only in the build's own
// Wine prefix.
inline bool RunsUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}
#endif
