// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/LabSheet.h"
#include "report/Document.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// A lab sheet worked out: the quantities table, the derived quantity, the Monte Carlo check and
// the reported result, and their texts: the step-by-step report in Chinese or English and the
// figures as JSON. The window and quirza-calc both go through here.
namespace lab {

struct Evaluation {
    LabSheet sheet;
    std::vector<QuantityResult> quantities;
    std::optional<DerivedResult> y; // none for several quantities without a formula
    std::optional<MonteCarloResult> mc;
    Validation validation;
};

// Throws the bilingual errors of the quantities, the formula and the Monte Carlo run; nullopt
// when 'progress' (fraction done) returns false.
std::optional<Evaluation> Evaluate(const LabSheet& sheet,
                                   const std::function<bool(double)>& progress = {});

// "m/s^2" as "m/s²": powers of a unit as superscripts.
QString UnitText(const QString& unit);

// k = 1: the result states the combined standard uncertainty itself, not an expanded one.
bool ReportsStandardUncertainty(const Evaluation& e);

// Significant digits of the report's intermediate figures: as the sheet chooses, by default two
// more than the result's value shows (six without a result); 0 for all of them.
int IntermediateDigits(const Evaluation& e);

// "g = (9.794 ± 0.018) m/s², k = 2" and "0.19 %"; empty without a derived quantity. Where a
// quantity is named k, the coverage factor is written k_p.
QString ResultText(const Evaluation& e, QChar decimalSeparator);
QString RelativeText(const Evaluation& e, QChar decimalSeparator);

// Every step with its formula and figures, lines ending in CR LF, numbers in the program's
// number text: the table of readings as typed, figures given as they are, figures worked out to
// IntermediateDigits.
QString FormatReport(const Evaluation& e, bool chinese, QChar decimalSeparator);
// The same as structured content, for the other formats: the lines, and beside them the
// statistics of the quantities and the budget as tables.
report::Document UncertaintyDocument(const Evaluation& e, bool chinese, QChar decimalSeparator);

// The figures at full precision (the shortest text that reads back to the same double), null
// where undefined; infinite degrees of freedom are null.
QByteArray EvaluationToJson(const Evaluation& e);

} // namespace lab
