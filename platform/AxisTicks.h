// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <utility>

// Round ticks for a chart's value axis over any finite values, from the ends of the double range
// to its subnormals. The range always contains the values, has a width a chart can draw and
// holds a handful of ticks, so no loop over them can run long. Values too large or too small for
// a chart's own arithmetic are shown in units of a power of ten.
struct AxisTicks {
    double min = 0; // the axis range, in shown units
    double max = 1;
    double firstTick = 0; // a multiple of step
    double step = 1;
    int scaleExp = 0; // shown = value / 10^scaleExp; 0 for ordinary sizes

    double Shown(double value) const;
    int TickCount() const;
    // A printf format for the tick labels: as short as the step allows, never a single character.
    QString LabelFormat() const;
    // " ×10^k" for scaled values, else empty: what the axis title says after its own text.
    QString TitleSuffix() const;
    // The range reaches 'fraction' of its width further where a value lies closer than that to
    // an end (marks drawn there would be cut in half); the ticks stay.
    AxisTicks Padded(double lo, double hi, double fraction) const;
    // The range is the values' own, 'fraction' of their width further at each end, the ticks
    // the round values inside it.
    AxisTicks Hugging(double lo, double hi, double fraction) const;
};

// About 'ticks' round ticks (1, 2 or 5 times a power of ten apart) over [lo, hi], in any order;
// an empty or unresolvably narrow range is widened by a tenth of its size (by 1 around zero).
AxisTicks RoundAxis(double lo, double hi, int ticks = 5);

// The x and y axes of a plane at one scale: units per pixel equal on both over a plot area of
// width x height pixels, each range containing its values and centred on them.
std::pair<AxisTicks, AxisTicks> EqualScaleAxes(double xLo, double xHi, double yLo, double yHi,
                                               double width, double height);
