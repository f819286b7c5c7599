// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PictureFile.h"

#include "platform/Exception.h"
#include "platform/FileDialog.h"
#include "platform/TextFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>
#include <QWidget>

namespace {

[[noreturn]] void CannotCreate(const QString& path) {
    throw Exception(QStringLiteral("Cannot create file %1").arg(path));
}

bool IsSvg(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
}

} // namespace

void SavePicture(QWidget* picture, const QString& path) {
    if (!picture || picture->width() <= 0 || picture->height() <= 0)
        CannotCreate(path);
    // Drawn in memory and written as a whole as the text files are, so a pipe or a device at the
    // path is left alone and a hard-linked file or one in a folder we cannot write is kept.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (IsSvg(path)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(picture->size());
        svg.setViewBox(picture->rect());
        svg.setResolution(picture->logicalDpiX());
        svg.setTitle(picture->windowTitle());
        QPainter painter;
        if (!painter.begin(&svg))
            CannotCreate(path);
        picture->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
    } else {
        const QPixmap pixmap = picture->grab();
        QImageWriter writer(&buffer, "png");
        if (pixmap.isNull() || !writer.write(pixmap.toImage()))
            CannotCreate(path);
    }
    buffer.close();
    if (!WriteWholeFile(path, bytes))
        CannotCreate(path);
}

void SavePictureAs(QWidget* picture, QWidget* parent, const QString& baseName) {
    // One dialog for every picture of the program: the folder and the entry chosen last are
    // offered again, with the name of the picture at hand.
    static FileDialog dialog(FileDialog::Kind::Save,
                             QStringLiteral("PNG图像PNG Image(*.png)|*.png|"
                                            "SVG图像SVG Image(*.svg)|*.svg"),
                             QStringLiteral(".png"));
    const QString ext = dialog.ExtForFilter(dialog.FilterIndex());
    const QString name = baseName + QLatin1Char('.') + ext;
    dialog.SetFileName(
        dialog.FileName().isEmpty() ? name : QFileInfo(dialog.FileName()).dir().filePath(name));
    if (dialog.Execute(parent))
        SavePicture(picture, dialog.FileName());
}
