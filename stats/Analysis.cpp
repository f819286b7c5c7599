#include "stats/Analysis.h"

#include "numeric/ErrorFree.h"
#include "numeric/ExactSum.h"
#include "numeric/Quantiles.h"
#include "numeric/Wide.h"
#include "platform/Parallel.h"

#include "platform/Exception.h"
#include "platform/Fpu.h"
#include "platform/NumText.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <string>

namespace {

using numeric::DoubleSum;
using numeric::Ext;
using numeric::ExtPair;
using numeric::Wide;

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

// 'work' over consecutive pieces of the values, one result per piece in their order. Pieces have
// a fixed size, so the results do not depend on the number of threads that share them.
constexpr std::size_t kPiece = std::size_t(1) << 14;

template <typename Result, typename Work>
std::vector<Result> OverPieces(std::span<const double> values, const Work& work) {
    const std::size_t pieces = std::max<std::size_t>(1, (values.size() + kPiece - 1) / kPiece);
    std::vector<Result> results(pieces);
    ForEachPiece(pieces, [&](std::size_t i) {
        results[i] = work(values.subspan(i * kPiece, std::min(kPiece, values.size() - i * kPiece)));
    });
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

// Sums of the squares and cubes of the deviations from the mean, with bounds on their errors.
struct Moments {
    Wide m2, m3;     // of the deviations from the exact mean
    Wide err2, err3; // |computed - exact| is at most these
};

// The deviations' squares and cubes summed to about 100 bits in doubles: each deviation from
// the double nearest the mean is exact as two doubles, scaled by a power of two so that none of
// its powers leaves the double range, and its square and cube are taken exactly as pairs
// (Dekker's products). Nothing where the scale would leave the range.
std::optional<Moments> FastMoments(std::span<const double> values, const Wide& mean, double lo,
                                   double hi) {
    const double c = mean.convert_to<double>();
    const Wide delta = mean - Wide(c);
    const std::size_t n = values.size();
    const Wide wn = Wide(n);
    const double spread = std::max(hi - c, c - lo);
    Moments m;
    if (spread == 0) {
        m.m2 = 0;
        m.m3 = 0;
        m.err2 = m.err3 = 0;
        return m;
    }
    const int k = std::ilogb(spread);
    if (k > 1000 || k < -1000)
        return std::nullopt;
    const double scale = std::ldexp(1.0, -k);
    struct Part {
        DoubleSum s2, s3;
        double abs3 = 0;
    };
    const std::vector<Part> parts =
        OverPieces<Part>(values, [c, scale](std::span<const double> piece) {
            Part part;
            for (double x : piece) {
                const double s = x - c;
                const double bb = s - x;
                const double dl = ((x - (s - bb)) + (-c - bb)) * scale;
                const double dh = s * scale;
                const auto [ah, al] = numeric::Split(dh);
                const double p = dh * dh;
                const double q = (((ah * ah - p) + 2 * ah * al) + al * al) + dl * (2 * dh + dl);
                const auto [bh, bl] = numeric::Split(p);
                const double r = p * dh;
                const double t =
                    ((((bh * ah - r) + bh * al) + bl * ah) + bl * al) + (p * dl + q * dh);
                part.s2.Add(p, q);
                part.s3.Add(r, t);
                part.abs3 += std::fabs(r);
            }
            return part;
        });
    DoubleSum s2, s3;
    double abs3 = 0;
    for (const Part& part : parts) {
        s2.Add(part.s2.hi, part.s2.lo);
        s3.Add(part.s3.hi, part.s3.lo);
        abs3 += part.abs3;
    }
    // Every step errs by under 16 units of 2^-106 of the magnitudes summed (at most the sum of
    // the absolute terms); a piece holds 2^14 values: under 2^-88 of it in all. Bounded here by
    // 2^-80, plus what underflow can take from terms far below the largest, which is at least 1.
    const Wide bound = ldexp(Wide(1), -80);
    const Wide under = ldexp(wn, -1000);
    const Wide S2 = ldexp(s2.Value(), 2 * k);
    const Wide S3 = ldexp(s3.Value(), 3 * k);
    const Wide e2 = ldexp(bound * Wide(s2.hi) * 2 + under, 2 * k);
    const Wide e3 = ldexp(bound * Wide(abs3) * 2 + under, 3 * k);
    // Deviations from the exact mean: their sum is n * delta.
    m.m2 = S2 - wn * delta * delta;
    m.m3 = S3 - 3 * delta * S2 + 2 * wn * delta * delta * delta;
    m.err2 = e2;
    m.err3 = e3 + 3 * abs(delta) * e2;
    return m;
}

// The same sums to about 128 bits in extended pairs, for what the doubles cannot settle.
Moments PreciseMoments(std::span<const double> values, const Wide& mean) {
    const Wide wn = Wide(values.size());
    // The deviations from the mean, each to about 128 bits (the mean carried as two extended
    // parts), their squares and cubes summed in the same width.
    const Ext meanHi = Ext(mean);
    const Ext meanLo = Ext(mean - Wide(meanHi));
    // The deviations' own sum is close to 0 and needs no extra width: it only takes out what
    // is left of the mean's rounding.
    struct Second {
        Ext d1 = 0;
        numeric::PairSum<Ext> d2, d3;
    };
    const std::vector<Second> seconds =
        OverPieces<Second>(values, [meanHi, meanLo](std::span<const double> part) {
            Second m;
            for (double x : part) {
                ExtPair d = numeric::TwoSum(Ext(x), -meanHi);
                d = numeric::TwoSum(d.hi, d.lo - meanLo);
                const ExtPair sq = numeric::Mul(d, d);
                m.d1 += d.hi + d.lo;
                m.d2.Add(sq);
                m.d3.Add(numeric::Mul(sq, d));
            }
            return m;
        });
    Ext d1 = 0;
    numeric::PairSum<Ext> d2, d3;
    for (const Second& m : seconds) {
        d1 += m.d1;
        d2.Add(m.d2.sum);
        d3.Add(m.d3.sum);
    }
    // What is left of the mean's own rounding, taken out of the moments.
    const Wide e = Wide(d1) / wn;
    Moments m;
    m.m2 = d2.Value() - Wide(d1) * e;
    m.m3 = d3.Value() - 3 * e * d2.Value() + 2 * wn * e * e * e;
    m.err2 = m.err3 = 0;
    return m;
}

// The t quantile for a 95 % interval with n - 1 degrees of freedom, worked out on a thread of its
// own.
Wide StudentQuantile(std::int64_t n) {
    fpu::EnsureExtendedPrecision();
    return numeric::StudentQuantileWide(n - 1, 975, 1000);
}

struct QuantileCache {
    std::mutex mutex;
    std::int64_t n = 0;
    Wide value;
};
QuantileCache& LastQuantile() {
    static QuantileCache cache;
    return cache;
}

// The spreads and the skewness from the sums of the deviations' squares and cubes.
void SetSpreads(Summary& s, const Wide& m2Sum, const Wide& m3Sum, const Wide& mean,
                const Wide& tQuantile) {
    const std::int64_t n = s.count;
    const Wide wn = Wide(n);
    Set(s.popSd, s.shown.popSd, sqrt(m2Sum / wn));
    if (n >= 2) {
        const Wide variance = m2Sum / (wn - 1);
        Set(s.variance, s.shown.variance, variance);
        Set(s.sd, s.shown.sd, sqrt(variance));
        const Wide sem = sqrt(variance / wn);
        Set(s.sem, s.shown.sem, sem);
        const Wide half = tQuantile * sem;
        Set(s.ciLow, s.shown.ciLow, mean - half);
        Set(s.ciHigh, s.shown.ciHigh, mean + half);
    }
    if (n >= 3 && s.minValue != s.maxValue && m2Sum > 0) {
        const Wide m2 = m2Sum / wn;
        const Wide m3 = m3Sum / wn;
        const Wide g1 = m3 / (m2 * sqrt(m2));
        Set(s.skewness, s.shown.skewness, g1 * sqrt(wn * (wn - 1)) / (wn - 2));
    }
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBits(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || SameBits(*a, *b));
}
bool SameSpreads(const Summary& a, const Summary& b) {
    const Summary::Shown &x = a.shown, &y = b.shown;
    return SameBits(a.popSd, b.popSd) && SameBits(x.popSd, y.popSd) &&
           SameBits(a.variance, b.variance) && SameBits(x.variance, y.variance) &&
           SameBits(a.sd, b.sd) && SameBits(x.sd, y.sd) && SameBits(a.sem, b.sem) &&
           SameBits(x.sem, y.sem) && SameBits(a.ciLow, b.ciLow) && SameBits(x.ciLow, y.ciLow) &&
           SameBits(a.ciHigh, b.ciHigh) && SameBits(x.ciHigh, y.ciHigh) &&
           SameBits(a.skewness, b.skewness) && SameBits(x.skewness, y.skewness);
}

// Where every pair of sums within the error bounds gives the same figures (they are monotone in
// each sum, so the corners decide), those are the exact sums' figures.
bool SetSpreadsIfSettled(Summary& s, const Moments& m, const Wide& mean, const Wide& tq) {
    const Wide lo2 = std::max(Wide(0), m.m2 - m.err2), hi2 = std::max(Wide(0), m.m2 + m.err2);
    const Wide lo3 = m.m3 - m.err3, hi3 = m.m3 + m.err3;
    try {
        Summary first = s;
        SetSpreads(first, lo2, lo3, mean, tq);
        for (const auto& [m2, m3] :
             {std::pair{lo2, hi3}, std::pair{hi2, lo3}, std::pair{hi2, hi3}}) {
            Summary other = s;
            SetSpreads(other, m2, m3, mean, tq);
            if (!SameSpreads(first, other))
                return false;
        }
        s = first;
        return true;
    } catch (const Exception&) {
        return false; // an overflow near a corner: the exact sums say
    }
}

// Ranks of the quartiles: the order statistics at low and low + 1 (the last one alone at the end).
struct QuartileRanks {
    QuantilePos median, q1, q3;
};

// The order statistics for the quartiles by selection, reordering the values.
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

// The same order statistics without reordering, on several threads: a sorted sample brackets
// each pair of ranks between two values, one pass counts the values below and at each bracket's
// ends and gathers the few inside it, and a selection among those settles the rank. Nothing where
// a bracket missed its ranks (data ordered against the sample) or held too many values.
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

} // namespace

std::optional<Summary> Summarize(std::span<double> values) {
    const std::size_t n = values.size();
    if (n == 0)
        return std::nullopt;
    Summary s;
    s.count = std::int64_t(n);
    const Wide wn = Wide(n);

    // The t quantile depends on the count alone: it is worked out beside the passes.
    std::optional<Wide> tQuantile;
    std::future<Wide> tFuture;
    if (n >= 2) {
        QuantileCache& cache = LastQuantile();
        const std::lock_guard lock(cache.mutex);
        if (cache.n == s.count)
            tQuantile = cache.value;
        else
            tFuture = std::async(std::launch::async, StudentQuantile, s.count);
    }
    const auto quantile = [&]() -> const Wide& {
        if (!tQuantile) {
            tQuantile = tFuture.get();
            QuantileCache& cache = LastQuantile();
            const std::lock_guard lock(cache.mutex);
            cache.n = s.count;
            cache.value = *tQuantile;
        }
        return *tQuantile;
    };

    const QuartileRanks ranks{PositionOf(n, 0.5), PositionOf(n, 0.25), PositionOf(n, 0.75)};
    // The quartiles' order statistics need nothing from the sums, so a large input's are found
    // beside them; a selection (which reorders the values) waits until the sums are done.
    std::optional<std::array<double, 6>> at;
    bool finite = true;
    ForEachPiece(
        2,
        [&](std::size_t task) {
            if (task == 0) {
                if (n >= (std::size_t(1) << 16))
                    at = QuartilesByBrackets(values, ranks);
                return;
            }
            // The passes run over fixed pieces, on several threads for large inputs, and combine
            // the pieces in their order: the same input gives the same sums to the last bit.
            struct First {
                numeric::FixedSum sum;
                double lo = HUGE_VAL, hi = -HUGE_VAL;
                bool finite = true;
            };
            const std::vector<First> firsts =
                OverPieces<First>(values, [](std::span<const double> part) {
                    First f;
                    for (double x : part) {
                        if (!std::isfinite(x)) {
                            f.finite = false;
                            break;
                        }
                        f.sum.Add(x);
                        f.lo = std::min(f.lo, x);
                        f.hi = std::max(f.hi, x);
                    }
                    return f;
                });
            numeric::FixedSum total;
            double lo = HUGE_VAL, hi = -HUGE_VAL;
            for (const First& f : firsts) {
                total.Add(f.sum);
                lo = std::min(lo, f.lo);
                hi = std::max(hi, f.hi);
                finite = finite && f.finite;
            }
            Wide mean;
            if (finite) {
                mean = total.Value() / wn;
            } else {
                numeric::ExactSum partials;
                for (double x : values)
                    partials.Add(x);
                mean = partials.Value() / wn;
                lo = *std::min_element(values.begin(), values.end());
                hi = *std::max_element(values.begin(), values.end());
            }
            Set(s.mean, s.shown.mean, mean);
            s.minValue = lo;
            s.maxValue = hi;
            Set(s.range, s.shown.range, Wide(hi) - Wide(lo));

            const std::optional<Moments> fast =
                finite ? FastMoments(values, mean, lo, hi) : std::optional<Moments>();
            if (!fast || !SetSpreadsIfSettled(s, *fast, mean, n >= 2 ? quantile() : Wide(0))) {
                const Moments precise = PreciseMoments(values, mean);
                SetSpreads(s, std::max(Wide(0), precise.m2), precise.m3, mean,
                           n >= 2 ? quantile() : Wide(0));
            }
        },
        2);
    if (!finite)
        at.reset();
    if (!at)
        at = QuartilesBySelection(values, ranks);
    const Wide q1 = Lerp((*at)[0], (*at)[1], ranks.q1.frac);
    const Wide median = Lerp((*at)[2], (*at)[3], ranks.median.frac);
    const Wide q3 = Lerp((*at)[4], (*at)[5], ranks.q3.frac);
    Set(s.median, s.shown.median, median);
    Set(s.q1, s.shown.q1, q1);
    Set(s.q3, s.shown.q3, q3);
    // From the order statistics themselves, not from the rounded quartiles.
    const Wide iqr = q3 - q1;
    Set(s.iqr, s.shown.iqr, iqr);
    s.lowFence = RoundUp(q1 - Wide(1.5) * iqr);
    s.highFence = RoundDown(q3 + Wide(1.5) * iqr);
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
