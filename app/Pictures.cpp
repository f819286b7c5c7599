// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Pictures.h"

#include "platform/FormFont.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

void DrawProgramPicture(QPainter& p, qreal s) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x9a));
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
    // A particle on its path: what the first tool of the program is about.
    p.setPen(QPen(QColor(0xf2, 0xf2, 0xf2), qMax<qreal>(1.0, s / 16)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(s * 0.14, s * 0.30, s * 0.72, s * 0.40));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe0, 0x3c, 0x31));
    p.drawEllipse(QPointF(s * 0.80, s * 0.42), s * 0.10, s * 0.10);
    p.setBrush(QColor(0xf6, 0xc3, 0x43));
    p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.12, s * 0.12);
}

QImage ProgramImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    DrawProgramPicture(p, size);
    p.end();
    return image;
}

QPixmap ProgramPicture(int size) {
    return QPixmap::fromImage(ProgramImage(size));
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(ProgramPicture(size));
    return icon;
}

QPixmap ExamplePaymentPicture(int width, int height, const QString& caption) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const int side = qMin(width, height) * 3 / 5;
    const int cells = 25;
    const int cell = qMax(1, side / cells);
    const int left = (width - cell * cells) / 2;
    const int top = qMax(4, (height - cell * cells) / 3);
    // A fixed pseudo-random pattern: it looks like a code and encodes nothing.
    quint32 seed = 20220101u;
    for (int r = 0; r < cells; ++r) {
        for (int c = 0; c < cells; ++c) {
            seed = seed * 1664525u + 1013904223u;
            if ((seed >> 28) & 1u)
                p.fillRect(left + c * cell, top + r * cell, cell, cell, Qt::black);
        }
    }
    for (const QPoint& corner : {QPoint(0, 0), QPoint(cells - 7, 0), QPoint(0, cells - 7)}) {
        const QRect outer(left + corner.x() * cell, top + corner.y() * cell, 7 * cell, 7 * cell);
        p.fillRect(outer, Qt::black);
        p.fillRect(outer.adjusted(cell, cell, -cell, -cell), Qt::white);
        p.fillRect(outer.adjusted(2 * cell, 2 * cell, -2 * cell, -2 * cell), Qt::black);
    }
    p.setPen(QColor(0xc0, 0x00, 0x00));
    p.setFont(FormFont(QStringLiteral("宋体"), qMax(12, height / 18)));
    const QRect textArea(0, top + cells * cell + 8, width, height - (top + cells * cell + 8));
    p.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption);
    p.end();
    return QPixmap::fromImage(image);
}
