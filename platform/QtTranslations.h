// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class QCoreApplication;
class QLocale;
class QTranslator;

// Qt's own texts (standard buttons, file, font and print dialogs) from Qt's translations for the
// locale; null when Qt has none for it (its texts then stay in English, Qt's own language).
std::unique_ptr<QTranslator> QtTranslatorFor(const QLocale& locale);

// Installs that translator on the application, which keeps it; false when there is none.
bool InstallQtTranslations(QCoreApplication& app, const QLocale& locale);
