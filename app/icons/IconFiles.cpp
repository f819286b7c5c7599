// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon as the files a desktop's icon theme wants: one scalable SVG and PNGs
// of the usual sizes, all from the drawing the window's icon uses.
#include "app/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUTPUT-DIR ICON-NAME PNG-SIZE...\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    if (!out.mkpath(QStringLiteral(".")))
        return 1;

    // The sizes come from the build, which installs what it asked for.
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return 2;
        }
        const QString path = out.filePath(QStringLiteral("%1-%2.png").arg(name).arg(size));
        if (!ProgramImage(size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    // The drawing scales with its size; 256 units keep the pen widths in proportion.
    constexpr int kSvgSize = 256;
    QSvgGenerator svg;
    svg.setFileName(out.filePath(name + QStringLiteral(".svg")));
    svg.setSize(QSize(kSvgSize, kSvgSize));
    svg.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
    svg.setTitle(QStringLiteral("Quirza"));
    QPainter p;
    if (!p.begin(&svg))
        return 1;
    DrawProgramPicture(p, kSvgSize);
    return p.end() ? 0 : 1;
}
