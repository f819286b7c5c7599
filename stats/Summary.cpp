// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/Summary.h"

#include "numeric/ErrorFree.h"
#include "numeric/ExactSum.h"
#include "numeric/Quantiles.h"
#include "numeric/Wide.h"
#include "platform/Exception.h"
#include "platform/Fpu.h"
#include "platform/NumText.h"
#include "stats/AnalysisPieces.h"
#include "stats/Quartiles.h"

#include <algorithm>
#include <array>
#include <boost/multiprecision/cpp_int.hpp>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <mutex>
#include <string>

using stats::OverPieces;
using stats::ParseDecimal;
using stats::QuantilePos;
using stats::QuartileRanks;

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
// a + h (b - a), exactly, for an order statistic between two ranks.
Wide Lerp(double a, double b, double h) {
    if (h == 0 || a == b)
        return Wide(a);
    return Wide(a) + Wide(h) * (Wide(b) - Wide(a));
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

// The same sums to about 128 bits in extended pairs, for what the doubles cannot settle; with
// bounds on their errors, taken as generously as the doubles' ones.
Moments PreciseMoments(std::span<const double> values, const Wide& mean, double lo, double hi) {
    const Wide wn = Wide(values.size());
    // The deviations from the mean, each to about 128 bits (the mean carried as two extended
    // parts), their squares and cubes summed in the same width.
    const Ext meanHi = Ext(mean);
    const Ext meanLo = Ext(mean - Wide(meanHi));
    // The deviations' own sum takes out what is left of the mean's rounding. It is summed in the
    // same width: near-symmetric data (0.1, 0.2, 0.3) cancel their cubes by 16 digits, so an
    // error in the 20th digit of the deviations' sum, times 3 Σd², would reach the skewness's 4th.
    struct Second {
        numeric::PairSum<Ext> d1, d2, d3;
        Ext abs1 = 0, abs3 = 0; // Σ|d|, Σ|d|³, for the bounds
    };
    const std::vector<Second> seconds =
        OverPieces<Second>(values, [meanHi, meanLo](std::span<const double> part) {
            Second m;
            for (double x : part) {
                ExtPair d = numeric::TwoSum(Ext(x), -meanHi);
                d = numeric::TwoSum(d.hi, d.lo - meanLo);
                const ExtPair sq = numeric::Mul(d, d);
                const ExtPair cube = numeric::Mul(sq, d);
                m.d1.Add(d);
                m.d2.Add(sq);
                m.d3.Add(cube);
                m.abs1 += std::fabs(d.hi);
                m.abs3 += std::fabs(cube.hi);
            }
            return m;
        });
    numeric::PairSum<Ext> d1, d2, d3;
    Ext abs1 = 0, abs3 = 0;
    for (const Second& m : seconds) {
        d1.Add(m.d1.sum);
        d2.Add(m.d2.sum);
        d3.Add(m.d3.sum);
        abs1 += m.abs1;
        abs3 += m.abs3;
    }
    // What is left of the mean's own rounding, taken out of the moments.
    const Wide e = d1.Value() / wn;
    Moments m;
    m.m2 = d2.Value() - d1.Value() * e;
    m.m3 = d3.Value() - 3 * e * d2.Value() + 2 * wn * e * e * e;
    // Each step of a sum errs by a few units of 2^-128 of the magnitudes summed, 2^14 steps a
    // piece and as many pieces: under 2^-100 of the absolute sums in all. A deviation errs by
    // 2^-126 of the largest |x| (the second TwoSum's rounded low part), which moves a square by
    // twice and a cube by three times that against |d| and d². The sums of absolute values are
    // themselves rounded: doubled.
    const Wide bound = ldexp(Wide(1), -99);
    const Wide big = Wide(std::max(std::fabs(lo), std::fabs(hi)));
    const Wide dev = ldexp(big, -124);
    const Wide a1 = Wide(abs1), a2 = d2.Value() < 0 ? Wide(0) : d2.Value(), a3 = Wide(abs3);
    const Wide under = ldexp(wn, -16000); // what underflow of the extended type can take
    m.err2 = bound * a2 + 2 * dev * a1 + under + abs(e) * bound * a1;
    m.err3 = bound * a3 + 3 * dev * a2 + under + 3 * abs(e) * (bound * a2 + 2 * dev * a1) +
             3 * (bound * a1 / wn) * a2;
    return m;
}

// The sums exactly, in integers: every double is an integer times a power of two, so with the
// smallest such power 2^E of the values, n d_i 2^-E = n X_i - ΣX is an integer and so are the sums
// of its squares and cubes. Many times slower than the passes above; for what they cannot settle
// (data symmetric to the last bit, whose cubes cancel exactly, or cancellation beyond 2^-90).
// v in the wide type, from its top 192 bits (the wide type keeps 166).
template <typename Int> Wide WideOf(const Int& v) {
    if (v == 0)
        return 0;
    const Int a = v < 0 ? Int(-v) : v;
    const int bits = int(msb(a)) + 1;
    const int drop = std::max(bits - 192, 0);
    const Int top = a >> drop;
    Wide w = 0;
    for (int i = 2; i >= 0; --i) {
        const Int word = (top >> (64 * i)) & Int(UINT64_MAX);
        w = ldexp(w, 64) + Wide(word.template convert_to<std::uint64_t>());
    }
    w = ldexp(w, drop);
    return v < 0 ? Wide(-w) : w;
}

// The sums of squares and cubes of n d_i 2^-E = n X_i - ΣX in the integer type Int, which holds
// them (see ExactMoments).
template <typename Int>
std::pair<Wide, Wide> IntegerPowerSums(std::span<const double> values, int lowest) {
    // x = X 2^lowest, X an integer.
    const auto integer = [lowest](double x) {
        int exp = 0;
        const double f = std::frexp(x, &exp);
        const Int X = Int(std::int64_t(std::ldexp(f, 53)));
        const int shift = exp - 53 - lowest;
        return shift >= 0 ? Int(X << shift) : Int(X >> -shift);
    };
    const std::vector<Int> sums =
        OverPieces<Int>(values, [&integer](std::span<const double> piece) {
            Int sum = 0;
            for (double x : piece)
                sum += integer(x);
            return sum;
        });
    Int S = 0;
    for (const Int& part : sums)
        S += part;
    const Int n = Int(values.size());
    struct Powers {
        Int p2 = 0, p3 = 0;
    };
    const std::vector<Powers> powers =
        OverPieces<Powers>(values, [&integer, &S, &n](std::span<const double> piece) {
            Powers p;
            for (double x : piece) {
                const Int d = n * integer(x) - S;
                const Int d2 = d * d;
                p.p2 += d2;
                p.p3 += d2 * d;
            }
            return p;
        });
    Int P2 = 0, P3 = 0;
    for (const Powers& p : powers) {
        P2 += p.p2;
        P3 += p.p3;
    }
    return {WideOf(P2), WideOf(P3)};
}

// The sums exactly, in integers: every double is an integer times a power of two, so with the
// smallest such power 2^E of the values, n d_i 2^-E = n X_i - ΣX is an integer and so are the sums
// of its squares and cubes. Several times slower than the passes above; for what they cannot
// settle (data symmetric to the last bit, whose cubes cancel exactly, or cancellation beyond
// 2^-90). Fixed 512-bit integers where the cubes' sums fit, unbounded ones otherwise.
Moments ExactMoments(std::span<const double> values, double lo, double hi) {
    int lowest = INT_MAX;
    for (double x : values)
        if (x != 0) {
            int exp = 0;
            std::frexp(x, &exp);
            lowest = std::min(lowest, std::max(exp - 53, -1074));
        }
    Moments m;
    m.err2 = m.err3 = 0;
    if (lowest == INT_MAX) {
        m.m2 = m.m3 = 0;
        return m;
    }
    const int top = std::max(std::ilogb(lo == 0 ? 1 : lo), std::ilogb(hi == 0 ? 1 : hi)) + 1;
    const int count = std::ilogb(double(values.size())) + 1;
    // |X| < 2^(top - lowest), |d| < 2^(top - lowest + count + 1), Σ|d|³ below 2^(3·that + count).
    const int bits = 3 * (top - lowest + count + 1) + count;
    const auto [P2, P3] = bits < 500
                              ? IntegerPowerSums<boost::multiprecision::int512_t>(values, lowest)
                              : IntegerPowerSums<boost::multiprecision::cpp_int>(values, lowest);
    const Wide wn = Wide(values.size());
    m.m2 = ldexp(P2, 2 * lowest) / (wn * wn);
    m.m3 = ldexp(P3, 3 * lowest) / (wn * wn * wn);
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

    const QuartileRanks ranks{stats::PositionOf(n, 0.5), stats::PositionOf(n, 0.25),
                              stats::PositionOf(n, 0.75)};
    // The quartiles' order statistics need nothing from the sums, so a large input's are found
    // beside them; a selection (which reorders the values) waits until the sums are done.
    std::optional<std::array<double, 6>> at;
    bool finite = true;
    ForEachPiece(
        2,
        [&](std::size_t task) {
            if (task == 0) {
                if (n >= (std::size_t(1) << 16))
                    at = stats::QuartilesByBrackets(values, ranks);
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
                const Moments precise = PreciseMoments(values, mean, lo, hi);
                const Wide tq = n >= 2 ? quantile() : Wide(0);
                if (!finite) {
                    SetSpreads(s, std::max(Wide(0), precise.m2), precise.m3, mean, tq);
                } else if (!SetSpreadsIfSettled(s, precise, mean, tq)) {
                    const Moments exact = ExactMoments(values, lo, hi);
                    SetSpreads(s, exact.m2, exact.m3, mean, tq);
                }
            }
        },
        2);
    if (!finite)
        at.reset();
    if (!at)
        at = stats::QuartilesBySelection(values, ranks);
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
