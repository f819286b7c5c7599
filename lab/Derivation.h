// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Experiment.h"
#include "lab/LineFitReport.h"
#include "lab/UncertaintyReport.h"
#include "report/Document.h"

#include <QChar>
#include <QString>

// The worked derivation a lab report hands in: the table of readings; per quantity the mean, s,
// u_A, u_B and u, each as its formula, then the figures put in, then the figure; per result its
// formula, the partial derivatives written as formulas with their values, the combination with
// the figures put in, ν_eff, k, U, the result line and U_rel. Figures worked out go to the sheet's
// intermediate digits; figures given are written as typed.
namespace lab {

// Both: every line in Chinese, then the same line in English beneath it; headings and captions
// hold both, "测量量 L (m) / Measured quantity L (m)".
enum class ReportLanguage { Chinese, English, Both };

// Throws nothing of its own; a formula the derivative rules cannot take (min, max, a conditional)
// has its sensitivities given as figures with the reason.
report::Document DerivationDocument(const Evaluation& e, ReportLanguage language,
                                    QChar decimalSeparator);
// An experiment sheet's: every result worked out, its budget with each input's share of u_c²
// and the correlated inputs' term, and the correlations between results.
report::Document ExperimentDocument(const ExperimentEvaluation& e, ReportLanguage language,
                                    QChar decimalSeparator);

// A line fit's: the readings, the sums, a and b by their formulas with the sums put in, the
// residual scatter, s_a, s_b and r the same way, then the result lines. Weighted fits give their
// uncertainties as figures; successive differences their differences and the slope from them.
report::Document LineFitDerivation(const FitResult& fit, const FitData& data, const FitUnits& units,
                                   ReportLanguage language, QChar decimalSeparator,
                                   int intermediateDigits = kAutoDigits);

} // namespace lab
