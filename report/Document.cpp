// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/Document.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace report {

namespace {

bool TokenChar(QChar c) {
    return c.unicode() < 128 && c.isLetterOrNumber();
}

void Append(Runs& runs, const QString& text, Script script) {
    if (text.isEmpty())
        return;
    if (!runs.isEmpty() && runs.last().script == script && script == Script::Normal)
        runs.last().text += text;
    else
        runs.append({text, script});
}

QChar Marker(Script s) {
    return s == Script::Sub ? QLatin1Char('_') : QLatin1Char('^');
}

} // namespace

Runs Formula(const QString& text) {
    Runs runs;
    QString normal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // Only after a symbol: muparser's constants (_pi, _e) keep their underscore.
        if ((c == QLatin1Char('_') || c == QLatin1Char('^')) && i > 0 && i + 1 < text.size() &&
            (text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == QLatin1Char(')')) &&
            TokenChar(text.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < text.size() && TokenChar(text.at(j)))
                ++j;
            // u_A,i: the index after a comma belongs to the subscript.
            if (j + 1 < text.size() && text.at(j) == QLatin1Char(',') && TokenChar(text.at(j + 1)))
                for (++j; j < text.size() && TokenChar(text.at(j));)
                    ++j;
            Append(runs, normal, Script::Normal);
            normal.clear();
            runs.append(
                {text.mid(i + 1, j - i - 1), c == QLatin1Char('_') ? Script::Sub : Script::Super});
            i = j;
            continue;
        }
        normal += c;
        ++i;
    }
    Append(runs, normal, Script::Normal);
    return runs;
}

QString Plain(const Runs& runs) {
    QString out;
    for (const Run& r : runs) {
        if (r.script != Script::Normal)
            out += Marker(r.script);
        out += r.text;
    }
    return out;
}

QString Shown(const Runs& runs) {
    QString out;
    for (const Run& r : runs)
        out += r.text;
    return out;
}

QList<const Table*> Document::Tables() const {
    QList<const Table*> out;
    for (const Block& b : blocks)
        if (const Table* t = std::get_if<Table>(&b.content))
            out.append(t);
    return out;
}

const QList<FormatRow>& Formats() {
    static const QList<FormatRow> rows{
        {Format::Odt, "odt", "odt", "OpenDocument 文本", "OpenDocument text"},
        {Format::Pdf, "pdf", "pdf", "PDF 文档", "PDF document"},
        {Format::Html, "html", "html", "网页", "Web page"},
        {Format::Markdown, "md", "md", "Markdown 文本", "Markdown text"},
        {Format::Csv, "csv", "csv", "表格（CSV）", "Tables (CSV)"},
        {Format::Tex, "tex", "tex", "LaTeX 源文件", "LaTeX source"},
        {Format::Text, "txt", "txt", "纯文本", "Plain text"},
    };
    return rows;
}

const FormatRow* FormatNamed(const QString& id) {
    for (const FormatRow& row : Formats())
        if (id == QLatin1String(row.id))
            return &row;
    return nullptr;
}

const FormatRow& RowOf(Format format) {
    for (const FormatRow& row : Formats())
        if (row.format == format)
            return row;
    return Formats().first();
}

Files WriteFiles(const Document& doc, Format format, const QString& baseName) {
    Files out;
    if (format == Format::Tex)
        out.main = ToTex(doc, baseName, &out.beside);
    else
        out.main = Write(doc, format);
    return out;
}

bool WriteToPath(const Document& doc, Format format, const QString& path) {
    const QFileInfo info(path);
    const Files files = WriteFiles(doc, format, info.completeBaseName());
    if (files.main.isEmpty())
        return false;
    // The figures first: a .tex never stands without them.
    for (const SideFile& side : files.beside)
        if (!WriteWholeFile(info.dir().filePath(side.name), side.bytes))
            return false;
    return WriteWholeFile(path, files.main);
}

QByteArray Write(const Document& doc, Format format) {
    switch (format) {
    case Format::Tex:
        return ToTex(doc, QStringLiteral("report"), nullptr);
    case Format::Text:
        return ToText(doc).toUtf8();
    case Format::Html:
        return ToHtml(doc).toUtf8();
    case Format::Markdown:
        return ToMarkdown(doc).toUtf8();
    case Format::Csv:
        return ToCsv(doc);
    case Format::Odt:
        return ToOdt(doc);
    case Format::Pdf:
        return ToPdf(doc);
    }
    return {};
}

Document TitledDocument(const QString& title, QChar decimalSeparator) {
    Document doc;
    doc.title = title;
    doc.decimalSeparator = decimalSeparator;
    doc.Add({Heading{{{title}}, 1}, false});
    return doc;
}

Table QuantityValueTable(bool chinese) {
    Table table;
    table.header = {{{chinese ? QStringLiteral("物理量") : QStringLiteral("Quantity")}},
                    {{chinese ? QStringLiteral("数值") : QStringLiteral("Value")}}};
    table.headerInText = false;
    table.textSeparator = QStringLiteral("=");
    return table;
}

} // namespace report
