// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PaintedChart.h"
#include "stats/Analysis.h"

#include <QString>

// The data analysis window's histogram and box plot, on the program's painted charts.

// Bars of 'histogram' over its edges, the labelled edges written with 'sep' below them; counts
// on a value axis from 0 to at least 10.
ChartPicture HistogramPicture(const Histogram& histogram, QSize size, QChar sep);
// The box of 'box' on a value axis that keeps to [lo, hi], the data's range.
ChartPicture BoxPlotPicture(const BoxPlot& box, double lo, double hi, QSize size);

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
