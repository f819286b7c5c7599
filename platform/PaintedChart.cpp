// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PaintedChart.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace chartlayout;

namespace {

// The panel stands this far inside the widget, with rounded corners; what it holds keeps the
// margin from its edges.
constexpr double kInset = 9;
constexpr double kRoundness = 5;

const QColor kBarColour(0x20, 0x9f, 0xdf);
const QColor kMarkColour(0x99, 0xca, 0x53);
const QColor kBoxPenColour(0x4d, 0x4d, 0x4d);
const QColor kTextColour(0x40, 0x40, 0x44);
const QColor kAxisColour(0xd6, 0xd6, 0xd6);
const QColor kGridColour(0xe2, 0xe2, 0xe2);

// A text read from bottom to top, centred on (centreY) with its line's top at 'left'.
ChartText VerticalText(const QString& s, const QFontMetricsF& fm, double left, double centreY) {
    const QRectF ink = fm.boundingRect(s);
    const double w = fm.horizontalAdvance(s), h = ink.height();
    ChartText t;
    t.text = s;
    t.bold = true;
    t.vertical = true;
    t.box = QRectF(left, centreY - w / 2, h, w);
    t.baseline = QPointF(-w / 2, -h / 2 - ink.top());
    return t;
}

// Every how many ticks a label stands so that labels 'extent' pixels long along an axis keep a
// gap between them at 'apart' pixels from tick to tick: 1 where they fit, else 2, 5, 10, ...
// apart, the labelled ticks on multiples of that many steps, so zero keeps its label.
int LabelEvery(double extent, double apart) {
    for (int every : {1, 2, 5, 10, 20, 50, 100})
        if (apart * every >= extent + 2)
            return every;
    return 1000;
}

bool Labelled(const AxisTicks& ticks, double value, int every) {
    return std::llround(value / ticks.step) % every == 0;
}

// The ticks of an axis inside its range, a thousand at most.
std::vector<double> TickValues(const AxisTicks& ticks) {
    std::vector<double> values;
    const int count = std::min(ticks.TickCount(), 1000);
    for (int k = 0; k < count; ++k) {
        double v = ticks.firstTick + k * ticks.step;
        if (std::fabs(v) < ticks.step * 1e-9) // no "-0" from a rounding
            v = 0;
        if (v > ticks.max + ticks.step * 1e-9)
            break;
        values.push_back(v);
    }
    return values;
}

// Marks of a series (or of its legend's sample) at their centres.
void DrawMarks(QPainter& painter, const std::vector<QPointF>& centres, const QColor& colour,
               double size, MarkShape shape, const QPen& rim) {
    painter.setPen(rim);
    painter.setBrush(colour);
    const double r = size / 2;
    for (const QPointF& m : centres) {
        if (shape == MarkShape::Square)
            painter.drawRect(QRectF(m.x() - r, m.y() - r, size, size));
        else
            painter.drawEllipse(m, r, r);
    }
}

void DrawSeries(QPainter& painter, const ChartSeriesPicture& s) {
    if (s.fill.style() != Qt::NoBrush && s.points.size() >= 3) {
        painter.setPen(s.pen);
        painter.setBrush(s.fill);
        painter.drawPolygon(s.points.data(), int(s.points.size()));
    } else if (s.pen.style() != Qt::NoPen && s.points.size() >= 2) {
        painter.setPen(s.pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(s.points.data(), int(s.points.size()));
    }
    if (s.markSize > 0)
        DrawMarks(painter, s.points, s.markColour, s.markSize, s.shape, s.markPen);
}

} // namespace

namespace chartlayout {

ChartText TextAt(const QString& s, const QFontMetricsF& fm, bool bold, double left, double top) {
    const QRectF ink = fm.boundingRect(s); // its height covers the fallback fonts' glyphs too
    ChartText t;
    t.text = s;
    t.bold = bold;
    t.box = QRectF(left, top, fm.horizontalAdvance(s), ink.height());
    t.baseline = QPointF(left, top - ink.top());
    return t;
}

double TextHeight(const QString& s, const QFontMetricsF& fm) {
    return fm.boundingRect(s).height();
}

Frame MakeFrame(const QString& title, QSize size, double rightMargin) {
    Frame f;
    ChartPicture& p = f.picture;
    p.size = size;
    p.background = QRectF(kInset, kInset, std::max(0.0, size.width() - 2 * kInset),
                          std::max(0.0, size.height() - 2 * kInset));
    f.content = p.background.adjusted(kMargin, kMargin, -rightMargin, -kMargin);
    const QFontMetricsF fm(ChartFont());
    // A title wider than the panel ends in an ellipsis, as it is cut.
    const QString shown = fm.elidedText(title, Qt::ElideRight, f.content.width());
    p.title = TextAt(shown, fm, false, 0, f.content.top() + 2);
    p.title.box.moveLeft(f.content.center().x() - p.title.box.width() / 2);
    p.title.baseline.setX(p.title.box.left());
    f.titleBlock = std::round(p.title.box.height() + 4);
    f.labelBlock = std::round(fm.height() + 2);
    return f;
}

void AddValueAxis(ChartPicture& p, const AxisTicks& ticks, const QString& title,
                  const QRectF& content, double top, double right, double bottom) {
    const QFontMetricsF fm(ChartFont());
    const QFontMetricsF fb(ChartBoldFont());
    p.yTicks = ticks;
    const std::vector<double> values = TickValues(ticks);
    std::vector<QString> texts;
    double widest = 0;
    for (double v : values) {
        texts.push_back(TickLabel(ticks, v));
        widest = std::max(widest, fm.horizontalAdvance(texts.back()));
    }
    const QString fullTitle = title + ticks.TitleSuffix();
    const double titleBlock = std::round(TextHeight(fullTitle, fb) + 4);
    const double left = content.left() + titleBlock + widest + 12;
    p.plot = QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), bottom));
    p.y.title = VerticalText(fullTitle, fb, content.left() + 4, p.plot.center().y());
    // A low chart labels fewer of its ticks rather than let the labels run into each other.
    const double labelHeight = texts.empty() ? 0 : TextHeight(texts.front(), fm);
    const int every =
        LabelEvery(labelHeight, ticks.step / (ticks.max - ticks.min) * p.plot.height());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double py = p.YPixel(values[i]);
        p.y.tickPixels.push_back(py);
        const double w = fm.horizontalAdvance(texts[i]);
        if (Labelled(ticks, values[i], every))
            p.y.labels.push_back(TextAt(texts[i], fm, false, p.plot.left() - 6 - w, py - 6));
        p.grid.emplace_back(p.plot.left(), py, p.plot.right(), py);
        p.axisLines.emplace_back(p.plot.left() - kTickLength, py, p.plot.left(), py);
    }
    p.axisLines.emplace_back(p.plot.topLeft(), p.plot.bottomLeft());
    p.axisLines.emplace_back(p.plot.bottomLeft(), p.plot.bottomRight());
}

} // namespace chartlayout

