#include "platform/FormFont.h"

#include <QStringList>

void InstallFontSubstitutes() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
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
