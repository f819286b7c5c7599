#include "stats/Analysis.h"

#include "platform/Fpu.h"
#include "platform/NumText.h"

#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

using fpu::Ext;

// Neumaier's compensated sum in extended precision: the extra exponent range keeps sums of
// large doubles and their squares and cubes finite, the compensation keeps their digits.
struct CompensatedSum {
    Ext sum = 0;
    Ext carry = 0;
    void Add(Ext x) {
        const Ext t = sum + x;
        if (std::fabs(sum) >= std::fabs(x))
            carry += (sum - t) + x;
        else
            carry += (x - t) + sum;
        sum = t;
    }
    Ext Value() const { return sum + carry; }
};

double Lerp(double a, double b, double h) {
    if (h == 0 || a == b)
        return a;
    // In extended precision, so that values near the ends of the double range do not overflow.
    return fpu::Store((1 - Ext(h)) * a + Ext(h) * b);
}

// values[k] in ascending order, with everything before k no greater and everything after it no
// smaller; and the smallest value after k (values[k] itself when k is the last).
std::pair<double, double> SelectWithNext(std::span<double> values, std::size_t k) {
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(k), values.end());
    const double at = values[k];
    if (k + 1 >= values.size())
        return {at, at};
    return {at, *std::min_element(values.begin() + std::ptrdiff_t(k) + 1, values.end())};
}

struct QuantilePos {
    std::size_t low;
    double frac;
};

QuantilePos PositionOf(std::size_t n, double p) {
    const long double h = (long double)(n - 1) * p;
    const long double low = std::floor(h);
    return {std::size_t(low), double(h - low)};
}

} // namespace

