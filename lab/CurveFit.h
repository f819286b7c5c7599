// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/FitInput.h"
#include "lab/FittedParams.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace lab {

// Fits of a curve y = f(x; p) other than the straight line: a polynomial of degree 2 to 5 by
// linear least squares (Householder QR with column pivoting, Eigen), or a formula of x and named
// parameters ("A*exp(-x/tau)+C") by Levenberg–Marquardt (Eigen's MINPACK port) from starting
// values the user gives.
//
// Unweighted, the covariance is (JᵀJ)⁻¹ scaled by the residual variance s² = Σe²/ν. Weighted by
// u(y) (w = 1/u²), it is (JᵀWJ)⁻¹ as the weights give it, or scaled by χ²/ν when the weights
// are taken as relative only ("weights from the data"). With u(x) as well, each reading's
// variance is the effective variance u(y)² + (f'(x)·u(x))² at the parameters being tried, so
// that the sum minimised is the effective-variance sum itself (for a line, York's S).

enum class WeightScale {
    Given, // the u(y) are standard uncertainties: cov = (JᵀWJ)⁻¹
    Data,  // the u(y) are relative: cov scaled by χ²/ν
};

struct CurveOptions {
    QString
        model; // "poly2" … "poly5", a built-in curve's name, or a formula of x and the parameters
    // Every parameter of a formula with its starting value, in the order of the results; a
    // built-in curve takes its own from the readings where none is given.
    std::vector<std::pair<QString, double>> start;
    bool weighted = false; // by u(y), the third column
    WeightScale scale = WeightScale::Given;
    bool xErrors = false; // effective variance with u(x) from the fourth column
};

class CurveModel;

struct CurveFit {
    FittedParams params;
    QString model;  // as given
    int degree = 0; // a polynomial's; 0 for a formula
    std::size_t n = 0;
    bool weighted = false;
    bool effectiveVariance = false;
    std::vector<double> fitted, residuals;
    std::shared_ptr<const CurveModel> curve; // the model, for values and predictions

    // f(x) with the fitted parameters.
    double Value(double x) const;
};

// A built-in curve as one row: its name for --model, its formula, its parameters in order and
// their starting values from the readings (used where the user gives none).
struct CurveModelRow {
    const char* name;    // "expdecay"
    const char* formula; // "A*exp(-x/tau)+C"
    const char* params[3];
    std::vector<double> (*start)(const FitData& data);
};
extern const CurveModelRow kCurveModels[2];
const CurveModelRow* CurveModelNamed(const QString& name);

// The degree of "poly2" … "poly5", or 0.
int PolynomialDegree(const QString& model);

// Throws Exception (bilingual) on bad input: too few readings for the parameters, a model with
// an unknown name or a syntax error, a parameter without a starting value or one the model does
// not hold, a figure that is not finite, u(y) or u(x) missing or not positive, a model that
// cannot be evaluated at the starting point. A fit that does not converge comes back with
// params.converged false and params.failure saying why; its values are no result.
CurveFit FitCurve(const FitData& data, const CurveOptions& options);

// ŷ at x with u(ŷ) = sqrt(gᵀ·cov·g), g = ∂f/∂p at the fitted parameters.
Prediction PredictCurve(const CurveFit& fit, double x);
// The confidence band's numbers: ŷ ± u(ŷ) at samples + 1 points over [xMin, xMax].
std::vector<Prediction> ConfidenceBand(const CurveFit& fit, double xMin, double xMax,
                                       int samples = 200);

} // namespace lab