double ChartPicture::XPixel(double shown) const {
    const double range = xTicks.max - xTicks.min;
    return plot.left() + (shown - xTicks.min) / range * plot.width();
}

double ChartPicture::YPixel(double shown) const {
    const double range = yTicks.max - yTicks.min;
    return plot.bottom() - (shown - yTicks.min) / range * plot.height();
}

std::vector<const ChartText*> ChartPicture::Texts() const {
    std::vector<const ChartText*> all;
    for (const ChartText* t : {&title, &x.title, &y.title})
        if (!t->text.isEmpty())
            all.push_back(t);
    for (const ChartAxis* axis : {&x, &y})
        for (const ChartText& label : axis->labels)
            all.push_back(&label);
    for (const ChartLegendEntry& entry : legend)
        all.push_back(&entry.name);
    return all;
}

QFont ChartFont() {
    return QGuiApplication::font();
}

QFont ChartBoldFont() {
    QFont bold = ChartFont();
    bold.setBold(true);
    return bold;
}

QString TickLabel(const AxisTicks& ticks, double value) {
    // The format is "%.<digits>f" or "%.<digits>g".
    const QString format = ticks.LabelFormat();
    const char kind = format.back().toLatin1();
    const int digits = format.mid(2, format.size() - 3).toInt();
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, kind, digits);
}

