// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The rich formats through Qt's text document: QTextDocumentWriter writes the ODT, QPdfWriter
// the PDF; no code of ours for either format.
#include "report/Document.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>
#include <QUrl>

namespace report {

namespace {

template <class... F> struct Visit : F... { using F::operator()...; };
// Spelled out for compilers without C++20's deduction for aggregates (clang before 17).
template <class... F> Visit(F...) -> Visit<F...>;

void InsertRuns(QTextCursor& cursor, const Runs& runs, const QTextCharFormat& base) {
    for (const Run& r : runs) {
        QTextCharFormat f = base;
        if (r.script == Script::Sub)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        else if (r.script == Script::Super)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        cursor.insertText(r.text, f);
    }
}

void InsertTable(QTextCursor& cursor, const Table& t, const QTextCharFormat& text) {
    if (!t.caption.isEmpty()) {
        QTextCharFormat bold = text;
        bold.setFontWeight(QFont::Bold);
        InsertRuns(cursor, t.caption, bold);
        cursor.insertBlock();
    }
    qsizetype columns = t.header.size();
    for (const QList<Runs>& row : t.rows)
        columns = std::max(columns, row.size());
    const int rows = int(t.rows.size() + (t.header.isEmpty() ? 0 : 1));
    if (rows == 0 || columns == 0)
        return;
    QTextTableFormat format;
    format.setBorder(0.5);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellPadding(3);
    format.setCellSpacing(0);
    format.setHeaderRowCount(t.header.isEmpty() ? 0 : 1);
    QTextTable* table = cursor.insertTable(rows, int(columns), format);
    int r = 0;
    const auto fill = [&](const QList<Runs>& cells, const QTextCharFormat& f) {
        for (int c = 0; c < int(cells.size()); ++c) {
            QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
            InsertRuns(cell, cells.at(c), f);
        }
        ++r;
    };
    if (!t.header.isEmpty()) {
        QTextCharFormat bold = text;
        bold.setFontWeight(QFont::Bold);
        fill(t.header, bold);
    }
    for (const QList<Runs>& row : t.rows)
        fill(row, text);
    cursor.movePosition(QTextCursor::End);
}

} // namespace

std::unique_ptr<QTextDocument> ToTextDocument(const Document& doc) {
    auto out = std::make_unique<QTextDocument>();
    out->setMetaInformation(QTextDocument::DocumentTitle, doc.title);
    QTextCursor cursor(out.get());
    const QTextCharFormat text;
    bool first = true;
    int figures = 0;
    for (const Block& b : doc.blocks) {
        if (!first)
            cursor.insertBlock(QTextBlockFormat(), text);
        first = false;
        std::visit(Visit{
                       [&](const Heading& h) {
                           QTextBlockFormat block;
                           block.setHeadingLevel(std::clamp(h.level, 1, 6));
                           block.setTopMargin(h.level == 1 ? 0 : 8);
                           cursor.setBlockFormat(block);
                           QTextCharFormat f = text;
                           f.setFontWeight(QFont::Bold);
                           f.setFontPointSize(h.level == 1 ? 16 : 12);
                           InsertRuns(cursor, h.text, f);
                       },
                       [&](const Paragraph& p) { InsertRuns(cursor, p.text, text); },
                       [&](const ResultLine& r) {
                           QTextCharFormat f = text;
                           f.setFontWeight(QFont::Bold);
                           InsertRuns(cursor, r.text, f);
                       },
                       [&](const Figure& f) {
                           const QUrl name(QStringLiteral("figure%1.png").arg(++figures));
                           out->addResource(QTextDocument::ImageResource, name, f.image);
                           QTextImageFormat image;
                           image.setName(name.toString());
                           // At most the width of an A4 page's text.
                           const double width = std::min(f.image.width(), 600);
                           image.setWidth(width);
                           image.setHeight(f.image.height() * width / std::max(1, f.image.width()));
                           cursor.insertImage(image);
                           if (!f.caption.isEmpty()) {
                               cursor.insertBlock();
                               InsertRuns(cursor, f.caption, text);
                           }
                       },
                       [&](const Table& t) { InsertTable(cursor, t, text); },
                   },
                   b.content);
    }
    return out;
}

QByteArray ToOdt(const Document& doc) {
    const std::unique_ptr<QTextDocument> text = ToTextDocument(doc);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "odf");
    if (!writer.write(text.get()))
        return {};
    return bytes;
}

QByteArray ToPdf(const Document& doc) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    pdf.setResolution(300);
    pdf.setTitle(doc.title);
    pdf.setCreator(QStringLiteral("Quirza"));

    const std::unique_ptr<QTextDocument> text = ToTextDocument(doc);
    text->documentLayout()->setPaintDevice(&pdf);
    const QRect page = pdf.pageLayout().paintRectPixels(pdf.resolution());
    QFont small = text->defaultFont();
    small.setPointSizeF(9);
    const int band = QFontMetrics(small, &pdf).height() * 2;
    const QSizeF body(page.width(), page.height() - 2 * band);
    text->setPageSize(body);

    const QDate date = doc.date.isNull() ? QDate::currentDate() : doc.date;
    const QString head = date.toString(Qt::ISODate);
    const int pages = text->pageCount();
    QPainter painter(&pdf);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            pdf.newPage();
        painter.setFont(small);
        const QRect top(0, 0, page.width(), band);
        painter.drawText(top, Qt::AlignLeft | Qt::AlignTop, doc.title);
        painter.drawText(top, Qt::AlignRight | Qt::AlignTop, head);
        const QRect foot(0, page.height() - band, page.width(), band);
        painter.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("%1 / %2").arg(i + 1).arg(pages));
        painter.save();
        painter.translate(0, band - i * body.height());
        const QRectF clip(0, i * body.height(), body.width(), body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        painter.setClipRect(clip);
        text->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
    return bytes;
}

} // namespace report
