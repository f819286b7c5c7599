// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/Histogram.h"

#include "platform/Fpu.h"
#include "stats/AnalysisPieces.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

using stats::OverPieces;
using stats::ParseDecimal;

using fpu::Ext;

int StartingBinCount(const Summary& s) {
    if (s.range == 0)
        return 1;
    // The larger of Freedman-Diaconis and Sturges (as NumPy's "auto"): Freedman-Diaconis alone
    // gives small samples too few bins.
    const Ext sturges = std::ceil(std::log2(Ext(s.count))) + 1;
    Ext k = sturges;
    if (s.iqr > 0) {
        const Ext width = 2 * Ext(s.iqr) / std::cbrt(Ext(s.count));
        k = std::max(k, std::ceil((Ext(s.maxValue) - Ext(s.minValue)) / width));
    }
    return int(std::clamp(k, Ext(1), Ext(kMaxBins)));
}

namespace {

// A bin width of mant * 10^exp with mant 10, 20, 25 or 50: edges are integers times it, so each
// edge is the double nearest to a short decimal.
struct Step {
    std::int64_t mant;
    int exp;
    Ext Value() const { return Ext(mant) * std::pow(Ext(10), Ext(exp)); }
    // The next round step up.
    Step Wider() const {
        switch (mant) {
        case 10:
            return {20, exp};
        case 20:
            return {25, exp};
        case 25:
            return {50, exp};
        default:
            return {10, exp + 1};
        }
    }
};

constexpr std::int64_t kMants[] = {10, 20, 25, 50};

// The narrowest round step of at least 'width'.
Step StepOfAtLeast(Ext width) {
    const int e = int(std::floor(std::log10(width))) - 1;
    for (int exp = e - 1; exp <= e + 2; ++exp)
        for (std::int64_t m : kMants)
            if (Step{m, exp}.Value() >= width * (1 - 1e-15L))
                return {m, exp};
    return {10, e + 3};
}

// The widest round step of at most 'width'.
Step StepOfAtMost(Ext width) {
    const int e = int(std::floor(std::log10(width))) - 1;
    Step best{10, e - 2};
    for (int exp = e - 2; exp <= e + 2; ++exp)
        for (std::int64_t m : kMants)
            if (Step{m, exp}.Value() <= width * (1 + 1e-15L))
                best = {m, exp};
    return best;
}

// The edge at an index, as the double nearest its decimal; beyond the double range it is the
// largest double of that sign, so that the ends of the range stay inside a bin.
double EdgeAt(std::int64_t index, const Step& step) {
    char buf[48];
    const int len = std::snprintf(buf, sizeof buf, "%lldE%d",
                                  static_cast<long long>(index * step.mant), step.exp);
    const std::optional<double> v = ParseDecimal(buf, buf + len);
    return v ? *v : index < 0 ? -DBL_MAX : DBL_MAX;
}

// The first and last edge indices of bins of this step over [lo, hi]: edge(first) <= lo <
// edge(first + 1), edge(last - 1) < hi <= edge(last), the last bin closed.
struct Span {
    std::int64_t first, last;
    std::int64_t Bins() const { return last - first; }
};

Span SpanOf(double lo, double hi, const Step& step) {
    const Ext w = step.Value();
    // The guesses by division are settled against the edges themselves, a step or two at most.
    std::int64_t first = std::int64_t(std::floor(Ext(lo) / w));
    for (int i = 0; i < 4 && EdgeAt(first, step) > lo; ++i)
        --first;
    // Not onto an edge clamped to the largest double: the bin would have no top.
    for (int i = 0; i < 4 && EdgeAt(first + 1, step) <= lo && EdgeAt(first + 1, step) < DBL_MAX;
         ++i)
        ++first;
    std::int64_t last = std::int64_t(std::ceil(Ext(hi) / w));
    for (int i = 0; i < 4 && EdgeAt(last, step) < hi; ++i)
        ++last;
    last = std::max(last, first + 1);
    for (int i = 0; i < 4 && last - 1 > first && EdgeAt(last - 1, step) >= hi; ++i)
        --last;
    // An end edge clamped to the double range can equal its neighbour: one of them goes.
    for (int i = 0; i < 4 && last - 1 > first && EdgeAt(last - 1, step) >= EdgeAt(last, step); ++i)
        --last;
    for (int i = 0; i < 4 && first + 1 < last && EdgeAt(first + 1, step) <= EdgeAt(first, step);
         ++i)
        ++first;
    return {first, last};
}

// The narrowest step whose edges the data can tell apart: edges differ in the 15 digits the
// axis shows (so also as doubles, by at least two of the values' units in the last place).
Step FinestStep(double lo, double hi) {
    const Ext size = std::max(std::fabs(Ext(lo)), std::fabs(Ext(hi)));
    if (size == 0)
        return {10, -1};
    // The spacing of doubles just below the largest magnitude (where it is widest).
    const double top = double(std::min(size, Ext(DBL_MAX)));
    const Ext ulp = Ext(top) - Ext(std::nextafter(top, 0.0));
    const int digits = int(std::floor(std::log10(size)));
    return StepOfAtLeast(std::max(std::pow(Ext(10), Ext(digits - 14)), 2 * ulp));
}

Step ChooseStep(const Summary& s, int bins) {
    const Step finest = FinestStep(s.minValue, s.maxValue);
    const Ext range = Ext(s.maxValue) - Ext(s.minValue);
    if (range == 0) {
        // One bin around equal values, a hundredth of their size wide.
        const Ext raw = s.minValue == 0 ? 1 : std::fabs(Ext(s.minValue)) / 10;
        const Step step{10, int(std::floor(std::log10(raw))) - 1};
        return step.Value() >= finest.Value() ? step : finest;
    }
    // The narrowest round step of at least range / bins ("ceiling") gives about the asked number
    // of bins, the widest of at most that ("floor") at least as many. A wider step than the
    // ceiling is taken only where its bins span no more than the ceiling's: values on both sides
    // of 0 fill two bins of any width.
    const Ext raw = range / bins;
    Step floor = StepOfAtMost(raw);
    if (floor.Value() < finest.Value())
        return finest; // a spread the edges cannot resolve: fewer, wider bins
    const Step ceiling = StepOfAtLeast(raw);
    const Ext ceilingSpan = Ext(SpanOf(s.minValue, s.maxValue, ceiling).Bins()) * ceiling.Value();
    Step chosen = floor;
    Step step = floor;
    for (int i = 0; i < 8; ++i) {
        step = step.Wider();
        const Span span = SpanOf(s.minValue, s.maxValue, step);
        if (span.Bins() >= bins && (step.Value() <= ceiling.Value() ||
                                    Ext(span.Bins()) * step.Value() <= ceilingSpan * (1 + 1e-12L)))
            chosen = step;
    }
    return chosen;
}

} // namespace

