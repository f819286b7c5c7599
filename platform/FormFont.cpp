// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FormFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>

#include <thread>

namespace {
// The family to put in place of the application's, or none. The application's font must be a
// family that the font database lists with its styles: Wine gives "MS Shell Dlg", listed without
// any, and Qt 6.4's font dialog reads a null style of it and crashes. Reads only the font
// database, which Qt 6 lets any thread read.
QString FamilyWithStyles(const QString& family) {
    if (!QFontDatabase::families().contains(family) || !QFontDatabase::styles(family).isEmpty())
        return {};
    for (const char* usable :
         {"Tahoma", "Segoe UI", "Microsoft Sans Serif", "Arial", "DejaVu Sans"}) {
        if (!QFontDatabase::styles(QString::fromLatin1(usable)).isEmpty())
            return QString::fromLatin1(usable);
    }
    return {};
}

struct FontChoice {
    std::thread reader;
    QString family;
    bool done = false;
};

FontChoice& Choice() {
    static FontChoice choice;
    return choice;
}

void UseFamilyWithStyles() {
    FontChoice& choice = Choice();
    if (choice.done)
        return;
    if (choice.reader.joinable())
        choice.reader.join();
    else
        choice.family = FamilyWithStyles(QGuiApplication::font().family());
    choice.done = true;
    if (!choice.family.isEmpty()) {
        QFont usable = QGuiApplication::font();
        usable.setFamily(choice.family);
        QGuiApplication::setFont(usable);
    }
}

// The designed families mapped once to installed families that carry the same scripts. Only on
// the main thread, before the fonts are read on another.
void InsertSubstitutes() {
    static bool inserted = false;
    if (inserted)
        return;
    inserted = true;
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
} // namespace

void ReadFontsInBackground() {
    FontChoice& choice = Choice();
    if (choice.done || choice.reader.joinable())
        return;
    InsertSubstitutes();
    choice.reader = std::thread([&choice, family = QGuiApplication::font().family()] {
        choice.family = FamilyWithStyles(family);
        // The main window's fonts measured once with Chinese text, so that the families and
        // their fallbacks are read here, not when the window first measures a caption (about a
        // tenth of a second under Wine).
        for (const QFont& font : {QFont(choice.family.isEmpty() ? family : choice.family),
                                  QFont(QStringLiteral("宋体"))})
            QFontMetrics(font).horizontalAdvance(QStringLiteral("就绪Ready"));
    });
}

void FinishReadingFonts() {
    InstallFontSubstitutes();
    UseFamilyWithStyles();
}

void InstallFontSubstitutes() {
    InsertSubstitutes();
    // With the fonts being read, the choice waits for FinishReadingFonts.
    if (!Choice().reader.joinable())
        UseFamilyWithStyles();
}

QFont FormFont(const QString& family, int pixelHeight) {
    InstallFontSubstitutes();
    QFont font(family);
    font.setPixelSize(pixelHeight);
    return font;
}
