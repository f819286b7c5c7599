// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/LabSheet.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// An experiment sheet: the quantities of a lab sheet, any number of named results, each a formula
// of the quantities and of earlier results, and correlations between the inputs (GUM 5.2). The
// .qzlab file of version 2 holds it; a version-1 sheet reads as one result. Version 2:
//   {"version": 2,
//    "quantities": [...as in version 1...],
//    "results": [{"name": "Z", "unit": "ohm", "formula": "1000*V/I"},
//                {"name": "R", "unit": "ohm", "formula": "Z*cos(phi)"}],
//    "correlations": [{"between": ["V", "I"], "r": -0.36},
//                     {"between": ["V", "phi"], "from": "readings"}],
//    "coverage": ..., "digits": ..., "round_up": ..., "montecarlo": ...}
// "from": "readings" takes r from simultaneous readings of the two (the same number of each),
// GUM 5.2.3: the covariance of the means s(q̄, r̄) = Σ(q_k − q̄)(r_k − r̄) / (n(n − 1)) over
// u(q) u(r); with Type B beside the readings that covariance is over the whole u, which makes r
// smaller. A result's formula may name quantities and other results in any order; they are
// worked out in the order they depend on each other.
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

struct ExperimentSheet {
    // Quantities and the settings for every result; its formula, name and unit are unused.
    LabSheet base;
    std::vector<ResultDefinition> results;
    std::vector<CorrelationSpec> correlations;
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

struct ExperimentResult {
    QString name;
    QString unit;
    QString formula;
    double value = 0;
    double u = 0;
    // Welch–Satterthwaite over the inputs' Type A terms |c_i| u_A,i, as for independent inputs;
    // where correlation enters, not below the least ν of the inputs with Type A (which it alone
    // could not go under).
    double dofEff = 0;
    double k = 0;
    double U = 0;
    std::vector<BudgetLine> budget; // the inputs it depends on, in the sheet's order
};

struct ResultCorrelation {
    QString first, second;
    double r = 0; // NaN where either result has u = 0
};

struct ExperimentEvaluation {
    ExperimentSheet sheet;
    std::vector<QuantityResult> quantities;
    std::vector<double> correlation;       // of the inputs, n × n by rows
    std::vector<ExperimentResult> results; // in the sheet's order
    std::vector<ResultCorrelation> mutual; // every pair of results, in the sheet's order
};

// Throws a bilingual Exception: a bad quantity, a result name taken twice or by a quantity, a
// formula's error (naming the result), a cycle of results (named), a correlation naming an
// unknown input, r outside [−1, 1], readings of different counts, a correlation matrix that is
// not positive semi-definite.
ExperimentEvaluation EvaluateExperiment(const ExperimentSheet& sheet);

// quirza-calc's output: every result with its budget, and the correlations between results;
// infinite or undefined numbers are null; "mc" is null (no correlated Monte Carlo yet).
QByteArray ExperimentEvaluationToJson(const ExperimentEvaluation& e);
// Each result's line as the uncertainty report writes it, and its budget as a table.
QString FormatExperiment(const ExperimentEvaluation& e, bool chinese, QChar decimalSeparator);

} // namespace lab
