// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The LaTeX writer: a .tex file and its figures as PDF files beside it. Every character of the
// content is written as text, never as markup: what a user typed (a unit, a name) cannot run as
// TeX. A report that holds only what pdfLaTeX's fonts have compiles with pdflatex and xelatex; one
// with Chinese (or any other character they lack) takes ctex and xelatex, and says so.
#include "report/Document.h"

#include <QBuffer>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>

namespace report {

namespace {

template <class... F> struct Visit : F... { using F::operator()...; };
// Spelled out for compilers without C++20's deduction for aggregates (clang before 17).
template <class... F> Visit(F...) -> Visit<F...>;

// The symbols of the reports by commands both engines have, so an English report needs no
// Unicode font: pdftotext reads them back as the same characters.
const QHash<char32_t, const char*>& Symbols() {
    static const QHash<char32_t, const char*> table{
        {U'±', "\\ensuremath{\\pm}"},
        {U'×', "\\ensuremath{\\times}"},
        {U'÷', "\\ensuremath{\\div}"},
        {U'·', "\\ensuremath{\\cdot}"},
        {U'−', "\\ensuremath{-}"},
        {U'√', "\\ensuremath{\\surd}"},
        {U'∂', "\\ensuremath{\\partial}"},
        {U'∞', "\\ensuremath{\\infty}"},
        {U'≤', "\\ensuremath{\\le}"},
        {U'≥', "\\ensuremath{\\ge}"},
        {U'≈', "\\ensuremath{\\approx}"},
        {U'≠', "\\ensuremath{\\ne}"},
        {U'→', "\\ensuremath{\\rightarrow}"},
        {U'′', "\\ensuremath{'}"},
        {U'∑', "\\ensuremath{\\sum}"},
        {U'∫', "\\ensuremath{\\int}"},
        {U'∝', "\\ensuremath{\\propto}"},
        {U'≡', "\\ensuremath{\\equiv}"},
        {U'⋅', "\\ensuremath{\\cdot}"},
        {U'∆', "\\ensuremath{\\Delta}"},
        {U'Γ', "\\ensuremath{\\Gamma}"},
        {U'Θ', "\\ensuremath{\\Theta}"},
        {U'Λ', "\\ensuremath{\\Lambda}"},
        {U'Π', "\\ensuremath{\\Pi}"},
        {U'Ψ', "\\ensuremath{\\Psi}"},
        {U'ζ', "\\ensuremath{\\zeta}"},
        {U'η', "\\ensuremath{\\eta}"},
        {U'κ', "\\ensuremath{\\kappa}"},
        {U'ξ', "\\ensuremath{\\xi}"},
        {U'ψ', "\\ensuremath{\\psi}"},
        {U'‰', "\\textperthousand{}"},
        {U'℃', "\\textcelsius{}"},
        {U'Δ', "\\ensuremath{\\Delta}"},
        {U'Σ', "\\ensuremath{\\Sigma}"},
        {U'Ω', "\\ensuremath{\\Omega}"},
        {U'Φ', "\\ensuremath{\\Phi}"},
        {U'α', "\\ensuremath{\\alpha}"},
        {U'β', "\\ensuremath{\\beta}"},
        {U'γ', "\\ensuremath{\\gamma}"},
        {U'δ', "\\ensuremath{\\delta}"},
        {U'ε', "\\ensuremath{\\varepsilon}"},
        {U'θ', "\\ensuremath{\\theta}"},
        {U'λ', "\\ensuremath{\\lambda}"},
        {U'μ', "\\ensuremath{\\mu}"},
        {U'µ', "\\ensuremath{\\mu}"},
        {U'ν', "\\ensuremath{\\nu}"},
        {U'π', "\\ensuremath{\\pi}"},
        {U'ρ', "\\ensuremath{\\rho}"},
        {U'σ', "\\ensuremath{\\sigma}"},
        {U'τ', "\\ensuremath{\\tau}"},
        {U'φ', "\\ensuremath{\\varphi}"},
        {U'χ', "\\ensuremath{\\chi}"},
        {U'ω', "\\ensuremath{\\omega}"},
        {U'°', "\\textdegree{}"},
        {U'¹', "\\textonesuperior{}"},
        {U'²', "\\texttwosuperior{}"},
        {U'³', "\\textthreesuperior{}"},
        {U'½', "\\textonehalf{}"},
        {U'⁰', "\\textsuperscript{0}"},
        {U'⁴', "\\textsuperscript{4}"},
        {U'⁵', "\\textsuperscript{5}"},
        {U'⁶', "\\textsuperscript{6}"},
        {U'⁷', "\\textsuperscript{7}"},
        {U'⁸', "\\textsuperscript{8}"},
        {U'⁹', "\\textsuperscript{9}"},
        {U'⁻', "\\textsuperscript{\\ensuremath{-}}"},
        {U'ᵀ', "\\textsuperscript{T}"},
        {U'–', "\\textendash{}"},
        {U'—', "\\textemdash{}"},
        {U'“', "\\textquotedblleft{}"},
        {U'”', "\\textquotedblright{}"},
        {U'‘', "\\textquoteleft{}"},
        {U'’', "\\textquoteright{}"},
        {U'…', "\\textellipsis{}"},
        {U'ȳ', "\\={y}"},
        {U'\u00A0', "~"},
    };
    return table;
}

// The ASCII characters TeX reads as markup, or that its fonts join into another glyph (-- a
// dash, `` a quote, << a guillemet), each as a command that sets the character itself.
const char* AsciiText(char c) {
    switch (c) {
    case '\\': return "\\textbackslash{}";
    case '{': return "\\{";
    case '}': return "\\}";
    case '$': return "\\$";
    case '&': return "\\&";
    case '#': return "\\#";
    case '%': return "\\%";
    case '_': return "\\_";
    case '~': return "\\textasciitilde{}";
    case '^': return "\\textasciicircum{}";
    case '<': return "\\textless{}";
    case '>': return "\\textgreater{}";
    case '|': return "\\textbar{}";
    case '"': return "\\textquotedbl{}";
    case '\'': return "\\textquotesingle{}";
    case '`': return "\\textasciigrave{}";
    case '-': return "-{}";
    case ',': return ",{}";
    // In braces: after a row's \\ (or a command) a bracket would open an optional argument.
    case '[': return "{[}";
    case ']': return "{]}";
    default: return nullptr;
    }
}

bool CjkChar(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Accented Latin letters that pdfLaTeX's T1 fonts set from their UTF-8.
bool LatinLetter(char32_t c) {
    return c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7;
}

constexpr char32_t kCombiningMacron = 0x304;

class Writer {
public:
    explicit Writer(const QString& figureStem) : stem_(figureStem) {}

    QString Text(const QString& text) {
        QString out;
        const QList<uint> chars = text.toUcs4();
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const char32_t c = chars.at(i);
            // x̄: the macron goes over the letter before it.
            if (i + 1 < chars.size() && chars.at(i + 1) == kCombiningMacron && c < 128 &&
                QChar(c).isLetter()) {
                out += QStringLiteral("\\={%1}").arg(QChar(c));
                ++i;
                continue;
            }
            if (c < 128) {
                if (c == '\n') {
                    out += QStringLiteral("\\newline{}");
                } else if (c == '\t') {
                    out += QLatin1Char(' ');
                } else if (c < 32 || c == 127) {
                    // Nothing a reader sees; TeX would take it as markup or refuse it.
                } else if (const char* cmd = AsciiText(char(c))) {
                    out += QLatin1String(cmd);
                } else {
                    out += QChar(c);
                }
                continue;
            }
            if (const char* cmd = Symbols().value(c, nullptr)) {
                out += QString::fromUtf8(cmd);
                continue;
            }
            if (CjkChar(c))
                cjk_ = true;
            else if (!LatinLetter(c))
                unicode_ = true;
            out += QString::fromUcs4(&c, 1);
        }
        return out;
    }

    QString Runs(const report::Runs& runs) {
        QString out;
        for (const Run& r : runs) {
            const QString text = Text(r.text);
            switch (r.script) {
            case Script::Normal:
                out += text;
                break;
            case Script::Sub:
                out += QStringLiteral("\\textsubscript{%1}").arg(text);
                break;
            case Script::Super:
                out += QStringLiteral("\\textsuperscript{%1}").arg(text);
                break;
            }
        }
        return out;
    }

    QString Body(const Document& doc, QList<SideFile>* figures) {
        QString out;
        for (const Block& b : doc.blocks) {
            std::visit(
                Visit{
                    [&](const Heading& h) {
                        static const char* const levels[] = {"section", "subsection",
                                                             "subsubsection", "paragraph"};
                        const int level = std::clamp(h.level, 1, 4) - 1;
                        out += QStringLiteral("\\%1*{%2}\n\n")
                                   .arg(QLatin1String(levels[level]), Runs(h.text));
                    },
                    [&](const Paragraph& p) {
                        out += QStringLiteral("\\noindent %1\n\n").arg(Runs(p.text));
                    },
                    [&](const ResultLine& r) {
                        out += QStringLiteral("\\noindent\\textbf{%1}\n\n").arg(Runs(r.text));
                    },
                    [&](const Figure& f) { out += FigureBlock(f, figures); },
                    [&](const Table& t) { out += TableBlock(t); },
                },
                b.content);
        }
        return out;
    }

    QString Preamble(const Document& doc) {
        const QString title = Text(doc.title);
        QString out = QStringLiteral(
            "% Written by Quirza.\n"
            "\\documentclass[a4paper,11pt]{article}\n"
            "\\usepackage{iftex}\n");
        if (cjk_ || unicode_) {
            out += QStringLiteral(
                "% Holds Chinese or other characters only a Unicode engine sets: "
                "compile with xelatex.\n"
                "\\RequireXeTeX\n");
            out += cjk_ ? QStringLiteral("\\usepackage[UTF8,fontset=fandol]{ctex}\n")
                        : QStringLiteral("\\usepackage{fontspec}\n");
        } else {
            out += QStringLiteral("% Compiles with pdflatex or xelatex.\n"
                                  "\\ifXeTeX\n"
                                  "  \\usepackage{fontspec}\n"
                                  "\\else\n"
                                  "  \\usepackage[T1]{fontenc}\n"
                                  "  \\usepackage[utf8]{inputenc}\n"
                                  "  \\usepackage{lmodern}\n"
                                  // So a reader of the PDF (a search, a copy) gets
                                  // the symbols' characters.
                                  "  \\input{glyphtounicode}\\pdfgentounicode=1\n"
                                  "\\fi\n");
        }
        out += QStringLiteral("\\usepackage[margin=20mm]{geometry}\n"
                              "\\usepackage{graphicx}\n"
                              "\\usepackage{longtable}\n"
                              "\\usepackage{booktabs}\n"
                              "\\setlength{\\parindent}{0pt}\n"
                              "\\setlength{\\parskip}{0.5ex}\n");
        if (!title.isEmpty())
            out += QStringLiteral("\\pagestyle{myheadings}\n\\markright{%1}\n").arg(title);
        return out;
    }


private:
    QString FigureBlock(const Figure& f, QList<SideFile>* figures) {
        const QSize size = f.picture.isNull() ? f.image.size() : f.picture.boundingRect().size();
        if (size.isEmpty())
            return {};
        const QString name = QStringLiteral("%1-figure%2.pdf").arg(stem_).arg(++figureCount_);
        if (figures)
            figures->append({name, FigurePdf(f, size)});
        // A chart wider than the text is scaled down to it, never up.
        const double widthMm = size.width() * 25.4 / kFigureDpi;
        QString out = QStringLiteral("\\begin{center}\n\\includegraphics[width=%1]{%2}\n")
                          .arg(widthMm > 170 ? QStringLiteral("\\linewidth")
                                             : QString::number(widthMm, 'f', 1) + "mm",
                               name);
        if (!f.caption.isEmpty())
            out += QStringLiteral("\\par %1\n").arg(Runs(f.caption));
        return out + QStringLiteral("\\end{center}\n\n");
    }

    QString TableBlock(const Table& t) {
        qsizetype columns = t.header.size();
        for (const QList<report::Runs>& row : t.rows)
            columns = std::max(columns, row.size());
        QString out;
        if (!t.caption.isEmpty())
            out += QStringLiteral("\\noindent\\textbf{%1}\n").arg(Runs(t.caption));
        if (columns == 0)
            return out + QLatin1Char('\n');
        const auto row = [&](const QList<report::Runs>& cells) {
            QStringList parts;
            for (qsizetype i = 0; i < columns; ++i)
                parts << (i < cells.size() ? Runs(cells.at(i)) : QString());
            return parts.join(QStringLiteral(" & ")) + QStringLiteral(" \\\\\n");
        };
        // longtable: a table of a hundred readings goes on over the page.
        out += QStringLiteral("{\\small\n\\begin{longtable}[l]{@{}%1@{}}\n\\toprule\n")
                   .arg(QString(columns, QLatin1Char('l')));
        if (!t.header.isEmpty())
            out += row(t.header) + QStringLiteral("\\midrule\n\\endhead\n");
        for (const QList<report::Runs>& r : t.rows)
            out += row(r);
        return out + QStringLiteral("\\bottomrule\n\\end{longtable}}\n\n");
    }

    static constexpr double kFigureDpi = 96;

    static QByteArray FigurePdf(const Figure& f, QSize size) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setCreator(QStringLiteral("Quirza"));
        pdf.setResolution(int(kFigureDpi));
        pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / kFigureDpi,
                                         size.height() * 72.0 / kFigureDpi),
                                  QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&pdf);
        if (f.picture.isNull())
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), f.image);
        else
            painter.drawPicture(-f.picture.boundingRect().topLeft(), f.picture);
        painter.end();
        return bytes;
    }

    QString stem_;
    int figureCount_ = 0;
    bool cjk_ = false;
    bool unicode_ = false;
};

// A figure's file name goes into \includegraphics: only letters, digits and '-' of the stem.
QString SafeStem(const QString& stem) {
    QString out;
    for (QChar c : stem)
        out += c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-'))
                   ? c
                   : QLatin1Char('-');
    return out.isEmpty() || out.count(QLatin1Char('-')) == out.size() ? QStringLiteral("report")
                                                                       : out;
}

} // namespace

QByteArray ToTex(const Document& doc, const QString& figureStem, QList<SideFile>* figures) {
    Writer writer(SafeStem(figureStem));
    // The body first: what it holds decides the preamble.
    const QString body = writer.Body(doc, figures);
    const QString preamble = writer.Preamble(doc);
    return (preamble + QStringLiteral("\n\\begin{document}\n\n") + body +
            QStringLiteral("\\end{document}\n"))
        .toUtf8();
}

} // namespace report
