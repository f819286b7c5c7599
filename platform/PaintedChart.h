// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AxisTicks.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

// Every chart of the program, drawn straight with a painter from plain geometry worked out once
// per change: a chart of a few series and labels needs no scene of objects, a window that opens
// in a blink cannot wait for one to lay itself out, and a scale in pixels (or millimetres on
// paper) is exact. The geometry is a ChartPicture, which tests read without a display.

// A text as it stands in a chart: 'box' is the room it takes in the widget's pixels (for a
// vertical text, read from bottom to top, the upright box around it); 'baseline' is where its
// line starts, in the widget's pixels, or for a vertical text in the text's own turned frame
// around the box's centre.
struct ChartText {
    QString text;
    QRectF box;
    QPointF baseline;
    bool bold = false;
    bool vertical = false;
};

struct ChartAxis {
    ChartText title;                // empty text: no title
    std::vector<double> tickPixels; // x of a horizontal axis's ticks, y of a vertical one's
    std::vector<ChartText> labels;  // one a tick, where the axis labels them
};

enum class MarkShape { Circle, Square };

// A series as drawn, in the widget's pixels: a polyline when 'pen' has a style, marks at the
// points when markSize > 0. Clipped to the plot.
struct ChartSeriesPicture {
    QString name; // in the legend when not empty
    std::vector<QPointF> points;
    QPen pen = QPen(Qt::NoPen);
    QBrush fill; // the area the points enclose
    QColor markColour;
    QPen markPen = QPen(Qt::NoPen);
    double markSize = 0;
    MarkShape shape = MarkShape::Circle;
};

// A legend's entry: its sample (a short line or a mark) and its name.
struct ChartLegendEntry {
    QRectF sample;
    ChartText name;
    std::size_t series = 0;
};

struct ChartPicture {
    QSize size;
    QRectF background; // the white panel
    ChartText title;
    QRectF plot; // empty: no data, only the panel and the title
    ChartAxis x, y;
    std::vector<QLineF> grid;
    std::vector<QLineF> axisLines; // the axes and their tick marks

    // A histogram: one bar a bin, touching; the white border only where bars are wide enough
    // for it to leave colour between.
    std::vector<QRectF> bars;
    bool barBorders = false;

    // A box plot: the box, its median line, the whiskers with their caps and the outliers'
    // marks (centres; of many thousands, one a pixel).
    QRectF box;
    QLineF median;
    std::vector<QLineF> whiskers;
    std::vector<QPointF> marks;
    double markSize = 5;

    // Curves and marks over two value axes (XYChartPicture), in the order drawn.
    std::vector<ChartSeriesPicture> series;
    std::vector<ChartLegendEntry> legend;

    // Every text that shows: the title, the axis titles, the labels, the legend's names.
    std::vector<const ChartText*> Texts() const;

    // The value axes' ticks in shown units; their pixel of a shown value.
    AxisTicks xTicks, yTicks;
    double XPixel(double shown) const;
    double YPixel(double shown) const;
};

// The fonts the charts write with: the application's, the axis titles bold.
QFont ChartFont();
QFont ChartBoldFont();

// A tick label as the chart writes it: 'ticks'.LabelFormat() with the locale's decimal
// separator and no group separators.
QString TickLabel(const AxisTicks& ticks, double value);

// Only the panel and the title: a chart with no data.
ChartPicture EmptyChartPicture(const QString& title, QSize size);

// A series over two value axes, its points in the axes' shown units.
struct XYSeries {
    QString name; // in the legend when the chart has one
    std::vector<QPointF> points;
    QPen pen = QPen(Qt::NoPen); // the line through the points; NoPen: marks only
    QBrush fill;                // the area the points enclose, as a histogram's staircase
    QColor markColour;
    QPen markPen = QPen(Qt::NoPen); // the marks' rim
    double markSize = 0;            // 0: no marks
    MarkShape shape = MarkShape::Circle;
};

struct XYChart {
    QString title, xTitle, yTitle; // the axis titles before the ticks' TitleSuffix
    AxisTicks x, y;
    std::vector<XYSeries> series;
    // Where the legend stands: Qt::AlignTop under the title, Qt::AlignBottom under the x axis's
    // title; none when empty.
    Qt::Alignment legend;
    // The path of a plane: one scale on both axes, over these values' bounds (EqualScaleAxes),
    // in place of x and y, the range 'equalScalePadding' of its width further at each end. The
    // series' points are then values, shown in whatever units the scale takes.
    bool equalScale = false;
    double xLo = 0, xHi = 0, yLo = 0, yHi = 0;
    double equalScalePadding = 0;
};

ChartPicture XYChartPicture(const XYChart& chart, QSize size);

// The pieces the charts of a subsystem build their own pictures from.
namespace chartlayout {
constexpr double kMargin = 4;
constexpr double kTickLength = 5;
// A horizontal text whose box starts at (left, top).
ChartText TextAt(const QString& s, const QFontMetricsF& fm, bool bold, double left, double top);
double TextHeight(const QString& s, const QFontMetricsF& fm);
// The panel and the title of a chart; 'content' is the panel less its margins (rightMargin on
// the right), with titleBlock and labelBlock the heights a title and a row of labels take.
struct Frame {
    ChartPicture picture;
    QRectF content;
    double titleBlock = 0;
    double labelBlock = 0;
};
Frame MakeFrame(const QString& title, QSize size, double rightMargin);
// The value axis along the plot's left side, with its labels, grid lines and tick marks, once
// the plot's other sides are known; it sets the plot's left side from its widest label.
void AddValueAxis(ChartPicture& p, const AxisTicks& ticks, const QString& title,
                  const QRectF& content, double top, double right, double bottom);
} // namespace chartlayout

// A chart widget that paints its picture; the picture is made again only when the data or the
// size change.
class PictureChart : public QWidget {
public:
    PictureChart(const QString& title, QWidget* parent);
    const ChartPicture& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    virtual ChartPicture MakePicture() const = 0;
    void Remake();

    QString title_;
    bool hasData_ = false;

private:
    ChartPicture picture_;
};

// A chart of series over two value axes.
class PlotChart : public PictureChart {
public:
    PlotChart(const QString& title, QWidget* parent);
    void SetChart(XYChart chart);
    // Back to the panel and the title alone.
    void Clear();
    const XYChart& Chart() const { return chart_; }
    bool HasData() const { return hasData_; }

protected:
    ChartPicture MakePicture() const override;

private:
    XYChart chart_;
};
