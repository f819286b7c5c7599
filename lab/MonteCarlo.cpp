/*
 * Draws random samples of the inputs, pushes them through a formula and reads the mean, spread,
 * coverage interval and histogram of y from the outcome. RunMonteCarlo reduces each quantity to an
 * InputModel, then works in blocks: Draw fills one column per input, the formula is evaluated over
 * the columns, and the block is written into one long array. One generator serves the inputs in
 * turn, so their order is part of what a seed reproduces. Validate later compares such a result
 * with the interval of the analytic propagation.
 */
#include "lab/MonteCarlo.h"

#include "lab/Rounding.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace lab {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Fixed, so a seed gives the same figures however the work is cut up for progress.
constexpr int kChunk = 1 << 16;
constexpr int kBins = 60;

struct InputModel {
    double center = 0;
    double scaleA = 0; // 0: no Type A term
    double nu = 0;
    std::vector<TypeB> typeB;
};

// Overwrites out, then adds the terms one after another over the whole block. With several terms
// or inputs the block size therefore decides which random number reaches which sample.
void Draw(const InputModel& m, std::mt19937_64& rng, double* out, int n) {
    std::fill(out, out + n, m.center);
    if (m.scaleA > 0) {
        std::student_t_distribution<double> t(m.nu);
        for (int j = 0; j < n; ++j)
            out[j] += m.scaleA * t(rng);
    }
    for (const TypeB& b : m.typeB) {
        if (b.delta == 0)
            continue;
        switch (b.distribution) {
        case Distribution::Uniform: {
            std::uniform_real_distribution<double> d(-b.delta, b.delta);
            for (int j = 0; j < n; ++j)
                out[j] += d(rng);
            break;
        }
        case Distribution::Triangular: {
            std::uniform_real_distribution<double> d(0, b.delta);
            for (int j = 0; j < n; ++j) {
                // The difference of two uniform draws from 0 to delta is triangular about 0: with
                // delta 0.6, draws of 0.5 and 0.2 give 0.3.
                const double a = d(rng);
                out[j] += a - d(rng);
            }
            break;
        }
        case Distribution::Normal:
        case Distribution::Standard: {
            std::normal_distribution<double> d(0, StandardUncertainty(b));
            for (int j = 0; j < n; ++j)
                out[j] += d(rng);
            break;
        }
        }
    }
}

} // namespace

