// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/CurveFit.h"
#include "lab/FittedParams.h"
#include "lab/LabSheet.h"

#include <QByteArray>
#include <QString>

#include <functional>

#include <optional>
#include <utility>
#include <vector>

// An experiment sheet: the quantities of a lab sheet as the columns of a table, any number of
// named results, each a formula of the quantities and of earlier results, fits of one column
// against another whose parameters enter the results, and correlations between the inputs
// (GUM 5.2). The .qzlab file of version 2 holds it; a version-1 sheet reads as one result.
// Version 2:
//   {"version": 2, "title": "单摆 Simple pendulum", "notes": "...",
//    "quantities": [{"name": "t", "unit": "s", "readings": ["1.52", "2.01"], "delta": 0.01},
//                   {"name": "t2", "unit": "s^2", "formula": "t^2"},
//                   {"name": "dL", "unit": "mm", "differences": {"of": "L", "step": 4},
//                    "delta": 0.5}, ...as in version 1...],
//    "fits": [{"x": "t^2", "y": "s", "model": "line", "params": ["a", "b"]},
//             {"params": ["a", "b"], "values": [0.1, 2.0], "cov": [[1e-4, -2e-5], [-2e-5, 1e-5]],
//              "dof": 8, "units": ["V", "ohm"]}],
//    "results": [{"name": "Z", "unit": "ohm", "formula": "1000*V/I"},
//                {"name": "R", "unit": "ohm", "formula": "Z*cos(phi)"}],
//    "correlations": [{"between": ["V", "I"], "r": -0.36},
//                     {"between": ["V", "phi"], "from": "readings"}],
//    "coverage": ..., "digits": ..., "round_up": ..., "montecarlo": ...}
// "title" and "notes" (a template's bilingual title and description) are kept as they are.
//
// Columns. Readings are kept as typed: a reading that is no number stays in the file as its
// text, and the evaluation names it by column and row (counted from 1). A column with "formula"
// is worked out row by row from the columns it names, all with readings of the same count
// (calculated columns among them, in the order they depend on each other; a cycle is refused
// and named); a single value or a constant it names enters each row by its value alone, its u
// only where a result names it. "differences": {"of": "L", "step": m} gives the readings
// L[i + m] − L[i], i = 0 … n − m − 1 (2m readings: the m successive differences). Either kind then
// acts as a column of readings: Type A from the spread of its rows, its own "delta",
// "distribution", "typeB" as any column. A calculated column is not correlated with the columns
// it comes from unless a correlation says so ("from": "readings" takes it from the rows).
//
// Fits. "x" and "y" are formulas of the columns, row by row, as a calculated column's; "model"
// is "line" (y = a + b·x; params intercept, slope), "origin" (y = b·x; the slope), "poly2" …
// "poly5" (a0 … an) or a formula of x and named parameters with "start" values ({"A": 1}).
// "params" renames the parameters in the model's order. "weighted": true weights each reading by
// the u of one reading of the y column (its Type B u; y must then name a column), "scale":
// "given" takes those u as standard uncertainties, "data" (the default) scales the covariance by
// χ²/ν. A fit handed over (no x and y) gives "params", "values", "cov", "dof" (and "units")
// itself. Either way the parameters enter every result as inputs by their names, with their
// values, u, the covariance between them and ν = n − p.
//
// "from": "readings" takes r from simultaneous readings of the two (the same number of each),
// GUM 5.2.3: the covariance of the means s(q̄, r̄) = Σ(q_k − q̄)(r_k − r̄) / (n(n − 1)) over
// u(q) u(r); with Type B beside the readings that covariance is over the whole u, which makes r
// smaller. A result's formula may name quantities, fit parameters and other results in any
// order; they are worked out in the order they depend on each other.
//
// The Monte Carlo check draws the inputs that are correlated with another jointly from the
// multivariate Gaussian of their means and covariance (JCGM 101 6.4.8, through the
// eigen-decomposition of the covariance, which takes a positive semi-definite one); those
// inputs are drawn as Gaussian whatever their own distributions, the usual course where only
// the covariance is known. The others are drawn by their own distributions, as for one
// formula. Every result is evaluated on the same draws, "samples" of them (the adaptive
// procedure is not taken for a sheet).
namespace lab {

struct ResultDefinition {
    QString name;
    QString unit;
    QString formula;
};

struct CorrelationSpec {
    QString first, second;
    bool fromReadings = false;
    double r = 0;
};

// A fit in the sheet, or handed over from elsewhere (x and y empty, 'given' holds it).
struct SheetFit {
    QString x, y;
    QString model = QStringLiteral("line");
    QStringList params; // empty: the model's own names
    std::vector<std::pair<QString, double>> start;
    bool weighted = false;
    WeightScale scale = WeightScale::Data;
    FittedParams given;
    QStringList units; // of the parameters, where known
    bool HandedOver() const { return x.isEmpty() && y.isEmpty(); }
};

struct ExperimentSheet {
    // Quantities (the table's columns) and the settings for every result; its formula, name and
    // unit are unused.
    LabSheet base;
    std::vector<ResultDefinition> results;
    std::vector<CorrelationSpec> correlations;
    std::vector<SheetFit> fits;
    QString title, notes;
};

// Throws a bilingual Exception naming what is wrong; a sheet of version 1 gives one result (its
// formula, or its single quantity reported by itself).
ExperimentSheet ParseExperiment(const QByteArray& json);
QByteArray ExperimentToJson(const ExperimentSheet& sheet);
ExperimentSheet LoadExperiment(const QString& path);
// Whole or not at all, through the safe save.
void SaveExperiment(const QString& path, const ExperimentSheet& sheet);

// One line of a result's budget. The shares are of u_c²: (c_i u_i)² / u_c² for each input; where
// correlated inputs meet, one more line, isCorrelation, holds the rest, 2 Σ_{i<j} c_i c_j u_i u_j
// r_ij / u_c² (negative where the correlation lowers u_c), so that the shares always sum to 100 %.
struct BudgetLine {
    QString name;
    bool isCorrelation = false;
    double value = 0;
    double u = 0;
    double dof = 0;          // infinite for Type B alone
    double c = 0;            // ∂y/∂x_i through every result in between
    double contribution = 0; // |c_i| u_i
    double share = 0;        // in per cent; NaN when u_c is 0
};

// What the Monte Carlo check gives for one result.
struct ResultMonteCarlo {
    double mean = 0, sd = 0, low = 0, high = 0;
    bool validated = false; // the GUM interval agrees with it (JCGM 101 section 8)
    double tolerance = 0;   // δ of that comparison
    MonteCarloResult run;   // with its histogram
};

struct ExperimentResult {
    QString name;
    QString unit;
    QString formula;
    // Why the result has no value (bilingual: a bad cell by column and row, a formula's error,
    // a fit that did not converge, an earlier result's error); its numbers are then NaN.
    QString error;
    bool Ok() const { return error.isEmpty(); }
    double value = 0;
    double u = 0;
    // Welch–Satterthwaite over the inputs' Type A terms |c_i| u_A,i, as for independent inputs;
    // where correlation enters, not below the least ν of the inputs with Type A (which it alone
    // could not go under).
    double dofEff = 0;
    double k = 0;
    double U = 0;
    std::vector<BudgetLine> budget;     // the inputs it depends on, in the sheet's order
    std::optional<ResultMonteCarlo> mc; // where the sheet asks for the check and y has a value
};

// A cell that gives no number, by 0-based row; the message names column and row (from 1).
struct CellError {
    int row = 0;
    QString message; // bilingual
};

// A column as the table shows it: its rows (typed, or worked out) and its statistics.
struct ColumnEvaluation {
    QString name;
    std::vector<double> rows; // NaN where a cell is bad; empty for a single value
    std::vector<CellError> cells;
    // Empty, or why the column has no statistics (bilingual): its first bad cell, too few
    // readings, a formula's error, columns of different counts.
    QString error;
    QuantityResult stats; // n, mean, s, u_A, u_B, u, ν as the uncertainty window shows them
    bool Ok() const { return error.isEmpty(); }
};

// The rows of every column, calculated ones worked out, and each column's statistics. Throws a
// bilingual Exception only for what leaves no table: a bad or repeated name, a cycle of
// calculated columns (named).
std::vector<ColumnEvaluation> EvaluateColumns(const ExperimentSheet& sheet);

struct FitEvaluation {
    QString title;            // "Fit 1 (s against t^2)" in both languages, as errors name it
    FittedParams params;      // names as the sheet calls them
    std::vector<double> x, y; // the rows fitted; empty for a fit handed over
    QString error;            // bilingual, naming the fit; empty where it gave parameters
    bool Ok() const { return error.isEmpty(); }
};

struct ResultCorrelation {
    QString first, second;
    double r = 0; // NaN where either result has u = 0
};

struct ExperimentEvaluation {
    ExperimentSheet sheet;
    std::vector<ColumnEvaluation> columns;  // one for each quantity
    std::vector<QuantityResult> quantities; // their statistics (as columns[i].stats)
    std::vector<FitEvaluation> fits;
    // The inputs the results take: the quantities, then every fit's parameters (ν = n − p).
    std::vector<QuantityResult> inputs;
    std::vector<double> correlation;       // of the inputs, n × n by rows
    std::vector<ExperimentResult> results; // in the sheet's order
    std::vector<ResultCorrelation> mutual; // every pair of results, in the sheet's order
    // The same pairs from the Monte Carlo draws (NaN where either has no draws); empty without
    // the check.
    std::vector<ResultCorrelation> mcMutual;
    bool Ok() const; // every result has a value
};

// Throws a bilingual Exception for what the whole sheet suffers: a bad or repeated name (of a
// column, a parameter, a result), a cycle of results or of calculated columns (named), a
// correlation naming an unknown input, r outside [−1, 1], readings of different counts, a
// correlation matrix that is not positive semi-definite. A bad cell, a formula's error or a fit
// that fails is the error of each result that needs it (ExperimentResult::error); the others
// still compute. 'progress' (the fraction done; false cancels, which gives nullopt) is called
// during the Monte Carlo check, from the calling thread.
std::optional<ExperimentEvaluation> EvaluateExperiment(const ExperimentSheet& sheet,
                                                       const std::function<bool(double)>& progress);
ExperimentEvaluation EvaluateExperiment(const ExperimentSheet& sheet);

// quirza-calc's output: every result with its budget and its Monte Carlo figures ("mc", null
// without the check), and the correlations between results; infinite or undefined numbers are
// null.
QByteArray ExperimentEvaluationToJson(const ExperimentEvaluation& e);
// Each result's line as the uncertainty report writes it, and its budget as a table.
QString FormatExperiment(const ExperimentEvaluation& e, bool chinese, QChar decimalSeparator);

} // namespace lab
