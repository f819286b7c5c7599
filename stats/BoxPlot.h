// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stats/Summary.h"

#include <span>
#include <vector>

// The box plot of a column of numbers, and where its marks stand sideways.

// Whiskers at the farthest values within 1.5 IQR of the quartiles; the rest are outliers.
struct BoxPlot {
    double q1 = 0;
    double median = 0;
    double q3 = 0;
    double lowWhisker = 0;
    double highWhisker = 0;
    std::vector<double> outliers; // ascending
};
BoxPlot MakeBoxPlot(std::span<const double> values, const Summary& summary);

// Sideways places in [-halfWidth, halfWidth] for marks at the ascending values: a value with no
// neighbour within 'resolution' stands at 0; a cluster of near ones spreads over up to 'columns'
// columns, neighbours in value side by side, so each mark shows. The same data draw the same
// picture.
std::vector<double> SpreadSideways(const std::vector<double>& sorted, double resolution,
                                   double halfWidth, int columns);
