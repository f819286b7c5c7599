// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/GraphPaperView.h"

#include "platform/Exception.h"
#include "platform/FormBuilder.h"
#include "platform/Printing.h"
#include "platform/TextFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

using lab::GraphPaper;
using lab::GraphPaperPlot;
using lab::PaperAxis;

namespace {

// The room of a full grid on the page: the y labels and name on its left, the x labels and
// name below, the title above.
constexpr double kGridLeftMm = 22;
constexpr double kGridTopMm = 22;
constexpr double kGridWidthMm = 180;
constexpr double kTitleTopMm = 10;
constexpr double kLabelMm = 2.6; // height of the tick labels' font
constexpr double kNameMm = 3.2;  // of the axis names and the read-off coordinates
constexpr double kTitleMm = 4.5;

// Page millimetres, y down from the top, to device pixels.
struct PageMap {
    double px; // pixels a millimetre
    double gridX0, gridY0;
    QPointF Page(double xMm, double yMm) const { return {xMm * px, yMm * px}; }
    // A point of the grid, its millimetres from the grid's lower left corner.
    QPointF Grid(double xMm, double yMm) const { return Page(gridX0 + xMm, gridY0 - yMm); }
    double Len(double mm) const { return mm * px; }
};

QFont FontOfHeight(const QPainter& painter, double mm, double px, bool bold = false) {
    QFont font = painter.font();
    // Points of the device at hand: its dpi turns them into pixels.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    font.setPointSizeF(std::max(1.0, mm * px * 72.0 / dpi));
    font.setBold(bold);
    return font;
}

QString AxisName(const QString& name, const PaperAxis& axis) {
    return axis.shownExp == 0 ? name : name + QStringLiteral(" (×10^%1)").arg(axis.shownExp);
}

void DrawGrid(QPainter& painter, const PageMap& m, const GraphPaper& g) {
    const QColor paper(224, 120, 60);
    const int w = static_cast<int>(g.x.LengthMm()), h = static_cast<int>(g.y.LengthMm());
    for (lab::GridWeight weight :
         {lab::GridWeight::Millimetre, lab::GridWeight::FiveMm, lab::GridWeight::Centimetre}) {
        const double width = weight == lab::GridWeight::Millimetre
                                 ? 0.06
                                 : (weight == lab::GridWeight::FiveMm ? 0.14 : 0.28);
        QColor c = paper;
        c.setAlphaF(weight == lab::GridWeight::Millimetre ? 0.45 : 0.85);
        painter.setPen(QPen(c, m.Len(width), Qt::SolidLine, Qt::FlatCap));
        for (int i = 0; i <= w; ++i)
            if (lab::GridWeightAt(i) == weight)
                painter.drawLine(m.Grid(i, 0), m.Grid(i, h));
        for (int j = 0; j <= h; ++j)
            if (lab::GridWeightAt(j) == weight)
                painter.drawLine(m.Grid(0, j), m.Grid(w, j));
    }
}

void DrawAxes(QPainter& painter, const PageMap& m, const GraphPaperPlot& plot,
              const GraphPaper& g) {
    const double w = g.x.LengthMm(), h = g.y.LengthMm();
    painter.setPen(QPen(Qt::black, m.Len(0.35), Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(m.Grid(0, 0), m.Grid(w, 0));
    painter.drawLine(m.Grid(0, 0), m.Grid(0, h));
    painter.setFont(FontOfHeight(painter, kLabelMm, m.px));
    const double box = m.Len(20);
    for (int c = 0; c <= g.x.lengthCm; c += g.x.labelEveryCm) {
        const QPointF at = m.Grid(10.0 * c, 0);
        painter.drawLine(at, at + QPointF(0, m.Len(1.5)));
        painter.drawText(QRectF(at.x() - box / 2, at.y() + m.Len(2), box, m.Len(5)),
                         Qt::AlignHCenter | Qt::AlignTop, g.x.Label(c));
    }
    for (int c = 0; c <= g.y.lengthCm; ++c) {
        const QPointF at = m.Grid(0, 10.0 * c);
        painter.drawLine(at, at - QPointF(m.Len(1.5), 0));
        painter.drawText(QRectF(at.x() - m.Len(2) - box, at.y() - m.Len(3), box, m.Len(6)),
                         Qt::AlignRight | Qt::AlignVCenter, g.y.Label(c));
    }
    painter.setFont(FontOfHeight(painter, kNameMm, m.px, true));
    const QPointF xName = m.Grid(w / 2, 0) + QPointF(0, m.Len(9));
    painter.drawText(QRectF(xName.x() - m.Len(90), xName.y(), m.Len(180), m.Len(8)),
                     Qt::AlignHCenter | Qt::AlignTop, AxisName(plot.xName, g.x));
    painter.save();
    painter.translate(m.Page(m.gridX0 - 17, 0).x(), m.Grid(0, h / 2).y());
    painter.rotate(-90);
    painter.drawText(QRectF(-m.Len(120), -m.Len(4), m.Len(240), m.Len(8)), Qt::AlignCenter,
                     AxisName(plot.yName, g.y));
    painter.restore();
    painter.setFont(FontOfHeight(painter, kTitleMm, m.px, true));
    painter.drawText(QRectF(0, m.Len(kTitleTopMm), m.Len(kGraphPageWidthMm), m.Len(8)),
                     Qt::AlignHCenter | Qt::AlignTop, plot.title);
}

void DrawPoints(QPainter& painter, const PageMap& m, const GraphPaperPlot& plot,
                const GraphPaper& g) {
    const double cap = m.Len(0.9);
    painter.setPen(QPen(Qt::black, m.Len(0.25)));
    for (const lab::GraphPoint& p : plot.input.points) {
        const QPointF at = m.Grid(g.x.Mm(p.x), g.y.Mm(p.y));
        if (p.uy > 0) {
            const QPointF lo = m.Grid(g.x.Mm(p.x), g.y.Mm(p.y - p.uy));
            const QPointF hi = m.Grid(g.x.Mm(p.x), g.y.Mm(p.y + p.uy));
            painter.drawLine(lo, hi);
            painter.drawLine(lo - QPointF(cap, 0), lo + QPointF(cap, 0));
            painter.drawLine(hi - QPointF(cap, 0), hi + QPointF(cap, 0));
        }
        if (p.ux > 0) {
            const QPointF lo = m.Grid(g.x.Mm(p.x - p.ux), g.y.Mm(p.y));
            const QPointF hi = m.Grid(g.x.Mm(p.x + p.ux), g.y.Mm(p.y));
            painter.drawLine(lo, hi);
            painter.drawLine(lo - QPointF(0, cap), lo + QPointF(0, cap));
            painter.drawLine(hi - QPointF(0, cap), hi + QPointF(0, cap));
        }
        painter.save();
        painter.setBrush(Qt::black);
        painter.drawEllipse(at, m.Len(0.7), m.Len(0.7));
        painter.restore();
    }
}

void DrawLines(QPainter& painter, const PageMap& m, const GraphPaperPlot& plot,
               const GraphPaper& g) {
    const double w = g.x.LengthMm(), h = g.y.LengthMm();
    const QRectF grid(m.Grid(0, h), m.Grid(w, 0));
    const lab::GraphLine* best = nullptr;
    for (const lab::GraphLine& line : plot.input.lines)
        if (line.best && !best)
            best = &line;
    for (std::size_t i = 0; i < plot.input.lines.size(); ++i) {
        const lab::GraphLine& line = plot.input.lines[i];
        QPen pen(line.best ? QColor(20, 60, 170) : QColor(150, 30, 30), m.Len(0.3));
        if (!line.best)
            pen.setDashPattern({8, 4});
        painter.save();
        painter.setClipRect(grid);
        painter.setPen(pen);
        auto at = [&](double xv) { return m.Grid(g.x.Mm(xv), g.y.Mm(line.a + line.b * xv)); };
        painter.drawLine(at(g.x.Origin()), at(g.x.End()));
        painter.restore();
        if (i < g.readOffs.size() && g.readOffs[i].found) {
            const lab::ReadOff& r = g.readOffs[i];
            painter.setPen(QPen(pen.color(), m.Len(0.3)));
            painter.setFont(FontOfHeight(painter, kNameMm, m.px));
            for (const lab::ReadOffPoint* p : {&r.p1, &r.p2}) {
                const QPointF c = m.Grid(g.x.Mm(p->x), g.y.Mm(p->y));
                const double s = m.Len(1.4);
                // A cross in a circle, unlike the readings' dots.
                painter.drawEllipse(c, s, s);
                painter.drawLine(c - QPointF(s, s), c + QPointF(s, s));
                painter.drawLine(c - QPointF(s, -s), c + QPointF(s, -s));
                const QString text = QStringLiteral("(%1, %2)").arg(p->xText, p->yText);
                // The best line's coordinates on the side of its mark that the line leaves
                // free; another line's on the side away from the best line, so that marks
                // close together keep their texts apart.
                const bool leftSide = g.x.Mm(p->x) > w / 2;
                bool above = (line.b > 0) == leftSide;
                double extra = 0;
                if (!line.best && best) {
                    const bool bestAbove = (best->b > 0) == leftSide;
                    above = line.a + line.b * p->x >= best->a + best->b * p->x;
                    // A row further out where the best line's text stands on the same side.
                    extra = above == bestAbove ? m.Len(5.5) : 0;
                }
                const double dy = above ? -m.Len(7) - extra : m.Len(2) + extra;
                const Qt::Alignment v = above ? Qt::AlignBottom : Qt::AlignTop;
                const QString label =
                    line.label.isEmpty() ? text : line.label + QLatin1Char(' ') + text;
                QRectF box(leftSide ? c.x() - m.Len(82) : c.x() + m.Len(2.5), c.y() + dy, m.Len(80),
                           m.Len(5));
                // Inside the grid, clear of the axes' labels.
                box.moveTop(std::clamp(box.top(), grid.top(), grid.bottom() - box.height()));
                painter.drawText(box, (leftSide ? Qt::AlignRight : Qt::AlignLeft) | v, label);
            }
        }
    }
}

void DrawCurves(QPainter& painter, const PageMap& m, const GraphPaperPlot& plot,
                const GraphPaper& g) {
    const QRectF grid(m.Grid(0, g.y.LengthMm()), m.Grid(g.x.LengthMm(), 0));
    painter.save();
    painter.setClipRect(grid);
    for (const lab::GraphCurve& c : plot.input.curves) {
        QPen pen(c.best ? QColor(20, 60, 170) : QColor(20, 60, 170, 170),
                 m.Len(c.best ? 0.3 : 0.2));
        if (!c.best)
            pen.setDashPattern({1.5, 2.5});
        painter.setPen(pen);
        QPainterPath path;
        bool open = false;
        for (const auto& [xv, yv] : c.points) {
            if (!std::isfinite(yv)) {
                open = false;
                continue;
            }
            const QPointF at = m.Grid(g.x.Mm(xv), g.y.Mm(yv));
            if (open)
                path.lineTo(at);
            else
                path.moveTo(at);
            open = true;
        }
        painter.drawPath(path);
    }
    painter.restore();
}

void DrawNotes(QPainter& painter, const PageMap& m, const GraphPaperPlot& plot) {
    painter.setPen(Qt::black);
    painter.setFont(FontOfHeight(painter, kLabelMm * 1.1, m.px));
    // Under the x axis's name, across the page's width.
    double top = m.gridY0 + 18;
    for (const QString& note : plot.notes) {
        painter.drawText(
            QRectF(m.Len(12), m.Len(top), m.Len(kGraphPageWidthMm - 24), m.Len(lab::kNoteLineMm)),
            Qt::AlignLeft | Qt::AlignVCenter, note);
        top += lab::kNoteLineMm;
    }
}

} // namespace

QPointF GraphGridCorner(const GraphPaper& paper) {
    return {kGridLeftMm + std::max(0.0, kGridWidthMm - paper.x.LengthMm()) / 2,
            kGridTopMm + paper.y.LengthMm()};
}

void PaintGraphPaper(QPainter& painter, const GraphPaperPlot& plot, const GraphPaper& paper,
                     double pxPerMm) {
    const QPointF corner = GraphGridCorner(paper);
    const PageMap m{pxPerMm, corner.x(), corner.y()};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, m.Len(kGraphPageWidthMm), m.Len(kGraphPageHeightMm)), Qt::white);
    DrawGrid(painter, m, paper);
    DrawAxes(painter, m, plot, paper);
    DrawCurves(painter, m, plot, paper);
    DrawLines(painter, m, plot, paper);
    DrawPoints(painter, m, plot, paper);
    DrawNotes(painter, m, plot);
    painter.restore();
}

