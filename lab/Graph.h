// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/CurveFit.h"
#include "lab/Experiment.h"
#include "lab/FittedParams.h"
#include "lab/GraphPaper.h"
#include "lab/WorstLines.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The graph of two expressions of measured columns (x = t^2, y = ln(I)) with a fit of any model:
// the points with their error bars propagated from the columns' u, the fit by the method the
// errors call for, and what the plot and the sheet take of it.
namespace lab {

// One measured column: its readings and, per reading or one for all, u; Δ the instrument's
// limit of error, whose u = Δ/√3 adds to u in quadrature.
struct GraphColumn {
    QString name;
    QString unit;
    std::vector<double> values;
    std::vector<double> u; // empty: none; one value: the same for every reading
    double delta = 0;

    double U(std::size_t row) const;
};

struct GraphInput {
    std::vector<GraphColumn> columns;
    QString x, y; // expressions of the columns' names, evaluated row by row
    QString title;
    QString model = QStringLiteral("line"); // as GraphFitOptions::model
    bool weighted = false;
    // The columns are an experiment sheet's: its fit entry names x, y and the model.
    bool fromSheet = false;
    bool chinese = true; // the language of the plot's texts and the results
};

// The points of the graph; ux is empty where no column the x expression reads has a u.
struct GraphAxes {
    std::vector<double> x, y, ux, uy;
    QString xUnit, yUnit; // a column's own unit, or its power's (t^2: s^2); empty otherwise
    bool HasXErrors() const { return !ux.empty(); }
    bool HasYErrors() const { return !uy.empty(); }
};

// Throws a bilingual Exception: no columns, columns of different lengths, an expression's
// error or a name it reads that is no column, a value or u that is not finite (naming the
// row).
GraphAxes EvaluateAxes(const GraphInput& input);

enum class GraphMethod {
    Ordinary,          // least squares, the covariance from the residuals
    Weighted,          // by u(y)
    York,              // the line with errors in x and y
    EffectiveVariance, // any other model with errors in x and y
};
// "普通最小二乘ordinary least squares" as a caption writes both, or in one language.
QString MethodText(GraphMethod method, std::optional<bool> chinese = std::nullopt);

struct GraphFitOptions {
    // "line", "origin", "poly2" … "poly5", or a formula of x and named parameters.
    QString model = QStringLiteral("line");
    std::vector<std::pair<QString, double>> start; // a formula's starting values
    bool weighted = false;                         // by the errors; with u(x) too: York or EV
    WeightScale scale = WeightScale::Given;
};

struct GraphFit {
    GraphMethod method = GraphMethod::Ordinary;
    QString model;     // "line", "origin", "poly2" …, or the formula
    bool line = false; // y = a + b·x or b·x: predictions backwards and the worst lines
    FittedParams params;
    std::vector<double> fitted, residuals;
    std::optional<CurveFit> curve; // the fit of a polynomial or a formula
    std::optional<WorstLines> worst;
    QString worstNote; // why there are none, where a straight line has no worst lines

    bool Converged() const { return params.converged; }
    double Value(double x) const;
    Prediction At(double x) const;
    // The x at a given y, for a line only.
    Prediction XAt(double y) const;
    // ŷ ± t₀.₉₇₅(ν)·u(ŷ) at samples + 1 points over [xMin, xMax].
    std::vector<std::pair<Prediction, double>> Band(double xMin, double xMax,
                                                    int samples = 120) const;
};

// Throws Exception for bad input (too few points, an unknown model, a parameter not in the
// model, a model that cannot be evaluated at its start); a fit that did not converge returns
// with params.converged false and params.failure saying why.
GraphFit FitGraph(const GraphAxes& axes, const GraphFitOptions& options);

// "y = a + b·x", the model as the plot names it, and one line a parameter: "b = 1.234(56)".
QStringList FitNotes(const GraphFit& fit, bool chinese, QChar decimalSeparator);

// The graph-paper plot of the points, the best curve (its band), the worst lines with their
// read-off points; the axis names from the expressions with their units.
GraphPaperPlot GraphPlot(const GraphInput& input, const GraphAxes& axes, const GraphFit* fit,
                         const QString& xUnit, const QString& yUnit, bool chinese,
                         QChar decimalSeparator);

// The columns of an experiment sheet with rows (calculated ones among them, those of the count
// most columns have), each with its unit and, as a reading's u, its Type B u: the sheet's own
// weights. fromSheet is set, so that the fit's entry names x, y and the model.
GraphInput GraphInputOfSheet(const ExperimentSheet& sheet, const QString& x, const QString& y);

// The experiment sheet's fit of this one. From a sheet's columns, the entry the sheet fits again
// itself (x, y, model, start, weighted, scale), where it can: its weights are the u of the y
// column, so a weighted fit whose y is an expression, or with errors in x, is handed over as it
// came out (params, values, cov, dof, units), as is every fit of columns from elsewhere.
SheetFit SheetFitOf(const GraphInput& input, const GraphFitOptions& options, const GraphFit& fit,
                    const QString& xUnit, const QString& yUnit);

} // namespace lab