ChartPicture EmptyChartPicture(const QString& title, QSize size) {
    return chartlayout::MakeFrame(title, size, chartlayout::kMargin).picture;
}

ChartPicture XYChartPicture(const XYChart& chart, QSize size) {
    const QFontMetricsF fm(ChartFont());
    const QFontMetricsF fb(ChartBoldFont());
    AxisTicks xt = chart.x, yt = chart.y;
    // The last x label stands centred on the plot's right end: the panel keeps room for its half.
    const std::vector<double> lastX = TickValues(xt);
    const double half =
        lastX.empty() ? 0 : std::ceil(fm.horizontalAdvance(TickLabel(xt, lastX.back())) / 2);
    Frame f = MakeFrame(chart.title, size, std::max(kMargin, half + 2));
    ChartPicture& p = f.picture;

    // The legend: a sample and the name of each named series, under the title or at the bottom.
    double legendBlock = 0;
    const bool legendBelow = chart.legend.testFlag(Qt::AlignBottom);
    const QString xTitle = chart.xTitle + xt.TitleSuffix();
    const double xTitleBlock = xTitle.isEmpty() ? 0 : std::round(TextHeight(xTitle, fb) + 4);
    if (chart.legend) {
        // Rows of entries, each row centred; an entry that has no room left starts a row.
        std::vector<std::vector<std::size_t>> rows;
        std::vector<QString> names(chart.series.size());
        std::vector<double> widths;
        for (std::size_t i = 0; i < chart.series.size(); ++i) {
            if (chart.series[i].name.isEmpty())
                continue;
            // A name wider than the panel ends in an ellipsis, as the title does.
            names[i] = fm.elidedText(chart.series[i].name, Qt::ElideRight,
                                     std::max(0.0, f.content.width() - 20));
            const double w = 20 + fm.horizontalAdvance(names[i]);
            if (rows.empty() || widths.back() + 12 + w > f.content.width()) {
                rows.emplace_back();
                widths.push_back(-12);
            }
            rows.back().push_back(i);
            widths.back() += 12 + w;
        }
        const double rowHeight = f.labelBlock + 2;
        legendBlock = double(rows.size()) * rowHeight;
        double top =
            legendBelow ? f.content.bottom() - legendBlock + 2 : f.content.top() + f.titleBlock;
        for (std::size_t r = 0; r < rows.size(); ++r, top += rowHeight) {
            double left = std::max(f.content.left(), f.content.center().x() - widths[r] / 2);
            for (std::size_t i : rows[r]) {
                ChartLegendEntry entry;
                entry.series = i;
                entry.sample = QRectF(left, top, 16, f.labelBlock);
                entry.name = TextAt(names[i], fm, false, left + 20, top);
                left = entry.name.box.right() + 12;
                p.legend.push_back(entry);
            }
        }
    }

    const double top =
        f.content.top() + f.titleBlock + (legendBelow ? 0 : legendBlock) + f.labelBlock / 2 + 1;
    const double bottom = f.content.bottom() - (legendBelow ? legendBlock : 0) - 2 - xTitleBlock -
                          3 - f.labelBlock - 4;
    const double right = f.content.right() - 1.5;
    AddValueAxis(p, yt, chart.yTitle, f.content, top, right, bottom);
    if (chart.equalScale) {
        // The scale follows the plot's size, the plot's left side the labels of the scale: twice
        // settles it, as the labels' widths change little with the range.
        for (int pass = 0; pass < 2; ++pass) {
            std::tie(xt, yt) = EqualScaleAxes(chart.xLo, chart.xHi, chart.yLo, chart.yHi,
                                              p.plot.width(), p.plot.height());
            for (AxisTicks* t : {&xt, &yt}) {
                const double pad = (t->max - t->min) * chart.equalScalePadding;
                t->min -= pad;
                t->max += pad;
            }
            p.y = ChartAxis();
            p.grid.clear();
            p.axisLines.clear();
            AddValueAxis(p, yt, chart.yTitle, f.content, top, right, bottom);
        }
    }
    p.xTicks = xt;
    const QRectF& plot = p.plot;
    const std::vector<double> xValues = TickValues(xt);
    double widestX = 0;
    for (double v : xValues)
        widestX = std::max(widestX, fm.horizontalAdvance(TickLabel(xt, v)));
    const int every = LabelEvery(widestX + 4, xt.step / (xt.max - xt.min) * plot.width());
    for (double v : xValues) {
        const double px = p.XPixel(v);
        p.x.tickPixels.push_back(px);
        p.grid.emplace_back(px, plot.top(), px, plot.bottom());
        p.axisLines.emplace_back(px, plot.bottom(), px, plot.bottom() + kTickLength);
        if (!Labelled(xt, v, every))
            continue;
        ChartText label = TextAt(TickLabel(xt, v), fm, false, 0, plot.bottom() + 6);
        const double left = std::clamp(px - label.box.width() / 2, 0.0,
                                       std::max(0.0, size.width() - label.box.width()));
        label.box.moveLeft(left);
        label.baseline.setX(left);
        p.x.labels.push_back(label);
    }
    // In a low chart the lowest value label can reach down to the first x label at the corner:
    // the x label stays.
    std::erase_if(p.y.labels, [&](const ChartText& y) {
        return std::any_of(p.x.labels.begin(), p.x.labels.end(),
                           [&](const ChartText& x) { return x.box.intersects(y.box); });
    });
    if (!xTitle.isEmpty()) {
        // With the suffix of the final scale, which one scale on both axes may have changed.
        p.x.title = TextAt(chart.xTitle + xt.TitleSuffix(), fb, true, 0,
                           plot.bottom() + 4 + f.labelBlock + 3 + 2);
        p.x.title.box.moveLeft(plot.center().x() - p.x.title.box.width() / 2);
        p.x.title.baseline.setX(p.x.title.box.left());
    }

    for (const XYSeries& s : chart.series) {
        ChartSeriesPicture drawn;
        drawn.name = s.name;
        drawn.pen = s.pen;
        drawn.fill = s.fill;
        drawn.markColour = s.markColour;
        drawn.markPen = s.markPen;
        drawn.markSize = s.markSize;
        drawn.shape = s.shape;
        drawn.points.reserve(s.points.size());
        for (const QPointF& v : s.points)
            drawn.points.emplace_back(p.XPixel(chart.equalScale ? xt.Shown(v.x()) : v.x()),
                                      p.YPixel(chart.equalScale ? yt.Shown(v.y()) : v.y()));
        p.series.push_back(std::move(drawn));
    }
    return p;
}

