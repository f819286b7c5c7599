#pragma once

#include <QString>

// Ask the desktop to open a document or an address with its associated program. What it returns is
// not looked at by the program; tests watch it through QDesktopServices::setUrlHandler.
bool ShellOpenFile(const QString& path);
bool ShellOpenUrl(const QString& address);

// Replace the system clipboard's content with plain text.
void ClipboardSetText(const QString& text);
