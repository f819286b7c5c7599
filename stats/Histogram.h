// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stats/Summary.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The histogram of a column of numbers, over round bin edges.

inline constexpr int kMaxBins = 500;

// The larger of the Freedman-Diaconis and Sturges counts (Sturges alone where the IQR is 0),
// within 1 .. kMaxBins.
int StartingBinCount(const Summary& summary);

// Bins [edges[i], edges[i+1]), the last one closed; edges are round numbers (1, 2, 2.5 or 5
// times a power of ten apart), distinct doubles that differ in their 15 shown digits, and there
// are at least the asked number of bins unless the data's spread is finer than such edges can
// resolve (then fewer, down to one). Where a round edge would lie beyond the double range, the
// end edge is the largest double of that sign.
struct Histogram {
    std::vector<double> edges; // bins + 1
    std::vector<std::int64_t> counts;
    double width = 0;
    // Edge i is (firstIndex + i) * widthDigits * 10^widthExp.
    std::int64_t firstIndex = 0;
    std::int64_t widthDigits = 1;
    int widthExp = 0;
};
Histogram MakeHistogram(std::span<const double> values, const Summary& summary, int binCount);

// Which edges an axis labels: at most maxLabels, evenly spaced, each a multiple of a round step
// (1, 2, 2.5 or 5 times a power of ten). Indices into edges, ascending.
std::vector<std::size_t> LabelledEdges(const Histogram& histogram, int maxLabels);
