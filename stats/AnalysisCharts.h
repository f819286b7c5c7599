#pragma once

#include "platform/AxisTicks.h"
#include "stats/Analysis.h"

#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

// The data analysis window's histogram and box plot, drawn straight with a painter from plain
// geometry worked out once per change: a chart of a few dozen bars and labels needs no scene of
// objects, and a window that opens in a blink cannot wait for one to lay itself out. The look is
// that of the program's other charts.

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

    // Every text that shows: the title, the axis titles, the labels.
    std::vector<const ChartText*> Texts() const;

    // The value axis's ticks in shown units; its pixel of a shown value.
    AxisTicks yTicks;
    double YPixel(double shown) const;
};

// The fonts the charts write with: the application's, the axis titles bold.
QFont ChartFont();

// A tick label as the chart writes it: 'ticks'.LabelFormat() with the locale's decimal
// separator and no group separators.
QString TickLabel(const AxisTicks& ticks, double value);

// Only the panel and the title: a chart with no data.
ChartPicture EmptyChartPicture(const QString& title, QSize size);
// Bars of 'histogram' over its edges, the labelled edges written with 'sep' below them; counts
// on a value axis from 0 to at least 10.
ChartPicture HistogramPicture(const Histogram& histogram, QSize size, QChar sep);
// The box of 'box' on a value axis that keeps to [lo, hi], the data's range.
ChartPicture BoxPlotPicture(const BoxPlot& box, double lo, double hi, QSize size);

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

class HistogramChart : public PictureChart {
public:
    explicit HistogramChart(QWidget* parent);
    void SetHistogram(const Histogram& histogram, QChar sep);

protected:
    ChartPicture MakePicture() const override;

private:
    Histogram histogram_;
    QChar sep_ = QLatin1Char('.');
};

class BoxPlotChart : public PictureChart {
public:
    explicit BoxPlotChart(QWidget* parent);
    void SetBoxPlot(const BoxPlot& box, double lo, double hi);

protected:
    ChartPicture MakePicture() const override;

private:
    BoxPlot box_;
    double lo_ = 0, hi_ = 0;
};
