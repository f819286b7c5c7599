// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/FitInput.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace lab {

// Straight-line fits of lab readings: least squares (plain, through the origin, weighted by
// u(y)), successive differences, and the three curves that become a line under a transform.
//
// Least squares accumulates the sums in double-double arithmetic around a centre near the mean,
// so that slope and intercept keep twelve and more significant digits even where x is large
// against its spread (x around 1e9 in steps of 1): the intercept of such data is the difference
// of two numbers nine orders larger than itself.

enum class FitModel {
    Line,    // y = a + b x
    Origin,  // y = b x
    Exp,     // y = A e^(B x), fitted as ln y = ln A + B x
    Power,   // y = A x^B, fitted as ln y = ln A + B ln x
    Inverse, // y = a + b / x, fitted as y = a + b (1/x)
};
enum class FitMethod { LeastSquares, Differences };

struct FitOptions {
    FitModel model = FitModel::Line;
    FitMethod method = FitMethod::LeastSquares;
    bool weighted = false; // by the third column, w = 1 / u(y)^2
};

// One row of the successive differences: reading i of the first half against reading i + k.
struct DiffRow {
    std::size_t low;  // index of reading i
    std::size_t high; // index of reading i + k
    double dy;        // y(i + k) - y(i)
};

struct FitResult {
    FitOptions options;
    std::size_t n = 0;
    int dof = 0;
    // The fitted line Y = a + b X in the coordinates of the fit (X = x, ln x or 1/x; Y = y or ln
    // y).
    double a = 0; // 0 through the origin
    double b = 0;
    std::optional<double> sa; // empty through the origin, with successive differences, or dof 0
    std::optional<double> sb;
    std::optional<double> r;       // Pearson's r of X and Y (weighted when the fit is); empty for
                                   // constant X or Y, and with successive differences
    std::optional<double> R2;      // r^2; through the origin 1 - SSE/ΣY² (no centring, as LINEST
                                   // and R do without a constant)
    std::optional<double> sRes;    // residual standard deviation sqrt(Σe²/dof), in Y's units
    std::optional<double> chi2Dof; // weighted: Σ(e/u)²/dof
    // The curve's constants where the model has them (exp, power): A = e^a, B = b.
    std::optional<double> A, B, sA, sB;

    // Sums of the fitted coordinates that a lab report writes down; weighted ones carry w.
    double sw = 0; // n, or Σw
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;

    std::vector<double> X, Y;      // the fitted coordinates of each reading
    std::vector<double> U;         // u(Y), weighted only
    std::vector<double> fitted;    // Ŷ = a + b X
    std::vector<double> residuals; // Y - Ŷ

    // Successive differences.
    std::size_t k = 0;   // n / 2
    double step = 0;     // the spacing of x
    double meanDiff = 0; // mean of the differences
    double sDiff = 0;    // their standard deviation
    std::vector<DiffRow> diffs;

    bool HasCurve() const { return A.has_value(); }
};

// Throws Exception with a message that says why the data cannot be fitted so: too few readings,
// all x equal, x not equally spaced (differences), a reading the transform cannot take (named by
// its line), u(y) missing or not positive (weighted), a figure beyond the double range.
FitResult Fit(const FitData& data, const FitOptions& options);

// The model's value at x in the original coordinates (the curve drawn over the readings).
double ModelValue(const FitResult& fit, double x);
// The fitted curve over [xMin, xMax] in the original coordinates, as runs of points: one run
// unless the curve has a pole inside (y = a + b/x across x = 0).
std::vector<std::vector<std::pair<double, double>>> CurvePoints(const FitResult& fit, double xMin,
                                                                double xMax, int samples = 200);

// Which readings a plot shows: all of them up to kPlotAll, else at most one in each of
// columns x rows cells over the given ranges, so that a million readings draw as quickly as a
// few thousand and look the same (a cell about a mark's size). Indices ascending.
inline constexpr std::size_t kPlotAll = 2000;
std::vector<std::size_t> PlotSubset(const std::vector<double>& x, const std::vector<double>& y,
                                    double xMin, double xMax, double yMin, double yMax, int columns,
                                    int rows);

// A model as one row: its name, the equation a student writes, the line fitted for it with the
// transform of each reading into that line's coordinates, and the way back to y. A new model is
// a row of kFitModels (and its FitModel).
struct FitModelRow {
    FitModel model;
    const char* name;       // as quirza-calc's --model takes it: "exp"
    const char* equation;   // UTF-8, "y = A·e^(B·x)"
    const char* fittedLine; // "ln y = ln A + B·x" (the equation itself for the line and origin)
    const char* xSymbol;    // the fitted coordinates: "x", "ln x", "1/x"
    const char* ySymbol;    // "y", "ln y"
    // Whether a reading has a place in the fitted coordinates, and why not (Chinese, English:
    // "的y≤0，不能取对数ln y。", ": y ≤ 0 has no logarithm ln y."); empty where all have.
    bool (*accepts)(double x, double y);
    const char* rejectChinese;
    const char* rejectEnglish;
    double (*toX)(double x);
    double (*toY)(double y);
    // y at x in the original coordinates from the line Y = a + b X.
    double (*inverse)(double a, double b, double x);
    bool straight;   // a straight line in the original coordinates too
    bool poleAtZero; // y = a + b/x: the curve breaks at x = 0
    // The constants A = e^a, B = b are the curve's (exp, power); u(ln y) = u(y) / y.
    bool logY;
};
extern const FitModelRow kFitModels[5];
const FitModelRow& ModelRow(FitModel model);
// The model of a name of kFitModels, or nothing.
const FitModelRow* ModelNamed(QStringView name);

// The model as a student writes it ("y = A·e^(B·x)") and the line that was fitted for it
// ("ln y = ln A + B·x"; the same text for the line and the origin).
QString ModelEquation(FitModel model);
QString FittedLineText(FitModel model);

} // namespace lab
