// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

std::unique_ptr<QTranslator> QtTranslatorFor(const QLocale& locale) {
    auto translator = std::make_unique<QTranslator>();
    // qtbase holds the strings of every module the program uses (widgets, print support).
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

bool InstallQtTranslations(QCoreApplication& app, const QLocale& locale) {
    std::unique_ptr<QTranslator> translator = QtTranslatorFor(locale);
    if (!translator)
        return false;
    translator->setParent(&app);
    return QCoreApplication::installTranslator(translator.release());
}
