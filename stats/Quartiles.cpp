// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/Quartiles.h"

#include "stats/AnalysisPieces.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace stats {

namespace {

// values[k] in ascending order, with everything before k no greater and everything after it no
// smaller; and the smallest value after k (values[k] itself when k is the last).
std::pair<double, double> SelectWithNext(std::span<double> values, std::size_t k) {
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(k), values.end());
    const double at = values[k];
    if (k + 1 >= values.size())
        return {at, at};
    return {at, *std::min_element(values.begin() + std::ptrdiff_t(k) + 1, values.end())};
}

} // namespace

QuantilePos PositionOf(std::size_t n, double p) {
    const long double h = (long double)(n - 1) * p;
    const long double low = std::floor(h);
    return {std::size_t(low), double(h - low)};
}

std::array<double, 6> QuartilesBySelection(std::span<double> values, const QuartileRanks& r) {
    const QuantilePos &pm = r.median, &p1 = r.q1, &p3 = r.q3;
    // Quartile positions are ascending, so each selection works on what the previous one left
    // on its side.
    const auto [m, mNext] = SelectWithNext(values, pm.low);
    std::array<double, 6> at{};
    at[2] = m;
    at[3] = mNext;
    if (p1.low == pm.low) {
        at[0] = m;
        at[1] = mNext;
    } else {
        // Left of the median's place and leaving that place alone, for the third quartile.
        const auto below = values.first(pm.low);
        std::nth_element(below.begin(), below.begin() + std::ptrdiff_t(p1.low), below.end());
        at[0] = below[p1.low];
        at[1] = p1.low + 1 < below.size()
                    ? *std::min_element(below.begin() + std::ptrdiff_t(p1.low) + 1, below.end())
                    : m;
    }
    const auto above = values.subspan(pm.low);
    const auto [a, b] = SelectWithNext(above, p3.low - pm.low);
    at[4] = a;
    at[5] = b;
    return at;
}

std::optional<std::array<double, 6>> QuartilesByBrackets(std::span<const double> values,
                                                         const QuartileRanks& r) {
    const std::size_t n = values.size();
    const std::size_t samples = std::clamp<std::size_t>(n / 256, 4096, 32768);
    std::vector<double> sample(samples);
    for (std::size_t i = 0; i < samples; ++i)
        sample[i] = values[i * n / samples];
    // A NaN has no place in an order, and the sort needs one; such data go to the selection.
    if (std::any_of(sample.begin(), sample.end(), [](double x) { return std::isnan(x); }))
        return std::nullopt;
    std::sort(sample.begin(), sample.end());
    // Five standard deviations of a sample rank on each side.
    const std::size_t margin = std::size_t(std::ceil(2.5 * std::sqrt(double(samples))));
    struct Bracket {
        double a = -HUGE_VAL, b = HUGE_VAL; // values strictly between go inside
        bool distinct = true;
    };
    std::array<Bracket, 3> brackets;
    const QuantilePos pos[3] = {r.q1, r.median, r.q3};
    for (int g = 0; g < 3; ++g) {
        const std::size_t low = pos[g].low * samples / n;
        const std::size_t high = (pos[g].low + 1) * samples / n + 1;
        if (low >= margin)
            brackets[g].a = sample[low - margin];
        if (high + margin < samples)
            brackets[g].b = sample[high + margin];
        brackets[g].distinct = brackets[g].a != brackets[g].b;
    }
    struct Count {
        std::size_t less = 0, atA = 0, atB = 0;
        std::vector<double> inside;
    };
    using Counts = std::array<Count, 3>;
    const std::vector<Counts> parts =
        OverPieces<Counts>(values, [&brackets](std::span<const double> piece) {
            Counts c;
            // Every value is written and kept only where it belongs inside: no branch to
            // mispredict.
            thread_local std::vector<double> gathered;
            gathered.resize(piece.size());
            for (int g = 0; g < 3; ++g) {
                const double a = brackets[g].a, b = brackets[g].b;
                const std::size_t distinct = brackets[g].distinct;
                std::size_t less = 0, atA = 0, atB = 0, kept = 0;
                double* out = gathered.data();
                for (double x : piece) {
                    less += x < a;
                    atA += x == a;
                    atB += (x == b) & distinct;
                    out[kept] = x;
                    kept += (a < x) & (x < b);
                }
                c[g].less = less;
                c[g].atA = atA;
                c[g].atB = atB;
                c[g].inside.assign(out, out + kept);
            }
            return c;
        });
    Counts total;
    for (int g = 0; g < 3; ++g) {
        std::size_t inside = 0;
        for (const Counts& c : parts) {
            total[g].less += c[g].less;
            total[g].atA += c[g].atA;
            total[g].atB += c[g].atB;
            inside += c[g].inside.size();
        }
        if (inside > n / 8)
            return std::nullopt;
        total[g].inside.reserve(inside);
        for (const Counts& c : parts)
            total[g].inside.insert(total[g].inside.end(), c[g].inside.begin(), c[g].inside.end());
    }
    std::array<double, 6> at{};
    std::array<bool, 3> found{};
    ForEachPiece(3, [&](std::size_t g) {
        Count& c = total[g];
        std::vector<double>& inside = c.inside;
        const std::size_t ranks[2] = {pos[g].low, std::min(pos[g].low + 1, n - 1)};
        bool ok = true;
        for (int j = 0; j < 2 && ok; ++j) {
            std::size_t rank = ranks[j];
            if (rank < c.less) {
                ok = false;
                break;
            }
            rank -= c.less;
            if (rank < c.atA) {
                at[2 * g + j] = brackets[g].a;
                continue;
            }
            rank -= c.atA;
            if (rank < inside.size()) {
                if (j == 1 && ranks[0] + 1 == ranks[1] && rank > 0 &&
                    at[2 * g] == inside[rank - 1]) {
                    // The selection before left everything from 'rank' on no smaller.
                    at[2 * g + 1] =
                        *std::min_element(inside.begin() + std::ptrdiff_t(rank), inside.end());
                    continue;
                }
                std::nth_element(inside.begin(), inside.begin() + std::ptrdiff_t(rank),
                                 inside.end());
                at[2 * g + j] = inside[rank];
                continue;
            }
            rank -= inside.size();
            if (rank < c.atB)
                at[2 * g + j] = brackets[g].b;
            else
                ok = false;
        }
        found[g] = ok;
    });
    if (!found[0] || !found[1] || !found[2])
        return std::nullopt;
    return at;
}

} // namespace stats
