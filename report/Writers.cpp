// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The writers of the text formats: plain text, HTML, Markdown and CSV.
#include "report/Document.h"

#include <QBuffer>

namespace report {

namespace {

template <class... F> struct Visit : F... { using F::operator()...; };
// Spelled out for compilers without C++20's deduction for aggregates (clang before 17).
template <class... F> Visit(F...) -> Visit<F...>;

QString Joined(const QList<Runs>& cells, const QString& sep) {
    QStringList parts;
    for (const Runs& c : cells)
        parts << Plain(c);
    return parts.join(sep);
}

} // namespace

QString ToText(const Document& doc) {
    QString out;
    const auto line = [&](const QString& text) { out += text + doc.lineEnd; };
    for (const Block& b : doc.blocks) {
        if (!b.inPlainText)
            continue;
        std::visit(Visit{
                       [&](const Heading& h) { line(Plain(h.text)); },
                       [&](const Paragraph& p) { line(Plain(p.text)); },
                       [&](const ResultLine& r) { line(Plain(r.text)); },
                       [&](const Figure& f) {
                           if (!f.caption.isEmpty())
                               line(Plain(f.caption));
                       },
                       [&](const Table& t) {
                           if (!t.caption.isEmpty())
                               line(Plain(t.caption));
                           if (t.headerInText && !t.header.isEmpty())
                               line(Joined(t.header, t.textSeparator));
                           for (const QList<Runs>& row : t.rows)
                               line(Joined(row, t.textSeparator));
                       },
                   },
                   b.content);
    }
    return out;
}

namespace {

QString HtmlRuns(const Runs& runs) {
    QString out;
    for (const Run& r : runs) {
        const QString text = r.text.toHtmlEscaped();
        switch (r.script) {
        case Script::Normal:
            out += text;
            break;
        case Script::Sub:
            out += QStringLiteral("<sub>") + text + QStringLiteral("</sub>");
            break;
        case Script::Super:
            out += QStringLiteral("<sup>") + text + QStringLiteral("</sup>");
            break;
        }
    }
    return out;
}

QString DataUri(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

QString ToHtml(const Document& doc) {
    QString out =
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\" />\n"
                       "<title>%1</title>\n<style>\ntable { border-collapse: collapse; "
                       "margin: 0.5em 0; }\nth, td { border: 1px solid #888; padding: 2px 6px; "
                       "}\n.result { font-weight: bold; }\n</style>\n</head>\n<body>\n")
            .arg(doc.title.toHtmlEscaped());
    for (const Block& b : doc.blocks) {
        std::visit(
            Visit{
                [&](const Heading& h) {
                    const int level = std::clamp(h.level, 1, 6);
                    out += QStringLiteral("<h%1>%2</h%1>\n").arg(level).arg(HtmlRuns(h.text));
                },
                [&](const Paragraph& p) {
                    out += QStringLiteral("<p>%1</p>\n").arg(HtmlRuns(p.text));
                },
                [&](const ResultLine& r) {
                    out += QStringLiteral("<p class=\"result\">%1</p>\n").arg(HtmlRuns(r.text));
                },
                [&](const Figure& f) {
                    out += QStringLiteral("<figure><img src=\"%1\" alt=\"%2\" />")
                               .arg(DataUri(f.image), Shown(f.caption).toHtmlEscaped());
                    if (!f.caption.isEmpty())
                        out +=
                            QStringLiteral("<figcaption>%1</figcaption>").arg(HtmlRuns(f.caption));
                    out += QStringLiteral("</figure>\n");
                },
                [&](const Table& t) {
                    out += QStringLiteral("<table>\n");
                    if (!t.caption.isEmpty())
                        out += QStringLiteral("<caption>%1</caption>\n").arg(HtmlRuns(t.caption));
                    if (!t.header.isEmpty()) {
                        out += QStringLiteral("<tr>");
                        for (const Runs& c : t.header)
                            out += QStringLiteral("<th>%1</th>").arg(HtmlRuns(c));
                        out += QStringLiteral("</tr>\n");
                    }
                    for (const QList<Runs>& row : t.rows) {
                        out += QStringLiteral("<tr>");
                        for (const Runs& c : row)
                            out += QStringLiteral("<td>%1</td>").arg(HtmlRuns(c));
                        out += QStringLiteral("</tr>\n");
                    }
                    out += QStringLiteral("</table>\n");
                },
            },
            b.content);
    }
    return out + QStringLiteral("</body>\n</html>\n");
}

namespace {

QString MarkdownRuns(const Runs& runs) {
    static const QString specials = QStringLiteral("\\`*_[]<>|#");
    QString out;
    for (const Run& r : runs) {
        QString text;
        for (QChar c : r.text) {
            if (specials.contains(c))
                text += QLatin1Char('\\');
            text += c;
        }
        switch (r.script) {
        case Script::Normal:
            out += text;
            break;
        case Script::Sub:
            out += QStringLiteral("<sub>") + text + QStringLiteral("</sub>");
            break;
        case Script::Super:
            out += QStringLiteral("<sup>") + text + QStringLiteral("</sup>");
            break;
        }
    }
    return out.trimmed();
}

QString MarkdownRow(const QList<Runs>& cells, qsizetype columns) {
    QString out = QStringLiteral("|");
    for (qsizetype i = 0; i < columns; ++i)
        out += QLatin1Char(' ') + (i < cells.size() ? MarkdownRuns(cells.at(i)) : QString()) +
               QStringLiteral(" |");
    return out + QLatin1Char('\n');
}

} // namespace

QString ToMarkdown(const Document& doc) {
    QString out;
    for (const Block& b : doc.blocks) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        std::visit(Visit{
                       [&](const Heading& h) {
                           out += QString(std::clamp(h.level, 1, 6), QLatin1Char('#')) +
                                  QLatin1Char(' ') + MarkdownRuns(h.text) + QLatin1Char('\n');
                       },
                       [&](const Paragraph& p) { out += MarkdownRuns(p.text) + QLatin1Char('\n'); },
                       [&](const ResultLine& r) {
                           out +=
                               QStringLiteral("**") + MarkdownRuns(r.text) + QStringLiteral("**\n");
                       },
                       [&](const Figure& f) {
                           out += QStringLiteral("![%1](%2)\n")
                                      .arg(MarkdownRuns(f.caption), DataUri(f.image));
                       },
                       [&](const Table& t) {
                           if (!t.caption.isEmpty())
                               out += MarkdownRuns(t.caption) + QStringLiteral("\n\n");
                           qsizetype columns = t.header.size();
                           for (const QList<Runs>& row : t.rows)
                               columns = std::max(columns, row.size());
                           // A pipe table needs a header: an empty one where the table has none.
                           out += MarkdownRow(t.header, columns);
                           out += QLatin1Char('|') + QStringLiteral(" --- |").repeated(columns) +
                                  QLatin1Char('\n');
                           for (const QList<Runs>& row : t.rows)
                               out += MarkdownRow(row, columns);
                       },
                   },
                   b.content);
    }
    return out;
}

namespace {

QString CsvField(const QString& text, QChar delimiter) {
    if (!text.contains(delimiter) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QByteArray ToCsv(const Document& doc) {
    const QChar delimiter =
        doc.decimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
    QString out;
    const auto row = [&](const QList<Runs>& cells) {
        QStringList fields;
        for (const Runs& c : cells)
            fields << CsvField(Plain(c), delimiter);
        out += fields.join(delimiter) + QStringLiteral("\r\n");
    };
    bool first = true;
    for (const Table* t : doc.Tables()) {
        if (!first)
            out += QStringLiteral("\r\n");
        first = false;
        if (!t->caption.isEmpty())
            row({t->caption});
        if (!t->header.isEmpty())
            row(t->header);
        for (const QList<Runs>& r : t->rows)
            row(r);
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

} // namespace report
