// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Uncertainty.h"

#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

// The Monte Carlo check of the propagation (GUM Supplement 1, JCGM 101): samples of the inputs
// drawn from their distributions, the formula evaluated on each, and the probabilistically
// symmetric (or the shortest) coverage interval of y. Seeded, so the same inputs give the same
// figures, on any number of threads.
namespace lab {

struct MonteCarloSettings {
    qint64 samples = 1000000; // 10^4 to 10^7
    quint64 seed = 1;         // every block of draws has its own xoshiro256++ stream from it
    int threads = 0;          // at most this many (0: one a core); the figures do not depend on it
    bool shortest = false;    // the shortest coverage interval (JCGM 101 5.3.4), not the symmetric
    // JCGM 101 7.9: batches of draws until the figures are stable to δ of u(y) at 'digits'
    // significant digits (0: two), in place of 'samples'.
    bool adaptive = false;
    int digits = 0;
};
inline constexpr qint64 kMinSamples = 10000;
inline constexpr qint64 kMaxSamples = 10000000;

// Counts of y in equal bins from 'low' to 'high'; samples outside them (the far tails) are
// counted apart so the bars stay readable.
struct McHistogram {
    double low = 0, high = 0;
    std::vector<qint64> counts;
    qint64 outside = 0;
};

struct MonteCarloResult {
    qint64 samples = 0;
    qint64 failed = 0; // draws where the formula was not finite (a domain error and the like)
    double level = 0;
    double mean = 0, sd = 0;
    double low = 0, high = 0; // NaN when no draw succeeded
    bool shortest = false;    // the interval is the shortest, else probabilistically symmetric
    McHistogram histogram;
    // The adaptive procedure: 'batches' of 'batchSize' draws (samples in all); not converged
    // where the cap of kMaxSamples came first; the δ of the last comparison.
    bool adaptive = false;
    bool converged = false;
    int batches = 0;
    qint64 batchSize = 0;
    double tolerance = 0;
};

// Each input: its mean, plus for Type A a t-distributed term (n - 1 degrees of freedom, scale
// s/√n, JCGM 101 6.4.9; for a u_A given with its ν, those), plus each Type B component by its
// distribution (a standard uncertainty given directly: normal). An empty formula samples the one
// quantity. 'progress' gets the fraction done and returns false to cancel, which gives nullopt.
// Throws as Formula does. The draws are spread over the cores; memory is the samples' 8 bytes
// each plus a bounded buffer a thread, however many quantities there are.
std::optional<MonteCarloResult> RunMonteCarlo(const QString& formula,
                                              const std::vector<Quantity>& quantities,
                                              const std::vector<QuantityResult>& results,
                                              double level, const MonteCarloSettings& settings,
                                              const std::function<bool(double)>& progress = {});

// JCGM 101 section 8: the GUM interval y ± U and the Monte Carlo interval agree when both ends
// differ by at most δ, half a unit of the last of u(y)'s significant digits.
struct Validation {
    bool validated = false;
    double tolerance = 0; // δ
    double dLow = 0, dHigh = 0;
};
Validation Validate(const DerivedResult& y, const MonteCarloResult& mc, int significantDigits);
// JCGM 101 7.9.2: δ, half a unit of the last of u's significant digits beside 'value'.
double NumericalTolerance(double value, double u, int significantDigits);

} // namespace lab
