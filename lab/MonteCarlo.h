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

// One input of a joint run: its estimate, a t-distributed Type A term (scale s/√n, ν), its
// Type B components, and its standard uncertainty u, with which it is drawn where correlated.
struct McInput {
    double center = 0;
    double scaleA = 0; // 0: no Type A term
    double nu = 0;
    std::vector<TypeB> typeB;
    double u = 0;
};

// Several formulas on the same draws: formulas[i] over 'inputNames' and then 'formulaNames' (a
// formula may name those before it, which are evaluated first on each draw). The inputs with a
// nonzero correlation to another (correlation: n × n by rows, a positive semi-definite matrix)
// are drawn jointly from the multivariate Gaussian of their centres and the covariance
// u_i u_j r_ij, through the eigen-decomposition of that covariance (JCGM 101 6.4.8); the others
// each by its own distributions, as RunMonteCarlo draws them. The same seed gives the same
// figures on any number of threads. 'mutual' receives the correlations of the formulas' values
// over the draws, by pairs (0, 1), (0, 2), ..., (1, 2), ... (NaN where a spread is 0). Memory:
// 8 bytes a draw of each formula. The adaptive procedure is not taken here: 'samples' draws.
std::optional<std::vector<MonteCarloResult>>
RunJointMonteCarlo(const QStringList& formulas, const QStringList& inputNames,
                   const QStringList& formulaNames, const std::vector<McInput>& inputs,
                   const std::vector<double>& correlation, double level,
                   const MonteCarloSettings& settings, std::vector<double>* mutual,
                   const std::function<bool(double)>& progress = {});
// Draws held at once by a joint run (formulas × samples), beyond which it is refused.
inline constexpr qint64 kMaxJointDraws = 100000000;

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
