#include "stats/Analysis.h"

#include "platform/Fpu.h"
#include "platform/NumText.h"

#include <boost/math/distributions/students_t.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using fpu::Ext;
// Wide enough that a statistic computed from exact sums is its exact value to far more digits
// than a double keeps: rounding it once gives the nearest double.
using Wide = boost::multiprecision::cpp_bin_float_50;

double Round(const Wide& w) {
    const double d = w.convert_to<double>();
    if (std::isinf(d))
        fpu::RaiseOverflow();
    return d;
}

// The double nearest a decimal in the C form, whatever the locale's separator; nothing where it
// lies beyond the double range (a decimal too small for a subnormal is 0).
std::optional<double> ParseDecimal(const char* begin, const char* end) {
    double v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec == std::errc())
        return v;
    if (ec == std::errc::result_out_of_range) {
        const char* e = std::find_if(begin, end, [](char c) { return c == 'e' || c == 'E'; });
        if (e != end && e + 1 != end && e[1] == '-')
            return *begin == '-' ? -0.0 : 0.0;
    }
    return std::nullopt;
}

// The double nearest w, and the one nearest w rounded to the 15 significant digits the table
// shows (the two can show differently in the last digit).
template <typename T> void Set(T& nearest, T& shown, const Wide& w) {
    const double d = Round(w);
    nearest = d;
    const std::string digits = w.str(14, std::ios_base::scientific);
    shown = ParseDecimal(digits.data(), digits.data() + digits.size()).value_or(d);
}

// The largest double not above w (the smallest not below it): a comparison of a double with w
// is the same comparison with that double.
double RoundDown(const Wide& w) {
    if (w > Wide(DBL_MAX))
        return DBL_MAX;
    double d = w.convert_to<double>();
    if (Wide(d) > w)
        d = std::nextafter(d, -HUGE_VAL);
    return d;
}
double RoundUp(const Wide& w) {
    return -RoundDown(-w);
}

// The exact sum of doubles as non-overlapping extended partials (Shewchuk's algorithm, as in
// Python's math.fsum): the extended exponent keeps every partial of a sum of doubles finite.
class ExactSum {
public:
    void Add(Ext x) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            Ext y = partials_[i];
            if (std::fabs(x) < std::fabs(y))
                std::swap(x, y);
            const Ext hi = x + y;
            const Ext lo = y - (hi - x);
            if (lo != 0)
                partials_[kept++] = lo;
            x = hi;
        }
        if (kept == partials_.size())
            partials_.push_back(x);
        else
            partials_[kept] = x;
        count_ = kept + 1;
    }
    void Add(const ExactSum& other) {
        for (std::size_t i = 0; i < other.count_; ++i)
            Add(other.partials_[i]);
    }
    Wide Value() const {
        Wide sum = 0;
        for (std::size_t i = 0; i < count_; ++i)
            sum += Wide(partials_[i]);
        return sum;
    }

private:
    // Non-overlapping partials, the first count_ of them in use: a handful for ordinary data,
    // more only for values spread over hundreds of binary orders of magnitude.
    std::vector<Ext> partials_;
    std::size_t count_ = 0;
};

// A number as the unevaluated sum of two extended values: about 128 bits, enough that the
// central moments of doubles keep their digits through any cancellation of their terms.
struct DoubleExt {
    Ext hi = 0;
    Ext lo = 0;
};

// The steps run a few times per value: inlined, they stay in the FPU's registers.
#if defined(__GNUC__)
#define QUIRZA_HOT [[gnu::always_inline]] inline
#else
#define QUIRZA_HOT inline
#endif

