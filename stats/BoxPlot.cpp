// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/BoxPlot.h"

#include "stats/AnalysisPieces.h"

#include <algorithm>
#include <cmath>

using stats::OverPieces;

BoxPlot MakeBoxPlot(std::span<const double> values, const Summary& s) {
    BoxPlot b;
    b.q1 = s.q1;
    b.median = s.median;
    b.q3 = s.q3;
    struct Part {
        double low, high;
        std::vector<double> outliers;
    };
    const std::vector<Part> parts = OverPieces<Part>(values, [&s](std::span<const double> piece) {
        Part part{s.maxValue, s.minValue, {}};
        for (double x : piece) {
            if (x < s.lowFence || x > s.highFence) {
                part.outliers.push_back(x);
            } else {
                part.low = std::min(part.low, x);
                part.high = std::max(part.high, x);
            }
        }
        return part;
    });
    double low = s.maxValue;
    double high = s.minValue;
    for (const Part& part : parts) {
        low = std::min(low, part.low);
        high = std::max(high, part.high);
        b.outliers.insert(b.outliers.end(), part.outliers.begin(), part.outliers.end());
    }
    // With interpolated quartiles the nearest value inside a fence can lie within the box; the
    // whisker then has no length.
    b.lowWhisker = std::min(low, s.q1);
    b.highWhisker = std::max(high, s.q3);
    std::sort(b.outliers.begin(), b.outliers.end());
    return b;
}

std::vector<double> SpreadSideways(const std::vector<double>& sorted, double resolution,
                                   double halfWidth, int columns) {
    std::vector<double> at(sorted.size(), 0.0);
    std::size_t start = 0;
    while (start < sorted.size()) {
        std::size_t end = start + 1;
        while (end < sorted.size() && !(sorted[end] - sorted[end - 1] > resolution))
            ++end;
        const std::size_t size = end - start;
        if (size > 1) {
            // Neighbours in value go to neighbouring columns; a column is taken again only
            // after enough of the cluster's gaps to clear a mark's height.
            const double gap = (sorted[end - 1] - sorted[start]) / double(size - 1);
            double wanted = double(size);
            if (gap > 0)
                wanted = std::min(wanted, std::ceil(resolution / gap) + 1);
            const std::size_t p =
                std::size_t(std::clamp(wanted, 2.0, double(std::max(columns, 2))));
            for (std::size_t k = 0; k < size; ++k)
                at[start + k] = -halfWidth + 2 * halfWidth * (double(k % p) + 0.5) / double(p);
        }
        start = end;
    }
    return at;
}