Histogram MakeHistogram(std::span<const double> values, const Summary& s, int binCount) {
    binCount = std::clamp(binCount, 1, kMaxBins);
    const Step step = ChooseStep(s, binCount);
    const Span span = SpanOf(s.minValue, s.maxValue, step);

    Histogram h;
    const std::size_t bins = std::size_t(span.Bins());
    h.edges.reserve(bins + 1);
    for (std::int64_t i = span.first; i <= span.last; ++i)
        h.edges.push_back(EdgeAt(i, step));
    h.counts.assign(bins, 0);
    h.width = double(step.Value());
    h.firstIndex = span.first;
    h.widthDigits = step.mant;
    h.widthExp = step.exp;

    const double start = h.edges.front();
    const double width = h.width;
    const double lastBin = double(bins - 1);
    const std::vector<std::vector<std::int64_t>> parts = OverPieces<std::vector<std::int64_t>>(
        values, [&h, bins, start, width, lastBin](std::span<const double> piece) {
            std::vector<std::int64_t> counts(bins, 0);
            for (double x : piece) {
                // A guess by division in doubles (an extended floor costs more than all the
                // rest), settled against the edges themselves, so that a value on an edge
                // always lands in the bin that edge opens.
                double guess = (x - start) / width;
                guess = guess >= 0 ? std::min(guess, lastBin) : 0.0; // NaN and overflow included
                std::size_t i = std::size_t(guess);
                while (i > 0 && x < h.edges[i])
                    --i;
                while (i + 1 < bins && x >= h.edges[i + 1])
                    ++i;
                ++counts[i];
            }
            return counts;
        });
    for (const std::vector<std::int64_t>& counts : parts)
        for (std::size_t i = 0; i < bins; ++i)
            h.counts[i] += counts[i];
    return h;
}

namespace {
bool IsRoundDigits(std::int64_t digits) {
    while (digits % 10 == 0)
        digits /= 10;
    return digits == 1 || digits == 2 || digits == 25 || digits == 5;
}

std::int64_t FloorMod(std::int64_t a, std::int64_t m) {
    const std::int64_t r = a % m;
    return r < 0 ? r + m : r;
}
} // namespace

std::vector<std::size_t> LabelledEdges(const Histogram& h, int maxLabels) {
    const std::int64_t edges = std::int64_t(h.edges.size());
    maxLabels = std::max(maxLabels, 2);
    // The smallest number of bins between labels that is a round step and leaves few enough.
    std::int64_t every = 1;
    const auto labels = [&](std::int64_t m) {
        std::int64_t n = 0;
        for (std::int64_t i = 0; i < edges; ++i)
            n += FloorMod(h.firstIndex + i, m) == 0;
        return n;
    };
    while (every < edges && (!IsRoundDigits(every * h.widthDigits) || labels(every) > maxLabels))
        ++every;
    std::vector<std::size_t> at;
    for (std::int64_t i = 0; i < edges; ++i)
        if (FloorMod(h.firstIndex + i, every) == 0)
            at.push_back(std::size_t(i));
    if (at.empty())
        at.push_back(0);
    return at;
}