namespace {

[[noreturn]] void CannotCreate(const QString& path) {
    throw Exception(QStringLiteral("Cannot create file %1").arg(path));
}

void PaintOn(QPaintDevice& device, const GraphPaperPlot& plot, const GraphPaper& paper,
             double pxPerMm, const QString& path) {
    QPainter painter;
    if (!painter.begin(&device))
        CannotCreate(path);
    PaintGraphPaper(painter, plot, paper, pxPerMm);
    painter.end();
}

// One row a format: its suffix and how the page goes into the buffer.
struct GraphFormat {
    const char* suffix;
    std::function<void(QBuffer&, const GraphPaperPlot&, const GraphPaper&, int pngDpi,
                       const QString& path)>
        write;
};

const GraphFormat kFormats[] = {
    {"pdf",
     [](QBuffer& buffer, const GraphPaperPlot& plot, const GraphPaper& paper, int,
        const QString& path) {
         QPdfWriter pdf(&buffer);
         pdf.setPageSize(QPageSize(QPageSize::A4));
         pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
         pdf.setResolution(1200);
         pdf.setTitle(plot.title);
         PaintOn(pdf, plot, paper, 1200 / 25.4, path);
     }},
    {"svg",
     [](QBuffer& buffer, const GraphPaperPlot& plot, const GraphPaper& paper, int,
        const QString& path) {
         // 10 units a millimetre in a view box of the page's millimetres × 10.
         constexpr int kUnits = 10;
         QSvgGenerator svg;
         svg.setOutputDevice(&buffer);
         svg.setResolution(static_cast<int>(std::lround(kUnits * 25.4)));
         svg.setSize(QSize(static_cast<int>(kGraphPageWidthMm * kUnits),
                           static_cast<int>(kGraphPageHeightMm * kUnits)));
         svg.setViewBox(QRect(0, 0, static_cast<int>(kGraphPageWidthMm * kUnits),
                              static_cast<int>(kGraphPageHeightMm * kUnits)));
         svg.setTitle(plot.title);
         PaintOn(svg, plot, paper, kUnits, path);
     }},
    {"png",
     [](QBuffer& buffer, const GraphPaperPlot& plot, const GraphPaper& paper, int pngDpi,
        const QString& path) {
         const double px = pngDpi / 25.4;
         QImage image(static_cast<int>(std::lround(kGraphPageWidthMm * px)),
                      static_cast<int>(std::lround(kGraphPageHeightMm * px)), QImage::Format_RGB32);
         image.setDotsPerMeterX(static_cast<int>(std::lround(px * 1000)));
         image.setDotsPerMeterY(static_cast<int>(std::lround(px * 1000)));
         image.fill(Qt::white); // the page's last part-pixel too
         PaintOn(image, plot, paper, px, path);
         QImageWriter writer(&buffer, "png");
         if (!writer.write(image))
             CannotCreate(path);
     }},
};

} // namespace

