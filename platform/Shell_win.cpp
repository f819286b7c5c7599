// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Shell_win.h"

#include <QDir>
#include <QUrl>

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

bool DesktopOpen(const QUrl& url) {
    const std::wstring target = (url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile())
                                                   : url.toString(QUrl::FullyEncoded))
                                    .toStdWString();
    // The shell may hand the file to a program through COM; it asks for a single-threaded
    // apartment, which Qt's platform plugin usually has set up already.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // The program tells the user itself when nothing opens the file (and in both languages): no
    // "open with" box of the shell's in its place.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    const bool opened = ::ShellExecuteExW(&info) != FALSE;
    if (SUCCEEDED(com))
        ::CoUninitialize();
    return opened;
}