PictureChart::PictureChart(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    setAccessibleName(title);
}

void PictureChart::Remake() {
    picture_ = hasData_ ? MakePicture() : EmptyChartPicture(title_, size());
    update();
}

void PictureChart::resizeEvent(QResizeEvent*) {
    if (picture_.size != size())
        Remake();
}

void PictureChart::paintEvent(QPaintEvent*) {
    const ChartPicture& p = picture_;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(p.background, kRoundness, kRoundness);

    painter.setPen(QPen(kGridColour, 1));
    painter.drawLines(p.grid.data(), int(p.grid.size()));
    painter.setPen(QPen(kAxisColour, 1));
    painter.drawLines(p.axisLines.data(), int(p.axisLines.size()));

    if (!p.bars.empty()) {
        // Touching bars are one staircase to fill, far quicker than a fill a bar; their
        // borders are its outline and the edges between bars, each as high as the higher of
        // its two bars, which is what bordered bars drawn one after another leave.
        const double bottom = p.plot.bottom();
        QPolygonF outline;
        outline.reserve(qsizetype(2 * p.bars.size() + 2));
        outline << QPointF(p.bars.front().left(), bottom);
        for (const QRectF& bar : p.bars)
            outline << bar.topLeft() << bar.topRight();
        outline << QPointF(p.bars.back().right(), bottom);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBarColour);
        painter.drawPolygon(outline);
        if (p.barBorders) {
            // Each run of bars that are not empty has its outline; an empty bin leaves the
            // axis as it is.
            painter.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
            std::vector<QLineF> edges;
            QPolygonF run;
            for (std::size_t i = 0; i <= p.bars.size(); ++i) {
                const bool filled = i < p.bars.size() && p.bars[i].top() < bottom;
                if (filled) {
                    if (run.isEmpty())
                        run << QPointF(p.bars[i].left(), bottom);
                    else
                        edges.emplace_back(p.bars[i].left(), bottom, p.bars[i].left(),
                                           std::min(p.bars[i - 1].top(), p.bars[i].top()));
                    run << p.bars[i].topLeft() << p.bars[i].topRight();
                } else if (!run.isEmpty()) {
                    run << QPointF(p.bars[i - 1].right(), bottom);
                    painter.drawPolygon(run);
                    run.clear();
                }
            }
            painter.drawLines(edges.data(), int(edges.size()));
        }
    }
    if (!p.box.isNull()) {
        painter.setPen(QPen(kBoxPenColour, 2));
        painter.drawLines(p.whiskers.data(), int(p.whiskers.size()));
        painter.setBrush(kBarColour);
        painter.drawRect(p.box);
        painter.drawLine(p.median);
    }
    if (!p.marks.empty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kMarkColour);
        const double r = p.markSize / 2;
        for (const QPointF& m : p.marks)
            painter.drawEllipse(m, r, r);
    }

    if (!p.series.empty()) {
        painter.save();
        painter.setClipRect(p.plot);
        for (const ChartSeriesPicture& s : p.series)
            DrawSeries(painter, s);
        painter.restore();
    }
    for (const ChartLegendEntry& entry : p.legend) {
        const ChartSeriesPicture& s = p.series[entry.series];
        const QPointF mid = entry.sample.center();
        if (s.fill.style() != Qt::NoBrush) {
            painter.setPen(s.pen);
            painter.setBrush(s.fill);
            painter.drawRect(entry.sample.adjusted(2, 2, -2, -2));
        } else if (s.pen.style() != Qt::NoPen) {
            painter.setPen(s.pen);
            painter.drawLine(QLineF(entry.sample.left(), mid.y(), entry.sample.right(), mid.y()));
        }
        if (s.markSize > 0)
            DrawMarks(painter, {mid}, s.markColour, s.markSize, s.shape, s.markPen);
    }

    painter.setPen(kTextColour);
    const QFont normal = ChartFont();
    const QFont bold = ChartBoldFont();
    for (const ChartText* t : p.Texts()) {
        painter.setFont(t->bold ? bold : normal);
        if (!t->vertical) {
            painter.drawText(t->baseline, t->text);
            continue;
        }
        painter.save();
        painter.translate(t->box.center());
        painter.rotate(-90);
        painter.drawText(t->baseline, t->text);
        painter.restore();
    }
}

PlotChart::PlotChart(const QString& title, QWidget* parent) : PictureChart(title, parent) {}

void PlotChart::SetChart(XYChart chart) {
    chart_ = std::move(chart);
    hasData_ = true;
    Remake();
}

void PlotChart::Clear() {
    chart_ = XYChart();
    hasData_ = false;
    Remake();
}

ChartPicture PlotChart::MakePicture() const {
    return XYChartPicture(chart_, size());
}
