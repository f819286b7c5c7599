// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportActions.h"

#include "platform/Exception.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QWidget>

namespace {

QString Filter() {
    QStringList entries;
    for (const report::FormatRow& row : report::Formats()) {
        const QString pattern = QStringLiteral("*.") + QLatin1String(row.ext);
        entries << QStringLiteral("%1 %2(%3)")
                       .arg(QString::fromUtf8(row.nameZh), QLatin1String(row.nameEn), pattern)
                << pattern;
    }
    return entries.join(QLatin1Char('|'));
}

} // namespace

ReportExporter::ReportExporter()
    : dialog_(FileDialog::Kind::Save, Filter(), QLatin1String(report::Formats().first().ext)) {}

bool ReportExporter::Export(QWidget* parent, const report::Document& doc) {
    if (!dialog_.Execute(parent))
        return false;
    const QString path = dialog_.FileName();
    const QString suffix = QFileInfo(path).suffix().toLower();
    const report::FormatRow* row = nullptr;
    for (const report::FormatRow& r : report::Formats())
        if (suffix == QLatin1String(r.ext))
            row = &r;
    const int entry = dialog_.FilterIndex() - 1;
    if (!row)
        row = &report::Formats().at(entry >= 0 && entry < report::Formats().size() ? entry : 0);
    if (!report::WriteToPath(doc, row->format, path))
        throw Exception(QStringLiteral("无法写入文件 %1\nCannot write the file %1").arg(path));
    return true;
}

report::Figure WidgetFigure(QWidget* widget, report::Runs caption) {
    report::Figure figure{widget->grab().toImage(), std::move(caption)};
    QPainter painter(&figure.picture);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground |
                                                      QWidget::DrawChildren);
    painter.end();
    figure.picture.setBoundingRect(widget->rect());
    return figure;
}

void ReportExporter::Copy(const report::Document& doc, const QString& plainText) {
    auto* data = new QMimeData;
    data->setHtml(report::ToHtml(doc));
    data->setText(plainText);
    QGuiApplication::clipboard()->setMimeData(data);
}