std::optional<Summary> Summarize(std::span<double> values) {
    const std::size_t n = values.size();
    if (n == 0)
        return std::nullopt;
    Summary s;
    s.count = std::int64_t(n);
    const Ext en = Ext(n);

    CompensatedSum first;
    double lo = values[0];
    double hi = values[0];
    for (double x : values) {
        first.Add(x);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    const Ext roughMean = first.Value() / en;
    // Second pass over the deviations: their sum corrects the mean, and the sums of their
    // squares and cubes carry no cancellation of the values' own magnitude.
    CompensatedSum d1, d2, d3;
    for (double x : values) {
        const Ext d = Ext(x) - roughMean;
        d1.Add(d);
        d2.Add(d * d);
        d3.Add(d * d * d);
    }
    const Ext e = d1.Value() / en;
    const Ext m2Sum = std::max(Ext(0), d2.Value() - d1.Value() * e); // sum of (x - mean)^2
    const Ext m3Sum = d3.Value() - 3 * e * d2.Value() + 2 * en * e * e * e;
    s.mean = fpu::Store(roughMean + e);
    s.minValue = lo;
    s.maxValue = hi;
    s.range = fpu::Store(Ext(hi) - Ext(lo));
    s.popSd = fpu::Store(std::sqrt(m2Sum / en));

    // Quartile positions are ascending, so each selection works on what the previous one left
    // on its side.
    const QuantilePos pm = PositionOf(n, 0.5);
    const QuantilePos p1 = PositionOf(n, 0.25);
    const QuantilePos p3 = PositionOf(n, 0.75);
    const auto [m, mNext] = SelectWithNext(values, pm.low);
    s.median = Lerp(m, mNext, pm.frac);
    if (p1.low == pm.low) {
        s.q1 = Lerp(m, mNext, p1.frac);
    } else {
        // Left of the median's place and leaving that place alone, for the third quartile.
        const auto below = values.first(pm.low);
        std::nth_element(below.begin(), below.begin() + std::ptrdiff_t(p1.low), below.end());
        const double b =
            p1.low + 1 < below.size()
                ? *std::min_element(below.begin() + std::ptrdiff_t(p1.low) + 1, below.end())
                : m;
        s.q1 = Lerp(below[p1.low], b, p1.frac);
    }
    {
        const auto above = values.subspan(pm.low);
        const auto [a, b] = SelectWithNext(above, p3.low - pm.low);
        s.q3 = Lerp(a, b, p3.frac);
    }
    s.iqr = fpu::Store(Ext(s.q3) - Ext(s.q1));

    if (n >= 2) {
        const Ext variance = m2Sum / (en - 1);
        s.variance = fpu::Store(variance);
        s.sd = fpu::Store(std::sqrt(variance));
        const Ext sem = std::sqrt(variance / en);
        s.sem = fpu::Store(sem);
        // In extended precision: the double quantile is a few units off in its last place.
        const boost::math::students_t_distribution<Ext> t(Ext(n - 1));
        const Ext half = boost::math::quantile(t, Ext(0.975L)) * sem;
        s.ciLow = fpu::Store(Ext(s.mean) - half);
        s.ciHigh = fpu::Store(Ext(s.mean) + half);
    }
    if (n >= 3 && lo != hi && m2Sum > 0) {
        const Ext m2 = m2Sum / en;
        const Ext m3 = m3Sum / en;
        const Ext g1 = m3 / (m2 * std::sqrt(m2));
        s.skewness = fpu::Store(g1 * std::sqrt(en * (en - 1)) / (en - 2));
    }
    return s;
}

QList<SummaryRow> SummaryRows(const Summary& s, QChar sep) {
    const auto num = [sep](double v) { return FloatToStr(v, sep); };
    const auto opt = [sep](const std::optional<double>& v) {
        return v ? FloatToStr(*v, sep) : QStringLiteral("—");
    };
    return {
        {QStringLiteral("有效数据个数Count"), IntToStr(s.count)},
        {QStringLiteral("平均值Mean"), num(s.mean)},
        {QStringLiteral("中位数Median"), num(s.median)},
        {QStringLiteral("第一四分位数Q1"), num(s.q1)},
        {QStringLiteral("第三四分位数Q3"), num(s.q3)},
        {QStringLiteral("最小值Minimum"), num(s.minValue)},
        {QStringLiteral("最大值Maximum"), num(s.maxValue)},
        {QStringLiteral("极差Range"), num(s.range)},
        {QStringLiteral("四分位距IQR"), num(s.iqr)},
        {QStringLiteral("样本方差Sample Variance(n-1)"), opt(s.variance)},
        {QStringLiteral("样本标准差Sample SD(n-1)"), opt(s.sd)},
        {QStringLiteral("总体标准差Population SD(n)"), num(s.popSd)},
        {QStringLiteral("均值标准误Standard Error of Mean"), opt(s.sem)},
        {QStringLiteral("均值95%置信下限Mean 95% CI Low"), opt(s.ciLow)},
        {QStringLiteral("均值95%置信上限Mean 95% CI High"), opt(s.ciHigh)},
        {QStringLiteral("偏度Skewness(G1)"), opt(s.skewness)},
    };
}

QStringList RowsAsTabText(const QList<SummaryRow>& rows) {
    QStringList lines;
    for (const SummaryRow& r : rows)
        lines << r.label + QLatin1Char('\t') + r.value;
    return lines;
}

QStringList RowsAsResultLines(const QList<SummaryRow>& rows) {
    QStringList lines;
    for (const SummaryRow& r : rows)
        lines << r.label + QLatin1Char('=') + r.value;
    return lines;
}

int StartingBinCount(const Summary& s) {
    if (s.range == 0)
        return 1;
    Ext k;
    if (s.iqr > 0) {
        const Ext width = 2 * Ext(s.iqr) / std::cbrt(Ext(s.count));
        k = std::ceil(Ext(s.range) / width);
    } else {
        k = std::ceil(std::log2(Ext(s.count))) + 1;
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
};

double Decimal(std::int64_t digits, int exp) {
    char buf[48];
    const int len = std::snprintf(buf, sizeof buf, "%lldE%d", static_cast<long long>(digits), exp);
    double v = 0;
    std::from_chars(buf, buf + len, v);
    return v;
}

// Edges are multiples of the width; an index this large would no longer fit the digits.
constexpr Ext kMaxIndex = 1e17L;

Ext IndexOf(double x, const Step& step) {
    return std::floor(Ext(x) / step.Value());
}

bool Fits(const Summary& s, const Step& step) {
    return std::fabs(IndexOf(s.minValue, step)) < kMaxIndex &&
           std::fabs(IndexOf(s.maxValue, step)) < kMaxIndex;
}

Step ChooseStep(const Summary& s, int bins) {
    static constexpr std::int64_t kMants[] = {10, 20, 25, 50};
    if (s.range == 0) {
        const Ext raw = s.minValue == 0 ? 1 : std::fabs(Ext(s.minValue)) / 10;
        return {10, int(std::floor(std::log10(raw))) - 1};
    }
    const Ext raw = Ext(s.range) / bins;
    const int e = int(std::floor(std::log10(raw)));
    const auto count = [&s](const Step& step) {
        return std::ceil(Ext(s.maxValue) / step.Value()) - IndexOf(s.minValue, step);
    };
    // Values on both sides of 0 fill two bins of any width, so "enough bins" alone would take
    // the widest step tried. A step wider than the narrowest one of at least range / bins is
    // taken only where its bins span no more than that one's do.
    Step ceiling{10, e};
    for (int i = 0; i < 4; ++i) {
        if (Step{kMants[i], e - 1}.Value() >= raw) {
            ceiling = {kMants[i], e - 1};
            break;
        }
    }
    const Ext ceilingSpan = count(ceiling) * ceiling.Value();
    // From wide to narrow: the widest round step that still gives the asked number of bins.
    std::optional<Step> chosen;
    for (int exp = e; exp >= e - 3; --exp) {
        for (int i = 3; i >= 0; --i) {
            const Step step{kMants[i], exp};
            if (!Fits(s, step))
                return chosen.value_or(step);
            const Ext n = count(step);
            if (step.Value() > ceiling.Value()) {
                if (n >= bins && n * step.Value() <= ceilingSpan * (1 + 1e-12L))
                    return step;
                continue;
            }
            chosen = step;
            if (n >= bins)
                return step;
        }
    }
    return *chosen;
}

} // namespace

Histogram MakeHistogram(std::span<const double> values, const Summary& s, int binCount) {
    binCount = std::clamp(binCount, 1, kMaxBins);
    Step step = ChooseStep(s, binCount);
    while (!Fits(s, step))
        ++step.exp;
    const auto edge = [&step](std::int64_t index) { return Decimal(index * step.mant, step.exp); };
    std::int64_t first = std::int64_t(IndexOf(s.minValue, step));
    while (edge(first) > s.minValue)
        --first;
    while (edge(first + 1) <= s.minValue)
        ++first;
    std::int64_t last = std::int64_t(std::ceil(Ext(s.maxValue) / step.Value()));
    while (edge(last) < s.maxValue)
        ++last;
    while (last - 1 > first && edge(last - 1) >= s.maxValue)
        --last;
    if (last <= first)
        last = first + 1;

    Histogram h;
    const std::size_t bins = std::size_t(last - first);
    h.edges.reserve(bins + 1);
    for (std::int64_t i = first; i <= last; ++i)
        h.edges.push_back(edge(i));
    h.counts.assign(bins, 0);
    h.width = double(step.Value());
    h.firstIndex = first;
    h.widthDigits = step.mant;
    h.widthExp = step.exp;

    const Ext start = h.edges.front();
    const Ext width = step.Value();
    const std::ptrdiff_t lastBin = std::ptrdiff_t(bins) - 1;
    for (double x : values) {
        // A guess by division, settled against the edges themselves, so that a value on an edge
        // always lands in the bin that edge opens.
        std::ptrdiff_t i =
            std::ptrdiff_t(std::clamp(std::floor((x - start) / width), Ext(0), Ext(lastBin)));
        while (i > 0 && x < h.edges[std::size_t(i)])
            --i;
        while (i < lastBin && x >= h.edges[std::size_t(i) + 1])
            ++i;
        ++h.counts[std::size_t(i)];
    }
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

BoxPlot MakeBoxPlot(std::span<const double> values, const Summary& s) {
    BoxPlot b;
    b.q1 = s.q1;
    b.median = s.median;
    b.q3 = s.q3;
    const Ext lowFence = Ext(s.q1) - Ext(1.5) * s.iqr;
    const Ext highFence = Ext(s.q3) + Ext(1.5) * s.iqr;
    double low = s.maxValue;
    double high = s.minValue;
    for (double x : values) {
        if (x < lowFence || x > highFence) {
            b.outliers.push_back(x);
        } else {
            low = std::min(low, x);
            high = std::max(high, x);
        }
    }
    // With interpolated quartiles the nearest value inside a fence can lie within the box; the
    // whisker then has no length.
    b.lowWhisker = std::min(low, s.q1);
    b.highWhisker = std::max(high, s.q3);
    std::sort(b.outliers.begin(), b.outliers.end());
    return b;
}

std::vector<double> SpreadSideways(const std::vector<double>& sorted, double resolution,
                                   double halfWidth) {
    std::vector<double> at(sorted.size(), 0.0);
    std::size_t start = 0;
    while (start < sorted.size()) {
        std::size_t end = start + 1;
        while (end < sorted.size() && !(sorted[end] - sorted[end - 1] > resolution))
            ++end;
        if (end - start > 1) {
            // The k-th of a cluster at the k-th point of a van der Corput sequence over the
            // width: spread evenly at any cluster size, neighbours in value far apart sideways.
            for (std::size_t k = 0; k < end - start; ++k) {
                double place = 0, unit = 0.5;
                for (std::size_t bits = k + 1; bits; bits >>= 1, unit /= 2)
                    if (bits & 1)
                        place += unit;
                at[start + k] = (2 * place - 1) * halfWidth;
            }
        }
        start = end;
    }
    return at;
}
