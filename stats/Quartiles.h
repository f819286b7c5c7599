// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

// The order statistics of the quartiles (linear interpolation between closest ranks: R's type 7).
namespace stats {

struct QuantilePos {
    std::size_t low;
    double frac;
};

// Where the p-quantile of n values lies: between ranks low and low + 1, at frac.
QuantilePos PositionOf(std::size_t n, double p);

// Ranks of the quartiles: the order statistics at low and low + 1 (the last one alone at the end).
struct QuartileRanks {
    QuantilePos median, q1, q3;
};

// The order statistics at the ranks of q1, the median and q3 (two each), by selection,
// reordering the values.
std::array<double, 6> QuartilesBySelection(std::span<double> values, const QuartileRanks& r);

// The same order statistics without reordering, on several threads: a sorted sample brackets
// each pair of ranks between two values, one pass counts the values below and at each bracket's
// ends and gathers the few inside it, and a selection among those settles the rank. Nothing where
// a bracket missed its ranks (data ordered against the sample) or held too many values.
std::optional<std::array<double, 6>> QuartilesByBrackets(std::span<const double> values,
                                                         const QuartileRanks& r);

} // namespace stats