std::optional<MonteCarloResult> RunMonteCarlo(const QString& formula,
                                              const std::vector<Quantity>& quantities,
                                              const std::vector<QuantityResult>& results,
                                              double level, const MonteCarloSettings& settings,
                                              const std::function<bool(double)>& progress) {
    QStringList names;
    std::vector<InputModel> models;
    // results must run parallel to quantities: the centre and Type A term come from one, the Type
    // B components from the other.
    for (std::size_t i = 0; i < quantities.size(); ++i) {
        names << results[i].name;
        InputModel m;
        m.center = results[i].mean;
        if (results[i].HasTypeA()) {
            m.scaleA = results[i].uA;
            m.nu = results[i].dofA;
        }
        m.typeB = quantities[i].typeB;
        models.push_back(std::move(m));
    }
    const QString text = Trim(formula).isEmpty() ? names.value(0) : formula;
    const Formula f(text, names);

    const qint64 total = settings.samples;
    // The whole sample is kept because the interval needs its order statistics: 10^7 samples take
    // 80 MB.
    std::vector<double> y(static_cast<std::size_t>(total));
    std::vector<std::vector<double>> x(models.size(), std::vector<double>(kChunk));
    std::vector<const double*> inputs;
    for (const auto& column : x)
        inputs.push_back(column.data());
    std::mt19937_64 rng(settings.seed);
    for (qint64 done = 0; done < total;) {
        // The last block is usually short: 1000000 samples are 15 full blocks and one of 16960.
        const int n = int(std::min<qint64>(kChunk, total - done));
        for (std::size_t i = 0; i < models.size(); ++i)
            Draw(models[i], rng, x[i].data(), n);
        f.EvalBulk(inputs, y.data() + done, n);
        done += n;
        if (progress && !progress(double(done) / double(total)))
            return std::nullopt;
    }

    MonteCarloResult r;
    r.samples = total;
    r.level = level;
    // The failures are counted before the erase, while the old end still exists.
    const auto end = std::remove_if(y.begin(), y.end(), [](double v) { return !std::isfinite(v); });
    r.failed = qint64(y.end() - end);
    y.erase(end, y.end());
    const qint64 m = qint64(y.size());
    if (m == 0) {
        r.mean = r.sd = r.low = r.high = kNaN;
        return r;
    }
    double sum = 0;
    for (double v : y)
        sum += v;
    r.mean = sum / double(m);
    double squares = 0;
    for (double v : y)
        squares += (v - r.mean) * (v - r.mean);
    r.sd = m > 1 ? std::sqrt(squares / double(m - 1)) : kNaN;

    // JCGM 101 7.7.2: q = pM rounded, r = (M - q)/2 (or + 1/2), interval [y(r), y(r+q)] of the
    // sorted values, counted from 1.
    const double pm = level * double(m);
    // For m = 1000000 and level 0.95, q is 950000 and rank 25000, giving the 25000th and 975000th
    // values. Capping q at m - 1 keeps rank + q within m.
    const qint64 q = std::min<qint64>(m - 1, std::max<qint64>(0, qint64(std::floor(pm + 0.5))));
    const qint64 rank = std::max<qint64>(1, (m - q) % 2 == 0 ? (m - q) / 2 : (m - q + 1) / 2);
    // Partially reorders y on each call, which is harmless as nothing later depends on sample
    // order.
    auto nth = [&](qint64 oneBased) {
        const auto it = y.begin() + (std::min(oneBased, m) - 1);
        std::nth_element(y.begin(), it, y.end());
        return *it;
    };
    r.low = nth(rank);
    r.high = nth(std::min(m, rank + q));

    // The histogram spans the middle 99.9 % and the interval.
    const double lo = std::min(r.low, nth(std::max<qint64>(1, qint64(0.0005 * double(m)))));
    const double hi = std::max(r.high, nth(std::max<qint64>(1, qint64(0.9995 * double(m)))));
    r.histogram.low = lo;
    r.histogram.high = hi;
    r.histogram.counts.assign(kBins, 0);
    const double width = (hi - lo) / kBins;
    for (double v : y) {
        // With zero width, as when the samples are equal, they go to the first bin and the
        // division below is not reached.
        if (v < lo || v > hi || !(width > 0)) {
            if (width > 0)
                ++r.histogram.outside;
            else
                ++r.histogram.counts[0];
            continue;
        }
        // A value equal to hi would compute bin 60, so it is held to the last one, 59.
        const int bin = std::min(kBins - 1, int((v - lo) / width));
        ++r.histogram.counts[std::size_t(bin)];
    }
    return r;
}

Validation Validate(const DerivedResult& y, const MonteCarloResult& mc, int significantDigits) {
    Validation v;
    if (!std::isfinite(mc.low) || !std::isfinite(mc.high))
        return v;
    // U as reported; without any, the Monte Carlo standard deviation sets the digit.
    const double reported = y.U > 0 ? y.U : mc.sd;
    // Only the exponent is used, so the separator does not matter. U = 0.0185 at two digits
    // becomes 0.018, exponent -3, tolerance 0.0005.
    const RoundedResult r = RoundResult(y.value, reported, significantDigits, false, QChar('.'));
    v.tolerance = 0.5 * std::pow(10.0, r.lastDecimalExponent);
    v.dLow = std::fabs(y.value - y.U - mc.low);
    v.dHigh = std::fabs(y.value + y.U - mc.high);
    v.validated = v.dLow <= v.tolerance && v.dHigh <= v.tolerance;
    return v;
}

} // namespace lab