QUIRZA_HOT DoubleExt TwoSum(Ext a, Ext b) {
    const Ext s = a + b;
    const Ext bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

QUIRZA_HOT DoubleExt FastTwoSum(Ext a, Ext b) {
    const Ext s = a + b;
    return {s, b - (s - a)};
}

// Dekker's split of a 64-bit significand into two halves of 32 bits.
QUIRZA_HOT DoubleExt Split(Ext a) {
    const Ext c = Ext(4294967297.0L) * a; // 2^32 + 1
    const Ext hi = c - (c - a);
    return {hi, a - hi};
}

QUIRZA_HOT DoubleExt TwoProd(Ext a, Ext b) {
    const Ext p = a * b;
    const DoubleExt x = Split(a), y = Split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

QUIRZA_HOT DoubleExt Mul(DoubleExt a, DoubleExt b) {
    DoubleExt p = TwoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return FastTwoSum(p.hi, p.lo);
}

struct DoubleExtSum {
    DoubleExt sum;
    QUIRZA_HOT void Add(DoubleExt x) {
        DoubleExt s = TwoSum(sum.hi, x.hi);
        s.lo += sum.lo + x.lo;
        sum = FastTwoSum(s.hi, s.lo);
    }
    Wide Value() const { return Wide(sum.hi) + Wide(sum.lo); }
};

// 'work' over consecutive pieces of the values, one result per piece in their order. Pieces have
// a fixed size, so the results do not depend on the number of threads that share them.
template <typename Result, typename Work>
std::vector<Result> OverPieces(std::span<const double> values, const Work& work) {
    constexpr std::size_t kPiece = std::size_t(1) << 16;
    const std::size_t pieces = std::max<std::size_t>(1, (values.size() + kPiece - 1) / kPiece);
    std::vector<Result> results(pieces);
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < pieces;)
            results[i] =
                work(values.subspan(i * kPiece, std::min(kPiece, values.size() - i * kPiece)));
    };
    const std::size_t threads =
        std::min<std::size_t>({pieces, std::max(1u, std::thread::hardware_concurrency()), 8});
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(run);
    run();
    for (std::thread& t : helpers)
        t.join();
    return results;
}

// a + h (b - a), exactly, for an order statistic between two ranks.
Wide Lerp(double a, double b, double h) {
    if (h == 0 || a == b)
        return Wide(a);
    return Wide(a) + Wide(h) * (Wide(b) - Wide(a));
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
    const Wide wn = Wide(n);

    // Both passes run over fixed pieces, on several threads for large inputs, and combine the
    // pieces in their order: the same input gives the same sums to the last bit.
    struct First {
        ExactSum sum;
        double lo = HUGE_VAL, hi = -HUGE_VAL;
    };
    const std::vector<First> firsts = OverPieces<First>(values, [](std::span<const double> part) {
        First f;
        for (double x : part) {
            f.sum.Add(x);
            f.lo = std::min(f.lo, x);
            f.hi = std::max(f.hi, x);
        }
        return f;
    });
    ExactSum total;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const First& f : firsts) {
        total.Add(f.sum);
        lo = std::min(lo, f.lo);
        hi = std::max(hi, f.hi);
    }
    const Wide mean = total.Value() / wn;
    // The deviations from the mean, each to about 128 bits (the mean carried as two extended
    // parts), their squares and cubes summed in the same width.
    const Ext meanHi = Ext(mean);
    const Ext meanLo = Ext(mean - Wide(meanHi));
    // The deviations' own sum is close to 0 and needs no extra width: it only takes out what
    // is left of the mean's rounding.
    struct Second {
        Ext d1 = 0;
        DoubleExtSum d2, d3;
    };
    const std::vector<Second> seconds =
        OverPieces<Second>(values, [meanHi, meanLo](std::span<const double> part) {
            Second m;
            for (double x : part) {
                DoubleExt d = TwoSum(x, -meanHi);
                d = TwoSum(d.hi, d.lo - meanLo);
                const DoubleExt sq = Mul(d, d);
                m.d1 += d.hi + d.lo;
                m.d2.Add(sq);
                m.d3.Add(Mul(sq, d));
            }
            return m;
        });
    Ext d1 = 0;
    DoubleExtSum d2, d3;
    for (const Second& m : seconds) {
        d1 += m.d1;
        d2.Add(m.d2.sum);
        d3.Add(m.d3.sum);
    }
    // What is left of the mean's own rounding, taken out of the moments.
    const Wide e = Wide(d1) / wn;
    const Wide m2Sum = std::max(Wide(0), d2.Value() - Wide(d1) * e);
    const Wide m3Sum = d3.Value() - 3 * e * d2.Value() + 2 * wn * e * e * e;
    Set(s.mean, s.shown.mean, mean);
    s.minValue = lo;
    s.maxValue = hi;
    Set(s.range, s.shown.range, Wide(hi) - Wide(lo));
    Set(s.popSd, s.shown.popSd, sqrt(m2Sum / wn));

    // Quartile positions are ascending, so each selection works on what the previous one left
    // on its side.
    const QuantilePos pm = PositionOf(n, 0.5);
    const QuantilePos p1 = PositionOf(n, 0.25);
    const QuantilePos p3 = PositionOf(n, 0.75);
    const auto [m, mNext] = SelectWithNext(values, pm.low);
    const Wide median = Lerp(m, mNext, pm.frac);
    Wide q1;
    if (p1.low == pm.low) {
        q1 = Lerp(m, mNext, p1.frac);
    } else {
        // Left of the median's place and leaving that place alone, for the third quartile.
        const auto below = values.first(pm.low);
        std::nth_element(below.begin(), below.begin() + std::ptrdiff_t(p1.low), below.end());
        const double b =
            p1.low + 1 < below.size()
                ? *std::min_element(below.begin() + std::ptrdiff_t(p1.low) + 1, below.end())
                : m;
        q1 = Lerp(below[p1.low], b, p1.frac);
    }
    Wide q3;
    {
        const auto above = values.subspan(pm.low);
        const auto [a, b] = SelectWithNext(above, p3.low - pm.low);
        q3 = Lerp(a, b, p3.frac);
    }
    Set(s.median, s.shown.median, median);
    Set(s.q1, s.shown.q1, q1);
    Set(s.q3, s.shown.q3, q3);
    // From the order statistics themselves, not from the rounded quartiles.
    const Wide iqr = q3 - q1;
    Set(s.iqr, s.shown.iqr, iqr);
    s.lowFence = RoundUp(q1 - Wide(1.5) * iqr);
    s.highFence = RoundDown(q3 + Wide(1.5) * iqr);

    if (n >= 2) {
        const Wide variance = m2Sum / (wn - 1);
        Set(s.variance, s.shown.variance, variance);
        Set(s.sd, s.shown.sd, sqrt(variance));
        const Wide sem = sqrt(variance / wn);
        Set(s.sem, s.shown.sem, sem);
        // In the wide type: the extended quantile can be a unit off in the 18th digit, which
        // where the mean and the half width nearly cancel reaches the 15th.
        const boost::math::students_t_distribution<Wide> t(wn - 1);
        const Wide half = boost::math::quantile(t, Wide(975) / 1000) * sem;
        Set(s.ciLow, s.shown.ciLow, mean - half);
        Set(s.ciHigh, s.shown.ciHigh, mean + half);
    }
    if (n >= 3 && lo != hi && m2Sum > 0) {
        const Wide m2 = m2Sum / wn;
        const Wide m3 = m3Sum / wn;
        const Wide g1 = m3 / (m2 * sqrt(m2));
        Set(s.skewness, s.shown.skewness, g1 * sqrt(wn * (wn - 1)) / (wn - 2));
    }
    return s;
}