void SaveGraphPaper(const GraphPaperPlot& plot, const QString& path, int pngDpi) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const GraphPaper paper = lab::MakeGraphPaper(plot.input);
    for (const GraphFormat& f : kFormats) {
        if (suffix != QLatin1String(f.suffix))
            continue;
        // Drawn in memory and written whole, as every file of the program.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        f.write(buffer, plot, paper, pngDpi, path);
        buffer.close();
        if (bytes.isEmpty() || !WriteWholeFile(path, bytes))
            CannotCreate(path);
        return;
    }
    CannotCreate(path);
}

void PrintGraphPaper(const GraphPaperPlot& plot, QPrinter& printer) {
    EnsurePrinterAvailable(printer);
    const GraphPaper paper = lab::MakeGraphPaper(plot.input);
    // The printer is the program's one: the log prints on it next with its own page as it was.
    struct Restore {
        QPrinter& printer;
        QPageLayout layout = printer.pageLayout();
        bool fullPage = printer.fullPage();
        ~Restore() {
            printer.setFullPage(fullPage);
            printer.setPageLayout(layout);
        }
    } restore{printer};
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setDocName(plot.title.isEmpty() ? QStringLiteral("作图Graph") : plot.title);
    QPainter painter;
    if (!painter.begin(&printer))
        ThrowPrinterFailed(printer);
    // With the full page the painter's origin is the paper's corner: true scale at the
    // printer's own resolution.
    PaintGraphPaper(painter, plot, paper, printer.resolution() / 25.4);
    if (!painter.end())
        ThrowPrinterFailed(printer);
}

