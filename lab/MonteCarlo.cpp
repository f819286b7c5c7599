// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/MonteCarlo.h"

#include "lab/Rounding.h"
#include "platform/Exception.h"
#include "platform/NumText.h"
#include "platform/Parallel.h"

#include <Eigen/Eigenvalues>

#include <QThread>

#include <boost/random/normal_distribution.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <numeric>
#include <thread>
#include <tuple>

namespace lab {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kBins = 60;
// Every block of draws has a stream of its own, so the figures depend on the seed alone, not on
// how many threads share the blocks.
constexpr qint64 kBlock = 1 << 16;
// Inputs are drawn a step at a time, so the buffer of every input's draws stays in cache and
// bounded however many inputs there are; a step also bounds how long a cancel waits.
constexpr qint64 kStep = 4096;
constexpr std::size_t kStepBytes = std::size_t(1) << 20;

// SplitMix64's finaliser, a bijection that scatters nearby keys.
std::uint64_t Mix64(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// xoshiro256++ (Blackman and Vigna, public domain reference): a quarter of mt19937_64's cost a
// draw, with a state of four words, seeded through SplitMix64 as its authors advise.
class Xoshiro256pp {
public:
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

    Xoshiro256pp(std::uint64_t seed, std::uint64_t block) {
        std::uint64_t x = Mix64(Mix64(seed) + block);
        for (std::uint64_t& w : s_) {
            x += 0x9E3779B97F4A7C15u;
            w = Mix64(x);
        }
    }
    result_type operator()() {
        const std::uint64_t result = std::rotl(s_[0] + s_[3], 23) + s_[0];
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = std::rotl(s_[3], 45);
        return result;
    }
    // [0, 1) from the top 53 bits.
    double Uniform() { return double((*this)() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t s_[4];
};

// Student's t with ν degrees of freedom by Bailey's polar method (Math. Comp. 62, 1994): exact,
// one logarithm a draw; ν = ∞ gives the polar Box–Muller normal.
double StudentT(Xoshiro256pp& g, double nu) {
    double u, w;
    do {
        u = 2 * g.Uniform() - 1;
        const double v = 2 * g.Uniform() - 1;
        w = u * u + v * v;
    } while (w >= 1 || w == 0);
    const double lw = std::log(w);
    // exp - 1 rather than the dearer expm1: where the two differ, t is near 0 and
    // its error far below a draw's worth.
    const double r2 = std::isinf(nu) ? -2 * lw : nu * (std::exp(-2 * lw / nu) - 1);
    return u * std::sqrt(r2 / w);
}

struct InputModel {
    double center = 0;
    double scaleA = 0; // 0: no Type A term
    double nu = 0;
    std::vector<TypeB> typeB;
};

void Draw(const InputModel& m, Xoshiro256pp& g, double* out, int n) {
    std::fill(out, out + n, m.center);
    if (m.scaleA > 0)
        for (int j = 0; j < n; ++j)
            out[j] += m.scaleA * StudentT(g, m.nu);
    for (const TypeB& b : m.typeB) {
        if (b.delta == 0)
            continue;
        switch (b.distribution) {
        case Distribution::Uniform:
            for (int j = 0; j < n; ++j)
                out[j] += b.delta * (2 * g.Uniform() - 1);
            break;
        case Distribution::Triangular:
            for (int j = 0; j < n; ++j) {
                const double a = g.Uniform();
                out[j] += b.delta * (a - g.Uniform());
            }
            break;
        case Distribution::Arcsine:
            // JCGM 101 6.4.6: the cosine of a phase uniform on [0, π).
            for (int j = 0; j < n; ++j)
                out[j] += b.delta * std::cos(std::numbers::pi * g.Uniform());
            break;
        case Distribution::Normal:
        case Distribution::Standard: {
            boost::random::normal_distribution<double> d(0, StandardUncertainty(b));
            for (int j = 0; j < n; ++j)
                out[j] += d(g);
            break;
        }
        }
    }
}

// What each thread evaluates with: muparser's parser holds the variables it reads, so every
// thread has its own formula and buffer of draws.
struct Worker {
    Worker(const QString& text, const QStringList& names, std::size_t inputs, qint64 step)
        : formula(text, names), x(inputs * std::size_t(step)) {
        for (std::size_t i = 0; i < inputs; ++i)
            columns.push_back(x.data() + i * std::size_t(step));
    }
    Formula formula;
    std::vector<double> x;
    std::vector<const double*> columns;
};

class WorkerPool {
public:
    WorkerPool(std::size_t count, const QString& text, const QStringList& names, std::size_t inputs,
               qint64 step) {
        for (std::size_t i = 0; i < count; ++i)
            free_.push_back(std::make_unique<Worker>(text, names, inputs, step));
    }
    // A worker for one piece, given back when the piece ends, also by an exception.
    class Lease {
    public:
        explicit Lease(WorkerPool& pool) : pool_(pool) {
            const std::lock_guard lock(pool_.mutex_);
            worker_ = std::move(pool_.free_.back());
            pool_.free_.pop_back();
        }
        ~Lease() {
            const std::lock_guard lock(pool_.mutex_);
            pool_.free_.push_back(std::move(worker_));
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Worker* operator->() const { return worker_.get(); }

    private:
        WorkerPool& pool_;
        std::unique_ptr<Worker> worker_;
    };

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Worker>> free_;
};

struct Pieces {
    qint64 total;
    std::size_t count;
    qint64 Begin(std::size_t i) const { return qint64(i) * kBlock; }
    qint64 End(std::size_t i) const { return std::min(total, qint64(i + 1) * kBlock); }
};

// The values of the given 1-based ranks among the finite values of y (m of them): pivots from a
// sorted sample bracket each rank, one parallel pass counts what lies below a bracket and
// gathers what lies in it, and a selection within the few gathered values finds the rank. A
// bracket the sample misjudged falls back to a selection over every finite value.
std::vector<double> OrderStatistics(const double* y, const Pieces& pieces, qint64 m,
                                    const std::vector<qint64>& ranks, unsigned threads) {
    const qint64 n = pieces.total;
    const qint64 stride = std::max<qint64>(1, n / 65536);
    std::vector<double> sample;
    for (qint64 j = 0; j < n; j += stride)
        if (std::isfinite(y[j]))
            sample.push_back(y[j]);
    std::sort(sample.begin(), sample.end());
    const qint64 s = qint64(sample.size());
    const qint64 margin = qint64(3 * std::sqrt(double(s))) + 16;
    std::vector<double> lo(ranks.size()), hi(ranks.size());
    for (std::size_t r = 0; r < ranks.size(); ++r) {
        const qint64 at = qint64(double(ranks[r]) / double(m) * double(s));
        lo[r] = at - margin < 0 ? -kInf : sample[std::size_t(at - margin)];
        hi[r] = at + margin >= s ? kInf : sample[std::size_t(at + margin)];
    }
    struct Gathered {
        std::vector<qint64> below;
        std::vector<std::vector<double>> within;
    };
    std::vector<Gathered> gathered(pieces.count);
    ForEachPiece(
        pieces.count,
        [&](std::size_t p) {
            Gathered& g = gathered[p];
            g.below.assign(ranks.size(), 0);
            g.within.resize(ranks.size());
            for (qint64 j = pieces.Begin(p); j < pieces.End(p); ++j) {
                const double v = y[j];
                if (!std::isfinite(v))
                    continue;
                for (std::size_t r = 0; r < ranks.size(); ++r) {
                    if (v < lo[r])
                        ++g.below[r];
                    else if (v <= hi[r])
                        g.within[r].push_back(v);
                }
            }
        },
        threads);
    std::vector<double> out(ranks.size());
    std::vector<double> all; // only for a misjudged bracket
    for (std::size_t r = 0; r < ranks.size(); ++r) {
        qint64 below = 0;
        std::vector<double> within;
        for (const Gathered& g : gathered) {
            below += g.below[r];
            within.insert(within.end(), g.within[r].begin(), g.within[r].end());
        }
        const qint64 k = ranks[r] - 1 - below; // 0-based within the bracket
        if (k >= 0 && k < qint64(within.size())) {
            std::nth_element(within.begin(), within.begin() + k, within.end());
            out[r] = within[std::size_t(k)];
            continue;
        }
        if (all.empty())
            for (qint64 j = 0; j < n; ++j)
                if (std::isfinite(y[j]))
                    all.push_back(y[j]);
        std::nth_element(all.begin(), all.begin() + (ranks[r] - 1), all.end());
        out[r] = all[std::size_t(ranks[r] - 1)];
    }
    return out;
}

struct BlockStats {
    qint64 finite = 0;
    double maxAbs = 0;

    void Count(const double* out, int n) {
        for (int j = 0; j < n; ++j)
            if (std::isfinite(out[j])) {
                ++finite;
                maxAbs = std::max(maxAbs, std::fabs(out[j]));
            }
    }
};

// What every batch of draws shares: the inputs' models and the workers that evaluate them.
struct Sampler {
    std::vector<InputModel> models;
    quint64 seed = 0;
    qint64 step = 0;
    unsigned threads = 1;
    std::unique_ptr<WorkerPool> pool;

    // 'total' draws of y into y, its blocks numbered from firstBlock, so that batches of whole
    // blocks are the draws one run of them all would make. False when 'progress' cancels.
    bool Sample(double* y, qint64 total, qint64 firstBlock, std::vector<BlockStats>& stats,
                const std::function<bool(double)>& progress) {
        const Pieces pieces{total, std::size_t((total + kBlock - 1) / kBlock)};
        stats.assign(pieces.count, {});
        std::atomic<qint64> drawn{0};
        std::atomic<bool> cancelled{false};
        const std::thread::id caller = std::this_thread::get_id();
        ForEachPiece(
            pieces.count,
            [&](std::size_t p) {
                if (cancelled.load(std::memory_order_relaxed))
                    return;
                const WorkerPool::Lease w(*pool);
                Xoshiro256pp g(seed, std::uint64_t(firstBlock) + p);
                BlockStats& bs = stats[p];
                for (qint64 at = pieces.Begin(p); at < pieces.End(p);) {
                    const int n = int(std::min(step, pieces.End(p) - at));
                    for (std::size_t i = 0; i < models.size(); ++i)
                        Draw(models[i], g, w->x.data() + i * std::size_t(step), n);
                    double* out = y + at;
                    w->formula.EvalBulk(w->columns, out, n);
                    bs.Count(out, n);
                    at += n;
                    const qint64 done = drawn.fetch_add(n, std::memory_order_relaxed) + n;
                    if (cancelled.load(std::memory_order_relaxed))
                        break;
                    // Only the calling thread reports: the callback may pump its event loop.
                    if (progress && std::this_thread::get_id() == caller &&
                        !progress(double(done) / double(total)))
                        cancelled = true;
                }
            },
            std::min<unsigned>(threads, unsigned(pieces.count)));
        return !cancelled;
    }
};

// JCGM 101 7.7.3: of the intervals [y(r), y(r + q)] holding q + 1 of the m sorted finite
// values, the narrowest.
std::pair<double, double> ShortestInterval(const double* y, qint64 total, qint64 m, qint64 q) {
    std::vector<double> sorted;
    sorted.reserve(std::size_t(m));
    for (qint64 j = 0; j < total; ++j)
        if (std::isfinite(y[j]))
            sorted.push_back(y[j]);
    std::sort(sorted.begin(), sorted.end());
    std::size_t best = 0;
    for (std::size_t r = 1; r + std::size_t(q) < sorted.size(); ++r)
        if (sorted[r + std::size_t(q)] - sorted[r] < sorted[best + std::size_t(q)] - sorted[best])
            best = r;
    return {sorted[best], sorted[best + std::size_t(q)]};
}

MonteCarloResult Summarise(const double* y, qint64 total, const std::vector<BlockStats>& stats,
                           double level, bool shortest, unsigned threads) {
    const Pieces pieces{total, std::size_t((total + kBlock - 1) / kBlock)};
    threads = std::min<unsigned>(threads, unsigned(pieces.count));
    MonteCarloResult r;
    r.samples = total;
    r.level = level;
    r.shortest = shortest;
    qint64 m = 0;
    double maxAbs = 0;
    for (const BlockStats& bs : stats) {
        m += bs.finite;
        maxAbs = std::max(maxAbs, bs.maxAbs);
    }
    r.failed = total - m;
    if (m == 0) {
        r.mean = r.sd = r.low = r.high = kNaN;
        return r;
    }
    // Sums of the values over a power of two near the largest, so values near the double's
    // limit neither overflow the sums nor their spread; each block's sum is added in block
    // order, whatever thread made it.
    const double scale = maxAbs > 0 ? std::ldexp(1.0, std::ilogb(maxAbs)) : 1.0;
    auto blockSums = [&](auto term) {
        std::vector<double> sums(pieces.count);
        ForEachPiece(
            pieces.count,
            [&](std::size_t p) {
                double s = 0;
                for (qint64 j = pieces.Begin(p); j < pieces.End(p); ++j)
                    if (std::isfinite(y[j]))
                        s += term(y[j] / scale);
                sums[p] = s;
            },
            threads);
        double s = 0;
        for (double v : sums)
            s += v;
        return s;
    };
    const double meanScaled = blockSums([](double v) { return v; }) / double(m);
    r.mean = meanScaled * scale;
    const double squares = blockSums([&](double v) { return (v - meanScaled) * (v - meanScaled); });
    r.sd = m > 1 ? std::sqrt(squares / double(m - 1)) * scale : kNaN;

    // JCGM 101 7.7.2: q = pM rounded, r = (M - q)/2 (or + 1/2), interval [y(r), y(r+q)] of the
    // sorted values, counted from 1. The histogram spans the middle 99.9 % and the interval.
    const double pm = level * double(m);
    const qint64 q = std::min<qint64>(m - 1, std::max<qint64>(0, qint64(std::floor(pm + 0.5))));
    const qint64 rank = std::max<qint64>(1, (m - q) % 2 == 0 ? (m - q) / 2 : (m - q + 1) / 2);
    const std::vector<double> at = OrderStatistics(
        y, pieces, m,
        {rank, std::min(m, rank + q), std::max<qint64>(1, qint64(0.0005 * double(m))),
         std::min(m, std::max<qint64>(1, qint64(0.9995 * double(m))))},
        threads);
    r.low = at[0];
    r.high = at[1];
    if (shortest)
        std::tie(r.low, r.high) = ShortestInterval(y, total, m, q);
    const double lo = std::min(r.low, at[2]);
    const double hi = std::max(r.high, at[3]);
    r.histogram.low = lo;
    r.histogram.high = hi;
    r.histogram.counts.assign(kBins, 0);
    // Halves, as hi - lo overflows for ends near the double's limit.
    const double start = lo / 2, width = hi / 2 - lo / 2;
    std::vector<std::vector<qint64>> counts(pieces.count);
    std::vector<qint64> outside(pieces.count, 0);
    ForEachPiece(
        pieces.count,
        [&](std::size_t p) {
            std::vector<qint64>& c = counts[p];
            c.assign(kBins, 0);
            for (qint64 j = pieces.Begin(p); j < pieces.End(p); ++j) {
                const double v = y[j];
                if (!std::isfinite(v))
                    continue;
                if (!(width > 0)) {
                    ++c[0];
                    continue;
                }
                if (v < lo || v > hi) {
                    ++outside[p];
                    continue;
                }
                const double bin = (v / 2 - start) / width * kBins;
                ++c[bin >= kBins - 1 ? kBins - 1 : bin > 0 ? std::size_t(bin) : 0];
            }
        },
        threads);
    for (std::size_t p = 0; p < pieces.count; ++p) {
        r.histogram.outside += outside[p];
        for (int b = 0; b < kBins; ++b)
            r.histogram.counts[std::size_t(b)] += counts[p][std::size_t(b)];
    }
    return r;
}

// A batch's y, u(y) and interval ends, as Summarise finds them but without the histogram and
// the passes that keep values near the double's limit apart: for the adaptive stop only.
std::array<double, 4> BatchFigures(const double* y, qint64 total, double level, bool shortest) {
    std::vector<double> v;
    v.reserve(std::size_t(total));
    for (qint64 j = 0; j < total; ++j)
        if (std::isfinite(y[j]))
            v.push_back(y[j]);
    const qint64 m = qint64(v.size());
    if (m < 2)
        return {kNaN, kNaN, kNaN, kNaN};
    double sum = 0;
    for (double x : v)
        sum += x;
    const double mean = sum / double(m);
    double squares = 0;
    for (double x : v)
        squares += (x - mean) * (x - mean);
    const qint64 q =
        std::min<qint64>(m - 1, std::max<qint64>(0, qint64(std::floor(level * double(m) + 0.5))));
    double low, high;
    if (shortest) {
        std::tie(low, high) = ShortestInterval(v.data(), m, m, q);
    } else {
        const qint64 rank = std::max<qint64>(1, (m - q) % 2 == 0 ? (m - q) / 2 : (m - q + 1) / 2);
        std::nth_element(v.begin(), v.begin() + (rank - 1), v.end());
        low = v[std::size_t(rank - 1)];
        const qint64 upper = std::min(m, rank + q) - 1;
        std::nth_element(v.begin() + rank, v.begin() + upper, v.end());
        high = v[std::size_t(upper)];
    }
    return {mean, std::sqrt(squares / double(m - 1)), low, high};
}

// JCGM 101 7.9.4: batches of M draws until twice the standard deviation of the batches' average
// of y, of u(y) and of each end of the interval is within δ, that of u(y) from all the draws;
// or, short of that, at the cap of kMaxSamples draws.
std::optional<MonteCarloResult> RunAdaptive(Sampler& sampler, qint64 batch, double level,
                                            const MonteCarloSettings& settings,
                                            const std::function<bool(double)>& progress) {
    const qint64 maxBatches = std::max<qint64>(2, kMaxSamples / batch);
    const int digits = settings.digits > 0 ? settings.digits : 2;
    std::vector<double> y;
    y.reserve(std::size_t(maxBatches * batch)); // address space only, no copies as it grows
    std::vector<BlockStats> all, stats;
    std::vector<std::array<double, 4>> figures; // each batch's y, u(y), low and high
    // Every finite draw so far, pooled from the batches' means and spreads (Chan et al.).
    qint64 count = 0;
    double mean = 0, squares = 0;
    bool converged = false;
    double tolerance = kNaN;
    qint64 h = 0;
    const std::size_t blocksPerBatch = std::size_t(batch / kBlock);
    bool stop = false;
    while (!stop && h < maxBatches) {
        // As many batches at once as there are threads: the stop is still judged batch by batch,
        // and the draws of batches past it are dropped, so the figures do not depend on threads.
        const qint64 group = std::min<qint64>(
            maxBatches - h, std::max<qint64>(1, qint64(sampler.threads) / qint64(blocksPerBatch)));
        const qint64 first = h;
        y.resize(std::size_t((first + group) * batch));
        const auto part = [&](double f) {
            return !progress || progress((double(first) + f * double(group)) / double(maxBatches));
        };
        if (!sampler.Sample(y.data() + first * batch, group * batch, first * batch / kBlock, stats,
                            part))
            return std::nullopt;
        for (qint64 j = 0; j < group && !stop; ++j) {
            all.insert(all.end(), stats.begin() + std::ptrdiff_t(j * qint64(blocksPerBatch)),
                       stats.begin() + std::ptrdiff_t((j + 1) * qint64(blocksPerBatch)));
            const std::array<double, 4> b =
                BatchFigures(y.data() + h * batch, batch, level, settings.shortest);
            ++h;
            if (!std::isfinite(b[0]) || !std::isfinite(b[1])) {
                stop = true; // fewer than two draws gave a value: more batches would not mend it
                break;
            }
            figures.push_back(b);
            const qint64 n =
                std::accumulate(all.end() - std::ptrdiff_t(blocksPerBatch), all.end(), qint64(0),
                                [](qint64 c, const BlockStats& bs) { return c + bs.finite; });
            const double d = b[0] - mean;
            const qint64 pooled = count + n;
            mean += d * double(n) / double(pooled);
            squares +=
                double(n - 1) * b[1] * b[1] + d * d * double(count) * double(n) / double(pooled);
            count = pooled;
            if (h < 2)
                continue;
            tolerance = NumericalTolerance(mean, std::sqrt(squares / double(count - 1)), digits);
            bool stable = true;
            for (std::size_t k = 0; k < 4; ++k) {
                double sum = 0, sq = 0;
                for (const auto& f : figures)
                    sum += f[k];
                const double hh = double(figures.size());
                const double avg = sum / hh;
                for (const auto& f : figures)
                    sq += (f[k] - avg) * (f[k] - avg);
                stable = stable && 2 * std::sqrt(sq / (hh * (hh - 1))) <= tolerance;
            }
            converged = stable;
            stop = stable;
        }
    }
    MonteCarloResult r =
        Summarise(y.data(), h * batch, all, level, settings.shortest, sampler.threads);
    r.adaptive = true;
    r.converged = converged;
    r.batches = int(h);
    r.batchSize = batch;
    r.tolerance = tolerance;
    return r;
}

} // namespace

std::optional<MonteCarloResult> RunMonteCarlo(const QString& formula,
                                              const std::vector<Quantity>& quantities,
                                              const std::vector<QuantityResult>& results,
                                              double level, const MonteCarloSettings& settings,
                                              const std::function<bool(double)>& progress) {
    QStringList names;
    Sampler sampler;
    for (std::size_t i = 0; i < quantities.size(); ++i) {
        names << results[i].name;
        InputModel m;
        m.center = results[i].mean;
        if (results[i].HasTypeA()) {
            m.scaleA = results[i].uA;
            m.nu = results[i].dofA;
        }
        m.typeB = quantities[i].typeB;
        sampler.models.push_back(std::move(m));
    }
    const QString text = Trim(formula).isEmpty() ? names.value(0) : formula;

    // JCGM 101 7.9.4: batches of M = max(100/(1 − p), 10^4) draws, here whole blocks.
    const qint64 batch =
        (std::max<qint64>(qint64(std::ceil(100 / (1 - level))), kMinSamples) + kBlock - 1) /
        kBlock * kBlock;
    const qint64 total = settings.adaptive ? batch : std::max<qint64>(1, settings.samples);
    const std::size_t blocks = std::size_t((total + kBlock - 1) / kBlock);
    // Qt's count honours the process's affinity (taskset, a container's share of cores).
    const unsigned hardware = unsigned(std::max(1, QThread::idealThreadCount()));
    // The adaptive procedure draws several batches at once.
    sampler.threads =
        std::min<unsigned>(settings.threads > 0 ? unsigned(settings.threads) : hardware,
                           settings.adaptive ? unsigned(kMaxSamples / kBlock) : unsigned(blocks));
    sampler.step = std::clamp<qint64>(
        qint64(kStepBytes / (sizeof(double) * std::max<std::size_t>(1, sampler.models.size()))), 1,
        kStep);
    sampler.seed = settings.seed;
    // One worker for each piece that can run at once; throws here, before any thread starts,
    // for a formula that does not parse.
    sampler.pool = std::make_unique<WorkerPool>(sampler.threads, text, names, sampler.models.size(),
                                                sampler.step);
    std::vector<BlockStats> stats;
    if (!settings.adaptive) {
        // Left uninitialised: each thread's first touch of its blocks is its own, not a serial
        // fill.
        const std::unique_ptr<double[]> y(new double[std::size_t(total)]);
        if (!sampler.Sample(y.get(), total, 0, stats, progress))
            return std::nullopt;
        return Summarise(y.get(), total, stats, level, settings.shortest, sampler.threads);
    }
    return RunAdaptive(sampler, batch, level, settings, progress);
}

double NumericalTolerance(double value, double u, int significantDigits) {
    const RoundedResult r = RoundResult(value, u, significantDigits, false, QChar('.'));
    return 0.5 * std::pow(10.0, r.lastDecimalExponent);
}

Validation Validate(const DerivedResult& y, const MonteCarloResult& mc, int significantDigits) {
    Validation v;
    if (!std::isfinite(mc.low) || !std::isfinite(mc.high))
        return v;
    // JCGM 101 7.9.2 and 8.2: δ is half a unit of the last of the significant digits of u(y);
    // where the propagation gives none, the Monte Carlo standard deviation sets the digit.
    v.tolerance = NumericalTolerance(y.value, y.u > 0 ? y.u : mc.sd, significantDigits);
    v.dLow = std::fabs(y.value - y.U - mc.low);
    v.dHigh = std::fabs(y.value + y.U - mc.high);
    v.validated = v.dLow <= v.tolerance && v.dHigh <= v.tolerance;
    return v;
}

} // namespace lab

namespace lab {
namespace {

// Each thread's formulas and buffers: the inputs' draws, then each formula's values, a step at
// a time.
struct JointWorker {
    JointWorker(const QStringList& formulas, const QStringList& names, std::size_t inputs,
                std::size_t correlated, qint64 step)
        : x(std::size_t(names.size()) * std::size_t(step)), z(correlated * std::size_t(step)),
          inputs(inputs) {
        for (const QString& f : formulas)
            this->formulas.push_back(std::make_unique<Formula>(f, names));
        for (qsizetype i = 0; i < names.size(); ++i)
            columns.push_back(x.data() + std::size_t(i) * std::size_t(step));
    }
    std::vector<std::unique_ptr<Formula>> formulas;
    std::vector<double> x, z;
    std::vector<const double*> columns;
    std::size_t inputs;
};

} // namespace

std::optional<std::vector<MonteCarloResult>>
RunJointMonteCarlo(const QStringList& formulas, const QStringList& inputNames,
                   const QStringList& formulaNames, const std::vector<McInput>& inputs,
                   const std::vector<double>& correlation, double level,
                   const MonteCarloSettings& settings, std::vector<double>* mutual,
                   const std::function<bool(double)>& progress) {
    const std::size_t ni = inputs.size(), nf = std::size_t(formulas.size());
    const qint64 total = std::max<qint64>(1, settings.samples);
    if (qint64(nf) * total > kMaxJointDraws)
        throw Exception(Bilingual(
            QStringLiteral("蒙特卡罗检验要存 %1 个结果各 %2 次抽样，超过了 %3：请减少抽样次数")
                .arg(nf)
                .arg(total)
                .arg(kMaxJointDraws),
            QStringLiteral("The Monte Carlo check would hold %2 draws of each of %1 results, "
                           "beyond %3 in all: take fewer samples")
                .arg(nf)
                .arg(total)
                .arg(kMaxJointDraws)));
    const QStringList names = inputNames + formulaNames;

    // The correlated inputs and the square root B of their covariance, BBᵀ = V, from V's
    // eigen-decomposition: B = Q √Λ with Λ's rounding below zero taken as zero.
    std::vector<std::size_t> joint;
    for (std::size_t i = 0; i < ni; ++i)
        for (std::size_t j = 0; j < ni; ++j)
            if (i != j && correlation[i * ni + j] != 0) {
                joint.push_back(i);
                break;
            }
    const std::size_t nj = joint.size();
    std::vector<double> root(nj * nj, 0.0);
    if (nj > 0) {
        Eigen::MatrixXd v(static_cast<Eigen::Index>(nj), static_cast<Eigen::Index>(nj));
        for (std::size_t a = 0; a < nj; ++a)
            for (std::size_t b = 0; b < nj; ++b)
                v(Eigen::Index(a), Eigen::Index(b)) =
                    inputs[joint[a]].u * inputs[joint[b]].u * correlation[joint[a] * ni + joint[b]];
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(v);
        const Eigen::VectorXd lambda = solver.eigenvalues().cwiseMax(0.0).cwiseSqrt();
        const Eigen::MatrixXd b = solver.eigenvectors() * lambda.asDiagonal();
        for (std::size_t a = 0; a < nj; ++a)
            for (std::size_t c = 0; c < nj; ++c)
                root[a * nj + c] = b(Eigen::Index(a), Eigen::Index(c));
    }
    std::vector<bool> isJoint(ni, false);
    for (std::size_t i : joint)
        isJoint[i] = true;
    std::vector<InputModel> models(ni);
    for (std::size_t i = 0; i < ni; ++i)
        models[i] = {inputs[i].center, inputs[i].scaleA, inputs[i].nu, inputs[i].typeB};

    const std::size_t blocks = std::size_t((total + kBlock - 1) / kBlock);
    const unsigned hardware = unsigned(std::max(1, QThread::idealThreadCount()));
    const unsigned threads = std::min<unsigned>(
        settings.threads > 0 ? unsigned(settings.threads) : hardware, unsigned(blocks));
    const qint64 step = std::clamp<qint64>(
        qint64(kStepBytes / (sizeof(double) * std::max<std::size_t>(1, names.size() + nj))), 1,
        kStep);
    // Built before any thread starts, so that a formula that does not parse throws here.
    std::mutex mutex;
    std::vector<std::unique_ptr<JointWorker>> free;
    for (unsigned t = 0; t < threads; ++t)
        free.push_back(std::make_unique<JointWorker>(formulas, names, ni, nj, step));

    std::vector<std::unique_ptr<double[]>> y(nf);
    for (auto& column : y)
        column.reset(new double[std::size_t(total)]);
    std::vector<std::vector<BlockStats>> stats(nf, std::vector<BlockStats>(blocks));
    const Pieces pieces{total, blocks};
    std::atomic<qint64> drawn{0};
    std::atomic<bool> cancelled{false};
    const std::thread::id caller = std::this_thread::get_id();
    ForEachPiece(
        blocks,
        [&](std::size_t p) {
            if (cancelled.load(std::memory_order_relaxed))
                return;
            std::unique_ptr<JointWorker> w;
            {
                const std::lock_guard lock(mutex);
                w = std::move(free.back());
                free.pop_back();
            }
            Xoshiro256pp g(settings.seed, p);
            boost::random::normal_distribution<double> normal(0, 1);
            for (qint64 at = pieces.Begin(p); at < pieces.End(p);) {
                const int n = int(std::min(step, pieces.End(p) - at));
                double* x = w->x.data();
                for (std::size_t i = 0; i < ni; ++i)
                    if (!isJoint[i])
                        Draw(models[i], g, x + i * std::size_t(step), n);
                if (nj > 0) {
                    double* z = w->z.data();
                    for (std::size_t k = 0; k < nj * std::size_t(n); ++k)
                        z[k] = normal(g);
                    for (std::size_t a = 0; a < nj; ++a) {
                        double* out = x + joint[a] * std::size_t(step);
                        std::fill(out, out + n, inputs[joint[a]].center);
                        for (std::size_t c = 0; c < nj; ++c) {
                            const double b = root[a * nj + c];
                            if (b == 0)
                                continue;
                            for (int j = 0; j < n; ++j)
                                out[j] += b * z[std::size_t(j) * nj + c];
                        }
                    }
                }
                for (std::size_t f = 0; f < nf; ++f) {
                    double* out = x + (ni + f) * std::size_t(step);
                    w->formulas[f]->EvalBulk(w->columns, out, n);
                    std::copy(out, out + n, y[f].get() + at);
                    stats[f][p].Count(out, n);
                }
                at += n;
                const qint64 done = drawn.fetch_add(n, std::memory_order_relaxed) + n;
                if (cancelled.load(std::memory_order_relaxed))
                    break;
                if (progress && std::this_thread::get_id() == caller &&
                    !progress(double(done) / double(total)))
                    cancelled = true;
            }
            const std::lock_guard lock(mutex);
            free.push_back(std::move(w));
        },
        threads);
    if (cancelled)
        return std::nullopt;

    std::vector<MonteCarloResult> out;
    for (std::size_t f = 0; f < nf; ++f)
        out.push_back(Summarise(y[f].get(), total, stats[f], level, settings.shortest, threads));
    if (mutual) {
        mutual->clear();
        for (std::size_t a = 0; a < nf; ++a)
            for (std::size_t b = a + 1; b < nf; ++b) {
                // Over the draws where both are finite, in block order whatever the threads.
                double ma = 0, mb = 0;
                qint64 m = 0;
                for (qint64 j = 0; j < total; ++j)
                    if (std::isfinite(y[a][j]) && std::isfinite(y[b][j])) {
                        ma += y[a][j];
                        mb += y[b][j];
                        ++m;
                    }
                ma /= double(m);
                mb /= double(m);
                double sab = 0, saa = 0, sbb = 0;
                for (qint64 j = 0; j < total; ++j)
                    if (std::isfinite(y[a][j]) && std::isfinite(y[b][j])) {
                        const double da = y[a][j] - ma, db = y[b][j] - mb;
                        sab += da * db;
                        saa += da * da;
                        sbb += db * db;
                    }
                mutual->push_back(
                    saa > 0 && sbb > 0 ? std::clamp(sab / std::sqrt(saa * sbb), -1.0, 1.0) : kNaN);
            }
    }
    return out;
}

} // namespace lab