QList<SummaryRow> SummaryRows(const Summary& s, QChar sep) {
    const auto num = [sep](double v) { return FloatToStr(v, sep); };
    const Summary::Shown& t = s.shown;
    const auto opt = [sep](const std::optional<double>& v) {
        return v ? FloatToStr(*v, sep) : QStringLiteral("—");
    };
    return {
        {QStringLiteral("有效数据个数Count"), IntToStr(s.count)},
        {QStringLiteral("平均值Mean"), num(t.mean)},
        {QStringLiteral("中位数Median"), num(t.median)},
        {QStringLiteral("第一四分位数Q1"), num(t.q1)},
        {QStringLiteral("第三四分位数Q3"), num(t.q3)},
        {QStringLiteral("最小值Minimum"), num(s.minValue)},
        {QStringLiteral("最大值Maximum"), num(s.maxValue)},
        {QStringLiteral("极差Range"), num(t.range)},
        {QStringLiteral("四分位距IQR"), num(t.iqr)},
        {QStringLiteral("样本方差Sample Variance(n-1)"), opt(t.variance)},
        {QStringLiteral("样本标准差Sample SD(n-1)"), opt(t.sd)},
        {QStringLiteral("总体标准差Population SD(n)"), num(t.popSd)},
        {QStringLiteral("均值标准误Standard Error of Mean"), opt(t.sem)},
        {QStringLiteral("均值95%置信下限Mean 95% CI Low"), opt(t.ciLow)},
        {QStringLiteral("均值95%置信上限Mean 95% CI High"), opt(t.ciHigh)},
        {QStringLiteral("偏度Skewness(G1)"), opt(t.skewness)},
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
    for (double x : values) {
        // A guess by division in doubles (an extended floor costs more than all the rest),
        // settled against the edges themselves, so that a value on an edge always lands in the
        // bin that edge opens.
        double guess = (x - start) / width;
        guess = guess >= 0 ? std::min(guess, lastBin) : 0.0; // NaN and overflow included
        std::size_t i = std::size_t(guess);
        while (i > 0 && x < h.edges[i])
            --i;
        while (i + 1 < bins && x >= h.edges[i + 1])
            ++i;
        ++h.counts[i];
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
    double low = s.maxValue;
    double high = s.minValue;
    for (double x : values) {
        if (x < s.lowFence || x > s.highFence) {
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
