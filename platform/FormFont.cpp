// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FormFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace {
// The application's font must be a family that the font database lists with its styles: Wine
// gives "MS Shell Dlg", listed without any, and Qt 6.4's font dialog (built with the main window)
// reads a null style of it and crashes.
void UseFamilyWithStyles() {
    const QFont font = QGuiApplication::font();
    if (!QFontDatabase::families().contains(font.family()) ||
        !QFontDatabase::styles(font.family()).isEmpty())
        return;
    for (const char* family :
         {"Tahoma", "Segoe UI", "Microsoft Sans Serif", "Arial", "DejaVu Sans"}) {
        if (!QFontDatabase::styles(QString::fromLatin1(family)).isEmpty()) {
            QFont usable = font;
            usable.setFamily(QString::fromLatin1(family));
            QGuiApplication::setFont(usable);
            return;
        }
    }
}
} // namespace

void InstallFontSubstitutes() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    UseFamilyWithStyles();
    const QStringList cjk = {QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                             QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                             QStringLiteral("AR PL UMing CN")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), cjk);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), cjk.mid(1));
    // The Latin dialog font; Chinese characters in its captions fall back like any other text.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                                QStringLiteral("WenQuanYi Zen Hei")});
}

QFont FormFont(const QString& family, int pixelHeight) {
    InstallFontSubstitutes();
    QFont font(family);
    font.setPixelSize(pixelHeight);
    return font;
}
