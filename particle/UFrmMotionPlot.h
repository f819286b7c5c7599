// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "particle/MotionPlot.h"
#include "platform/CompanionWindow.h"

#include <QString>

class PlotChart;
class QLabel;
class QPushButton;

// Plots of one motion over T0..T beside the particle dialog: positions and velocities against
// time and the path in the x-y plane, with the two ends marked and their values written out.
// It only draws numbers that the particle code computed; it never sees the record.
class TFrmMotionPlot : public CompanionWindow {
    Q_OBJECT

public:
    explicit TFrmMotionPlot(QWidget* owner);

    // Replaces the plots; 'chinese' picks the language of titles, axes and values.
    void Plot(const MotionSeries& series, bool chinese);
    // The same motion in the other language.
    void SetLanguage(bool chinese);

    // What a saved picture shows: the three charts and the values, without the buttons.
    QWidget* Picture;
    PlotChart* ChartPosition;
    PlotChart* ChartVelocity;
    PlotChart* ChartPath;
    QLabel* LblValues;

private:
    MotionSeries series_; // as last plotted
};
