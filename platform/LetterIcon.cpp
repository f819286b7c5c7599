// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LetterIcon.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>

QIcon LetterIcon(const QString& letters) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("Sans Serif"));
        font.setPixelSize(9);
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, letters);
    }
    // The 16 colours of the classic palette, black first and white last.
    QList<QRgb> palette;
    for (int i = 0; i < 16; ++i) {
        const int on = (i & 8) ? 255 : 128;
        palette.append(qRgb((i & 1) ? on : 0, (i & 2) ? on : 0, (i & 4) ? on : 0));
    }
    palette[0] = qRgb(0, 0, 0);
    palette[15] = qRgb(255, 255, 255);
    return QIcon(QPixmap::fromImage(
        image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither)));
}