void GraphPaperChart::Clear() {
    hasPlot_ = false;
    update();
}

GraphPaperChart::GraphPaperChart(QWidget* parent) : QWidget(parent) {
    setMinimumSize(210, 297);
}

void GraphPaperChart::SetPlot(GraphPaperPlot plot) {
    paper_ = lab::MakeGraphPaper(plot.input);
    plot_ = std::move(plot);
    hasPlot_ = true;
    update();
}

void GraphPaperChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!hasPlot_)
        return;
    const double px = std::min(width() / kGraphPageWidthMm, height() / kGraphPageHeightMm);
    painter.translate((width() - px * kGraphPageWidthMm) / 2,
                      (height() - px * kGraphPageHeightMm) / 2);
    PaintGraphPaper(painter, plot_, paper_, px);
}

TFrmGraphPaper::TFrmGraphPaper(QWidget* parent)
    : ModalForm(parent),
      SaveDlg(FileDialog::Kind::Save,
              QStringLiteral("PDF文件PDF File(*.pdf)|*.pdf|SVG图像SVG Image(*.svg)|*.svg|"
                             "PNG图像PNG Image(*.png)|*.png"),
              QStringLiteral(".pdf")) {
    setObjectName(QStringLiteral("FrmGraphPaper"));
    setWindowTitle(QStringLiteral("作图Graph"));
    Chart = MakeNamed<GraphPaperChart>("Chart", this);
    BtnSave = MakeNamed<QPushButton>("BtnSave", QStringLiteral("保存Save..."), this);
    BtnClose = MakeNamed<QPushButton>("BtnClose", QStringLiteral("关闭&Close"), this);
    auto* commands = new QHBoxLayout;
    commands->addStretch(1);
    commands->addWidget(BtnSave);
    commands->addWidget(BtnClose);
    auto* form = new QVBoxLayout(this);
    form->addWidget(Chart, 1);
    form->addLayout(commands);
    SetCloseButton(BtnClose);
    OnClick(BtnSave, this, [this] { BtnSaveClick(); });
    SetLaidOut(560, 760);
}

void TFrmGraphPaper::SetPlot(GraphPaperPlot plot) {
    Chart->SetPlot(std::move(plot));
}

void TFrmGraphPaper::BtnSaveClick() {
    if (!Chart->HasPlot() || !SaveDlg.Execute(this))
        return;
    SaveGraphPaper(Chart->Plot(), SaveDlg.FileName());
}
