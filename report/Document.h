// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QImage>
#include <QList>
#include <QPicture>
#include <QString>

#include <memory>
#include <variant>

class QTextDocument;

// A report built once as structured content, written by one writer per format. The plain text
// writer gives the lines the windows, the log and quirza-calc have always shown; the other
// writers give the same content with true tables and sub- and superscripts.
namespace report {

enum class Script { Normal, Sub, Super };

struct Run {
    QString text;
    Script script = Script::Normal;
};
using Runs = QList<Run>;

// "u_A = s/√n", "A=e^a": a '_' or '^' followed by ASCII letters and digits (and ",i", as in
// u_A,i) begins a sub- or superscript. The plain text writes the marker back, so Plain(Formula(s))
// is s for every s. Only after a letter, digit or ")".
Runs Formula(const QString& text);
QString Plain(const Runs& runs);
// The characters a reader sees, without the markers.
QString Shown(const Runs& runs);

struct Heading {
    Runs text;
    int level = 1;
};
struct Paragraph {
    Runs text;
};
// The plain text writes the caption as a line, the header (when headerInText) and each row as
// the cells joined by 'textSeparator'.
struct Table {
    Runs caption;
    QList<Runs> header;
    QList<QList<Runs>> rows;
    QString textSeparator = QStringLiteral("\t");
    bool headerInText = true;
};
struct Figure {
    QImage image;
    Runs caption;
    // The same drawing as paths and text, where the window gives it (WidgetFigure): the LaTeX
    // figure is drawn from it, sharp at any size; the other formats take the image.
    QPicture picture = QPicture();
};
// The line a student copies into the lab report; the same characters in every format.
struct ResultLine {
    Runs text;
};

struct Block {
    std::variant<Heading, Paragraph, Table, Figure, ResultLine> content;
    // The tables that only restate figures of the lines are left out of the plain text.
    bool inPlainText = true;
};

struct Document {
    QString title;
    QDate date;                                // of the PDF's page heads; today when null
    QString lineEnd = QStringLiteral("\r\n");  // of the plain text
    QChar decimalSeparator = QLatin1Char('.'); // of the figures in it, which picks the CSV's
    QList<Block> blocks;

    void Add(Block block) { blocks.append(std::move(block)); }
    QList<const Table*> Tables() const;
};

// A report that opens with its title as a heading, which the plain text leaves out.
Document TitledDocument(const QString& title, QChar decimalSeparator);
// Two columns, a quantity and its value, which the plain text writes as "label=value" lines.
Table QuantityValueTable(bool chinese);

enum class Format { Text, Html, Markdown, Csv, Odt, Pdf, Tex };

struct FormatRow {
    Format format;
    const char* id;  // quirza-calc's --format
    const char* ext; // without the dot
    const char* nameZh;
    const char* nameEn;
};
const QList<FormatRow>& Formats();
const FormatRow* FormatNamed(const QString& id);
const FormatRow& RowOf(Format format);

QString ToText(const Document& doc);
// One file: the figures inline as data: URIs. Also what the clipboard's HTML is.
QString ToHtml(const Document& doc);
QString ToMarkdown(const Document& doc);
// Every table, each after its caption, an empty line between them; UTF-8 with a BOM for Excel,
// ';' between fields where the figures have a decimal comma, lines ending in CR LF.
QByteArray ToCsv(const Document& doc);
// The content as a Qt text document: what the ODT and the PDF are written from.
std::unique_ptr<QTextDocument> ToTextDocument(const Document& doc);
QByteArray ToOdt(const Document& doc);
// A4, 20 mm margins, the title and date at the head of every page, "n / N" at its foot.
QByteArray ToPdf(const Document& doc);

// A file a format writes beside its main one (LaTeX's figures), named relative to it.
struct SideFile {
    QString name;
    QByteArray bytes;
};
// LaTeX that compiles with pdflatex where the content has only what its fonts set, else with
// xelatex (ctex for Chinese), as its first lines say; the figures as PDF files named
// "<figureStem>-figureN.pdf" (the stem's other characters than ASCII letters, digits and '-' as
// '-'), handed back in 'figures' when given.
QByteArray ToTex(const Document& doc, const QString& figureStem, QList<SideFile>* figures);

struct Files {
    QByteArray main;
    QList<SideFile> beside;
};
// Every file of the format: the main file's bytes and what goes beside it, named after
// 'baseName' (the main file's name without its extension).
Files WriteFiles(const Document& doc, Format format, const QString& baseName);
// The main file's bytes; the text formats in UTF-8. A LaTeX report's figures need WriteFiles.
QByteArray Write(const Document& doc, Format format);
// Writes the main file at 'path' and its side files beside it; false when one cannot be written.
bool WriteToPath(const Document& doc, Format format, const QString& path);

} // namespace report
