// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace lab {

struct FitResult;

// What a fit hands on: its parameters with their full covariance, so that a quantity computed
// from several of them (k = 1/b, a prediction a + b·x) carries their correlation. The sheet's
// propagation takes these as correlated inputs with ν = n − p.
struct FittedParams {
    QStringList names;             // in the order of values and of cov's rows
    std::vector<double> values;    // p estimates
    std::vector<double> cov;       // p × p, row-major, symmetric
    int dof = 0;                   // ν = n − p
    std::optional<double> chi2Dof; // weighted: Σ((y − ŷ)/u)² / ν
    std::optional<double> sRes;    // sqrt(Σ(y − ŷ)² / ν)
    bool converged = true;         // false: the values are no result (said, never shown)
    int iterations = 0;            // 0 for a fit solved in closed form
    QString failure;               // why it did not converge, bilingual

    std::size_t Size() const { return values.size(); }
    double Cov(std::size_t i, std::size_t j) const { return cov[i * values.size() + j]; }
    double U(std::size_t i) const;                          // standard uncertainty, sqrt(cov_ii)
    double Correlation(std::size_t i, std::size_t j) const; // cov_ij / (u_i u_j); 0 where u is 0
    // The variance gᵀ·cov·g of a function of the parameters with gradient g.
    double Variance(const std::vector<double>& gradient) const;
    // The index of a name, or -1.
    int IndexOf(const QString& name) const { return int(names.indexOf(name)); }
};

// The line fit's a and b with their covariance (cov(a, b) = −x̄·u(b)², x̄ weighted as the fit
// was), in the coordinates of the fitted line; b alone through the origin. Empty where the
// fit gives no uncertainties (successive differences, ν = 0).
std::optional<FittedParams> LineParams(const FitResult& fit);

// A fitted value with its standard uncertainty from the full covariance.
struct Prediction {
    double x = 0;
    double y = 0;
    double u = 0;
};
// ŷ at x of the fitted line Y = a + b·X (X, Y the fit's own coordinates).
Prediction LinePrediction(const FittedParams& line, double x);
// X at a given Y of the line: X = (Y − a)/b; u from ∂X/∂a = −1/b, ∂X/∂b = −(Y − a)/b².
Prediction LineInverse(const FittedParams& line, double y);

} // namespace lab
