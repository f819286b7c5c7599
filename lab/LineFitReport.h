// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/LineFit.h"
#include "lab/Rounding.h"
#include "lab/Uncertainty.h"
#include "report/Document.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

#include <optional>

namespace lab {

// The units typed beside x and y; either may be empty.
struct FitUnits {
    QString x;
    QString y;
};

struct FitRow {
    QString label; // in the report's language, ending in the symbol: "斜率b"
    QString value; // number text
};

// What the report writes down, in order: method and model, n, the sums (or the table of
// differences), a, b, their uncertainties, r, R², the residual scatter, χ²/ν, the curve's A and B.
// The figures worked out go to 'intermediateDigits' significant digits (kAutoDigits: two more
// than the slope's result line shows, kFullPrecision: all).
QList<FitRow> FitRows(const FitResult& fit, bool chinese, QChar decimalSeparator,
                      int intermediateDigits = kAutoDigits);

// The results as a lab report gives them: "b = (2.013 ± 0.021) N/cm", the standard uncertainty
// rounded to two significant digits (GB/T 8170) and the value to the same place. The slope (B of
// the curves) comes first; a figure without an uncertainty is given as its value alone.
QStringList ResultLines(const FitResult& fit, const FitUnits& units, QChar decimalSeparator);

// The slope (B of the exponential and power curves) as a measured quantity for the uncertainty
// window: named and with the unit of its result line, u = s_b a Type A evaluation with the fit's
// degrees of freedom (n − 2; n − 1 through the origin; k − 1 for successive differences). A
// weighted fit's s_b comes from the u(y) given, not from the scatter: it is handed over as a
// standard uncertainty (ν infinite). Empty where the slope has no uncertainty (two points).
std::optional<Quantity> SlopeQuantity(const FitResult& fit, const FitUnits& units);

// The report for the log, in the particle report's form: "label=value" lines, each ending in
// CR LF, then the result lines.
QString FitReport(const FitResult& fit, const FitUnits& units, bool chinese, QChar decimalSeparator,
                  int intermediateDigits = kAutoDigits);

// The report as structured content: the rows as a table, the result lines and, given the data,
// the table of residuals (left out of the plain text, which is FitReport's).
report::Document FitDocument(const FitResult& fit, const FitData* data, const FitUnits& units,
                             bool chinese, QChar decimalSeparator,
                             int intermediateDigits = kAutoDigits);

// For the clipboard: the rows and result lines as "label<TAB>value", an empty line, then the
// table of residuals with a header: x, y (and the fitted X, Y where they differ), Ŷ, Y − Ŷ.
// The rows take 'intermediateDigits'; the table keeps every digit.
QString FitCopyText(const FitResult& fit, const FitData& data, const FitUnits& units, bool chinese,
                    QChar decimalSeparator, int intermediateDigits = kAutoDigits);

// One JSON object: n, dof, a, b, sa, sb, r, R2, s_res, chi2_dof, result, A, B, sA, sB. Numbers
// are the shortest text that reads back to the same double; a figure that does not apply is null.
QByteArray FitJson(const FitResult& fit, const FitUnits& units);

// Symbols of the fitted coordinates: "x", "ln x", "1/x"; "y", "ln y".
QString XSymbol(FitModel model);
QString YSymbol(FitModel model);

} // namespace lab
